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

// The file a save of `path` (a disk path) writes: a symbolic link in the
// last component is followed, link after link, to the name it gives (also
// when nothing has that name yet), so the save updates that file and the
// link stays. Links among the folders stay: a rename passes through them.
// False with errno (ELOOP after 40 links).
bool SaveTarget(const std::string& path, std::string* file);

// A file being written for `target` (a disk path) under a temporary name in
// the same folder as the file it replaces (SaveTarget). A stale temporary
// of an earlier run is replaced. A character device (/dev/null, /dev/full)
// is written in place instead: it is never replaced by a file.
struct PendingFile {
  int fd = -1;
  std::string target;     // the file replaced (links resolved)
  std::string temporary;  // empty when the device is written in place
  bool failed = false;    // set by the writer on any failed write or flush
};

// Opens the temporary (O_WRONLY, or O_RDWR when `reads`). Fails (errno set)
// where opening the target for writing would: the target is a folder or a
// file that may not be written, or its folder is missing; also for a target
// that is neither a regular file nor a character device (EPERM). The
// temporary takes the permission bits (0777) of a regular target only.
bool OpenPending(const std::string& target, bool reads, PendingFile* file);
// Flushes the temporary to disk and renames it over the target when nothing
// failed; otherwise removes it and the target stays as it was. Closes the
// descriptor either way. True when the target was replaced (for a device:
// when every write succeeded).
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
