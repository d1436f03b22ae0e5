// A scratch folder for programs without GoogleTest (fuzz targets,
// benchmarks) that hand files over through the file system: made once
// under /tmp, mounted, removed at exit. The current directory stays as it
// is.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/filesystem/filesystem.h"

namespace testkit {

inline const std::string& ScratchFolder(const char* prefix) {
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

}  // namespace testkit
