// Folders, renaming and text-mode files with the Windows run-time's habits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/crt/crt.h"
#include "platform/crt/disk_write.h"
#include "platform/crt/paths.h"

// Succeeds when the folder already exists, so callers can create a path without checking first. A
// file of that name still fails, with errno left at EEXIST.
extern "C" int _mkdir(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  std::string disk = crt::TranslatePath(path);
  if (mkdir(disk.c_str(), 0777) == 0) return 0;
  struct stat st;
  // stat follows links, so a link to a folder also counts as the folder being there.
  if (errno == EEXIST && stat(disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
  return -1;
}

extern "C" int _chdir(const char* path) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  return chdir(crt::TranslatePath(path).c_str()) == 0 ? 0 : -1;
}

// With a null buffer the C library allocates a block of exactly the path's length. A positive
// `size` grows that block so the caller may use `size` bytes, e.g. "/a" with size 100 gives a
// 100-byte block. If the realloc fails, the shorter block is returned.
extern "C" char* _getcwd(char* buffer, int size) {
  if (buffer) {
    if (size <= 0) {
      errno = EINVAL;
      return nullptr;
    }
    return getcwd(buffer, static_cast<size_t>(size));
  }
  char* path = getcwd(nullptr, 0);
  if (!path) return nullptr;
  const size_t length = std::strlen(path) + 1;
  if (size > 0 && length < static_cast<size_t>(size)) {
    char* larger = static_cast<char*>(std::realloc(path, static_cast<size_t>(size)));
    if (larger) path = larger;
  }
  return path;
}

// Never replaces an existing target: it fails with EEXIST where the C library's rename would
// overwrite.
extern "C" int crt_rename(const char* from, const char* to) __THROW {
  if (!from || !to) {
    errno = EINVAL;
    return -1;
  }
  std::string source = crt::TranslatePath(from);
  std::string target = crt::TranslatePath(to);
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS means the flag itself was refused, by the file system or the kernel; any
  // other error is the real answer.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // The file system cannot refuse by itself: look first.
  struct stat st;
  // lstat, so a dangling link in the target's place also counts as existing.
  if (lstat(target.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return renameat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str());
}

namespace {

// A text-mode stream: the C library's buffered stream on top of a binary one,
// converting line ends on the way.
struct TextStream {
  FILE* raw;
};

// Each '\n' goes to the binary stream as "\r\n". The return is the caller's byte count, because
// the buffered stream above counts in those bytes. Flushing the raw stream on each call keeps
// nothing held back in two buffers.
ssize_t TextWrite(void* cookie, const char* data, size_t size) {
  auto* stream = static_cast<TextStream*>(cookie);
  std::string out;
  out.reserve(size + size / 8);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') out += '\r';
    out += data[i];
  }
  if (std::fwrite(out.data(), 1, out.size(), stream->raw) != out.size()) return -1;
  if (std::fflush(stream->raw) != 0) return -1;
  return static_cast<ssize_t>(size);
}

// "\r\n" reads as '\n'. A lone '\r' is kept and the byte after it is pushed back. A '\r' at end of
// file is kept as is. After a read error, bytes already converted are still returned.
ssize_t TextRead(void* cookie, char* data, size_t size) {
  auto* stream = static_cast<TextStream*>(cookie);
  size_t n = 0;
  while (n < size) {
    int c = std::fgetc(stream->raw);
    if (c == EOF) {
      if (std::ferror(stream->raw)) return n > 0 ? static_cast<ssize_t>(n) : -1;
      break;
    }
    if (c == '\r') {
      int next = std::fgetc(stream->raw);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, stream->raw);
      }
    }
    data[n++] = static_cast<char>(c);
  }
  return static_cast<ssize_t>(n);
}

// Positions are those of the binary file, so each line end counts as two bytes.
int TextSeek(void* cookie, off64_t* offset, int whence) {
  auto* stream = static_cast<TextStream*>(cookie);
  if (std::fseek(stream->raw, *offset, whence) != 0) return -1;
  long position = std::ftell(stream->raw);
  if (position < 0) return -1;
  *offset = position;
  return 0;
}

int TextClose(void* cookie) {
  auto* stream = static_cast<TextStream*>(cookie);
  int result = std::fclose(stream->raw);
  delete stream;
  return result;
}

// A stream that creates or truncates: written under a temporary name,
// committed at fclose when every write succeeded.
struct ReplacingStream {
  crt::PendingFile file;
  bool text;
};

