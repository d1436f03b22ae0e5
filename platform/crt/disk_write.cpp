#include "platform/crt/disk_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/crt/crt.h"
#include "platform/crt/paths.h"

namespace {

int64_t g_write_budget = -1;  // bytes until the disk is "full"; negative: no limit
bool g_fail_commits = false;

int SyncToDisk(int fd) {
  if (!g_fail_commits) return fsync(fd);
  errno = EIO;
  return -1;
}

bool IsRegular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// What a save finds at its (resolved) target.
enum class TargetKind { kMissing, kRegular, kDevice };

// Whether `target` may be written: it is missing, or a regular file or
// character device the user may write that has a write bit (a read-only
// file stays, also for root). Folders (EISDIR) and other kinds (EPERM:
// pipes, sockets, block devices) are refused. `*st` gets its status; errno
// set when refused.
bool MayWrite(const std::string& target, struct stat* st, TargetKind* kind) {
  if (stat(target.c_str(), st) != 0) {
    if (errno != ENOENT) return false;
    *kind = TargetKind::kMissing;
    return true;
  }
  if (S_ISDIR(st->st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!S_ISREG(st->st_mode) && !S_ISCHR(st->st_mode)) {
    errno = EPERM;
    return false;
  }
  *kind = S_ISREG(st->st_mode) ? TargetKind::kRegular : TargetKind::kDevice;
  if ((st->st_mode & 0222) == 0) {
    errno = EACCES;
    return false;
  }
  return access(target.c_str(), W_OK) == 0;
}

// Opens a character device for writing in place; the open never waits (a
// terminal line without carrier), the writes do as the device says.
int OpenDevice(const std::string& path, bool reads) {
  const int fd = open(path.c_str(), (reads ? O_RDWR : O_WRONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = EPERM;  // no longer the device it was a moment ago
    return -1;
  }
  return fd;
}

}  // namespace

namespace headless {

void FailWritesAfter(int64_t bytes) { g_write_budget = bytes < 0 ? -1 : bytes; }

void FailCommits(bool on) { g_fail_commits = on; }

}  // namespace headless

namespace crt {

ssize_t WriteToDisk(int fd, const void* data, size_t size) {
  size_t allowed = size;
  const bool limited = g_write_budget >= 0 && size > 0 && IsRegular(fd);
  if (limited) {
    if (g_write_budget == 0) {
      errno = ENOSPC;
      return -1;
    }
    if (static_cast<uint64_t>(g_write_budget) < size) allowed = static_cast<size_t>(g_write_budget);
  }
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < allowed) {
    ssize_t n = write(fd, bytes + done, allowed - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (done == 0) return -1;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (limited) g_write_budget -= static_cast<int64_t>(done);
  return static_cast<ssize_t>(done);
}

bool WriteAllToDisk(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = WriteToDisk(fd, bytes + done, size - done);
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SaveTarget(const std::string& path, std::string* file) {
  std::string current = path;
  for (int links = 0; links < 40; ++links) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *file = current;
      return true;
    }
    char named[PATH_MAX];
    const ssize_t n = readlink(current.c_str(), named, sizeof named);
    if (n < 0) return false;
    if (n == 0 || static_cast<size_t>(n) >= sizeof named) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(named, static_cast<size_t>(n));
    // A relative name counts from the link's folder.
    const size_t slash = current.rfind('/');
    if (next[0] != '/') next = (slash == std::string::npos ? "./" : current.substr(0, slash + 1)) + next;
    current = next;
  }
  errno = ELOOP;
  return false;
}

bool OpenPending(const std::string& target, bool reads, PendingFile* file) {
  std::string named;
  struct stat st;
  TargetKind kind = TargetKind::kMissing;
  if (!SaveTarget(target, &named) || !MayWrite(named, &st, &kind)) return false;
  file->target = named;
  file->failed = false;
  if (kind == TargetKind::kDevice) {
    file->temporary.clear();
    file->fd = OpenDevice(named, reads);
    return file->fd >= 0;
  }
  file->temporary = named + ".~saving";
  // A link in the temporary's place is not followed (its file would be truncated).
  file->fd = open(file->temporary.c_str(),
                  (reads ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (file->fd < 0) return false;
  // The new file keeps the old one's permissions.
  if (kind == TargetKind::kRegular) fchmod(file->fd, st.st_mode & 0777);
  return true;
}

bool CommitPending(PendingFile* file) {
  if (file->fd < 0) return false;
  const bool in_place = file->temporary.empty();
  bool ok = !file->failed && (in_place || SyncToDisk(file->fd) == 0);
  int saved = errno;
  if (close(file->fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  file->fd = -1;
  if (in_place) {
    if (!ok) errno = saved ? saved : EIO;
    return ok;
  }
  if (ok && ReplaceDiskFile(file->temporary, file->target)) return true;
  if (ok) saved = errno;
  unlink(file->temporary.c_str());
  errno = saved ? saved : EIO;
  return false;
}

bool ReplaceDiskFile(const std::string& temporary, const std::string& target) {
  return renameat(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str()) == 0;
}

bool ReplaceFile(const char* temporary, const char* target) {
  if (!temporary || !target || !*temporary || !*target) {
    errno = EINVAL;
    return false;
  }
  const std::string from = TranslatePath(temporary);
  std::string to;
  struct stat st;
  TargetKind kind = TargetKind::kMissing;
  if (!SaveTarget(TranslatePath(target), &to) || !MayWrite(to, &st, &kind)) return false;
  if (kind == TargetKind::kDevice) {
    errno = EPERM;  // a device is never replaced by a file
    return false;
  }
  // The new file keeps the old one's permissions.
  if (kind == TargetKind::kRegular && chmod(from.c_str(), st.st_mode & 0777) != 0) return false;
  return ReplaceDiskFile(from, to);
}

std::string SaveTemporary(const char* target, const char* suffix) {
  const std::string disk = TranslatePath(target);
  std::string named;
  struct stat st;
  // Beside a device or pipe (refused later) nothing is written.
  const bool beside = SaveTarget(disk, &named) && (stat(named.c_str(), &st) != 0 || S_ISREG(st.st_mode));
  return (beside ? named : disk) + (suffix ? suffix : "");
}

}  // namespace crt
