// The shader models the assembler knows, their instructions, registers and
// token bits: one table for the assembler, the disassembler and the
// token-stream walks.
#pragma once

#include <string>

#include "platform/win32/types.h"

namespace d3dx9 {

// One bit per model, so an instruction lists the models it exists in.
enum Model : unsigned {
  kVS11 = 1u << 0,
  kPS11 = 1u << 1,
  kPS12 = 1u << 2,
  kPS13 = 1u << 3,
  kPS14 = 1u << 4,
};
constexpr unsigned kPS11To13 = kPS11 | kPS12 | kPS13;
constexpr unsigned kAllPS = kPS11To13 | kPS14;
constexpr unsigned kAllModels = kVS11 | kAllPS;

inline bool IsPixel(unsigned model) { return (model & kAllPS) != 0; }

// The model of a version token, 0 when it is none of ours.
unsigned ModelOfVersion(DWORD version);
DWORD VersionOfModel(unsigned model);
// "vs_1_1", "ps_1_4".
const char* ModelName(unsigned model);

// Token layout.
constexpr DWORD kParamBit = 0x80000000u;
constexpr DWORD kCoIssueBit = 1u << 30;
constexpr DWORD kRegNumberMask = 0x7FF;
constexpr DWORD kRelativeBit = 1u << 13;
constexpr DWORD kOpPhase = 0xFFFD;
constexpr DWORD kOpComment = 0xFFFE;
constexpr DWORD kOpEnd = 0xFFFF;
constexpr DWORD kOpDcl = 31;
constexpr DWORD kOpDef = 81;

inline DWORD RegisterType(DWORD param) { return ((param >> 28) & 0x7) | ((param >> 8) & 0x18); }
inline DWORD EncodeRegister(DWORD type, DWORD number) {
  return kParamBit | ((type & 0x7) << 28) | ((type & 0x18) << 8) | (number & kRegNumberMask);
}

// Register types.
enum RegType : DWORD {
  kTemp = 0,
  kInput = 1,
  kConst = 2,
  kAddrOrTexture = 3,
  kRastOut = 4,
  kAttrOut = 5,
  kTexCrdOut = 6,
};

// Source modifiers (bits 24-27 of a source parameter).
enum SourceModifier : DWORD {
  kSrcNone = 0,
  kSrcNeg = 1,
  kSrcBias = 2,
  kSrcBiasNeg = 3,
  kSrcSign = 4,  // _bx2
  kSrcSignNeg = 5,
  kSrcComp = 6,  // 1-
  kSrcX2 = 7,
  kSrcX2Neg = 8,
  kSrcDz = 9,
  kSrcDw = 10,
};

// Which registers an operand position accepts.
enum class Operands {
  kArith,    // ordinary instruction
  kTex,      // ps_1_1 to ps_1_3 texture addressing: t registers
  kTexSpec,  // texm3x3spec: t registers, then a constant
  kTex14,    // ps_1_4 texld, texcrd, texdepth: r destination, t or r source
  kKill,     // texkill: t in ps_1_1 to ps_1_3, r or t in ps_1_4
  kDcl,
  kDef,
  kNone,  // nop, phase
};

struct OpInfo {
  const char* name;
  DWORD opcode;
  bool hasDest;
  int sources;
  unsigned models;
  Operands operands;
};

// The instruction of that mnemonic (lower case) or null; the table holds
// texcoord/texcrd and tex/texld as separate entries.
const OpInfo* FindOp(const std::string& name);
// The instruction of an opcode in a model, or null.
const OpInfo* FindOpcode(DWORD opcode, unsigned model);
// Parameter tokens that follow the instruction token.
int ParamTokens(const OpInfo& op);

// Usage names of dcl (position 0 ... sample 13); null past the end.
const char* UsageName(DWORD usage);
// The usage of a name, or -1.
int UsageOfName(const std::string& name);

// A register as written in source: "r3", "c[a0.x + 4]", "opos".
std::string RegisterName(unsigned model, DWORD type, DWORD number, bool relative);

// How many registers of a type a model has (0: none). For kRastOut this is
// the three named registers.
DWORD RegisterCount(unsigned model, DWORD type);

}  // namespace d3dx9
