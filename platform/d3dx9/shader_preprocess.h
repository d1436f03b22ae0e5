// The assembler's preprocessor: backslash line joining, comments, #include
// through ID3DXInclude, object-like #define/#undef,
// #ifdef/#ifndef/#else/#endif and #line. Everything else starting with '#'
// is refused. A text ends at its first NUL.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9shader.h"

namespace d3dx9 {

// Error lines "<source>(<line>): error: <text>", in the order found.
class Diagnostics {
 public:
  void Error(const std::string& source, int line, const std::string& text);
  bool Any() const { return !lines_.empty(); }
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

// One line of code after preprocessing, with where it came from.
struct SourceLine {
  size_t source;  // index into Preprocessed::sources
  int line;       // 1-based
  std::string text;
};

struct Preprocessed {
  std::vector<std::string> sources;  // "memory", then each include's or #line's name
  std::vector<SourceLine> lines;     // non-blank code lines only
};

// Nested #include levels below the main text.
constexpr int kMaxIncludeDepth = 16;

void Preprocess(const char* text, size_t length, const D3DXMACRO* defines, ID3DXInclude* include,
                Preprocessed* out, Diagnostics* diagnostics);

}  // namespace d3dx9
