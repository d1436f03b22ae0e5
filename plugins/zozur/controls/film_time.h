// Film times as text; brings the controls' float-to-pixel conversion
// (`SaturatingInt`).
#pragma once

#include <cstddef>

#include "shared/math/float_to_int.h"

// Room for any text FormatFilmTime writes.
constexpr size_t kFilmTimeTextSize = 48;

// "%d:%d:%d:%dF": hours, minutes, seconds and the frame within the second at
// the plug-in's frame rate, without padding. Writes nothing for a null
// output or a frame rate below 1; a time that is not finite prints as 0.
void FormatFilmTime(float seconds, char* out, size_t size);
