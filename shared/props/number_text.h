// Locale-independent number reading and writing for property texts (the
// decimal point is always '.', whatever locale the process runs under) and
// their quoted texts.
#pragma once

#include <cstdint>
#include <string>

// Decimal integer as strtoll reads it (leading blanks, optional sign),
// saturated to [minimum, maximum]; 0 when the text holds no number.
int64_t Props_ParseInteger(const char* text, int64_t minimum, int64_t maximum);
// Float as atof reads it (leading blanks, sign, fraction, exponent, "inf",
// "nan"); 0 when the text holds no number.
float Props_ParseFloat(const char* text);
// A number a user typed: the whole text (blanks around it allowed) is one
// finite float, '.' the point. False for anything else: "nan", "inf", a
// value past the float range ("1e39"), "3x", an empty text.
bool Props_ReadTypedFloat(const char* text, float* value);
// The same for a decimal int: false past the int range ("99999999999").
bool Props_ReadTypedInt(const char* text, int* value);
// printf's "%<width>.<precision>f" of `value`.
std::string Props_FormatFixed(double value, int precision, int width);
// The text in double quotes with '\\' and '"' escaped, as the parser reads
// it back.
std::string Props_QuoteText(const char* text);
