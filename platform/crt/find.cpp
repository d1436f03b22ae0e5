// _findfirst/_findnext/_findclose over one folder of the disk.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/crt/paths.h"

namespace {

// Every match is gathered at _findfirst; `next` indexes the next entry to hand out.
struct Search {
  std::vector<_finddata_t> found;
  size_t next = 0;
};

// Maps handles to searches; a handle stays here until _findclose.
std::map<intptr_t, Search>& Searches() {
  static std::map<intptr_t, Search> searches;
  return searches;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' any run, '?' one character; iterative with one backtrack point.
bool Matches(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || (*pattern && Lower(*pattern) == Lower(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// Skips names too long for `out->name` and entries gone since the listing. Folders get size 0 and
// _A_SUBDIR; files get _A_ARCH. Without the owner's write bit the entry is also _A_RDONLY.
bool Fill(const std::string& folder, const std::string& name, _finddata_t* out) {
  struct stat st;
  const std::string path = folder.empty() ? name : folder + "/" + name;
  if (name.size() >= sizeof out->name || stat(path.c_str(), &st) != 0) return false;
  std::memset(out, 0, sizeof *out);
  out->attrib = S_ISDIR(st.st_mode) ? _A_SUBDIR : _A_ARCH;
  if (!(st.st_mode & S_IWUSR)) out->attrib |= _A_RDONLY;
  // Holds the status-change time, since stat has no creation time.
  out->time_create = st.st_ctime;
  out->time_access = st.st_atime;
  out->time_write = st.st_mtime;
  out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<unsigned long>(st.st_size);
  std::memcpy(out->name, name.c_str(), name.size() + 1);
  return true;
}

}  // namespace

// Only the part after the last '/' or '\\' is a wildcard; the folder part goes through
// TranslatePath. Names are sorted in byte order. No match gives -1 with ENOENT and opens no
// handle. Handles count up from 1 and are not reused.
extern "C" intptr_t _findfirst(const char* pattern, struct _finddata_t* data) {
  if (!pattern || !data) {
    errno = EINVAL;
    return -1;
  }
  const std::string text = pattern;
  const size_t cut = text.find_last_of("/\\");
  const std::string folderPart = cut == std::string::npos ? "" : text.substr(0, cut + 1);
  const std::string namePart = cut == std::string::npos ? text : text.substr(cut + 1);
  const std::string folder = folderPart.empty() ? "." : crt::TranslatePath(folderPart.c_str());
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
          Matches(namePart.c_str(), entry->d_name))
        names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  Search search;
  for (const std::string& name : names) {
    _finddata_t found;
    if (Fill(folder, name, &found)) search.found.push_back(found);
  }
  if (search.found.empty()) {
    errno = ENOENT;
    return -1;
  }
  static intptr_t lastHandle = 0;
  const intptr_t handle = ++lastHandle;
  *data = search.found[0];
  search.next = 1;
  Searches()[handle] = std::move(search);
  return handle;
}

extern "C" int _findnext(intptr_t handle, struct _finddata_t* data) {
  auto found = Searches().find(handle);
  if (found == Searches().end() || !data) {
    errno = EINVAL;
    return -1;
  }
  Search& search = found->second;
  // Running out leaves the handle open; only _findclose removes it.
  if (search.next >= search.found.size()) {
    errno = ENOENT;
    return -1;
  }
  *data = search.found[search.next++];
  return 0;
}

extern "C" int _findclose(intptr_t handle) {
  if (Searches().erase(handle) == 0) {
    errno = EINVAL;
    return -1;
  }
  return 0;
}
