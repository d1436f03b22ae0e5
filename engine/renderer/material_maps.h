// The material language's vocabulary: the keyword maps that turn the word
// arguments of material files into the numbers the material records hold.
// Process-wide; CMaterialMgr::Init fills them and Shutdown empties them.
// Every lookup is an exact, case-sensitive match of the whole word.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class MaterialMap {
 public:
  // The value of `word`; false when the word is not in the map.
  bool Find(const char* word, int32_t* value) const;
  std::map<std::string, int32_t, std::less<>> words;
};

struct SMaterialMaps {
  MaterialMap address_func;    // D3DTEXTUREADDRESS
  MaterialMap filtering;       // index into g_materialFilters
  MaterialMap tex_gen;         // engine texture-coordinate generation codes
  MaterialMap tex_mod;         // 1 translate, 2 rotate, 3 scale
  MaterialMap wave;            // wave functions
  MaterialMap sort_weight;     // bits 22-26 of the sort word
  MaterialMap texture_op;      // D3DTEXTUREOP
  MaterialMap texture_arg;     // D3DTA
  MaterialMap cull;            // D3DCULL
  MaterialMap shade;           // D3DSHADEMODE
  MaterialMap blend_func;      // D3DBLEND less one
  MaterialMap blend_op;        // D3DBLENDOP
  MaterialMap compare;         // D3DCMPFUNC less one
  MaterialMap quality;         // texture load quality
  MaterialMap stream_semantic;  // SS_* names; no keyword reads it
};

extern SMaterialMaps g_materialMaps;

void MaterialMaps_Fill();
void MaterialMaps_Clear();

// Filter triple of a Filtering value (0 none, 1 point, 2 linear, 3 anisotropic).
struct SMaterialFilter {
  int32_t mag, min, mip;
};
enum { MATERIAL_FILTER_COUNT = 7 };
extern const SMaterialFilter g_materialFilters[MATERIAL_FILTER_COUNT];

// Sort weight of "depth_sorted".
enum { SORT_WEIGHT_DEPTH_SORTED = 12 };
