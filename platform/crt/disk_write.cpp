#include "platform/crt/disk_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

// Whether `target` may be replaced: it is missing, or a file the user may
// write that has a write bit (a read-only file stays, also for root). `*st`
// gets its status and `*exists` whether it is there; errno set when not.
bool MayReplace(const std::string& target, struct stat* st, bool* exists) {
  *exists = stat(target.c_str(), st) == 0;
  if (!*exists) return true;
  if (S_ISDIR(st->st_mode)) {
    errno = EISDIR;
    return false;
  }
  if ((st->st_mode & 0222) == 0) {
    errno = EACCES;
    return false;
  }
  return access(target.c_str(), W_OK) == 0;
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

bool OpenPending(const std::string& target, bool reads, PendingFile* file) {
  struct stat st;
  bool exists = false;
  if (!MayReplace(target, &st, &exists)) return false;
  file->target = target;
  file->temporary = target + ".~saving";
  file->failed = false;
  file->fd = open(file->temporary.c_str(), (reads ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file->fd < 0) return false;
  if (exists) fchmod(file->fd, st.st_mode & 07777);  // the new file keeps the old one's permissions
  return true;
}

bool CommitPending(PendingFile* file) {
  if (file->fd < 0) return false;
  bool ok = !file->failed && SyncToDisk(file->fd) == 0;
  int saved = errno;
  if (close(file->fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  file->fd = -1;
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
  const std::string to = TranslatePath(target);
  struct stat st;
  bool exists = false;
  if (!MayReplace(to, &st, &exists)) return false;
  // The new file keeps the old one's permissions.
  if (exists && chmod(from.c_str(), st.st_mode & 07777) != 0) return false;
  return ReplaceDiskFile(from, to);
}

}  // namespace crt
