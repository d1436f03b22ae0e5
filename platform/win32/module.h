// Loadable modules: an in-process table of named modules, each a table of
// symbols. Tests (and the platform's own libraries) register entries.
#pragma once

#include <initializer_list>

#include "platform/win32/types.h"

// A generic function address; `void (*)()` so that casts to the real type
// raise no cast-function-type warning.
typedef void(WINAPI* FARPROC)();

// Case-insensitive; a name without extension gets ".dll"; a directory part is
// ignored. Null for a module nobody registered. A second load gives the same
// handle and counts once more.
HMODULE LoadLibraryA(LPCSTR name);
// Null for an unknown symbol, an ordinal or a handle that is not loaded.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Drops one count; the handle stops working at zero.
BOOL FreeLibrary(HMODULE module);
// Null: the program's own instance. Otherwise a loaded module or null.
HMODULE GetModuleHandleA(LPCSTR name);
// The path of a module: for null or the program's instance the running
// program (/proc/self/exe), for a loaded module of the table its registered
// name. Copies at most `size` bytes with the terminator; returns the length
// copied, `size` when the path was cut, 0 for an unknown handle or a path
// that cannot be read.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

namespace headless {

struct ModuleSymbol {
  const char* name;
  FARPROC address;
};

// Replaces an entry of the same name; the names are copied.
void RegisterModule(const char* name, std::initializer_list<ModuleSymbol> symbols);
void RegisterModule(const char* name, const ModuleSymbol* symbols, size_t count);
// Loaded handles of the module stop working. False when it was not registered.
bool UnregisterModule(const char* name);
// Current load count of a registered module (0 when not loaded or unknown).
int ModuleLoadCount(const char* name);

}  // namespace headless
