#include <cstring>
#include <string>
#include <vector>

#include "platform/filesystem/filesystem.h"
#include "platform/filesystem/internal.h"

void FS_path_normalize(char* out, const char* in) {
  if (!out) return;
  if (!in) {
    *out = '\0';
    return;
  }
  std::string text(in);  // `out` may be `in`
  for (char& c : text) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const bool rooted = !text.empty() && text[0] == '/';
  const bool trailing = text.size() > 1 && text.back() == '/';

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }

  std::string result = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '/';
    result += parts[i];
  }
  if (trailing && !parts.empty()) result += '/';
  // Every part and separator written was in the input: never longer.
  result.copy(out, result.size());
  out[result.size()] = '\0';
}

std::string filesystem::NormalizedPath(const char* path) {
  std::string text(path);
  FS_path_normalize(text.data(), text.c_str());
  text.resize(std::strlen(text.c_str()));
  return text;
}
