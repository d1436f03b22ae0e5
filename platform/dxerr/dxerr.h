// DirectX error names for log lines.
#pragma once

#include "platform/win32/types.h"

// The name of a result, such as "D3DERR_DEVICELOST"; "Unknown" for any
// value without one.
const char* DXGetErrorStringA(HRESULT hr);
#define DXGetErrorString DXGetErrorStringA

// The reverse lookup, for test scripts that name results: true and the value
// when the name is known.
bool DXGetErrorFromStringA(const char* name, HRESULT* hr);
