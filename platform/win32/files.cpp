#include "platform/win32/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/crt/disk_write.h"
#include "platform/crt/paths.h"
#include "platform/win32/file_object.h"

namespace win32 {

FileObject::~FileObject() {
  if (owned_) close(fd_);  // also drops the lock
}

bool FileObject::WriteAll(const void* buffer, DWORD count, DWORD* written) {
  const char* bytes = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < count) {
    ssize_t n = crt::WriteToDisk(fd_, bytes + done, count - done);
    if (n <= 0) break;
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return done == count;
}

}  // namespace win32

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, SECURITY_ATTRIBUTES*, DWORD disposition, DWORD,
                   HANDLE) {
  if (!name || !*name) return INVALID_HANDLE_VALUE;
  bool reads = access & GENERIC_READ;
  bool writes = access & GENERIC_WRITE;
  int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
  bool truncate = false;
  switch (disposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT;
      truncate = true;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      truncate = true;
      break;
    default:
      return INVALID_HANDLE_VALUE;
  }
  if (truncate && !writes) return INVALID_HANDLE_VALUE;

  std::string disk = crt::TranslatePath(name);
  int fd = open(disk.c_str(), flags, 0666);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat st;
  const bool statted = fstat(fd, &st) == 0;
  if (!statted || S_ISDIR(st.st_mode)) {
    const int error = statted ? EISDIR : errno;
    close(fd);
    errno = error;
    return INVALID_HANDLE_VALUE;
  }
  // The share mode: a writer that does not share writing owns the file.
  if (writes && !(share & FILE_SHARE_WRITE) && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  if (truncate && ftruncate(fd, 0) != 0) {
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  return win32::Handle_Add(std::make_unique<win32::FileObject>(fd, true));
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, OVERLAPPED*) {
  if (written) *written = 0;
  auto* object = win32::Handle_As<win32::FileObject>(file);
  if (!object || (!buffer && count > 0)) return FALSE;
  return object->WriteAll(buffer, count, written) ? TRUE : FALSE;
}

DWORD GetFileAttributesA(LPCSTR path) {
  if (!path || !*path) return INVALID_FILE_ATTRIBUTES;
  std::string disk = crt::TranslatePath(path);
  struct stat st;
  if (stat(disk.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  // Read-only as Windows keeps it: no write permission for anyone (access()
  // would answer yes to root whatever the mode).
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  std::string path;
  std::vector<char> text(1024);
  while (!getcwd(text.data(), text.size())) {
    if (errno != ERANGE) return 0;
    text.resize(text.size() * 2);
  }
  path = text.data();
  if (!buffer || path.size() + 1 > size) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (!path || !*path) return FALSE;
  return chdir(crt::TranslatePath(path).c_str()) == 0 ? TRUE : FALSE;
}

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart) {
  if (!name || !*name) return 0;
  std::string text = name;
  // The file system root is drive C:, as the path translator reads it back.
  std::string root = "C:\\";
  if (crt::IsAbsolutePath(name)) {
    if (text.size() >= 2 && text[1] == ':') {
      root = text.substr(0, 2) + "\\";
      text.erase(0, 2);
    }
  } else {
    char* here = getcwd(nullptr, 0);
    if (!here) return 0;
    text = std::string(here) + "/" + text;
    free(here);
  }
  // Components without '.', '..' undoing the one before (never the root).
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("/\\", start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  const char last = text.empty() ? '/' : text.back();
  const bool trailing = last == '/' || last == '\\';
  std::string full = root;
  for (size_t i = 0; i < parts.size(); ++i) full += (i ? "\\" : "") + parts[i];
  if (trailing && !parts.empty()) full += '\\';
  if (!buffer || full.size() + 1 > size) return static_cast<DWORD>(full.size() + 1);
  std::memcpy(buffer, full.c_str(), full.size() + 1);
  if (filePart) {
    *filePart = (trailing || parts.empty()) ? nullptr : buffer + full.size() - parts.back().size();
  }
  return static_cast<DWORD>(full.size());
}
