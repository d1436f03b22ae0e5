// A scratch folder for fuzz targets that hand their input over as a file:
// made once under /tmp, mounted in the file system, removed at exit.
#pragma once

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
