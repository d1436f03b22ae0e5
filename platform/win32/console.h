// Standard handles and console output.
#pragma once

#include "platform/win32/types.h"

#define STD_INPUT_HANDLE (static_cast<DWORD>(-10))
#define STD_OUTPUT_HANDLE (static_cast<DWORD>(-11))
#define STD_ERROR_HANDLE (static_cast<DWORD>(-12))

// The process's standard input, output or error stream (the same handle on
// every call); INVALID_HANDLE_VALUE for another value.
HANDLE GetStdHandle(DWORD which);
// Writes `count` characters to a console handle; nonzero on success.
BOOL WriteConsoleA(HANDLE console, const void* buffer, DWORD count, LPDWORD written, LPVOID reserved);
