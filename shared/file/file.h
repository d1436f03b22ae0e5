// File object over the virtual file system. Every failure throws
// fs::file_exception with a code from 0 to 7.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/filesystem/filesystem.h"

namespace fs {

class file_exception {
 public:
  explicit file_exception(int c) : code(c) {}
  // 0 "Error opening file", 1 "Error reading file", 2 "Error writing file",
  // 3 "Error getting file length", 4 "Error getting position in file",
  // 5 "Error when seeking", 6 and 7 "Null string", else "Unknown error".
  static const char* GetText(const file_exception& e);

  int code;
};

// One virtual-file-system handle (0 means closed) and its buffer: writes
// gather until the buffer fills, a Seek leaves its range, or the Close;
// reads come from a block read ahead. A failed write of buffered bytes throws
// code 2 from the call that flushes them, and at the Close makes it false.
class file {
 public:
  file() = default;
  // Adopts a handle the caller opened (0 for none); it closes with the file.
  explicit file(int handle) : m_handle(handle) {}
  ~file();
  file(const file&) = delete;
  file& operator=(const file&) = delete;
  file(file&& other) noexcept;
  file& operator=(file&& other) noexcept;

  // mode 0 reads, 1 writes. Failure: console warning, then code 0.
  int Open(const char* path, int mode);
  int GetLength();                    // code 3
  int Tell();                         // code 4
  bool Seek(int offset, int origin);  // origin 0 start, 1 current, 2 end; code 5 (2 when a flush fails)
  // Code 1, also when fewer bytes arrive.
  int Read(void* buffer, int size) {
    if (size > 0 && size <= m_readEnd - m_next) {
      std::memcpy(buffer, m_next, static_cast<size_t>(size));
      m_next += size;
      return size;
    }
    return ReadMore(buffer, size);
  }
  // Code 2.
  int Write(const void* buffer, int size) {
    if (size > 0 && size <= m_writeEnd - m_next) {
      std::memcpy(m_next, buffer, static_cast<size_t>(size));
      m_next += size;
      return size;
    }
    return WriteMore(buffer, size);
  }
  // Formatted write of exactly the characters; -1 (nothing written) when the
  // text exceeds 524288 characters; a failed write throws code 2.
  int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // u16 little-endian length, then the bytes. Null: code 7; over 65535 bytes: code 2.
  void WriteString(const char* text);
  // Harmless when repeated. False when a written file did not reach the disk
  // (its last write, sync or rename failed): the old file stays as it was.
  bool Close();
  // Close for a written file: code 2 when it did not reach the disk.
  void Commit();

  // The virtual-file-system handle, 0 when closed; for telling files apart
  // only: an FS_* call on it would pass the buffered bytes by.
  int Handle() const { return m_handle; }

 private:
  static constexpr int kBufferSize = 65536;
  enum Mode { kUnknown, kReading, kWriting };

  int ReadMore(void* buffer, int size);
  int WriteMore(const void* buffer, int size);
  // Starts buffering in `mode` at the handle's position; false when the
  // handle is not open in that mode.
  bool Begin(Mode mode);
  // Writes the gathered bytes and leaves the handle at the logical position;
  // code 2 on failure (the buffer is dropped).
  void Flush();
  void Forget();
  // Puts the buffer in `mode` with the logical position at `cursor` and
  // `extent` bytes gathered or read ahead.
  void Place(Mode mode, int cursor, int extent);
  int Cursor() const { return static_cast<int>(m_next - m_buffer.get()); }
  int Extent() const { return static_cast<int>((m_next > m_filled ? m_next : m_filled) - m_buffer.get()); }

  int m_handle = 0;
  std::unique_ptr<uint8_t[]> m_buffer;
  Mode m_mode = kUnknown;
  int64_t m_base = 0;  // file position of the buffer's first byte
  // The logical position and the ends the inline paths may reach: the bytes
  // read ahead when reading, the buffer's end when writing, else the
  // buffer's start (or all null before the buffer is made).
  uint8_t* m_next = nullptr;
  uint8_t* m_readEnd = nullptr;
  uint8_t* m_writeEnd = nullptr;
  // The end of the bytes gathered or read ahead, as of the last move back
  // (writes past it move only m_next).
  uint8_t* m_filled = nullptr;
};

// The whole file in a new array (delete[] by the caller), or null after
// logging "ERROR [fs::read] %s\n". An empty file gives a 0-byte array.
char* read(const char* path);
// The whole file into *bytes (replacing what it held); false, *bytes empty,
// after the same log line.
bool read(const char* path, std::vector<uint8_t>* bytes);

}  // namespace fs

// True for a regular file on disk or a name in a mounted pack.
bool FileExists(const char* path);

// Directory part of `path` (cut at the last '/', else the last '\\') plus an
// optional '/'. No separator gives "" and true; false (destination untouched)
// when it does not fit into `capacity`.
bool GetPathDirectory(char* destination, unsigned capacity, const char* path, bool addSeparator);
