// A module with its own copy of the engine library: writes one chunk with
// a nested one on a file the caller opened.
#include <cstring>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"

extern "C" __attribute__((visibility("default"))) bool QuelmarProbe_WriteChunk(fs::file* file, uint16_t outer,
                                                                                uint16_t inner, const char* text) {
  try {
    ChunkSaveStart(file, outer);
    ChunkSaveStart(file, inner);
    file->Write(text, static_cast<int>(std::strlen(text)));
    ChunkSaveEnd(file, inner);
    ChunkSaveEnd(file, outer);
    return true;
  } catch (const fs::file_exception&) {
    return false;
  }
}
