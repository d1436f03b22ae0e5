#include "shared/props/number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstdlib>

int64_t Props_ParseInteger(const char* text, int64_t minimum, int64_t maximum) {
  if (!text) return 0;
  long long value = std::strtoll(text, nullptr, 10);
  if (value < minimum) return minimum;
  if (value > maximum) return maximum;
  return value;
}

namespace {

locale_t CLocale() {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c_locale;
}

bool OnlyBlanksFrom(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  return *p == '\0';
}

}  // namespace

float Props_ParseFloat(const char* text) {
  if (!text) return 0.0f;
  // atof's grammar, read under the "C" locale so that '.' stays the point.
  double value = strtod_l(text, nullptr, CLocale());
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) value = value > 0 ? HUGE_VAL : -HUGE_VAL;
  return static_cast<float>(value);
}

bool Props_ReadTypedFloat(const char* text, float* value) {
  if (!text || !value) return false;
  char* end = nullptr;
  const double read = strtod_l(text, &end, CLocale());
  if (end == text || !OnlyBlanksFrom(end) || !std::isfinite(read) || std::fabs(read) > FLT_MAX) return false;
  *value = static_cast<float>(read);
  return true;
}

bool Props_ReadTypedInt(const char* text, int* value) {
  if (!text || !value) return false;
  char* end = nullptr;
  errno = 0;
  const long long read = std::strtoll(text, &end, 10);
  if (end == text || !OnlyBlanksFrom(end) || errno == ERANGE || read < INT_MIN || read > INT_MAX) return false;
  *value = static_cast<int>(read);
  return true;
}

std::string Props_FormatFixed(double value, int precision, int width) {
  std::string out;
  if (std::isnan(value)) {
    out = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    out = value < 0 ? "-inf" : "inf";
  } else {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    out.assign(buffer, result.ptr);
  }
  if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), ' ');
  return out;
}

std::string Props_QuoteText(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    if (*p == '\\' || *p == '"') out += '\\';
    out += *p;
  }
  out += '"';
  return out;
}
