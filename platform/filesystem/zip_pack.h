// A read-only ZIP pack (stored or deflated entries) read through libzip.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace filesystem {

class ZipPack {
 public:
  ~ZipPack();
  ZipPack(const ZipPack&) = delete;
  ZipPack& operator=(const ZipPack&) = delete;

  // Opens a pack file on disk, or one held in memory (the bytes are copied).
  // Null with `error` set when the bytes are no readable ZIP archive.
  static std::unique_ptr<ZipPack> OpenFile(const std::string& disk_path, std::string* error);
  static std::unique_ptr<ZipPack> OpenMemory(const void* data, size_t size, std::string* error);

  // The entry stored under `normalized` (see FS_path_normalize), or -1.
  int64_t Find(const std::string& normalized) const;
  // Reads a whole entry; false when it is damaged, its sizes are
  // implausible or it is larger than 2 GiB - 1.
  bool Read(int64_t index, std::vector<uint8_t>* bytes) const;
  // The entry's name as stored and its modification time (seconds).
  std::string Name(int64_t index) const;
  int64_t ModifiedTime(int64_t index) const;
  // Every file entry's index, in archive order.
  std::vector<int64_t> Entries() const;

 private:
  ZipPack() = default;
  bool Index(std::string* error);

  ::zip* archive_ = nullptr;
  std::vector<uint8_t> memory_;
  std::map<std::string, int64_t> entries_;
};

}  // namespace filesystem
