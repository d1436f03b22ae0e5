// A file copied whole, for the backups kept while a file is replaced.
#pragma once

namespace Landrik {

// Copies `from` to `to` (paths as the run-time's fopen takes them); the copy
// is put in place only when every byte was written, and gets the permission
// bits of `from`. False when `from` cannot be read or the copy cannot be
// written.
bool CopyWholeFile(const char* from, const char* to);

// Whether `path` names a file that can be opened for reading.
bool FileReadable(const char* path);

}  // namespace Landrik
