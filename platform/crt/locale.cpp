// Pins the C locale on the thread that loads the platform (the system's one
// thread), so numbers are formatted and parsed with '.' whatever the process
// locale becomes later.
#include <locale.h>

#include <clocale>

namespace {

__attribute__((constructor)) void PinCLocale() {
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (c_locale) uselocale(c_locale);
}

}  // namespace
