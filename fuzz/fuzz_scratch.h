// A scratch folder for fuzz targets that hand their input over as a file:
// made once under /tmp, mounted in the file system, removed at exit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/filesystem/filesystem.h"

inline const std::string& FuzzScratchFolder(const char* prefix) {
  static std::string folder;
  if (folder.empty()) {
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    FS_add_source(folder.c_str(), 1, 1, 1);
    std::atexit([] { std::filesystem::remove_all(folder); });
  }
  return folder;
}

// Writes the fuzz input to `path`; false when the file cannot be made.
inline bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  return true;
}
