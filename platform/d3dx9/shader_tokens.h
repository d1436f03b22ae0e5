// A bounds-checked walk over a shader token stream, instruction by
// instruction, for the disassembler and the semantics reader.
#pragma once

#include <cstddef>

#include "platform/d3dx9/shader_isa.h"

namespace d3dx9 {

struct Instruction {
  DWORD token;
  DWORD opcode;
  const OpInfo* op;  // null in streams of model 2.0 and up
  const DWORD* params;
  size_t count;
};

class TokenWalk {
 public:
  // False when the version token is not one of vs 1.1, ps 1.1 to 1.4, or
  // a 2.x or 3.x model (walked by the instruction length field).
  bool Start(const DWORD* stream);
  // True with the next instruction; false at the end token (done() then
  // says so) or at a malformed one: an unknown opcode, or parameters or a
  // comment that run past the end token or the stream's buffer.
  bool Next(Instruction* instruction);
  bool done() const { return done_; }
  DWORD version() const { return version_; }
  unsigned model() const { return model_; }

 private:
  bool Readable(size_t index) const { return index < available_; }

  const DWORD* stream_ = nullptr;
  size_t available_ = 0;
  size_t pos_ = 0;
  DWORD version_ = 0;
  unsigned model_ = 0;  // 0 for 2.x and 3.x streams
  bool done_ = false;
};

}  // namespace d3dx9
