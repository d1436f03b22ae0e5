// Mounts, look-up and file handles of the virtual file system.
#include "platform/filesystem/filesystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/crt/disk_write.h"
#include "platform/crt/paths.h"
#include "platform/filesystem/filesystem_testing.h"
#include "platform/filesystem/internal.h"
#include "platform/win32/debug_output.h"

namespace filesystem {
namespace {

// State of one handle: mode 0 reads, mode 1 writes. Pack entries are read whole into `data` and
// served from `position`.
struct OpenFile {
  int mode = 0;
  int fd = -1;                // disk file, or -1 for a pack entry in `data`
  crt::PendingFile pending;   // mode 1: the temporary that replaces the target at close
  std::vector<uint8_t> data;  // pack entry
  int64_t position = 0;       // pack entry
};

std::vector<Source>& Sources() {
  static std::vector<Source> sources;
  return sources;
}

std::map<int, OpenFile>& Files() {
  static std::map<int, OpenFile> files;
  return files;
}

// Handles start at 1 so that FS_open can return 0 for failure.
int g_next_handle = 1;

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles (256, 512, ...);
  // any other error gives ".".
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string JoinPath(const std::string& folder, const char* path) {
  if (folder.empty()) return path;
  return folder + "/" + path;
}

bool IsRegularFile(const std::string& disk_path) {
  struct stat st;
  return stat(disk_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder that new files are written to.
std::string WriteFolder() {
  // The first directory source in mount order; empty when only packs are mounted, and JoinPath
  // then leaves relative paths as they are.
  for (const Source& source : Sources())
    if (!source.pack) return source.directory;
  return std::string();
}

OpenFile* Get(int handle) {
  auto it = Files().find(handle);
  return it == Files().end() ? nullptr : &it->second;
}

int AddFile(OpenFile file) {
  // Skips handles still open and resets non-positive values to 1.
  while (g_next_handle <= 0 || Files().count(g_next_handle))
    g_next_handle = g_next_handle <= 0 ? 1 : g_next_handle + 1;
  int handle = g_next_handle++;
  Files().emplace(handle, std::move(file));
  return handle;
}

}  // namespace

Location Find(const char* path) {
  Location location;
  if (!path || !*path) return location;
  // Absolute paths, or any path when nothing is mounted, go straight to the disk.
  if (crt::IsAbsolutePath(path) || Sources().empty()) {
    std::string disk = crt::TranslatePath(path);
    if (IsRegularFile(disk)) location.disk_path = disk;
    return location;
  }
  std::string normalized;
  // Sources are searched in mount order and the first match wins, so earlier mounts shadow later
  // ones.
  for (const Source& source : Sources()) {
    if (source.pack) {
      // Normalised once, and only when a pack is reached.
      if (normalized.empty()) normalized = NormalizedPath(path);
      int64_t entry = source.pack->Find(normalized);
      if (entry >= 0) {
        location.pack = source.pack.get();
        location.entry = entry;
        return location;
      }
    } else {
      std::string disk = crt::TranslatePath(JoinPath(source.directory, path).c_str());
      if (IsRegularFile(disk)) {
        location.disk_path = disk;
        return location;
      }
    }
  }
  return location;
}

}  // namespace filesystem

using filesystem::Files;
using filesystem::Get;
using filesystem::OpenFile;
using filesystem::Sources;

// Drops the mounts but leaves open handles.
void FS_init() { Sources().clear(); }

bool FS_add_source(const char* name, int, int, int) {
  if (!name) return false;
  // An empty name mounts the current directory; relative names are made absolute against it at
  // mount time.
  std::string disk = *name ? crt::TranslatePath(name) : filesystem::CurrentDirectory();
  if (!disk.empty() && disk[0] != '/') disk = filesystem::CurrentDirectory() + "/" + disk;
  struct stat st;
  if (stat(disk.c_str(), &st) != 0) return false;
  filesystem::Source source;
  if (S_ISDIR(st.st_mode)) {
    source.directory = disk;
  } else {
    std::string error;
    // Anything that is not a directory is tried as a zip pack; a failure is logged and nothing is
    // mounted.
    source.pack = filesystem::ZipPack::OpenFile(disk, &error);
    if (!source.pack) {
      OutputDebugStringA(
          ("[filesystem] cannot mount pack " + std::string(name) + ": " + error + "\n").c_str());
      return false;
    }
  }
  Sources().push_back(std::move(source));
  return true;
}

int FS_open(const char* path, int mode) {
  if (!path || !*path || (mode != 0 && mode != 1)) return 0;
  OpenFile file;
  file.mode = mode;
  // Writes never go to packs: absolute paths are translated, others are placed under the write
  // folder.
  if (mode == 1) {
    std::string disk =
        crt::IsAbsolutePath(path)
            ? crt::TranslatePath(path)
            : crt::TranslatePath(filesystem::JoinPath(filesystem::WriteFolder(), path).c_str());
    if (!crt::OpenPending(disk, false, &file.pending)) return 0;
    file.fd = file.pending.fd;
    return filesystem::AddFile(std::move(file));
  }
  filesystem::Location location = filesystem::Find(path);
  if (location.pack) {
    // A pack entry is loaded whole into memory at open.
    if (!location.pack->Read(location.entry, &file.data)) return 0;
  } else if (!location.disk_path.empty()) {
    file.fd = open(location.disk_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) return 0;
    filesystem::Watch(location.disk_path);
  } else {
    return 0;
  }
  return filesystem::AddFile(std::move(file));
}

bool FS_close(int handle) {
  OpenFile* file = Get(handle);
  if (!file) return false;
  bool ok = true;
  // The handle is removed even when the commit fails; the result reports the commit.
  if (file->mode == 1) {
    ok = crt::CommitPending(&file->pending);
  } else if (file->fd >= 0) {
    close(file->fd);
  }
  Files().erase(handle);
  return ok;
}

int FS_read(int handle, void* buffer, int size) {
  OpenFile* file = Get(handle);
  if (!file || file->mode != 0 || size < 0 || (!buffer && size > 0)) return -1;
  char* out = static_cast<char*>(buffer);
  if (file->fd < 0) {
    // Copies what remains, up to size: 10 bytes at position 8 with size 5 return 2, and a position
    // past the end returns 0.
    int64_t available = static_cast<int64_t>(file->data.size()) - file->position;
    int count = available <= 0 ? 0 : available < size ? static_cast<int>(available) : size;
    if (count > 0) std::memcpy(out, file->data.data() + file->position, count);
    file->position += count;
    return count;
  }
  int done = 0;
  // Loops until size bytes are read or end of file; EINTR is retried, and an error after a partial
  // read returns the partial count.
  while (done < size) {
    ssize_t n = read(file->fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

int FS_write(int handle, const void* buffer, int size) {
  OpenFile* file = Get(handle);
  if (!file || file->mode != 1 || size < 0 || (!buffer && size > 0)) return -1;
  if (!crt::WriteAllToDisk(file->fd, buffer, static_cast<size_t>(size))) {
    // The failure is recorded on the pending file, which FS_close hands to CommitPending.
    file->pending.failed = true;
    return -1;
  }
  return size;
}

bool FS_seek(int handle, int offset, int origin) {
  OpenFile* file = Get(handle);
  // Origins 0, 1 and 2 count from the start, the current position and the end.
  if (!file || origin < 0 || origin > 2) return false;
  int64_t base;
  if (origin == 0) {
    base = 0;
  } else if (origin == 1) {
    base = FS_tell(handle);
  } else {
    base = FS_length(handle);
  }
  if (base < 0) return false;
  int64_t target = base + offset;
  // Targets beyond int range are refused because FS_tell returns an int; a pack position may still
  // lie past the end.
  if (target < 0 || target > INT_MAX) return false;
  if (file->fd < 0) {
    file->position = target;
    return true;
  }
  return lseek(file->fd, target, SEEK_SET) == target;
}

int FS_tell(int handle) {
  OpenFile* file = Get(handle);
  if (!file) return -1;
  int64_t position = file->fd < 0 ? file->position : lseek(file->fd, 0, SEEK_CUR);
  return position < 0 || position > INT_MAX ? -1 : static_cast<int>(position);
}

int FS_length(int handle) {
  OpenFile* file = Get(handle);
  if (!file) return -1;
  if (file->fd < 0) return static_cast<int>(file->data.size());
  struct stat st;
  if (fstat(file->fd, &st) != 0 || st.st_size > INT_MAX) return -1;
  return static_cast<int>(st.st_size);
}

bool FS_exists(const char* path) { return filesystem::Find(path).found(); }

int64_t FS_write_time(const char* path) {
  filesystem::Location location = filesystem::Find(path);
  // Pack entries report their stored time multiplied by 10^9.
  if (location.pack) return location.pack->ModifiedTime(location.entry) * 1000000000;
  if (location.disk_path.empty()) return 0;
  return filesystem::DiskWriteTime(location.disk_path);
}

bool FS_full_path(const char* path, char* buffer, int capacity) {
  if (!path || !*path || !buffer || capacity <= 0) return false;
  filesystem::Location location = filesystem::Find(path);
  std::string full;
  if (location.pack) {
    return false;  // an entry of a pack has no path on disk
  } else if (!location.disk_path.empty()) {
    full = location.disk_path;
  } else if (crt::IsAbsolutePath(path)) {
    full = crt::TranslatePath(path);
  } else {
    // A path that does not exist yet resolves to where FS_open in mode 1 would write it.
    full = crt::TranslatePath(filesystem::JoinPath(filesystem::WriteFolder(), path).c_str());
  }
  if (!full.empty() && full[0] != '/') full = filesystem::CurrentDirectory() + "/" + full;
  // Needs room for the terminator: 10 characters need a capacity of 11.
  if (full.size() + 1 > static_cast<size_t>(capacity)) return false;
  std::memcpy(buffer, full.c_str(), full.size() + 1);
  return true;
}

// Closes descriptors and clears handles, mounts and watches; the handle counter keeps its value.
void FS_reset_for_test() {
  for (auto& entry : Files())
    if (entry.second.fd >= 0) close(entry.second.fd);
  Files().clear();
  Sources().clear();
  filesystem::ResetWatches();
}
