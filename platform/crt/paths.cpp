#include "platform/crt/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/crt/crt.h"

namespace crt {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasDrive(const char* path) {
  char c = path[0];
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  if (base.back() == '/') return base + name;
  return base + "/" + name;
}

// The name in `folder` equal to `name` without regard to ASCII case; the
// first one in byte order when several match. Empty when there is none.
std::string FindFolded(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::string();
  std::string best;
  while (const dirent* entry = readdir(dir)) {
    if (_stricmp(entry->d_name, name.c_str()) != 0) continue;
    if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
  }
  closedir(dir);
  return best;
}

}  // namespace

bool IsAbsolutePath(const char* path) { return path && (IsSeparator(path[0]) || HasDrive(path)); }

std::string TranslatePath(const char* path) {
  if (!path) return std::string();
  const char* rest = path;
  std::string result;
  if (HasDrive(path) && IsSeparator(path[2])) {
    result = "/";
    rest = path + 2;
  } else if (HasDrive(path)) {
    rest = path + 2;  // drive-relative: taken from the current folder
  } else if (IsSeparator(path[0])) {
    result = "/";
  }

  std::vector<std::string> parts;
  std::string part;
  for (const char* p = rest;; ++p) {
    if (*p == '\0' || IsSeparator(*p)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  size_t length = std::strlen(rest);
  bool trailing = length > 0 && IsSeparator(rest[length - 1]) && !parts.empty();

  bool resolved = true;  // every component so far exists on disk
  for (const std::string& name : parts) {
    std::string exact = Join(result, name);
    if (!resolved || name == "." || name == ".." || Exists(exact)) {
      result = exact;
      continue;
    }
    std::string folded = FindFolded(result, name);
    if (folded.empty()) {
      resolved = false;
      result = exact;
    } else {
      result = Join(result, folded);
    }
  }
  if (trailing) result += '/';
  return result;
}

}  // namespace crt
