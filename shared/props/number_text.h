// Locale-independent number reading and writing for property texts: the
// decimal point is always '.', whatever locale the process runs under.
#pragma once

#include <cstdint>
#include <string>

// Decimal integer as strtoll reads it (leading blanks, optional sign),
// saturated to [minimum, maximum]; 0 when the text holds no number.
int64_t Props_ParseInteger(const char* text, int64_t minimum, int64_t maximum);
// Float as atof reads it (leading blanks, sign, fraction, exponent, "inf",
// "nan"); 0 when the text holds no number.
float Props_ParseFloat(const char* text);
// printf's "%<width>.<precision>f" of `value`.
std::string Props_FormatFixed(double value, int precision, int width);
