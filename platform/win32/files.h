// Win32 files: CreateFileA, WriteFile, GetFileAttributesA, the current
// directory, full path names (CloseHandle:
// platform/win32/handles.h).
// Standard handles and the console: platform/win32/console.h.
// Paths go through the run-time's path translator (platform/crt/paths.h).
#pragma once

#include "platform/win32/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

// Opens or creates a file. A writer whose share mode leaves out
// FILE_SHARE_WRITE takes an exclusive, non-blocking lock on the file before
// anything is truncated: a second such opener, in this process or another,
// fails and leaves the file as it was. Readers are never kept out.
// Writes are unbuffered (one write per WriteFile call).
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security, DWORD disposition,
                   DWORD flags, HANDLE template_file);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, OVERLAPPED* overlapped);
// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_NORMAL, or FILE_ATTRIBUTE_READONLY
// for a file whose mode has no write bit; INVALID_FILE_ATTRIBUTES when missing.
DWORD GetFileAttributesA(LPCSTR path);
// The process's current directory: the length without terminator when it
// fits `size`, else the size needed with the terminator (buffer untouched);
// 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
// `name` made absolute against the current directory in the Windows form:
// '.' and '..' components resolved, '\\' between components, the file system
// root as drive "C:" (a given drive is kept), so the path translator reads
// it back. Returns the length without terminator when it fits `size`, else
// the size needed with the terminator (buffer untouched); 0 for a null or
// empty name. `filePart`, when given, points at the last component in
// `buffer` (null when the path ends in a separator or is a root).
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart);
