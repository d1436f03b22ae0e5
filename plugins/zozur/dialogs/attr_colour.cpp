#include "plugins/zozur/dialogs/attr_colour.h"

namespace Zozur {

int ColourChannel(float value) {
  const double scaled = static_cast<double>(value * 255.0f);
  if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
  return static_cast<int>(scaled) & 0xFF;
}

COLORREF ColourFromFloats(const float rgb[3]) {
  return static_cast<COLORREF>(ColourChannel(rgb[0]) | ColourChannel(rgb[1]) << 8 | ColourChannel(rgb[2]) << 16);
}

}  // namespace Zozur
