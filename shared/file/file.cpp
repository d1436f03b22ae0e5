/*
 * Implements the buffered file over a virtual-file-system handle: one 64 KiB block serves either
 * as read-ahead or as gathered writes, tracked by m_base and the m_next, m_filled and end
 * pointers. Read and Write take their inline path while the bytes fit, and fall to ReadMore and
 * WriteMore, which call Begin to switch modes. Leaving writing, seeking out of the block and
 * closing all go through Flush, which writes the gathered bytes and returns the handle to the
 * logical position. Failures throw file_exception; Close turns a failed flush into false.
 * Whole-file readers and two path helpers follow.
 */
#include "shared/file/file.h"

#include <climits>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "platform/crt/crt.h"
#include "platform/win32/windows.h"
#include "shared/log/log.h"

namespace fs {

namespace {
// Printf formats into a stack buffer of this size first, then into heap buffers doubling from 512
// up to kLargestBuffer.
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

file::file(file&& other) noexcept { *this = std::move(other); }

// Closes what this file held first, so its gathered bytes are flushed before being replaced. The
// source is left with handle 0 and no buffer, so its later calls throw.
file& file::operator=(file&& other) noexcept {
  if (this != &other) {
    Close();
    m_handle = other.m_handle;
    // The pointers stay valid: the buffer moves, its bytes do not.
    m_buffer = std::move(other.m_buffer);
    m_mode = other.m_mode;
    m_base = other.m_base;
    m_next = other.m_next;
    m_readEnd = other.m_readEnd;
    m_writeEnd = other.m_writeEnd;
    m_filled = other.m_filled;
    other.m_handle = 0;
    other.Forget();
  }
  return *this;
}

// Only the end for the current mode is opened up. When reading, the inline Read may reach the
// read-ahead end; when writing, the inline Write may reach the buffer's end. The other end stays
// at the start, so that path always falls to ReadMore or WriteMore.
void file::Place(Mode mode, int cursor, int extent) {
  uint8_t* start = m_buffer.get();
  m_mode = mode;
  m_next = start + cursor;
  m_filled = start + extent;
  m_readEnd = mode == kReading ? m_filled : start;
  m_writeEnd = mode == kWriting ? start + kBufferSize : start;
}

void file::Forget() {
  m_base = 0;
  Place(kUnknown, 0, 0);
}

// A mode change runs the zero-byte probe and FS_tell, so a handle opened the other way fails here
// and ReadMore or WriteMore throw. Leaving writing flushes first, so the tell sees the gathered
// bytes already on disk.
bool file::Begin(Mode mode) {
  if (m_mode == mode) return true;
  if (m_mode == kWriting) Flush();
  Forget();
  // A call of no bytes tells whether the handle is open this way.
  const int probe = mode == kWriting ? FS_write(m_handle, nullptr, 0) : FS_read(m_handle, nullptr, 0);
  const int position = probe == 0 ? FS_tell(m_handle) : -1;
  if (position < 0) return false;
  // The block is made on first use and then kept across mode changes and Forget.
  if (!m_buffer) m_buffer.reset(new uint8_t[kBufferSize]);
  m_base = position;
  Place(mode, 0, 0);
  return true;
}

void file::Flush() {
  if (m_mode != kWriting) return;
  const int cursor = Cursor(), extent = Extent();
  const int64_t logical = m_base + cursor;
  // Extent, not Cursor, is written, because after a Seek back inside the block the bytes beyond
  // the cursor are still pending. Example: with 10 bytes gathered and a Seek to 4, all 10 go out
  // and the handle is moved back to m_base + 4.
  const bool written = extent == 0 || FS_write(m_handle, m_buffer.get(), extent) == extent;
  const bool placed = !written || cursor == extent || FS_seek(m_handle, static_cast<int>(logical), 0);
  // The buffer is emptied whether or not the write worked, so a failure drops the gathered bytes.
  Forget();
  if (!written || !placed) throw file_exception(2);
  m_base = logical;
  Place(kWriting, 0, 0);
}

int file::GetLength() {
  int length = FS_length(m_handle);
  if (length == -1) throw file_exception(3);
  // While writing, gathered bytes past the disk's end count toward the length.
  const int64_t gathered = m_base + Extent();
  if (m_mode == kWriting && gathered > length) {
    if (gathered > INT_MAX) throw file_exception(3);
    length = static_cast<int>(gathered);
  }
  return length;
}

int file::Tell() {
  if (m_mode != kUnknown) {
    if (m_base + Cursor() > INT_MAX) throw file_exception(4);
    return static_cast<int>(m_base + Cursor());
  }
  int position = FS_tell(m_handle);
  if (position == -1) throw file_exception(4);
  return position;
}

bool file::Seek(int offset, int origin) {
  if (m_mode != kUnknown && (origin == 0 || origin == 1)) {
    // Example: writing with m_base 1000 and 300 bytes gathered, Seek(-100, 1) at cursor 300
    // targets 1200 and moves only m_next. Seek(2000, 0) leaves the block and goes through Flush.
    const int64_t target = origin == 0 ? offset : m_base + Cursor() + offset;
    // Within the buffered bytes only the cursor moves.
    if (target >= m_base && target <= m_base + Extent()) {
      // Keeps the furthest byte written before the cursor moves back, so Extent still covers it.
      if (m_next > m_filled) m_filled = m_next;
      m_next = m_buffer.get() + (target - m_base);
      return true;
    }
    if (target < 0 || target > INT_MAX) throw file_exception(5);
    offset = static_cast<int>(target);
    origin = 0;
  }
  // Origin 2 and every target outside the block land here. The mode is kept so buffering restarts
  // at the handle's new position.
  const Mode mode = m_mode;
  Flush();
  Forget();
  if (!FS_seek(m_handle, offset, origin)) throw file_exception(5);
  if (mode != kUnknown) {
    m_base = FS_tell(m_handle);
    Place(mode, 0, 0);
  }
  return true;
}

int file::ReadMore(void* buffer, int size) {
  if (size < 0 || m_handle == 0 || !Begin(kReading)) throw file_exception(1);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // First the bytes still held in the read-ahead.
  int done = static_cast<int>(m_readEnd - m_next);
  if (done > size) done = size;
  if (done > 0) std::memcpy(out, m_next, static_cast<size_t>(done));
  m_next += done;
  if (done == size) return size;
  // The buffer is used up: the handle stands at its end.
  m_base += Extent();
  Place(kReading, 0, 0);
  const int rest = size - done;
  // A request of a whole block or more skips the buffer and reads straight into the caller's
  // memory; smaller ones refill the block and take their part from it.
  if (rest >= kBufferSize) {
    const int count = FS_read(m_handle, out + done, rest);
    if (count > 0) m_base += count;
    if (count != rest) throw file_exception(1);
    return size;
  }
  const int count = FS_read(m_handle, m_buffer.get(), kBufferSize);
  if (count < 0) throw file_exception(1);
  const int taken = count < rest ? count : rest;
  if (taken > 0) std::memcpy(out + done, m_buffer.get(), static_cast<size_t>(taken));
  // The read-ahead keeps all count bytes, with the cursor after the taken ones, so the next Read
  // can continue inline.
  Place(kReading, taken, count);
  // A short read leaves the bytes it got copied out, with the cursor after them, before throwing.
  if (taken < rest) throw file_exception(1);
  return size;
}

int file::WriteMore(const void* buffer, int size) {
  // Also reached for size 0, since the inline Write takes only positive sizes; a closed or
  // read-only handle therefore throws even for no bytes.
  if (size < 0 || m_handle == 0 || !Begin(kWriting)) throw file_exception(2);
  if (size > kBufferSize - Cursor()) {
    Flush();
    if (size >= kBufferSize) {
      // A large block goes out as it is.
      const int count = FS_write(m_handle, buffer, size);
      if (count != size) {
        Forget();
        throw file_exception(2);
      }
      // The direct write leaves an empty block in place at the new position.
      m_base += size;
      return size;
    }
  }
  if (size > 0) std::memcpy(m_next, buffer, static_cast<size_t>(size));
  m_next += size;
  return size;
}

void file::WriteString(const char* text) {
  // Both rejections happen before any byte is written, so a refused text leaves the position
  // unchanged.
  if (!text) throw file_exception(7);
  unsigned long length = 0;
  while (text[length]) ++length;
  // The length field holds 16 bits: a longer text would be cut short.
  if (length > 0xFFFF) throw file_exception(2);
  // Little-endian: a length of 3 gives bytes 03 00.
  const unsigned char prefix[2] = {static_cast<unsigned char>(length & 0xFF),
                                   static_cast<unsigned char>(length >> 8)};
  Write(prefix, 2);
  if (length > 0) Write(text, static_cast<int>(length));
}

bool file::Close() {
  // A second Close finds the handle at 0 and returns true.
  if (m_handle == 0) return true;
  bool flushed = true;
  try {
    Flush();
  } catch (const file_exception&) {
    flushed = false;  // the handle's save is marked failed: the close keeps the old file
  }
  Forget();
  // The handle is closed even after a failed flush, and reset to 0 so the file reads as closed
  // either way.
  const bool closed = FS_close(m_handle);
  m_handle = 0;
  return flushed && closed;
}

void file::Commit() {
  if (!Close()) throw file_exception(2);
}

int file::Open(const char* path, int mode) {
  // Any file already open is closed first.
  Close();
  // A null path skips FS_open and fails the same way, with "(null)" in the warning.
  m_handle = path ? FS_open(path, mode) : 0;
  if (m_handle == 0) {
    Console_Printf("WARNING [file] cannot open file %s\n", path ? path : "(null)");
    throw file_exception(0);
  }
  return m_handle;
}

int file::Printf(const char* format, ...) {
  va_list args;
  char local[kLocalBuffer];
  va_start(args, format);
  // _vsnprintf returns a negative count when the text does not fit, which is the cue to retry
  // larger. va_start is repeated because each attempt consumes the argument list.
  int length = _vsnprintf(local, sizeof local, format, args);
  va_end(args);
  if (length >= 0) {
    Write(local, length);
    return length;
  }
  // Tries sizes 512, 1024 and so on up to 524288; a longer text is written nowhere and gives -1.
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
    // A length of 0 still yields a non-null array, which the caller deletes.
    bytes = new char[length];
    f.Read(bytes, length);
    f.Close();
    return bytes;
  } catch (const file_exception& e) {
    // The exception path also closes before logging, and frees the array if it was made.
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
    // Swapping with an empty vector also releases the capacity.
    std::vector<uint8_t>().swap(*bytes);
    return false;
  }
}

}  // namespace fs

bool FileExists(const char* path) {
  if (!path || !*path) return false;
  DWORD attributes = GetFileAttributesA(path);
  // A directory on disk is never a file. Names not found on disk are looked up in the mounted
  // packs.
  if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  // A name in a mounted pack.
  return FS_exists(path);
}

bool GetPathDirectory(char* destination, unsigned capacity, const char* path, bool addSeparator) {
  if (!destination || !path) return false;
  // The last '/' is searched first, and '\\' only when there is none, so "a/b\\c.txt" cuts at the
  // '/'.
  const char* cut = std::strrchr(path, '/');
  if (!cut) cut = std::strrchr(path, '\\');
  if (!cut) {
    if (capacity < 1) return false;
    destination[0] = '\0';
    return true;
  }
  size_t length = static_cast<size_t>(cut - path);
  // Room is needed for the directory, the optional '/' and the terminator. "a/b/c.txt" cuts at 3,
  // so with the separator it needs a capacity of 5.
  if (length + (addSeparator ? 1 : 0) + 1 > capacity) return false;
  std::memcpy(destination, path, length);
  if (addSeparator) destination[length++] = '/';
  destination[length] = '\0';
  return true;
}
