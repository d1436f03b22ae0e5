// The one gate of the platform's writes to disk files, and files written
// under a temporary name beside their target that replace it only when
// every write succeeded.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace crt {

// write(2) until done: the bytes written, short when the disk fills, or -1
// with errno when nothing could be written.
ssize_t WriteToDisk(int fd, const void* data, size_t size);
// All bytes or false (errno set).
bool WriteAllToDisk(int fd, const void* data, size_t size);

// A file being written for `target` (a disk path) under a temporary name in
// the same folder. A stale temporary of an earlier run is replaced.
struct PendingFile {
  int fd = -1;
  std::string target;
  std::string temporary;
  bool failed = false;  // set by the writer on any failed write or flush
};

// Opens the temporary (O_WRONLY, or O_RDWR when `reads`). Fails (errno set)
// where opening the target for writing would: the target is a folder or a
// file that may not be written, or its folder is missing.
bool OpenPending(const std::string& target, bool reads, PendingFile* file);
// Flushes the temporary to disk and renames it over the target when nothing
// failed; otherwise removes it and the target stays as it was. Closes the
// descriptor either way. True when the target was replaced.
bool CommitPending(PendingFile* file);

// Replaces `target` by `temporary` in one step (renameat), so that the
// target never goes missing; both are disk paths.
bool ReplaceDiskFile(const std::string& temporary, const std::string& target);

}  // namespace crt

namespace headless {

// Test switch: after `bytes` more bytes went to regular disk files through
// the platform (FS_write, streams fopen opened, WriteFile), the disk is
// full: a write takes what still fits, then every write fails with ENOSPC.
// Negative (the default): off.
void FailWritesAfter(int64_t bytes);
// Test switch: while on, every commit of a pending file fails at its final
// flush (fsync answers EIO, as a failing disk does). Off by default.
void FailCommits(bool on);

}  // namespace headless
