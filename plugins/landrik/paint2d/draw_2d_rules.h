// The painting dialog's rules that need no window: channel buttons, the
// logarithmic extent slider and the extent edit's text.
#pragma once

#include <string>

namespace Landrik {

// Channel buttons of the painting dialog: visible / edit pairs for RGB, red,
// green, blue and alpha.
enum {
  IDC_RGB_VISIBLE = 2161,
  IDC_RGB_EDIT = 2162,
  IDC_RED_VISIBLE = 2163,
  IDC_RED_EDIT = 2164,
  IDC_GREEN_VISIBLE = 2165,
  IDC_GREEN_EDIT = 2166,
  IDC_BLUE_VISIBLE = 2167,
  IDC_BLUE_EDIT = 2168,
  IDC_ALPHA_VISIBLE = 2169,
  IDC_ALPHA_EDIT = 2170,
};

// The channel bit a button shows (0 for another id).
int ChannelButtonBit(int button);
// The flags after a click on a channel button (unchanged for another id).
int NextChannelFlags(int button, int flags);
// Drawing mask of the colour buttons: 7 RGB edited, else 1 red or alpha,
// 2 green, 4 blue, else 0.
int ColourButtonMask(int flags);

// Slider position 0..1000 of an extent over the world size W (0 for W 0).
int ExtentSliderPosition(float extent, float worldSize);
// The extent of a slider position: 0 at 0, W at 1000.
float ExtentFromSlider(int position, float worldSize);
// The extent edit's text: whole world units with "cm", else texels of an
// image `imageSize` wide over W.
std::string ExtentText(float extent, bool cm, unsigned imageSize, float worldSize);
// The extent of the edit's text (a saturated decimal number).
float ExtentFromText(const char* text, bool cm, unsigned imageSize, float worldSize);
// Power and hardness stay in 0..1 (NaN gives 0).
float ClampUnit(float value);

}  // namespace Landrik
