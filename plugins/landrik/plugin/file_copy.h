// A file copied whole, for the backups kept while a file is replaced.
#pragma once

namespace Landrik {

// Copies `from` to `to` (paths as the run-time's fopen takes them); the copy
// is put in place only when every byte was read and written, with the
// permission bits of `from`, else an older file named `to` stays as it was.
// Only a regular file is copied, up to the
// size it has when the copy starts. False (nothing written) when `from` is
// not a regular file (errno EPERM) or cannot be read, or the copy cannot be
// written.
bool CopyWholeFile(const char* from, const char* to);

// Whether `path` names a file that can be opened for reading (a pipe is not
// waited for).
bool FileReadable(const char* path);

}  // namespace Landrik
