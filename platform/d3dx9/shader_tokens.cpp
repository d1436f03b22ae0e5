// Token-stream walk and D3DXGetShaderInputSemantics.
#include "platform/d3dx9/shader_tokens.h"

#include <cstdint>

#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/shader_buffer.h"

namespace d3dx9 {

namespace {

// A stream outside the layer's buffers longer than this is taken as
// unterminated.
constexpr size_t kMaxStreamWords = 1u << 20;
// The highest instruction opcode of models 2.0 and 3.0.
constexpr DWORD kLastOpcode = 96;

}  // namespace

// Reads are bounded by WordsAvailable; when it returns SIZE_MAX, the walk is capped at
// kMaxStreamWords words. A 2.x or 3.x version such as 0xFFFF0200 is accepted with model_ 0.
bool TokenWalk::Start(const DWORD* stream) {
  stream_ = stream;
  available_ = stream ? WordsAvailable(stream) : 0;
  if (available_ == SIZE_MAX) available_ = kMaxStreamWords;
  pos_ = 0;
  done_ = false;
  if (!Readable(0)) return false;
  version_ = stream[0];
  model_ = ModelOfVersion(version_);
  const DWORD kind = version_ >> 16;
  const DWORD major = (version_ >> 8) & 0xFF;
  pos_ = 1;
  return model_ != 0 || ((kind == 0xFFFE || kind == 0xFFFF) && (major == 2 || major == 3));
}

bool TokenWalk::Next(Instruction* instruction) {
  for (;;) {
    if (done_ || !Readable(pos_)) return false;
    const DWORD token = stream_[pos_];
    if (token == kOpEnd) {
      done_ = true;
      return false;
    }
    const DWORD opcode = token & 0xFFFF;
    if (opcode == kOpComment) {
      // A comment's word count sits in bits 16-30; the skip covers those words plus the comment
      // token itself, and the token after them must be readable too.
      const size_t words = (token >> 16) & 0x7FFF;
      if (!Readable(pos_ + words + 1)) return false;
      pos_ += words + 1;
      continue;
    }
    const OpInfo* op = nullptr;
    size_t count = 0;
    // Models of the table get their parameter count from it; 2.x and 3.x streams use the length in
    // bits 24-27 and accept opcodes up to 96 plus phase.
    if (model_) {
      op = FindOpcode(opcode, model_);
      if (!op) return false;
      count = static_cast<size_t>(ParamTokens(*op));
    } else {
      if (opcode > kLastOpcode && opcode != kOpPhase) return false;
      count = (token >> 24) & 0xF;
    }
    // The parameters and the token after them must lie before the stream's
    // end, and none of them may be the end token.
    if (!Readable(pos_ + count + 1)) return false;
    for (size_t i = 1; i <= count; ++i)
      if (stream_[pos_ + i] == kOpEnd) return false;
    *instruction = Instruction{token, opcode, op, stream_ + pos_ + 1, count};
    pos_ += count + 1;
    return true;
  }
}

}  // namespace d3dx9

// Counts dcl instructions of input registers, and in pixel shaders also of texture registers,
// taking the usage from bits 0-4 and the index from bits 16-19 of the first parameter. With null
// pSemantics it only counts. *pCount stays 0 on failure: more than MAXD3DDECLLENGTH semantics, or
// a stream that does not reach its end token.
HRESULT D3DXGetShaderInputSemantics(const DWORD* pFunction, D3DXSEMANTIC* pSemantics, UINT* pCount) {
  if (!pCount) return D3DERR_INVALIDCALL;
  *pCount = 0;
  d3dx9::TokenWalk walk;
  if (!walk.Start(pFunction)) return D3DERR_INVALIDCALL;
  const bool pixel = (walk.version() >> 16) == 0xFFFF;
  UINT count = 0;
  d3dx9::Instruction instruction;
  while (walk.Next(&instruction)) {
    if (instruction.opcode != d3dx9::kOpDcl || instruction.count < 2) continue;
    const DWORD type = d3dx9::RegisterType(instruction.params[1]);
    if (type != d3dx9::kInput && !(pixel && type == d3dx9::kAddrOrTexture)) continue;
    if (count >= MAXD3DDECLLENGTH) return D3DERR_INVALIDCALL;
    if (pSemantics) {
      pSemantics[count].Usage = instruction.params[0] & 0x1F;
      pSemantics[count].UsageIndex = (instruction.params[0] >> 16) & 0xF;
    }
    ++count;
  }
  if (!walk.done()) return D3DERR_INVALIDCALL;
  *pCount = count;
  return S_OK;
}
