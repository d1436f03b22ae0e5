/*
 * Holds the fixed table of engine values that shader constant registers can be bound to by name.
 * Each row gives a value id, the number of vec4 registers it fills, and the dirty and light bits
 * that make an upload stale. The keyword readers check the register against a caller's limit and
 * look the name up case-insensitively to fill an SShaderConstBinding. ComputeShaderMasks then ORs
 * the bits of a shader's table-backed bindings into the masks that decide when its constants must
 * be re-sent.
 */
#include "engine/renderer/shader_constants.h"

#include <strings.h>

#include "engine/base/parser_params.h"
#include "shared/log/log.h"
#include "shared/parser/parse_tree.h"

namespace {

// All sixteen TEXTUREn_XFORM rows, plain and _T, share these matrix and state bits.
constexpr uint32_t kTexMatrixBits = 0x06100000;
constexpr uint32_t kTexStateBits = 0x44;
// All twenty-one light rows (3 directional, 5 omni, 7 spot, 6 shadow) share this state value.
constexpr uint32_t kLightStateBits = 0x60;
// These are the per-family light bits of the last column; ComputeShaderMasks ORs them into
// SShaderMasks::light.
constexpr uint32_t kDirectional = 0x10000, kOmni = 0x60000, kShadow = 0x80000, kSpot = 0x100000;

// Row order is only the lookup order, and ids need not follow it: the _T ids 13-17 sit before the
// texture ids 5-12. ShaderConstValue switches on the id, so a changed id changes the uploaded
// value. A duplicate name would hide the later row. The array is sized by SHADER_CONST_COUNT, so a
// new row needs that enum raised.
const SShaderConst kTable[SHADER_CONST_COUNT] = {
    {"MODEL_XFORM", 0, 4, 0x00100000, 0, 0},
    {"VIEW_XFORM", 1, 4, 0x04000000, 0, 0},
    {"MODELVIEW_XFORM", 2, 4, 0x00200000, 0, 0},
    {"PROJECTION_XFORM", 3, 4, 0x02000000, 0, 0},
    {"COMBINED_XFORM", 4, 4, 0x08000000, 0, 0},
    {"MODEL_XFORM_T", 13, 4, 0x00100000, 0, 0},
    {"VIEW_XFORM_T", 14, 4, 0x04000000, 0, 0},
    {"MODELVIEW_XFORM_T", 15, 4, 0x00200000, 0, 0},
    {"PROJECTION_XFORM_T", 16, 4, 0x02000000, 0, 0},
    {"COMBINED_XFORM_T", 17, 4, 0x08000000, 0, 0},
    {"TEXTURE0_XFORM", 5, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE1_XFORM", 6, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE2_XFORM", 7, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE3_XFORM", 8, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE4_XFORM", 9, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE5_XFORM", 10, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE6_XFORM", 11, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE7_XFORM", 12, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE0_XFORM_T", 18, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE1_XFORM_T", 19, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE2_XFORM_T", 20, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE3_XFORM_T", 21, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE4_XFORM_T", 22, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE5_XFORM_T", 23, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE6_XFORM_T", 24, 4, kTexMatrixBits, kTexStateBits, 0},
    {"TEXTURE7_XFORM_T", 25, 4, kTexMatrixBits, kTexStateBits, 0},
    {"DIRECTIONAL_DIR_MS", 26, 1, 0x00800000, kLightStateBits, kDirectional},
    {"DIRECTIONAL_DIR_WS", 27, 1, 0, kLightStateBits, kDirectional},
    {"DIRECTIONAL_COLOR", 28, 1, 0, kLightStateBits, kDirectional},
    {"OMNI_POS_MS", 29, 1, 0x00800000, kLightStateBits, kOmni},
    {"OMNI_POS_WS", 30, 1, 0, kLightStateBits, kOmni},
    {"OMNI_XFORM_MS", 31, 4, 0x00800000, kLightStateBits, kOmni},
    {"OMNI_XFORM_WS", 32, 4, 0, kLightStateBits, kOmni},
    {"OMNI_COLOR", 33, 1, 0, kLightStateBits, kOmni},
    {"SPOT_XFORM_MS", 34, 4, 0x00800000, kLightStateBits, kSpot},
    {"SPOT_XFORM_WS", 35, 4, 0, kLightStateBits, kSpot},
    {"SPOT_DIR_MS", 36, 1, 0x00800000, kLightStateBits, kSpot},
    {"SPOT_DIR_WS", 37, 1, 0, kLightStateBits, kSpot},
    {"SPOT_POS_MS", 38, 1, 0x00800000, kLightStateBits, kSpot},
    {"SPOT_POS_WS", 39, 1, 0, kLightStateBits, kSpot},
    {"SPOT_COLOR", 40, 1, 0, kLightStateBits, kSpot},
    {"SHADOW_XFORM_MS", 41, 4, 0x00800000, kLightStateBits, kShadow},
    {"SHADOW_XFORM_WS", 42, 4, 0, kLightStateBits, kShadow},
    {"SHADOW_DIR_MS", 43, 1, 0x00800000, kLightStateBits, kShadow},
    {"SHADOW_DIR_WS", 44, 1, 0, kLightStateBits, kShadow},
    {"SHADOW_POS_MS", 45, 1, 0x00800000, kLightStateBits, kShadow},
    {"SHADOW_POS_WS", 46, 1, 0, kLightStateBits, kShadow},
    {"CAMERA_POS_MS", 47, 1, 0x00400000, 0, 0},
    {"CAMERA_POS_WS", 48, 1, 0x04000000, 0, 0},
    {"TIME", 49, 1, 0, 0, 0},
    {"CONST_PALETTE", 50, 1, 0x10000000, 0, 0},
    {"CONST", 51, 1, 0x20000000, 0, 0},
    {"FOG_COLOR", 52, 1, 0, 0, 0},
    {"FOG_PARAMS", 53, 1, 0, 0, 0},
    {"FOG_PARAMS_ES", 54, 1, 0, 0, 0},
    {"SCREEN_PARAMS", 55, 1, 0, 0, 0},
    {"FRUSTUM_PARAMS", 56, 1, 0x02000000, 0, 0},
    {"TFACTOR", 57, 1, 0, 0x08, 0},
};

// The first argument when it is an integer, else 0; negative numbers wrap
// so that the range check refuses them.
uint32_t RegisterOf(const CTCPARSE_KEYWORD* keyword) {
  return static_cast<uint32_t>(Parser_GetIntParam(keyword, 0));
}

}  // namespace

