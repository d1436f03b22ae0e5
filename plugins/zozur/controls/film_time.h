// Film times as text, and the float-to-pixel conversion of the controls.
#pragma once

#include <cstddef>

// Room for any text FormatFilmTime writes.
constexpr size_t kFilmTimeTextSize = 48;

// "%d:%d:%d:%dF": hours, minutes, seconds and the frame within the second at
// the plug-in's frame rate, without padding. Writes nothing for a null
// output or a frame rate below 1; a time that is not finite prints as 0.
void FormatFilmTime(float seconds, char* out, size_t size);

namespace Zozur {

// Truncation toward zero, saturated to the int range; NaN gives 0.
int SaturatingInt(double value);

}  // namespace Zozur
