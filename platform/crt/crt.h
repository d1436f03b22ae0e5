// C run-time habits of the system's original compiler, provided once:
// MSVC string helpers, the MSVC rand() sequence, _vsnprintf's overflow result,
// folders, renaming and text-mode files. Every routine here that touches the
// disk takes its path through crt::TranslatePath (platform/crt/paths.h).
//
// Numbers: the platform pins the C locale on the thread that loads it (the
// system's one thread), so printf/scanf-style formatting and parsing use '.'
// whatever setlocale later makes of the process locale.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#undef RAND_MAX
#define RAND_MAX 0x7fff

extern "C" {
// Formats like vsnprintf, but returns -1 when the text (without terminator)
// does not fit; the buffer is then filled and left unterminated, as MSVC does.
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
int _snprintf(char* buffer, size_t count, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Compare folding ASCII letters only, whatever the locale.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
char* _strdup(const char* text);
// The MSVC generator: seed 1, x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF,
// under the names crt_rand/crt_srand, which the project's own rand/srand
// calls reach (platform/crt/c_names.h).
int crt_rand(void) __THROW;
void crt_srand(unsigned seed) __THROW;

// Makes one folder; an existing folder is no error (0). -1 on failure.
int _mkdir(const char* path);
// Changes the current folder: 0, or -1 on failure.
int _chdir(const char* path);
// The current folder. A null buffer is allocated (malloc) with at least
// `size` bytes; null (errno ERANGE) when a given buffer is too small.
char* _getcwd(char* buffer, int size);

// Folder listing: one folder, '*' and '?' in the file-name part only,
// matched without regard to ASCII case; "." and ".." are never listed.
// Names come in byte order. _findfirst answers a handle (-1 with errno
// ENOENT when nothing matches, EINVAL for a null argument); _findnext 0,
// or -1 (ENOENT) after the last name; _findclose 0, or -1 for an unknown
// handle.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20
struct _finddata_t {
  unsigned attrib;
  time_t time_create;
  time_t time_access;
  time_t time_write;
  unsigned long size;
  char name[260];
};
intptr_t _findfirst(const char* pattern, struct _finddata_t* data);
int _findnext(intptr_t handle, struct _finddata_t* data);
int _findclose(intptr_t handle);

// The project's own calls of rename and fopen reach these replacements
// (platform/crt/c_names.h); outside libraries keep the C library's.
// rename fails (-1, errno EEXIST) when the target exists, as on Windows;
// fopen translates the path; a 't' in the mode opens in text mode: writing
// turns "\n" into "\r\n", reading turns "\r\n" (or a lone "\n") into "\n".
// Without 't' the file is binary (the system always says "b" or "t").
// Modes that create or truncate ("w", "wb", "wt", "w+") write a temporary
// file beside the target; fclose flushes it to disk and puts it in place of
// the target only when no write or flush failed, else removes it, so a
// failed save leaves the old file. Append modes write in place.
FILE* crt_fopen(const char* path, const char* mode);
int crt_rename(const char* from, const char* to) __THROW;
}

namespace crt {

// Puts `temporary` in place of `target` in one step (renameat: an existing
// target is replaced, and never missing in between), for writers that keep
// a temporary name of their own because they may abandon it. Paths go
// through TranslatePath; a symbolic link as `target` is followed to the file
// it names, which is replaced (the link stays). A target that may not be
// written (read-only, or the user lacks the right) is refused (EACCES) and
// stays, as is one that is not a regular file (a folder: EISDIR; a device
// or pipe: EPERM); otherwise the temporary first gets the permission bits
// (0777) of the file it replaces. False with errno on failure; the
// temporary is then the caller's to remove.
bool ReplaceFile(const char* temporary, const char* target);

// The disk path for a writer's own temporary that ReplaceFile later puts in
// place of `target`: the file `target` names (a symbolic link followed, as
// ReplaceFile does) with `suffix` added, so it lies in the same folder.
// Where that is no regular file (a device, which ReplaceFile refuses), the
// temporary lies beside `target` itself.
std::string SaveTemporary(const char* target, const char* suffix);

}  // namespace crt
