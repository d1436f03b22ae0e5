/*
 * Thin wrappers over C stdio that return the usual failure value for a null stream, buffer, path
 * or mode instead of calling the C library, plus a helper that takes the file-name part of a path.
 */
#include "engine/base/zip_file.h"

#include <cstring>

FILE* ZipFile_Open(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  return std::fopen(path, mode);
}

size_t ZipFile_Read(void* buffer, size_t elementSize, size_t count, FILE* stream) {
  if (!stream || !buffer) return 0;
  return std::fread(buffer, elementSize, count, stream);
}

int ZipFile_Seek(FILE* stream, long offset, int origin) {
  if (!stream) return -1;
  // Origins 0, 1 and 2 map to SEEK_SET, SEEK_CUR and SEEK_END; other values are refused before the
  // table is indexed.
  static const int kOrigins[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  return std::fseek(stream, offset, kOrigins[origin]);
}

long ZipFile_Tell(FILE* stream) {
  if (!stream) return -1;
  return std::ftell(stream);
}

int ZipFile_Close(FILE* stream) {
  if (!stream) return EOF;
  return std::fclose(stream);
}

bool ExtractFileName(char* dst, unsigned dstSize, const char* path, bool stripExtension) {
  if (!dst || !path) return false;
  const char* name = std::strrchr(path, '\\');
  if (!name) name = std::strrchr(path, '/');
  name = name ? name + 1 : path;
  const size_t length = std::strlen(name);
  // One byte beyond the terminator must be free; for example, "a.txt" (5 characters) needs dstSize
  // 7.
  if (length + 1 >= dstSize) return false;
  std::memcpy(dst, name, length + 1);
  if (stripExtension) {
    // Only the copied name is searched, so a dot in a directory part is never cut.
    char* dot = std::strrchr(dst, '.');
    if (dot) *dot = '\0';
  }
  return true;
}
