#include "plugins/landrik/plugin/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/crt/disk_write.h"
#include "platform/crt/paths.h"

namespace Landrik {
namespace {

// Opens `path` for reading without waiting (a pipe with no writer).
int OpenForReading(const char* path) {
  return open(crt::TranslatePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

}  // namespace

bool CopyWholeFile(const char* from, const char* to) {
  if (!from || !to) return false;
  const int in = OpenForReading(from);
  if (in < 0) return false;
  // Only a regular file, and no more than its size: a device or pipe may
  // never end.
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    errno = EPERM;
    return false;
  }
  crt::PendingFile out;
  if (!crt::OpenPending(crt::TranslatePath(to), false, &out)) {
    close(in);
    return false;
  }
  // The copy has the source's permission bits from the start (never its
  // set-ID or sticky bits).
  if (fchmod(out.fd, st.st_mode & 0777) != 0) out.failed = true;
  std::vector<char> buffer(size_t{1} << 16);
  int64_t left = st.st_size;
  while (left > 0 && !out.failed) {
    const ssize_t n = read(in, buffer.data(), static_cast<size_t>(std::min<int64_t>(left, buffer.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;  // the file got shorter: what is there is copied
    // A failed read abandons the copy: an older file of that name stays.
    if (n < 0 || !crt::WriteAllToDisk(out.fd, buffer.data(), static_cast<size_t>(n))) out.failed = true;
    if (n > 0) left -= n;
  }
  close(in);
  return crt::CommitPending(&out);
}

bool FileReadable(const char* path) {
  const int fd = path ? OpenForReading(path) : -1;
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace Landrik
