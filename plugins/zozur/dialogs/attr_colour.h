// Colours of the key attributes: three floats of 0..1 and their COLORREF.
#pragma once

#include "platform/win32/types.h"

namespace Zozur {

// The float times 255, truncated and cut to 8 bits; 0 for a value that
// has no integer (NaN, beyond the int range).
int ColourChannel(float value);
// RGB of the three channels.
COLORREF ColourFromFloats(const float rgb[3]);

}  // namespace Zozur
