// The layer's ID3DXBuffer and the lookup that bounds token walks by the end
// of the buffer a stream lies in.
#pragma once

#include <cstddef>
#include <string>

#include "platform/d3dx9/d3dx9shader.h"

namespace d3dx9 {

// A new buffer holding a copy of the bytes (reference count 1).
ID3DXBuffer* NewBuffer(const void* bytes, size_t size);
// A new buffer holding the text and its terminating NUL.
ID3DXBuffer* NewTextBuffer(const std::string& text);

// Whole 32-bit words from p to the end of the live buffer of this layer that
// holds p; SIZE_MAX when p lies in none (the caller then trusts the stream
// to end).
size_t WordsAvailable(const DWORD* p);

}  // namespace d3dx9
