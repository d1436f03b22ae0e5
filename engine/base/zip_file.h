// Disk streams with the shape of the C run-time stdio calls. Each stream is a
// C run-time FILE: callers may also use fwrite, fprintf and fgets on it.
#pragma once

#include <cstddef>
#include <cstdio>

// The stream, or null when the file cannot be opened (fopen modes).
FILE* ZipFile_Open(const char* path, const char* mode);
// Whole elements read; 0 for a null stream.
size_t ZipFile_Read(void* buffer, size_t elementSize, size_t count, FILE* stream);
// origin 0 from the start, 1 from the current position, 2 from the end.
// 0 on success, non-zero on failure or a null stream.
int ZipFile_Seek(FILE* stream, long offset, int origin);
// The current position, -1 for a null stream.
long ZipFile_Tell(FILE* stream);
// 0 on success, EOF for a null stream. The stream is gone afterwards.
int ZipFile_Close(FILE* stream);

// Copies the file-name part of `path` (after the last backslash, else after
// the last '/', else all of it) into dst, cut at its last '.' with
// stripExtension. False, dst untouched, when the name does not fit with its
// terminator and one spare byte (at most dstSize - 2 characters).
bool ExtractFileName(char* dst, unsigned dstSize, const char* path, bool stripExtension);
