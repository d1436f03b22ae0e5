// A scratch folder for fuzz targets that hand their input over as a file:
// made once in memory (/dev/shm: a save's syncs cost nothing there), under
// /tmp where none can be made there; mounted in the file system, removed at exit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/filesystem/filesystem.h"

inline const std::string& FuzzScratchFolder(const char* prefix) {
  static std::string folder;
  if (folder.empty()) {
    for (const char* parent : {"/dev/shm/", "/tmp/"}) {
      std::string pattern = std::string(parent) + prefix + ".XXXXXX";
      if (mkdtemp(pattern.data())) {
        folder = pattern;
        break;
      }
    }
    if (folder.empty()) std::abort();
    FS_add_source(folder.c_str(), 1, 1, 1);
    std::atexit([] { std::filesystem::remove_all(folder); });
  }
  return folder;
}

// Writes the fuzz input to `path`; false when the file cannot be made or
// written whole (a full memory file system).
inline bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}
