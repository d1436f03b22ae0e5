// Blank handling shared by the preprocessor and the assembler.
#pragma once

#include <string>

namespace d3dx9 {

// Blanks within a line; a CR of a CR LF line end counts as one.
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

inline std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

inline void SkipSpace(const std::string& s, size_t* pos) {
  while (*pos < s.size() && IsSpace(s[*pos])) ++*pos;
}

}  // namespace d3dx9
