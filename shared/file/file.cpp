#include "shared/file/file.h"

#include <cstdarg>
#include <cstring>
#include <memory>

#include "platform/crt/crt.h"
#include "platform/win32/windows.h"
#include "shared/log/log.h"

namespace fs {

namespace {
constexpr int kLocalBuffer = 256;
constexpr int kLargestBuffer = 524288;
}  // namespace

const char* file_exception::GetText(const file_exception& e) {
  switch (e.code) {
    case 0:
      return "Error opening file";
    case 1:
      return "Error reading file";
    case 2:
      return "Error writing file";
    case 3:
      return "Error getting file length";
    case 4:
      return "Error getting position in file";
    case 5:
      return "Error when seeking";
    case 6:
    case 7:
      return "Null string";
    default:
      return "Unknown error";
  }
}

file::~file() { Close(); }

file::file(file&& other) noexcept : handle(other.handle) { other.handle = 0; }

file& file::operator=(file&& other) noexcept {
  if (this != &other) {
    Close();
    handle = other.handle;
    other.handle = 0;
  }
  return *this;
}

int file::GetLength() {
  int length = FS_length(handle);
  if (length == -1) throw file_exception(3);
  return length;
}

int file::Tell() {
  int position = FS_tell(handle);
  if (position == -1) throw file_exception(4);
  return position;
}

bool file::Seek(int offset, int origin) {
  if (!FS_seek(handle, offset, origin)) throw file_exception(5);
  return true;
}

int file::Read(void* buffer, int size) {
  if (size < 0 || handle == 0) throw file_exception(1);
  int count = FS_read(handle, buffer, size);
  if (count == -1 || count < size) throw file_exception(1);
  return count;
}

int file::Write(const void* buffer, int size) {
  if (size < 0 || handle == 0) throw file_exception(2);
  int count = FS_write(handle, buffer, size);
  if (count == -1) throw file_exception(2);
  return count;
}

void file::WriteString(const char* text) {
  if (!text) throw file_exception(7);
  unsigned long length = 0;
  while (text[length]) ++length;
  // The length field holds 16 bits: a longer text would be cut short.
  if (length > 0xFFFF) throw file_exception(2);
  const unsigned char prefix[2] = {static_cast<unsigned char>(length & 0xFF),
                                   static_cast<unsigned char>(length >> 8)};
  Write(prefix, 2);
  if (length > 0) Write(text, static_cast<int>(length));
}

bool file::Close() {
  if (handle == 0) return true;
  const bool closed = FS_close(handle);
  handle = 0;
  return closed;
}

void file::Commit() {
  if (!Close()) throw file_exception(2);
}

int file::Open(const char* path, int mode) {
  Close();
  handle = path ? FS_open(path, mode) : 0;
  if (handle == 0) {
    Console_Printf("WARNING [file] cannot open file %s\n", path ? path : "(null)");
    throw file_exception(0);
  }
  return handle;
}

int file::Printf(const char* format, ...) {
  va_list args;
  char local[kLocalBuffer];
  va_start(args, format);
  int length = _vsnprintf(local, sizeof local, format, args);
  va_end(args);
  if (length >= 0) {
    Write(local, length);
    return length;
  }
  for (int size = 2 * kLocalBuffer; size <= kLargestBuffer; size *= 2) {
    std::unique_ptr<char[]> buffer(new char[size]);
    va_start(args, format);
    length = _vsnprintf(buffer.get(), size, format, args);
    va_end(args);
    if (length >= 0) {
      Write(buffer.get(), length);
      return length;
    }
  }
  return -1;
}

char* read(const char* path) {
  file f;
  char* bytes = nullptr;
  try {
    f.Open(path, 0);
    int length = f.GetLength();
    bytes = new char[length];
    f.Read(bytes, length);
    f.Close();
    return bytes;
  } catch (const file_exception& e) {
    f.Close();
    Log_Printf("ERROR [fs::read] %s\n", file_exception::GetText(e));
    delete[] bytes;
    return nullptr;
  }
}

bool read(const char* path, std::vector<uint8_t>* bytes) {
  file f;
  bytes->clear();
  try {
    f.Open(path, 0);
    const int length = f.GetLength();
    bytes->resize(static_cast<size_t>(length));
    if (length > 0) f.Read(bytes->data(), length);
    f.Close();
    return true;
  } catch (const file_exception& e) {
    f.Close();
    Log_Printf("ERROR [fs::read] %s\n", file_exception::GetText(e));
    std::vector<uint8_t>().swap(*bytes);
    return false;
  }
}

}  // namespace fs

bool FileExists(const char* path) {
  if (!path || !*path) return false;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  // A name in a mounted pack.
  return FS_exists(path);
}

bool GetPathDirectory(char* destination, unsigned capacity, const char* path, bool addSeparator) {
  if (!destination || !path) return false;
  const char* cut = std::strrchr(path, '/');
  if (!cut) cut = std::strrchr(path, '\\');
  if (!cut) {
    if (capacity < 1) return false;
    destination[0] = '\0';
    return true;
  }
  size_t length = static_cast<size_t>(cut - path);
  if (length + (addSeparator ? 1 : 0) + 1 > capacity) return false;
  std::memcpy(destination, path, length);
  if (addSeparator) destination[length++] = '/';
  destination[length] = '\0';
  return true;
}
