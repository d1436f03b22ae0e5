// Replay driver for fuzz targets built without libFuzzer: runs the target
// once on every file of the directories (or files) named on the command line.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Reads the whole file in 4096-byte chunks and runs the target once; it answers false only when
// the file cannot be opened.
static bool RunFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

// Returns how many files ran, or -1 for a missing path or a file or folder that cannot be opened.
// Folders are walked recursively, and the first failure stops the walk.
static int RunPath(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "missing corpus %s\n", path.c_str());
    return -1;
  }
  if (!S_ISDIR(st.st_mode)) return RunFile(path) ? 1 : -1;
  DIR* dir = opendir(path.c_str());
  if (!dir) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    int r = RunPath(path + "/" + name);
    if (r < 0) {
      closedir(dir);
      return -1;
    }
    count += r;
  }
  closedir(dir);
  return count;
}

int main(int argc, char** argv) {
  int total = 0;
  // The empty input runs once before any corpus, so it is covered even when the paths name no
  // files.
  LLVMFuzzerTestOneInput(nullptr, 0);
  for (int i = 1; i < argc; ++i) {
    int r = RunPath(argv[i]);
    // Any failed path ends the run with status 1, leaving the remaining paths unread.
    if (r < 0) return 1;
    total += r;
  }
  std::printf("replayed %d inputs\n", total);
  return 0;
}
