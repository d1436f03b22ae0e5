// Chunk framing on fs::file: u16 id, u32 payload size, payload.
#include <cstdio>
#include <map>
#include <vector>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "platform/win32/debug_output.h"

namespace {

struct OpenChunk {
  uint16_t id;
  int start;  // position of the header
};

// The open chunks of each file, innermost last.
std::map<int, std::vector<OpenChunk>>& Stacks() {
  static std::map<int, std::vector<OpenChunk>> stacks;
  return stacks;
}

void Complain(const char* text) {
  // The engine library's own messages go to the debugger output.
  OutputDebugStringA(text);
}

}  // namespace

void ChunkSaveStart(fs::file* file, uint16_t id) {
  int start = file->Tell();
  const uint8_t header[6] = {static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8), 0, 0, 0, 0};
  file->Write(header, sizeof header);
  Stacks()[file->Handle()].push_back({id, start});
}

void ChunkSaveEnd(fs::file* file, uint16_t id) {
  auto it = Stacks().find(file->Handle());
  if (it == Stacks().end() || it->second.empty()) {
    char text[96];
    std::snprintf(text, sizeof text, "[ChunkSaveEnd] no open chunk for id %u\n", id);
    Complain(text);
    return;
  }
  OpenChunk chunk = it->second.back();
  it->second.pop_back();
  if (it->second.empty()) Stacks().erase(it);
  if (chunk.id != id) {
    char text[96];
    std::snprintf(text, sizeof text, "[ChunkSaveEnd] id %u does not match the open chunk %u\n", id, chunk.id);
    Complain(text);
  }
  int end = file->Tell();
  uint32_t size = static_cast<uint32_t>(end - chunk.start - 6);
  const uint8_t bytes[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                            static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
  file->Seek(chunk.start + 2, 0);
  file->Write(bytes, sizeof bytes);
  file->Seek(end, 0);
}

uint32_t ChunkLoadHeader(fs::file* file, uint16_t* id) {
  uint8_t header[6];
  file->Read(header, sizeof header);
  if (id) *id = static_cast<uint16_t>(header[0] | (header[1] << 8));
  return static_cast<uint32_t>(header[2]) | (static_cast<uint32_t>(header[3]) << 8) |
         (static_cast<uint32_t>(header[4]) << 16) | (static_cast<uint32_t>(header[5]) << 24);
}
