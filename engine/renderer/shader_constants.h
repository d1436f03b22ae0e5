// Shader constant bindings: the table of engine values a shader can bind its
// constant registers to by name, the binding record, the readers of the
// `regc`, `regcn` and `regc4f` keywords of shader files, and the dirty masks
// a shader's bindings make.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/renderer/material_records.h"

class CTCPARSE_KEYWORD;

// One engine value.
struct SShaderConst {
  const char* name;
  uint32_t id;           // selects the value
  uint32_t registers;    // vec4 registers the value fills
  uint32_t matrix_bits;  // matrix-dirty bits that make it stale
  uint32_t state_bits;   // state-dirty bits that make it stale
  uint32_t light_kinds;  // bit 16 + k for light kind k
};

enum { SHADER_CONST_COUNT = 58 };

// The table, in look-up order.
const SShaderConst* ShaderConstTable();
// The first entry whose name equals `name` without regard to ASCII case; null
// for none (and for null).
const SShaderConst* FindShaderConst(const char* name);

// A register binding: a table entry, or a literal vector (entry null) whose
// slots may follow script variables.
struct SShaderConstBinding {
  const SShaderConst* entry = nullptr;
  uint32_t first_register = 0;
  // Registers the binding fills: the entry's count, 1 for a literal, the
  // compiled constant's count for HLSL constants.
  uint32_t register_count = 0;
  uint32_t index = 0;  // light number, user-constant number or palette register count
  SParamSlot values[4];
};

// `regc(register, NAME)` / `regcn(register, NAME, index)`. The register is
// the first argument when it is an integer (else 0), compared unsigned with
// `limit`; the index is the third argument when it is an integer (else 0).
// False after logging "ParseShConst(..): const register out of range: %d\n"
// or "ParseShConst(..): unknown const name: '%s'\n".
bool ParseShConst(const CTCPARSE_KEYWORD* keyword, uint32_t limit, SShaderConstBinding* out);
// `regc4f(register, x, y, z, w)`: a literal binding whose slots are read
// with GetFParam<float> from arguments 1-4. False after logging
// "ParseShConst4f(..): const register out of range: %d\n".
bool ParseShConst4f(const CTCPARSE_KEYWORD* keyword, uint32_t limit, SShaderConstBinding* out);

// What makes a shader's uploads stale, and the light kinds it reads.
struct SShaderMasks {
  uint32_t matrix = 0;  // OR of the entries' matrix bits
  uint32_t state = 0x02;  // pass changed, OR the entries' state bits
  uint32_t light = 0;   // OR of the entries' light kinds
};

SShaderMasks ComputeShaderMasks(const std::vector<SShaderConstBinding>& bindings);
