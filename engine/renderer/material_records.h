// The records a parsed material becomes: the material, its passes, their
// texture units, the bindable parameter slot, waves, texture modifiers. Plain
// structures; the numbers of word-valued fields are those of the keyword maps
// (material_maps.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/var.h"
#include "engine/renderer/stream_usage.h"
#include "shared/math/matrix4.h"

class CTCPARSE_KEYWORD;
class CTexture;
struct SVertexShader;
struct SPixelShader;

enum {
  r_MAT_MAX_PASSES = 6,
  r_MAT_MAX_LIGHT_GROUPS = 6,
  r_MAT_MAX_LIGHT_PASSES = 2,  // per light group
  r_MAT_MAX_TMUS = 8,
  r_MAT_MAX_FRAMES = 8,
  r_MAT_MAX_TEXMODS = 4,
  r_MAT_MAX_STREAMS = 16,  // stream list room, the end record included
};

// Texture unit kinds: the high byte the source, the low byte the
// dimensionality (1 2D, 2 volume, 3 cube).
enum : int32_t {
  TMU_UNUSED = 0,  // ends the pass's unit list
  TMU_NO_TEXTURE = 0xFF00,
  TMU_IMAGE = 0x101,
  TMU_ALPHA_IMAGE = 0x201,
  TMU_CUBE_MAP = 0x303,  // also the normalisation cube map
  TMU_USER_MAP = 0x401,
  TMU_LIGHTMAP = 0x601,
  TMU_DYNAMIC_CUBE_ENV_MAP = 0x703,
  TMU_SHADOW_MAP = 0x801,
  TMU_VOLUME_IMAGE = 0x902,
  TMU_SPOT_MAP = 0xA01,
};

// Material flags.
enum : uint32_t {
  MAT_DYNAMIC_CUBE_MAP = 0x1,
  MAT_FADE_BLEND = 0x4,
  MAT_LIGHTMAP = 0x8,
  MAT_INSTANCED = 0x10,
  MAT_NULL = 0x20,
  MAT_DEPTH_SORTED = 0x40,
  MAT_LIGHT_GROUP_0 = 0x10000,  // bit 16 + g: light passes of group g
  // Set by a lit pass: light groups 0, 1, 2 and 4.
  MAT_LIT_GROUPS = 0x10000 | 0x20000 | 0x40000 | 0x100000,
};

// Pass flags.
enum : uint32_t { PASS_LIT = 0x1, PASS_LIGHT_PASS = 0x2 };

// Material sort word: bits 0-7 the render list's, 8-21 the material id,
// 22-26 the sort weight, 27-30 the render target, 31 ClearDepthStencil.
enum : uint32_t {
  SORT_ID_SHIFT = 8,
  SORT_ID_MASK = 0x3FFFu << 8,
  SORT_WEIGHT_SHIFT = 22,
  SORT_WEIGHT_MASK = 0x1Fu << 22,
  SORT_TARGET_SHIFT = 27,
  SORT_TARGET_MASK = 0xFu << 27,
  SORT_CLEAR_DEPTH_STENCIL = 0x80000000u,
};

// A bindable number. Unbound it holds its value (integer or float, as the
// field says); bound to a script variable it reads and writes the variable's
// value, so a clamp applied to the slot changes the variable. The binding
// keeps a pointer to the live CVar, which unbinds the slot when it dies: the
// slot then keeps the last value (var.h).
struct SParamSlot {
  CVarBinding binding;

  bool IsBound() const { return binding.Var() != nullptr; }
  int32_t Int() const { return binding.GetInt(); }
  float Float() const { return binding.GetFloat(); }
};

// Writes a slot, through its binding when bound.
void SetFParam(SParamSlot* slot, float value);
void SetFParam(SParamSlot* slot, int32_t value);

// Fills a slot from argument `argument` of `keyword`, T int or float. An
// argument written as %name binds the slot to the script variable of that
// name and kind; a name that is not found writes the argument's parsed value
// and logs "shader.cpp::GetFParam(..): variable %s not found. defaulting to:
// %f!\n" (%d for integers). Otherwise the argument's value (0 when absent or
// of another type) is written through SetFParam.
template <typename T>
void GetFParam(SParamSlot* slot, const CTCPARSE_KEYWORD* keyword, int argument);
// GetFParam<float> for arguments 0-3 into slots[0..3].
void GetColorParam(SParamSlot* slots, const CTCPARSE_KEYWORD* keyword);

// Wave types (Wave map).
enum { WAVE_NONE = 0, WAVE_CONST = 1, WAVE_LIN = 2, WAVE_SIN = 3, WAVE_COS = 4, WAVE_USER = 5, WAVE_STEP = 6,
       WAVE_NOISE = 7 };

