/*
 * Holds the colour and channel flags shared by the 2D paint functions, and applies the Set and Mul
 * operations to one pixel's four bytes. SetColor and SetFlags each recompute the effective colour,
 * so Apply always reads a colour that matches the current flags. Apply takes the product of its
 * two factors as the strength of the change.
 */
#include "plugins/landrik/paint2d/paint_function_2d.h"

#include <cmath>

namespace Landrik {
namespace {

// Edited bit of each single channel, in pixel byte order R, G, B, A.
const int kEditedBits[4] = {CHANNEL_RED_EDITED, CHANNEL_GREEN_EDITED, CHANNEL_BLUE_EDITED, CHANNEL_ALPHA_EDITED};

// Truncated toward zero and clamped to a byte; NaN gives 0.
unsigned char ToByte(float v) {
  // Comparisons with NaN are false, so NaN reaches the final return. For example, 300.7 gives 255,
  // 12.9 gives 12 and -4 gives 0.
  if (v >= 255.0f) return 255;
  if (v > 0.0f) return static_cast<unsigned char>(v);
  return 0;
}

}  // namespace

void CLandrik2DFunction::SetColor(const float rgba[4]) {
  if (!rgba) return;
  for (int i = 0; i < 4; ++i) m_colour[i] = rgba[i];
  UpdateEffectiveColor();
}

void CLandrik2DFunction::SetFlags(int channelFlags) {
  m_flags = channelFlags;
  UpdateEffectiveColor();
}

void CLandrik2DFunction::UpdateEffectiveColor() {
  if (!(m_flags & CHANNEL_TRUE_COLOUR)) {
    for (int i = 0; i < 4; ++i) m_effective[i] = m_colour[i];
    return;
  }
  // Alpha editing takes precedence over the RGB edited bits, and the paint colour's red drives
  // alpha.
  if (m_flags & CHANNEL_ALPHA_EDITED) {
    m_effective[0] = m_effective[1] = m_effective[2] = 0.0f;
    m_effective[3] = m_colour[0];
    return;
  }
  for (int i = 0; i < 3; ++i) m_effective[i] = (m_flags & kEditedBits[i]) ? m_colour[i] : 0.0f;
  m_effective[3] = 0.0f;
}

bool CLandrik2DFunctionSet::Apply(unsigned char* pixel, float a, float b, int) {
  if (!pixel) return false;
  const float c = a * b;
  if (!(m_flags & CHANNEL_TRUE_COLOUR)) {
    // Written as a negation, so a NaN product is also refused. A palette pixel is fully replaced,
    // with alpha 255.
    if (!(c > 0.5f)) return false;
    for (int i = 0; i < 3; ++i) pixel[i] = ToByte(std::trunc(m_effective[i] * 255.0f));
    pixel[3] = 255;
    return true;
  }
  bool written = false;
  for (int i = 0; i < 4; ++i) {
    if (!(m_flags & kEditedBits[i])) continue;
    const float channel = pixel[i];
    // For example, a channel of 100, an effective component of 1.0 and c of 0.5 give 100 +
    // trunc(0.5 * 155) = 177.
    pixel[i] = ToByte(channel + std::trunc(c * (m_effective[i] * 255.0f - channel)));
    written = true;
  }
  return written;
}

bool CLandrik2DFunctionMul::Apply(unsigned char* pixel, float a, float b, int) {
  if (!pixel || !(m_flags & CHANNEL_TRUE_COLOUR)) return false;
  const float c = a * b;
  bool written = false;
  for (int i = 0; i < 4; ++i) {
    if (!(m_flags & kEditedBits[i])) continue;
    // For example, c 1, an effective component of 0.5 and a channel of 200 give a factor of 0.5
    // and a result of 100. c 0 gives a factor of 1, which leaves the channel unchanged.
    pixel[i] = ToByte((c * (m_effective[i] - 1.0f) + 1.0f) * pixel[i]);
    written = true;
  }
  return written;
}

}  // namespace Landrik
