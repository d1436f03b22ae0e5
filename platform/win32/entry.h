// Program entry: `main` hands its arguments to the program's WinMain.
#pragma once

#include <string>

#include "platform/win32/types.h"

typedef int(WINAPI* WinMainProc)(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace headless {

// argv[1..] joined by single spaces; an argument that is empty or holds a
// space, tab or quote is quoted by the Windows rules.
std::string JoinCommandLine(int argc, const char* const* argv);

// Reads the program switches (PLATFORM_AUTOCLOSE_FRAMES, PLATFORM_REGISTRY,
// PLATFORM_D3D9 with its trace and fault switches),
// switches the watchdog off, calls winMain(instance, null, command line,
// SW_SHOWDEFAULT) and returns its result as an exit status (-1 gives 255).
// A bad switch is reported on stderr and gives 255 without calling winMain.
int RunProgram(int argc, const char* const* argv, WinMainProc winMain);

}  // namespace headless
