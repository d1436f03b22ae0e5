#include "platform/win32/console.h"

#include <unistd.h>

#include <memory>

#include "platform/win32/file_object.h"
#include "platform/win32/files.h"

HANDLE GetStdHandle(DWORD which) {
  static HANDLE handles[3] = {};
  int fd;
  if (which == STD_INPUT_HANDLE) {
    fd = STDIN_FILENO;
  } else if (which == STD_OUTPUT_HANDLE) {
    fd = STDOUT_FILENO;
  } else if (which == STD_ERROR_HANDLE) {
    fd = STDERR_FILENO;
  } else {
    return INVALID_HANDLE_VALUE;
  }
  if (!handles[fd] || !win32::Handle_As<win32::FileObject>(handles[fd]))
    handles[fd] = win32::Handle_Add(std::make_unique<win32::FileObject>(fd, false));
  return handles[fd];
}

// A console handle is a file handle on a standard stream.
BOOL WriteConsoleA(HANDLE console, const void* buffer, DWORD count, LPDWORD written, LPVOID) {
  return WriteFile(console, buffer, count, written, nullptr);
}
