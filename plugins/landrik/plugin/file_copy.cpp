#include "plugins/landrik/plugin/file_copy.h"

#include <cstdio>
#include <vector>

namespace Landrik {

bool CopyWholeFile(const char* from, const char* to) {
  if (!from || !to) return false;
  std::FILE* in = std::fopen(from, "rb");
  if (!in) return false;
  std::FILE* out = std::fopen(to, "wb");
  bool ok = out != nullptr;
  std::vector<char> buffer(size_t{1} << 16);
  while (ok) {
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
    if (n == 0) {
      ok = !std::ferror(in);
      break;
    }
    ok = std::fwrite(buffer.data(), 1, n, out) == n;
  }
  std::fclose(in);
  // The run-time puts the copy in place at the close only when every write
  // succeeded.
  if (out && std::fclose(out) != 0) ok = false;
  return ok;
}

bool FileReadable(const char* path) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace Landrik
