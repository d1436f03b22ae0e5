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

// The name in `folder` spelt `name` exactly, else the folded match; empty
// when there is none.
std::string FindName(const std::string& folder, const std::string& name) {
  return Exists(Join(folder, name)) ? name : FindFolded(folder, name);
}

bool IsBackslashRun(const std::string& run) {
  return !run.empty() && run.find_first_not_of('\\') == std::string::npos;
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

  // The components, each with the run of separators after it.
  std::vector<std::string> parts, runs;
  for (const char* p = rest; *p;) {
    std::string part, run;
    while (*p && !IsSeparator(*p)) part += *p++;
    while (IsSeparator(*p)) run += *p++;
    if (part.empty()) continue;  // separators before the first component
    parts.push_back(part);
    runs.push_back(run);
  }
  size_t length = std::strlen(rest);
  bool trailing = length > 0 && IsSeparator(rest[length - 1]) && !parts.empty();

  bool resolved = true;  // every component so far exists on disk
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!resolved || parts[i] == "." || parts[i] == "..") {
      result = Join(result, parts[i]);
      continue;
    }
    std::string name = parts[i];
    std::string found = FindName(result, name);
    // A name not found may hold backslashes of its own (a file system that
    // allows them): the parts after it are joined to it over the backslashes
    // between them, and the shortest name found wins.
    size_t last = i;
    bool trailingJoined = false;
    while (found.empty() && last < parts.size() && IsBackslashRun(runs[last])) {
      name += runs[last];
      if (last + 1 < parts.size())
        name += parts[++last];
      else
        trailingJoined = true;
      found = FindName(result, name);
      if (trailingJoined) break;
    }
    if (found.empty()) {
      resolved = false;
      result = Join(result, parts[i]);
      continue;
    }
    result = Join(result, found);
    i = last;
    if (trailingJoined) trailing = false;
  }
  if (trailing) result += '/';
  return result;
}

}  // namespace crt
