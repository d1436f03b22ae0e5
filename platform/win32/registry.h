// An in-memory registry. Programs seed it from a text file (see
// headless::LoadRegistryFile); tests set values directly.
#pragma once

#include <string>

#include "platform/win32/types.h"

typedef DWORD REGSAM;
typedef HKEY* PHKEY;
typedef BYTE* LPBYTE;
typedef LONG* PLONG;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif

// Key paths compare without case; both a missing key and a missing value give
// ERROR_FILE_NOT_FOUND.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// A null or empty name is the key's default value. A value larger than the
// buffer is cut to it (strings stay terminated) with ERROR_MORE_DATA and the
// needed size.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// The default value of `subKey` (an unset default reads as "").
LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG size);
LONG RegCloseKey(HKEY key);

namespace headless {

// Creates the key as needed. A null or empty name sets the default value.
void SetRegistryString(HKEY root, const char* path, const char* name, const std::string& value);
void ClearRegistry();
// Text file, one entry a line:
//   [HKEY_CURRENT_USER\path\to\key]   a key (HKCU, HKLM, HKCR, HKU also work)
//   @=text                            its default value
//   name=text                         a named string value
// Values may be written in double quotes. Blank lines and lines beginning
// with ';' or '#' are skipped. False with a message naming file and line on
// the first error; nothing is set then.
bool LoadRegistryFile(const char* path, std::string* error);

}  // namespace headless
