// Length-prefixed strings on fs::file, in the layout of fs::file::WriteString.
#include <algorithm>
#include <vector>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"

namespace {

int ReadLength(fs::file* file) {
  uint8_t prefix[2];
  file->Read(prefix, sizeof prefix);
  return prefix[0] | (prefix[1] << 8);
}

}  // namespace

void fwritestring(fs::file* file, const char* text) { file->WriteString(text ? text : ""); }

void freadstring(fs::file* file, char* buffer, int capacity) {
  int length = ReadLength(file);
  int kept = buffer && capacity > 0 ? std::min(length, capacity - 1) : 0;
  if (kept > 0) file->Read(buffer, kept);
  // The surplus is read, not sought over: a string cut short by the end of
  // the file fails like any short read.
  char surplus[256];
  for (int left = length - kept; left > 0; left -= static_cast<int>(sizeof surplus))
    file->Read(surplus, std::min(left, static_cast<int>(sizeof surplus)));
  if (buffer && capacity > 0) buffer[kept] = '\0';
}

void freadstring2(fs::file* file, char* buffer, int capacity) { freadstring(file, buffer, capacity); }

void freadstringstl2(fs::file* file, std::string& text) {
  int length = ReadLength(file);
  std::vector<char> bytes(static_cast<size_t>(length));
  if (length > 0) file->Read(bytes.data(), length);
  text.assign(bytes.begin(), bytes.end());
}
