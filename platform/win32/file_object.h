// The kernel object behind a file or standard-stream handle.
#pragma once

#include "platform/win32/handles.h"

namespace win32 {

class FileObject : public HandleObject {
 public:
  FileObject(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  // Writes all bytes; false on an error (the count written so far is kept).
  bool WriteAll(const void* buffer, DWORD count, DWORD* written);
  int fd() const { return fd_; }

 private:
  int fd_;
  bool owned_;
};

}  // namespace win32
