// Walks the input as a tree of engine-library chunks whose payloads start
// with length-prefixed strings, through fs::file on a temporary file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "platform/QuelmarEngine2/QuelmarEngine2.h"

namespace {

// Stops when fewer than six bytes remain before `end`, or when a chunk's declared size runs past
// `end`.
void Walk(fs::file* file, int end, int depth) {
  while (file->Tell() + 6 <= end) {
    uint16_t id = 0;
    uint32_t size = ChunkLoadHeader(file, &id);
    int start = file->Tell();
    if (size > static_cast<uint32_t>(end - start)) return;
    int stop = start + static_cast<int>(size);
    // Bit 0 wins over bit 1, and only chunks with neither bit recurse, down to depth 16.
    if (id & 1) {
      char buffer[260];
      freadstring(file, buffer, sizeof buffer);
    } else if (id & 2) {
      std::string text;
      freadstringstl2(file, text);
    } else if (depth < 16) {
      Walk(file, stop, depth + 1);
    }
    // Seeking to the declared end skips whatever the string reader left unread.
    file->Seek(stop, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/engine_chunks_fuzz_" + std::to_string(getpid()) + ".bin";
  if (!WriteFuzzInput(path, data, size)) return 0;
  // An fs::file_exception from any read ends the walk for this input.
  try {
    fs::file file;
    file.Open(path.c_str(), 0);
    Walk(&file, file.GetLength(), 0);
  } catch (const fs::file_exception&) {
  }
  std::remove(path.c_str());
  return 0;
}
