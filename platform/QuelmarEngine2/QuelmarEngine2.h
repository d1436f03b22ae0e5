// The editor engine's library functions used by the plug-ins: chunk framing,
// length-prefixed strings and the image writer, all on fs::file (whose
// exceptions pass through).
#pragma once

#include <cstdint>
#include <string>

#include "shared/file/file.h"

class CRawImage;

// Chunk: u16 id, u32 payload size, payload. Chunks nest.
void ChunkSaveStart(fs::file* file, uint16_t id);
void ChunkSaveEnd(fs::file* file, uint16_t id);
// Reads the 6 header bytes; returns the payload size (skip with size + 6).
uint32_t ChunkLoadHeader(fs::file* file, uint16_t* id);

// Strings in the WriteString layout (u16 length + bytes). Readers keep at most
// capacity - 1 bytes, skip the surplus and always terminate.
void fwritestring(fs::file* file, const char* text);  // null writes ""
void freadstring(fs::file* file, char* buffer, int capacity);
void freadstring2(fs::file* file, char* buffer, int capacity);
void freadstringstl2(fs::file* file, std::string& text);

// Writes an in-memory image to an image file; false on failure.
bool SaveImage(CRawImage* image, const char* path);
