// The lightmap plug-in's chunk reads and writes.
#pragma once

#include <cstdint>

#include "shared/file/chunk_reader.h"

namespace Raylet {

using ChunkReader = fs::ChunkReader;

// Writes in the layout the reader takes.
void WriteU8(fs::file* file, uint8_t value);
void WriteI32(fs::file* file, int value);
void WriteF32(fs::file* file, float value);

}  // namespace Raylet
