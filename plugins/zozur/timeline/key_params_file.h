// The key-parameter file (".fkd"): the 20 key display records as text, a
// header of two lines, then six lines per kind.
#pragma once

#include "plugins/zozur/timeline/key_kinds.h"

namespace Zozur {

// Text mode; false for a null or empty path, or when the file cannot be
// created or written.
bool WriteKeyParamsFile(const char* path, const FilmKeyDisplayParams* records);
// Reads 20 records in kind order into `records` (names untouched). False
// for a null or empty path, null records, a file that cannot be opened, or
// at the first line that does not match; what was read before stays.
bool ReadKeyParamsFile(const char* path, FilmKeyDisplayParams* records);

}  // namespace Zozur
