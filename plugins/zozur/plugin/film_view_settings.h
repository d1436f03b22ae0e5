// The timeline's view settings of one film, as the level file keeps them.
#pragma once

#include <cstdint>

namespace Zozur {

enum { ZOZUR_FILM_COUNT = 200 };

// The timeline's view settings of one film; word 0 says which of the other
// words apply.
struct FilmViewSettings {
  uint32_t mask;
  float axisBegin;  // mask 1
  float axisEnd;
  float visibleBegin;  // mask 2
  float visibleEnd;
  int32_t nameColumnWidth;  // mask 4
  int32_t rowHeight;        // mask 8
  float ticStep;            // mask 16, seconds
  int32_t bigTicEvery;      // mask 32
  int32_t labelEvery;       // mask 64
  float timeCursor;         // mask 128
};
static_assert(sizeof(FilmViewSettings) == 44, "eleven 32-bit words");

}  // namespace Zozur
