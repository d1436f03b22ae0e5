// Debugger output. There is no debugger: the text goes to an in-memory sink
// that tests read (DebugOutput_Text), and to standard error as well when the
// environment variable TAVISK_DEBUG_STDERR is set to a non-empty value other
// than "0".
#pragma once

#include <string>

#include "platform/win32/types.h"

void OutputDebugStringA(LPCSTR text);

namespace win32 {

// Everything sent to OutputDebugStringA since the last clear (the oldest text
// is dropped beyond 4 MiB).
const std::string& DebugOutput_Text();
void DebugOutput_Clear();

}  // namespace win32
