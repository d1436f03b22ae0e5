// State shared by the file system's sources: mounts, open files and the
// files watched for changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/filesystem/zip_pack.h"

namespace filesystem {

struct Source {
  std::string directory;  // absolute disk folder, or empty for a pack
  std::unique_ptr<ZipPack> pack;
};

// Where a path was found.
struct Location {
  std::string disk_path;  // a regular file on disk
  const ZipPack* pack = nullptr;
  int64_t entry = -1;  // pack entry
  bool found() const { return pack || !disk_path.empty(); }
};

// `path` through FS_path_normalize: the key of pack entries.
std::string NormalizedPath(const char* path);

// Looks a path up: absolute paths on disk as they are, else through the
// sources in mount order, else (nothing mounted) against the current folder.
Location Find(const char* path);

// Write time of a disk file in nanoseconds, 0 when missing.
int64_t DiskWriteTime(const std::string& disk_path);

// Remembers a file opened for reading, for FS_on_frame.
void Watch(const std::string& disk_path);

// Forgets the watched files and the registered notification objects.
void ResetWatches();

}  // namespace filesystem
