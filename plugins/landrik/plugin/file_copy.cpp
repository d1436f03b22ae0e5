#include "plugins/landrik/plugin/file_copy.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "platform/crt/paths.h"

namespace Landrik {

bool CopyWholeFile(const char* from, const char* to) {
  if (!from || !to) return false;
  std::FILE* in = std::fopen(from, "rb");
  if (!in) return false;
  struct stat source;
  const bool haveMode = fstat(fileno(in), &source) == 0;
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
  // The copy keeps the source's permission bits.
  if (ok && haveMode && chmod(crt::TranslatePath(to).c_str(), source.st_mode & 07777) != 0) ok = false;
  return ok;
}

bool FileReadable(const char* path) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace Landrik
