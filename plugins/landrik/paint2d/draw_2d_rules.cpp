/*
 * Holds the stateless rules behind the terrain-type painting dialog. They decide how a click on a
 * channel button changes the channel flags and which colour components the flags let the user
 * edit. They also map between the brush extent, a logarithmic slider and the extent text in world
 * units or picture pixels.
 */
#include "plugins/landrik/paint2d/draw_2d_rules.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "plugins/landrik/paint2d/paint_function_2d.h"
#include "shared/math/float_to_int.h"

namespace Landrik {
namespace {

struct SColourChannel {
  int visibleButton, editButton, visible, edited;
};

const SColourChannel kColours[3] = {
    {IDC_RED_VISIBLE, IDC_RED_EDIT, CHANNEL_RED_VISIBLE, CHANNEL_RED_EDITED},
    {IDC_GREEN_VISIBLE, IDC_GREEN_EDIT, CHANNEL_GREEN_VISIBLE, CHANNEL_GREEN_EDITED},
    {IDC_BLUE_VISIBLE, IDC_BLUE_EDIT, CHANNEL_BLUE_VISIBLE, CHANNEL_BLUE_EDITED},
};

const int kColourVisible = CHANNEL_RED_VISIBLE | CHANNEL_GREEN_VISIBLE | CHANNEL_BLUE_VISIBLE;
const int kColourBits = 0x1FE;  // RGB, red, green, blue: visible and edited

}  // namespace

int ChannelButtonBit(int button) {
  if (button < IDC_RGB_VISIBLE || button > IDC_ALPHA_EDIT) return 0;
  // The buttons from IDC_RGB_VISIBLE to IDC_ALPHA_EDIT map to consecutive bits starting at
  // CHANNEL_RGB_VISIBLE. For example, the third button gives CHANNEL_RGB_VISIBLE << 2.
  return CHANNEL_RGB_VISIBLE << (button - IDC_RGB_VISIBLE);
}

int NextChannelFlags(int button, int flags) {
  const int bit = ChannelButtonBit(button);
  const bool set = (flags & bit) != 0;
  switch (button) {
    case IDC_RGB_VISIBLE:
      if (!set) return flags | 0x0AA;
      // RGB is hidden only while alpha stays visible. Otherwise the click changes nothing, so
      // something always stays shown.
      return (flags & CHANNEL_ALPHA_VISIBLE) ? flags & ~kColourBits : flags;
    case IDC_RGB_EDIT:
      // Switching RGB editing on sets every colour bit and drops both alpha bits. A click when it
      // is already on changes nothing.
      return set ? flags : (flags | kColourBits) & ~(CHANNEL_ALPHA_VISIBLE | CHANNEL_ALPHA_EDITED);
    case IDC_ALPHA_VISIBLE:
      if (!set) return flags | CHANNEL_ALPHA_VISIBLE;
      // Alpha is hidden only while some colour stays visible.
      return (flags & kColourVisible) ? flags & ~(CHANNEL_ALPHA_VISIBLE | CHANNEL_ALPHA_EDITED) : flags;
    case IDC_ALPHA_EDIT:
      // Starting alpha editing from neither alpha bit hides RGB and all three colours.
      if (!(flags & (CHANNEL_ALPHA_EDITED | CHANNEL_ALPHA_VISIBLE))) flags &= ~(CHANNEL_RGB_VISIBLE | kColourVisible);
      if (!set) flags |= CHANNEL_ALPHA_VISIBLE | CHANNEL_ALPHA_EDITED;
      // Every alpha-edit click clears all colour edit bits, so alpha is never edited together with
      // a colour.
      return flags & ~(CHANNEL_RGB_EDITED | CHANNEL_RED_EDITED | CHANNEL_GREEN_EDITED | CHANNEL_BLUE_EDITED);
    default:
      break;
  }
  for (const SColourChannel& x : kColours) {
    // For each colour, others collects the RGB, alpha and other-colour visible bits, and
    // otherEdits their edit bits.
    int others = CHANNEL_RGB_VISIBLE | CHANNEL_ALPHA_VISIBLE, otherEdits = CHANNEL_RGB_EDITED | CHANNEL_ALPHA_EDITED;
    for (const SColourChannel& y : kColours)
      if (&y != &x) others |= y.visible, otherEdits |= y.edited;
    if (button == x.visibleButton) {
      // Hiding a colour also drops its edit bit and both RGB bits.
      if (set) return flags & ~(CHANNEL_RGB_VISIBLE | CHANNEL_RGB_EDITED | x.visible | x.edited);
      flags |= x.visible;
      // Once all three colours are visible, RGB visible turns on too.
      if ((flags & kColourVisible) == kColourVisible) flags |= CHANNEL_RGB_VISIBLE;
      return flags;
    }
    if (button == x.editButton) {
      const bool editedWithRgb = (flags & x.edited) && (flags & CHANNEL_RGB_EDITED);
      const bool visibleOnly = (flags & x.visible) && !(flags & x.edited);
      // The other channels are hidden unless this colour was edited with RGB or only visible. For
      // example, red and green visible plus a green-edit click gives red visible and green visible
      // and edited.
      if (!editedWithRgb && !visibleOnly) flags &= ~others;
      return (flags | x.visible | x.edited) & ~otherEdits;
    }
  }
  // An unknown button leaves the flags unchanged.
  return flags;
}

int ColourButtonMask(int flags) {
  // The mask bits are 1, 2 and 4 in the order red, green, blue. Alpha editing uses 1, the same as
  // red.
  if (flags & CHANNEL_RGB_EDITED) return 7;
  if (flags & (CHANNEL_RED_EDITED | CHANNEL_ALPHA_EDITED)) return 1;
  if (flags & CHANNEL_GREEN_EDITED) return 2;
  if (flags & CHANNEL_BLUE_EDITED) return 4;
  return 0;
}

int ExtentSliderPosition(float extent, float worldSize) {
  if (worldSize == 0.0f) return 0;
  // An extent of 0 gives 0, and an extent equal to worldSize gives 1000. worldSize / 99 gives
  // about 150.
  const float position = 1000.0f * std::log(1.0f + 99.0f * extent / worldSize) / std::log(100.0f);
  return SaturatingInt(position);
}

float ExtentFromSlider(int position, float worldSize) {
  // This is the inverse of ExtentSliderPosition, with 0.01010101 close to 1/99. Position 1000
  // gives almost exactly worldSize.
  return (std::pow(100.0f, static_cast<float>(position) / 1000.0f) - 1.0f) * 0.01010101f * worldSize;
}

std::string ExtentText(float extent, bool cm, unsigned imageSize, float worldSize) {
  double value = extent;
  // In pixels the value is extent * imageSize / worldSize. For example, 500 with imageSize 1024
  // and worldSize 4096 gives 125.
  if (!cm) value = std::fabs(worldSize) < 0.00001f ? 0.0 : double(extent) * imageSize / worldSize;
  return std::to_string(SaturatingInt(value));
}

float ExtentFromText(const char* text, bool cm, unsigned imageSize, float worldSize) {
  // Null or non-numeric text parses as 0.
  long parsed = text ? std::strtol(text, nullptr, 10) : 0;
  const int value = SaturatingInt(static_cast<double>(parsed));
  if (cm) return static_cast<float>(value);
  if (imageSize == 0) return 0.0f;
  // For example, "125" with imageSize 1024 and worldSize 4096 gives 500.
  return static_cast<float>(value) * worldSize / static_cast<float>(imageSize);
}

float ClampUnit(float value) {
  if (value > 1.0f) return 1.0f;
  // NaN fails both comparisons and becomes 0.
  if (value > 0.0f) return value;
  return 0.0f;
}

}  // namespace Landrik
