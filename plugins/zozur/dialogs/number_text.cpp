#include "plugins/zozur/dialogs/number_text.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Zozur {

bool ReadWholeNumber(const std::string& text, int* out) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (*end != '\0') return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace Zozur
