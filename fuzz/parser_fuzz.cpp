// Fuzz target: a script read from memory behind a few declarations, with
// variable callbacks that answer for some names.
#include <cstdint>
#include <cstring>
#include <string>

#include "shared/parser/parser.h"

namespace {

const char kDeclarations[] =
    "!pass() !stream(s, i) !value(i, f, s) !vec(f, f, f, f)\n"
    "!shader(string name)\n";

bool IntVar(int* value, const char* name) {
  *value = static_cast<int>(std::strlen(name));
  return name[0] != 'x';
}

bool FloatVar(float* value, const char* name) {
  *value = 0.5f;
  return name[0] != 'x';
}

bool StringVar(char* buffer, size_t capacity, const char* name) {
  // Overlong answers must be cut by the parser.
  std::memset(buffer, name[0] ? name[0] : '?', capacity);
  return name[0] != 'x';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(kDeclarations);
  if (size) text.append(reinterpret_cast<const char*>(data), size);
  // The first byte chooses whether variables are known at all.
  bool withVariables = size > 0 && (data[0] & 1);
  CTCPARSE_KEYWORD* tree = Parser_GetTreeFromMemory(
      text.data(), static_cast<unsigned>(text.size()), "fuzz/input.scr", withVariables ? IntVar : nullptr,
      withVariables ? FloatVar : nullptr, withVariables ? StringVar : nullptr);
  if (tree) {
    CTCPARSE_KEYWORD copy(*tree);
    delete tree;
  }
  return 0;
}