struct SWave {
  int32_t type = WAVE_NONE;
  SParamSlot base, rate, amplitude;  // floats
};

// Texture modifier: 0 free place, 1 translate, 2 rotate, 3 scale.
struct STexMod {
  int32_t op = 0;
  SWave waves[2];
};

// Texture unit. The argument arrays are indexed like the device's stage
// arguments: [0] the extra (third) argument, [1] the first, [2] the second.
struct STmu {
  STmu();

  int32_t kind = TMU_UNUSED;
  int32_t texcoord_index = 0;  // which texture-coordinate element the unit reads
  int32_t user_map_index = 0;
  int32_t tex_gen = 0;         // TexGen map code, 0 none
  Matrix4 tex_matrix;          // identity unless a TexMtx keyword gave it
  bool matrix_set = false;
  int32_t user_tex_matrix = -1;  // -1 none, else 0-7
  int32_t color_op = 0;
  int32_t color_arg[3] = {};
  int32_t alpha_op = 0;
  int32_t alpha_arg[3] = {};
  CTexture* frames[r_MAT_MAX_FRAMES] = {};  // each holds one reference
  int32_t num_frames = 0;
  SParamSlot anim_fps;        // float
  SParamSlot lod_bias;        // float
  int32_t address[3] = {};    // u, v, w
  int32_t filtering = 0;
  SParamSlot max_anisotropy;  // integer
  SParamSlot bump_matrix[4];  // floats, in TexBemMtx argument order
  STexMod tex_mods[r_MAT_MAX_TEXMODS];
};

// Colour waves of a pass (ColorGen targets), each a colour and an alpha wave.
enum { COLOR_WAVE_DIFFUSE, COLOR_WAVE_AMBIENT, COLOR_WAVE_SPECULAR, COLOR_WAVE_EMISSIVE, COLOR_WAVE_TFACTOR,
       COLOR_WAVE_COUNT };

// A pass; constructed with the state of a new pass.
struct SMaterialPass {
  SMaterialPass();

  // The units before the first unit of kind 0.
  int UnitCount() const {
    int n = 0;
    while (n < r_MAT_MAX_TMUS && units[n].kind != TMU_UNUSED) ++n;
    return n;
  }

  STmu units[r_MAT_MAX_TMUS];  // the first unit of kind 0 ends the list
  SVertexShader* vertex_shader = nullptr;
  SPixelShader* pixel_shader = nullptr;
  SParamSlot ambient[4], diffuse[4], specular[4], emissive[4], tfactor[4];  // r, g, b, a
  SParamSlot specular_power;
  SWave color_waves[COLOR_WAVE_COUNT][2];
  uint32_t flags = 0;  // PASS_*
  SParamSlot depth_bias, slope_scale_depth_bias;
  int32_t blend_on = 0;
  int32_t fade_blend_on = 0;
  int32_t user_blend_func = 0;
  int32_t blend_op = 1;
  int32_t src_blend = 0, dest_blend = 0;
  int32_t fade_src_blend = 0, fade_dest_blend = 0;
  int32_t alpha_test_on = 0;
  SParamSlot alpha_ref;  // integer, 0-256
  int32_t alpha_func = 0;
  int32_t user_depth_func = 0;
  int32_t depth_write = 1;
  int32_t depth_func = 3;
  uint32_t color_write_mask = 15;  // red 1, green 2, blue 4, alpha 8
  int32_t fog_on = 1;
  int32_t black_fog = 0;
};

// A material. Passes are owned through raw places, freed by the manager
// (CMaterialMgr::ClearMaterial); the record itself is not copied.
struct SMaterial {
  SMaterial() = default;
  SMaterial(const SMaterial&) = delete;
  SMaterial& operator=(const SMaterial&) = delete;

  std::string name;  // normalised file name, whole
  int32_t cull_mode = 1;
  int32_t shade_mode = 2;
  SMaterialPass* passes[r_MAT_MAX_PASSES] = {};  // first empty place ends the list
  SMaterialPass* light_passes[r_MAT_MAX_LIGHT_GROUPS][r_MAT_MAX_LIGHT_PASSES] = {};
  uint32_t sort_word = 0;
  uint16_t surface_flags = 0;
  uint16_t surface_id = 0;
  uint32_t material_flags = 0;
  int32_t variant = -1;  // object id the material was loaded for, -1 none
  uint32_t name_group_id = 0;
  uint32_t material_id = 0;  // 14 bits
  uint32_t instance_count = 0;
  // What instance i of an instanced surface is numbered by: i x step.
  uint32_t instance_step = 1;
  // The ordered stream list with its end record; num_streams elements before it.
  std::vector<SStreamElement> streams;
  int32_t num_streams = 0;
  uint32_t reference_count = 0;
  int64_t write_time = 0;
};
