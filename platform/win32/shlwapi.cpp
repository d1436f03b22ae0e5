#include "platform/win32/shlwapi.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/files.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasDrive(const char* path) {
  const char c = path[0];
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
}

// A path split into its root ("", "/" or "X:/") and its folded components.
struct Parsed {
  std::string root;
  std::vector<std::string> parts;
};

Parsed Parse(const std::string& path) {
  Parsed parsed;
  size_t i = 0;
  if (HasDrive(path.c_str())) {
    parsed.root = path.substr(0, 2) + "/";
    i = 2;
  } else if (!path.empty() && IsSeparator(path[0])) {
    parsed.root = "/";
  }
  std::string part;
  for (;; ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (part == "..") {
        if (!parsed.parts.empty() && parsed.parts.back() != "..")
          parsed.parts.pop_back();
        else if (parsed.root.empty())
          parsed.parts.push_back(part);  // a relative path may climb; a root may not
      } else if (!part.empty() && part != ".") {
        parsed.parts.push_back(part);
      }
      part.clear();
      if (i == path.size()) break;
    } else {
      part += path[i];
    }
  }
  return parsed;
}

std::string Join(const std::string& root, const std::vector<std::string>& parts, size_t from = 0) {
  std::string text = root;
  for (size_t i = from; i < parts.size(); ++i) {
    if (i > from) text += '/';
    text += parts[i];
  }
  return text;
}

// Copies `text` when it fits MAX_PATH with its terminator; else empties `dest`.
bool Store(LPSTR dest, const std::string& text) {
  if (text.size() + 1 > MAX_PATH) {
    dest[0] = '\0';
    return false;
  }
  std::memcpy(dest, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

LPSTR PathCombineA(LPSTR dest, LPCSTR dir, LPCSTR file) {
  if (!dest) return nullptr;
  const std::string first = dir ? dir : "", second = file ? file : "";
  if (first.empty() && second.empty()) {
    dest[0] = '\0';
    return nullptr;
  }
  const bool fileAbsolute = !second.empty() && (IsSeparator(second[0]) || HasDrive(second.c_str()));
  const std::string joined = fileAbsolute || first.empty() ? second : first + "/" + second;
  const Parsed parsed = Parse(joined);
  std::string text = Join(parsed.root, parsed.parts);
  if (text.empty()) text = ".";
  return Store(dest, text) ? dest : nullptr;
}

BOOL PathRelativePathToA(LPSTR path, LPCSTR from, DWORD fromAttributes, LPCSTR to, DWORD) {
  if (!path) return FALSE;
  path[0] = '\0';
  if (!from || !to) return FALSE;
  Parsed source = Parse(from), target = Parse(to);
  if (source.root.empty() || target.root.empty() || source.root != target.root) return FALSE;
  if (!(fromAttributes & FILE_ATTRIBUTE_DIRECTORY) && !source.parts.empty()) source.parts.pop_back();
  size_t common = 0;
  while (common < source.parts.size() && common < target.parts.size() &&
         source.parts[common] == target.parts[common])
    ++common;
  std::vector<std::string> steps(source.parts.size() - common, "..");
  steps.insert(steps.end(), target.parts.begin() + static_cast<std::ptrdiff_t>(common), target.parts.end());
  const std::string text = steps.empty() ? "." : Join("", steps);
  return Store(path, text) ? TRUE : FALSE;
}