// Callers index this array by position, which is not the same as the entry's id.
const SShaderConst* ShaderConstTable() { return kTable; }

const SShaderConst* FindShaderConst(const char* name) {
  if (!name) return nullptr;
  // This is a linear scan over all 58 rows, so "model_xform" finds MODEL_XFORM.
  for (const SShaderConst& c : kTable)
    if (strcasecmp(c.name, name) == 0) return &c;
  return nullptr;
}

bool ParseShConst(const CTCPARSE_KEYWORD* keyword, uint32_t limit, SShaderConstBinding* out) {
  // With limit 256, an argument of -1 becomes 4294967295 and is refused; the log casts it back and
  // prints -1.
  const uint32_t reg = RegisterOf(keyword);
  if (reg >= limit) {
    Log_Printf("ParseShConst(..): const register out of range: %d\n", static_cast<int>(reg));
    return false;
  }
  const char* name = Parser_GetStringParam(keyword, 1);
  // A missing name argument reaches FindShaderConst as null and takes the unknown-name path.
  const SShaderConst* entry = FindShaderConst(name);
  if (!entry) {
    Log_Printf("ParseShConst(..): unknown const name: '%s'\n", name);
    return false;
  }
  *out = SShaderConstBinding();
  out->entry = entry;
  out->first_register = reg;
  // The count comes from the table, so MODEL_XFORM at register 8 covers registers 8-11.
  out->register_count = entry->registers;
  out->index = static_cast<uint32_t>(Parser_GetIntParam(keyword, 2));
  return true;
}

bool ParseShConst4f(const CTCPARSE_KEYWORD* keyword, uint32_t limit, SShaderConstBinding* out) {
  const uint32_t reg = RegisterOf(keyword);
  if (reg >= limit) {
    Log_Printf("ParseShConst4f(..): const register out of range: %d\n", static_cast<int>(reg));
    return false;
  }
  *out = SShaderConstBinding();
  out->first_register = reg;
  out->register_count = 1;
  // Arguments 1-4 fill slots 0-3 in order.
  for (int k = 0; k < 4; ++k) GetFParam<float>(&out->values[k], keyword, k + 1);
  return true;
}

SShaderMasks ComputeShaderMasks(const std::vector<SShaderConstBinding>& bindings) {
  SShaderMasks masks;
  for (const SShaderConstBinding& b : bindings) {
    // Literal bindings add no bits, so a shader of only literals keeps the state default set by
    // SShaderMasks.
    if (!b.entry) continue;
    masks.matrix |= b.entry->matrix_bits;
    masks.state |= b.entry->state_bits;
    masks.light |= b.entry->light_kinds;
  }
  return masks;
}
