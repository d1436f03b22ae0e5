// D3DXDisassembleShader: the inverse of the assembler over the same table.
// Every token is decoded field by field and encoded again; a token with bits
// the text cannot carry is refused, so what is printed assembles back to the
// same tokens.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/shader_buffer.h"
#include "platform/d3dx9/shader_isa.h"
#include "platform/d3dx9/shader_tokens.h"

namespace d3dx9 {

namespace {

// Component letters, indexed by their two-bit code in masks and swizzles.
const char kComponents[] = "xyzw";

// Register types absent from a model have a count of zero there, so every number of such a type is
// refused.
bool RegisterKnown(unsigned model, DWORD type, DWORD number) { return number < RegisterCount(model, type); }

// Vertex models accept only a zero shift. In pixel models the nibble reads as a signed power of
// two: 1 and 2 give _x2 and _x4, and 0xF (−1) gives _d2; ps_1_4 adds 3, 0xE and 0xD for _x8, _d4
// and _d8. Null means the text has no spelling for the shift.
const char* ShiftName(DWORD shift, unsigned model) {
  if (!IsPixel(model)) return shift ? nullptr : "";
  switch (shift) {
    case 0:
      return "";
    case 1:
      return "_x2";
    case 2:
      return "_x4";
    case 0xF:
      return "_d2";
    default:
      break;
  }
  if (model != kPS14) return nullptr;
  switch (shift) {
    case 3:
      return "_x8";
    case 0xE:
      return "_d4";
    case 0xD:
      return "_d8";
    default:
      return nullptr;
  }
}

// The destination text and the instruction suffix its modifiers give.
bool Destination(unsigned model, DWORD token, std::string* text, std::string* suffix) {
  const DWORD type = RegisterType(token);
  const DWORD number = token & kRegNumberMask;
  const DWORD mask = (token >> 16) & 0xF;
  const DWORD modifiers = (token >> 20) & 0xF;
  const char* shift = ShiftName((token >> 24) & 0xF, model);
  // Among the modifiers only the saturate bit may be set, and an empty write mask is refused.
  if (!RegisterKnown(model, type, number) || (modifiers & ~1u) || !shift || !mask) return false;
  // Rebuilding the token from the decoded fields and comparing it catches any bit outside those
  // fields, so a token that would not assemble back the same is refused.
  if ((EncodeRegister(type, number) | (mask << 16) | (modifiers << 20) | (token & (0xFu << 24))) != token)
    return false;
  *text = RegisterName(model, type, number, false);
  // A full mask is written with no suffix; otherwise the enabled components follow in xyzw order,
  // so mask 0x5 gives .xz.
  if (mask != 0xF) {
    *text += '.';
    for (int i = 0; i < 4; ++i)
      if (mask & (1u << i)) *text += kComponents[i];
  }
  *suffix = std::string(shift) + (modifiers ? "_sat" : "");
  return true;
}

bool Source(unsigned model, DWORD token, std::string* text) {
  const DWORD type = RegisterType(token);
  const DWORD number = token & kRegNumberMask;
  const DWORD swizzle = (token >> 16) & 0xFF;
  const DWORD modifier = (token >> 24) & 0xF;
  const bool relative = (token & kRelativeBit) != 0;
  if (!RegisterKnown(model, type, number)) return false;
  // Relative addressing is accepted only on constants in vs_1_1.
  if (relative && (model != kVS11 || type != kConst)) return false;
  if ((EncodeRegister(type, number) | (swizzle << 16) | (modifier << 24) | (relative ? kRelativeBit : 0)) !=
      token)
    return false;
  const bool ps = IsPixel(model);
  const char* prefix = "";
  const char* suffix = "";
  switch (modifier) {
    case kSrcNone:
      break;
    case kSrcNeg:
      prefix = "-";
      break;
    case kSrcBias:
      suffix = "_bias";
      break;
    case kSrcBiasNeg:
      prefix = "-", suffix = "_bias";
      break;
    case kSrcSign:
      suffix = "_bx2";
      break;
    case kSrcSignNeg:
      prefix = "-", suffix = "_bx2";
      break;
    case kSrcComp:
      prefix = "1-";
      break;
    case kSrcX2:
      suffix = "_x2";
      break;
    case kSrcX2Neg:
      prefix = "-", suffix = "_x2";
      break;
    case kSrcDz:
      suffix = "_dz";
      break;
    case kSrcDw:
      suffix = "_dw";
      break;
    default:
      return false;
  }
  // Vertex models allow only negation, and _dz and _dw exist only in ps_1_4.
  if (!ps && modifier != kSrcNone && modifier != kSrcNeg) return false;
  if ((modifier == kSrcDz || modifier == kSrcDw) && model != kPS14) return false;
  *text = std::string(prefix) + RegisterName(model, type, number, relative) + suffix;
  // 0xE4 is the identity swizzle (codes 0, 1, 2, 3) and is written with no suffix. Otherwise
  // trailing components equal to the last are dropped, printing the shortest form that repeats its
  // last letter to fill four: 0x54 decodes to x,y,y,y and prints .xy, and 0x00 prints .x.
  if (swizzle != 0xE4) {
    int components[4];
    for (int i = 0; i < 4; ++i) components[i] = (swizzle >> (2 * i)) & 3;
    int length = 4;
    while (length > 1 && components[length - 2] == components[3]) --length;
    *text += '.';
    for (int i = 0; i < length; ++i) *text += kComponents[components[i]];
  }
  return true;
}

// A float that reads back to the same bits.
bool Number(DWORD bits, std::string* text) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  // Infinities and NaNs have no text that reads back, so they are refused; nine significant digits
  // are enough for every finite float to read back to the same bits.
  if (!std::isfinite(value)) return false;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
  *text = buffer;
  return true;
}

// One instruction's line; false when a token cannot be written as text.
bool Line(unsigned model, const Instruction& in, std::string* line) {
  const OpInfo& op = *in.op;
  // Besides the opcode in the low 16 bits, only the co-issue bit may be set. Co-issue is printed
  // as a leading + only for pixel instructions that have operands and are not def.
  const DWORD extra = in.token & ~(0xFFFFu | kCoIssueBit);
  const bool coIssue = (in.token & kCoIssueBit) != 0;
  const bool pairs = IsPixel(model) && op.operands != Operands::kDef && op.operands != Operands::kNone;
  if (extra || (coIssue && !pairs)) return false;
  *line = coIssue ? "+" : "";
  if (op.operands == Operands::kDcl) {
    const DWORD usageToken = in.params[0];
    const char* usage = UsageName(usageToken & 0x1F);
    const DWORD index = (usageToken >> 16) & 0xF;
    // The usage token may carry only the usage code (bits 0-4), the index (bits 16-19) and the
    // parameter bit. Index 0 prints with no number, so it gives dcl_texcoord, while index 2 gives
    // dcl_texcoord2.
    if (!usage || (usageToken & ~(kParamBit | 0x1Fu | (0xFu << 16)))) return false;
    const DWORD dest = in.params[1];
    // The declared register must be an input register with a full write mask and no other bits.
    if (dest != (EncodeRegister(kInput, dest & kRegNumberMask) | (0xFu << 16)) ||
        !RegisterKnown(model, kInput, dest & kRegNumberMask))
      return false;
    *line += "dcl_" + std::string(usage) + (index ? std::to_string(index) : std::string()) + " " +
             RegisterName(model, kInput, dest & kRegNumberMask, false);
    return true;
  }
  if (op.operands == Operands::kDef) {
    const DWORD dest = in.params[0];
    if (dest != (EncodeRegister(kConst, dest & kRegNumberMask) | (0xFu << 16)) ||
        !RegisterKnown(model, kConst, dest & kRegNumberMask))
      return false;
    *line += "def " + RegisterName(model, kConst, dest & kRegNumberMask, false);
    // The four values follow the constant register, each a float in its own token.
    for (int i = 1; i <= 4; ++i) {
      std::string number;
      if (!Number(in.params[i], &number)) return false;
      *line += ", " + number;
    }
    return true;
  }
  std::string operands, suffix;
  for (size_t i = 0; i < in.count; ++i) {
    std::string text;
    // The first parameter is the destination when the op has one, and its shift and saturate are
    // appended to the op name, as in mul_x2_sat.
    const bool ok = (op.hasDest && i == 0) ? Destination(model, in.params[i], &text, &suffix)
                                           : Source(model, in.params[i], &text);
    if (!ok) return false;
    operands += (i ? ", " : " ") + text;
  }
  *line += op.name + suffix + operands;
  return true;
}

}  // namespace

}  // namespace d3dx9

HRESULT D3DXDisassembleShader(const DWORD* pShader, BOOL EnableColorCode, LPCSTR pComments,
                              LPD3DXBUFFER* ppDisassembly) {
  if (!ppDisassembly) return D3DERR_INVALIDCALL;
  *ppDisassembly = nullptr;
  // Color coding and an inserted comment are not supported and are refused.
  if (EnableColorCode || pComments) return D3DERR_INVALIDCALL;
  try {
    d3dx9::TokenWalk walk;
    // A stream the walk cannot start, or one whose version names no known model, is refused.
    if (!walk.Start(pShader) || !walk.model()) return D3DERR_INVALIDCALL;
    std::string text = std::string(d3dx9::ModelName(walk.model())) + "\n";
    d3dx9::Instruction instruction;
    while (walk.Next(&instruction)) {
      std::string line;
      // A token with no text form fails as invalid data, which is distinct from a malformed
      // stream.
      if (!d3dx9::Line(walk.model(), instruction, &line)) return D3DXERR_INVALIDDATA;
      text += line + "\n";
    }
    // A walk that stopped before the stream's end means the stream is malformed.
    if (!walk.done()) return D3DERR_INVALIDCALL;
    *ppDisassembly = d3dx9::NewTextBuffer(text);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
