// A whole number typed into a dialog's edit box.
#pragma once

#include <string>

namespace Zozur {

// True when the text is one decimal integer within the int range, white
// space allowed around it.
bool ReadWholeNumber(const std::string& text, int* out);

}  // namespace Zozur