// A failed write marks the pending file, so the commit at close discards the temporary and the old
// target stays whole. Writes go through WriteAllToDisk, so the headless disk-full switch applies.
ssize_t ReplacingWrite(void* cookie, const char* data, size_t size) {
  auto* stream = static_cast<ReplacingStream*>(cookie);
  std::string converted;
  const char* out = data;
  size_t count = size;
  if (stream->text) {
    converted.reserve(size + size / 8);
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == '\n') converted += '\r';
      converted += data[i];
    }
    out = converted.data();
    count = converted.size();
  }
  if (!crt::WriteAllToDisk(stream->file.fd, out, count)) {
    stream->file.failed = true;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

// Used by "w+" streams to read back what was written. Text mode reads one byte at a time, so after
// '\r' it can step back one byte when the next byte is not '\n'.
ssize_t ReplacingRead(void* cookie, char* data, size_t size) {
  auto* stream = static_cast<ReplacingStream*>(cookie);
  const int fd = stream->file.fd;
  if (!stream->text) {
    ssize_t n;
    do n = read(fd, data, size);
    while (n < 0 && errno == EINTR);
    return n;
  }
  size_t n = 0;
  char c;
  while (n < size) {
    ssize_t got = read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return n > 0 ? static_cast<ssize_t>(n) : -1;
    if (got == 0) break;
    if (c == '\r') {
      char next;
      ssize_t more = read(fd, &next, 1);
      if (more == 1 && next == '\n')
        c = '\n';
      else if (more == 1)
        lseek(fd, -1, SEEK_CUR);
    }
    data[n++] = c;
  }
  return static_cast<ssize_t>(n);
}

int ReplacingSeek(void* cookie, off64_t* offset, int whence) {
  auto* stream = static_cast<ReplacingStream*>(cookie);
  off64_t position = lseek64(stream->file.fd, *offset, whence);
  if (position < 0) return -1;
  *offset = position;
  return 0;
}

// fclose answers -1 when the commit failed, the only sign that the target was not replaced.
int ReplacingClose(void* cookie) {
  auto* stream = static_cast<ReplacingStream*>(cookie);
  const bool committed = crt::CommitPending(&stream->file);
  delete stream;
  return committed ? 0 : -1;
}

// 't' selects line-end conversion and '+' opens the temporary for reading too.
FILE* OpenReplacing(const std::string& disk, const char* mode) {
  auto* stream = new ReplacingStream{crt::PendingFile(), std::strchr(mode, 't') != nullptr};
  if (!crt::OpenPending(disk, std::strchr(mode, '+') != nullptr, &stream->file)) {
    delete stream;
    return nullptr;
  }
  cookie_io_functions_t io = {ReplacingRead, ReplacingWrite, ReplacingSeek, ReplacingClose};
  FILE* file = fopencookie(stream, std::strchr(mode, '+') ? "w+" : "w", io);
  if (!file) {
    // Marking the file failed makes CommitPending close and unlink the temporary without renaming
    // it over the target.
    stream->file.failed = true;
    crt::CommitPending(&stream->file);
    delete stream;
  }
  return file;
}

}  // namespace

// Three routes. "w" without 'x' goes to a replacing stream. A mode without 't' goes straight to
// fopen64. A 't' mode is reopened in binary with 't' dropped and 'b' added, e.g. "rt" becomes
// "rb", and is wrapped to convert line ends.
extern "C" FILE* crt_fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  std::string disk = crt::TranslatePath(path);
  // "wx" (fail when the file exists) keeps the C library's own handling.
  if (mode[0] == 'w' && !std::strchr(mode, 'x')) return OpenReplacing(disk, mode);
  if (!std::strchr(mode, 't')) return fopen64(disk.c_str(), mode);

  std::string binary;
  for (const char* m = mode; *m; ++m)
    if (*m != 't') binary += *m;
  binary += 'b';
  FILE* raw = fopen64(disk.c_str(), binary.c_str());
  if (!raw) return nullptr;
  auto* stream = new TextStream{raw};
  cookie_io_functions_t io = {TextRead, TextWrite, TextSeek, TextClose};
  std::string cookie_mode = binary;
  FILE* file = fopencookie(stream, cookie_mode.c_str(), io);
  if (!file) {
    std::fclose(raw);
    delete stream;
  }
  return file;
}
