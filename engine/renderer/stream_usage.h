// Vertex stream vocabulary shared by materials and surfaces: the stream
// element record, the engine's stream semantics, and the table of the sixteen
// element usages (the Direct3D 9 declaration usages 0-13 and the engine's
// vertex blend and morph streams).
#pragma once

#include <cstdint>

// Engine stream semantics: which model data fills an element.
enum {
  SS_POSITION = 0,
  SS_BLENDWEIGHT = 1,
  SS_BLENDINDICES = 2,
  SS_NORMAL = 3,
  SS_VBLEND = 4,
  SS_VMORPH = 5,
  SS_DIFFUSE = 6,
  SS_TEXCOORD = 7,
  SS_TANGENT = 8,
  SS_INSTANCE = 9,
};

// Engine usages beyond the Direct3D 9 ones, and the engine-only element types.
enum { DECLUSAGE_VBLEND = 14, DECLUSAGE_VMORPH = 15, DECLUSAGE_COUNT = 16 };
enum { DECLTYPE_VBLEND = 17, DECLTYPE_ENGINE_18 = 18 };

// Mode word of every element the material code makes (device buffer, direct lock).
enum { STREAM_MODE_MATERIAL = 0x202 };

// One vertex element; six 32-bit words, the layout shared with the geometry
// code. A list ends with {-1, -1, -1, 0}.
struct SStreamElement {
  int32_t usage;        // D3DDECLUSAGE, or 14 vblend / 15 vmorph
  int32_t usage_index;
  int32_t type;         // D3DDECLTYPE, or 17 / 18
  int32_t mode;         // memory mode bits
  int32_t semantic;     // SS_*, or -1
  int32_t source_channel;  // texture coordinates: the model's map channel

  static SStreamElement End() { return {-1, -1, -1, 0, 0, 0}; }
  bool IsEnd() const { return usage == -1 && usage_index == -1 && type == -1; }
};

// One row of the usage table.
struct SDeclUsageInfo {
  int32_t semantic;  // SS_*, or -1
  int32_t usage;
  int32_t default_type;
  const char* name;
};

// The row of `usage` (0-15); null outside.
const SDeclUsageInfo* GetDeclUsageInfo(int usage);

// Usage value of a name, "position" to "vblend" (case-sensitive). An unknown
// name logs "map_String2D3DDeclUsage(..): unknown usage name: %s\n" and gives
// 16, which is no usage.
int map_String2D3DDeclUsage(const char* name);
