// Instruction, register and usage tables of vs_1_1 and ps_1_1 to ps_1_4.
#include "platform/d3dx9/shader_isa.h"

#include <cstring>

namespace d3dx9 {

namespace {

// Model sets are bit masks, combined with | and tested with &.
constexpr unsigned kPS12Up = kPS12 | kPS13 | kPS14;
constexpr unsigned kPS12To13 = kPS12 | kPS13;

// Each row gives the name, the opcode, whether a destination comes first, the source count, the
// models and the operand layout. Two opcodes appear twice with disjoint models (64 as texcoord or
// texcrd, 66 as tex or texld), so the opcode lookup must take the model into account; the name
// lookup returns the first row with that name.
const OpInfo kOps[] = {
    {"nop", 0, false, 0, kAllModels, Operands::kNone},
    {"mov", 1, true, 1, kAllModels, Operands::kArith},
    {"add", 2, true, 2, kAllModels, Operands::kArith},
    {"sub", 3, true, 2, kAllModels, Operands::kArith},
    {"mad", 4, true, 3, kAllModels, Operands::kArith},
    {"mul", 5, true, 2, kAllModels, Operands::kArith},
    {"rcp", 6, true, 1, kVS11, Operands::kArith},
    {"rsq", 7, true, 1, kVS11, Operands::kArith},
    {"dp3", 8, true, 2, kAllModels, Operands::kArith},
    {"dp4", 9, true, 2, kVS11 | kPS12Up, Operands::kArith},
    {"min", 10, true, 2, kVS11, Operands::kArith},
    {"max", 11, true, 2, kVS11, Operands::kArith},
    {"slt", 12, true, 2, kVS11, Operands::kArith},
    {"sge", 13, true, 2, kVS11, Operands::kArith},
    {"exp", 14, true, 1, kVS11, Operands::kArith},
    {"log", 15, true, 1, kVS11, Operands::kArith},
    {"lit", 16, true, 1, kVS11, Operands::kArith},
    {"dst", 17, true, 2, kVS11, Operands::kArith},
    {"lrp", 18, true, 3, kAllPS, Operands::kArith},
    {"frc", 19, true, 1, kVS11, Operands::kArith},
    {"m4x4", 20, true, 2, kVS11, Operands::kArith},
    {"m4x3", 21, true, 2, kVS11, Operands::kArith},
    {"m3x4", 22, true, 2, kVS11, Operands::kArith},
    {"m3x3", 23, true, 2, kVS11, Operands::kArith},
    {"m3x2", 24, true, 2, kVS11, Operands::kArith},
    {"dcl", kOpDcl, true, 0, kVS11, Operands::kDcl},
    {"texcoord", 64, true, 0, kPS11To13, Operands::kTex},
    {"texcrd", 64, true, 1, kPS14, Operands::kTex14},
    {"texkill", 65, true, 0, kAllPS, Operands::kKill},
    {"tex", 66, true, 0, kPS11To13, Operands::kTex},
    {"texld", 66, true, 1, kPS14, Operands::kTex14},
    {"texbem", 67, true, 1, kPS11To13, Operands::kTex},
    {"texbeml", 68, true, 1, kPS11To13, Operands::kTex},
    {"texreg2ar", 69, true, 1, kPS11To13, Operands::kTex},
    {"texreg2gb", 70, true, 1, kPS11To13, Operands::kTex},
    {"texm3x2pad", 71, true, 1, kPS11To13, Operands::kTex},
    {"texm3x2tex", 72, true, 1, kPS11To13, Operands::kTex},
    {"texm3x3pad", 73, true, 1, kPS11To13, Operands::kTex},
    {"texm3x3tex", 74, true, 1, kPS11To13, Operands::kTex},
    {"texm3x3spec", 76, true, 2, kPS11To13, Operands::kTexSpec},
    {"texm3x3vspec", 77, true, 1, kPS11To13, Operands::kTex},
    {"expp", 78, true, 1, kVS11, Operands::kArith},
    {"logp", 79, true, 1, kVS11, Operands::kArith},
    {"cnd", 80, true, 3, kAllPS, Operands::kArith},
    {"def", kOpDef, true, 4, kAllModels, Operands::kDef},
    {"texreg2rgb", 82, true, 1, kPS12To13, Operands::kTex},
    {"texdp3tex", 83, true, 1, kPS12To13, Operands::kTex},
    {"texm3x2depth", 84, true, 1, kPS13, Operands::kTex},
    {"texdp3", 85, true, 1, kPS12To13, Operands::kTex},
    {"texm3x3", 86, true, 1, kPS12To13, Operands::kTex},
    {"texdepth", 87, true, 0, kPS14, Operands::kTex14},
    {"cmp", 88, true, 3, kPS12Up, Operands::kArith},
    {"bem", 89, true, 2, kPS14, Operands::kArith},
    {"phase", kOpPhase, false, 0, kPS14, Operands::kNone},
};

// Indexed by usage code: the position in this list is the value in the low bits of a dcl usage
// token.
const char* const kUsages[] = {"position", "blendweight", "blendindices", "normal",     "psize",
                               "texcoord", "tangent",     "binormal",     "tessfactor", "positiont",
                               "color",    "fog",         "depth",        "sample"};

struct ModelEntry {
  unsigned model;
  DWORD version;
  const char* name;
};

// In version tokens the high word is 0xFFFE for vertex shaders and 0xFFFF for pixel shaders,
// followed by the major and minor version bytes, so 0xFFFF0104 is ps_1_4.
const ModelEntry kModels[] = {
    {kVS11, 0xFFFE0101u, "vs_1_1"}, {kPS11, 0xFFFF0101u, "ps_1_1"}, {kPS12, 0xFFFF0102u, "ps_1_2"},
    {kPS13, 0xFFFF0103u, "ps_1_3"}, {kPS14, 0xFFFF0104u, "ps_1_4"},
};

}  // namespace

// An unknown version gives 0, and callers treat a zero model as unrecognized.
unsigned ModelOfVersion(DWORD version) {
  for (const ModelEntry& entry : kModels)
    if (entry.version == version) return entry.model;
  return 0;
}

DWORD VersionOfModel(unsigned model) {
  for (const ModelEntry& entry : kModels)
    if (entry.model == model) return entry.version;
  return 0;
}

const char* ModelName(unsigned model) {
  for (const ModelEntry& entry : kModels)
    if (entry.model == model) return entry.name;
  // Fallback name for a model that is not in the table.
  return "?";
}

const OpInfo* FindOp(const std::string& name) {
  for (const OpInfo& op : kOps)
    if (name == op.name) return &op;
  return nullptr;
}

// A row matches only when its model mask includes model, which separates the opcodes that ps_1_4
// shares with older pixel models.
const OpInfo* FindOpcode(DWORD opcode, unsigned model) {
  for (const OpInfo& op : kOps)
    if (op.opcode == opcode && (op.models & model)) return &op;
  return nullptr;
}

// dcl always takes a usage token and a register, and def takes a register and four values; every
// other op takes one token per destination and per source.
int ParamTokens(const OpInfo& op) {
  switch (op.operands) {
    case Operands::kDcl:
      return 2;
    case Operands::kDef:
      return 5;
    default:
      return (op.hasDest ? 1 : 0) + op.sources;
  }
}

const char* UsageName(DWORD usage) {
  // Codes past the end of the list give null, which the disassembler refuses.
  return usage < sizeof kUsages / sizeof kUsages[0] ? kUsages[usage] : nullptr;
}

int UsageOfName(const std::string& name) {
  for (size_t i = 0; i < sizeof kUsages / sizeof kUsages[0]; ++i)
    if (name == kUsages[i]) return static_cast<int>(i);
  // -1 marks a name that is not a usage.
  return -1;
}

// Counts bound register numbers, and a zero count marks a type the model lacks. vs_1_1 has a
// single address register a0 and three rasterizer outputs.
DWORD RegisterCount(unsigned model, DWORD type) {
  if (model == kVS11) {
    switch (type) {
      case kTemp:
        return 12;
      case kInput:
        return 16;
      case kConst:
        return 256;
      case kAddrOrTexture:
        return 1;
      case kRastOut:
        return 3;
      case kAttrOut:
        return 2;
      case kTexCrdOut:
        return 8;
      default:
        return 0;
    }
  }
  // All pixel models share the same counts except ps_1_4, which has six temps and six texture
  // registers instead of two and four.
  const bool ps14 = model == kPS14;
  switch (type) {
    case kTemp:
      return ps14 ? 6 : 2;
    case kInput:
      return 2;
    case kConst:
      return 8;
    case kAddrOrTexture:
      return ps14 ? 6 : 4;
    default:
      return 0;
  }
}

std::string RegisterName(unsigned model, DWORD type, DWORD number, bool relative) {
  const std::string n = std::to_string(number);
  switch (type) {
    case kTemp:
      return "r" + n;
    case kInput:
      return "v" + n;
    case kConst:
      // Relative constants print as c[a0.x + n], dropping the offset when it is zero.
      if (relative) return number ? "c[a0.x + " + n + "]" : std::string("c[a0.x]");
      return "c" + n;
    case kAddrOrTexture:
      // The same type means texture registers in pixel models and the address register in vertex
      // models.
      return (IsPixel(model) ? "t" : "a") + n;
    case kRastOut:
      if (number == 0) return "opos";
      if (number == 1) return "ofog";
      if (number == 2) return "opts";
      break;
    case kAttrOut:
      return "od" + n;
    case kTexCrdOut:
      return "ot" + n;
    default:
      break;
  }
  // Unknown types, and rasterizer numbers past 2, fall back to ? followed by the type code, an
  // underscore and the number.
  return "?" + std::to_string(type) + "_" + n;
}

}  // namespace d3dx9
