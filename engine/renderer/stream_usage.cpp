/*
 * Holds the usage table, one row per element usage in usage order, and two lookups over it:
 * GetDeclUsageInfo by number and map_String2D3DDeclUsage by name. Each row pairs a usage with the
 * engine semantic that fills it (-1 for none), its default element type and its text name.
 */
#include "engine/renderer/stream_usage.h"

#include <cstring>

#include "platform/d3d9/d3d9types.h"
#include "shared/log/log.h"

namespace {

// Row k must describe usage k, because both lookups index the table by position.
const SDeclUsageInfo kUsages[DECLUSAGE_COUNT] = {
    {SS_POSITION, D3DDECLUSAGE_POSITION, D3DDECLTYPE_FLOAT3, "position"},
    {SS_BLENDWEIGHT, D3DDECLUSAGE_BLENDWEIGHT, D3DDECLTYPE_FLOAT1, "weight"},
    {SS_BLENDINDICES, D3DDECLUSAGE_BLENDINDICES, D3DDECLTYPE_UBYTE4, "blend_index"},
    {SS_NORMAL, D3DDECLUSAGE_NORMAL, D3DDECLTYPE_FLOAT3, "normal"},
    {-1, D3DDECLUSAGE_PSIZE, D3DDECLTYPE_FLOAT1, "psize"},
    {SS_TEXCOORD, D3DDECLUSAGE_TEXCOORD, D3DDECLTYPE_FLOAT2, "texcoord"},
    {SS_TANGENT, D3DDECLUSAGE_TANGENT, D3DDECLTYPE_FLOAT3, "tangent"},
    {-1, D3DDECLUSAGE_BINORMAL, D3DDECLTYPE_FLOAT3, "binormal"},
    {-1, D3DDECLUSAGE_TESSFACTOR, D3DDECLTYPE_FLOAT1, "tessfactor"},
    {-1, D3DDECLUSAGE_POSITIONT, D3DDECLTYPE_FLOAT3, "positiont"},
    {SS_DIFFUSE, D3DDECLUSAGE_COLOR, D3DDECLTYPE_D3DCOLOR, "color"},
    {-1, D3DDECLUSAGE_FOG, D3DDECLTYPE_FLOAT1, "fog"},
    {-1, D3DDECLUSAGE_DEPTH, D3DDECLTYPE_FLOAT1, "depth"},
    {-1, D3DDECLUSAGE_SAMPLE, D3DDECLTYPE_FLOAT1, "sample"},
    {SS_VBLEND, DECLUSAGE_VBLEND, DECLTYPE_VBLEND, "vblend"},
    {SS_VMORPH, DECLUSAGE_VMORPH, D3DDECLTYPE_FLOAT1, "vmorph"},
};

// The name map knows the rows up to vblend.
constexpr int kNamedUsages = DECLUSAGE_VMORPH;

}  // namespace

const SDeclUsageInfo* GetDeclUsageInfo(int usage) {
  // Bounds-checked, so -1 or 16 gives null instead of reading past the table.
  return usage >= 0 && usage < DECLUSAGE_COUNT ? &kUsages[usage] : nullptr;
}

int map_String2D3DDeclUsage(const char* name) {
  // Linear search from row 0. With the bound at DECLUSAGE_VMORPH, "normal" returns 3 but "vmorph"
  // is never matched and ends at the log line.
  if (name)
    for (int u = 0; u < kNamedUsages; ++u)
      if (std::strcmp(kUsages[u].name, name) == 0) return u;
  // A null name is logged as empty text.
  Log_Printf("map_String2D3DDeclUsage(..): unknown usage name: %s\n", name ? name : "");
  return DECLUSAGE_COUNT;
}
