// The one path translator behind every entry point that touches the disk.
#pragma once

#include <string>

namespace crt {

// Turns a path as the system spells it into the path on disk:
// - '\\' and '/' both separate; repeated separators count once;
// - a component that does not exist with its exact spelling is matched
//   against the names in its folder without regard to ASCII case (the first
//   such name in byte order wins); one found neither way is joined to the
//   components after it over the backslashes between them (a name that
//   holds backslashes), the shortest name found winning; when none matches,
//   the spelling is kept;
// - a leading drive "X:" followed by a separator is a root marker: the rest
//   is taken from the file system root. Paths starting with '/' are absolute.
// A null path gives "".
std::string TranslatePath(const char* path);

// True when `path` starts with a drive marker ("X:") or a separator.
bool IsAbsolutePath(const char* path);

}  // namespace crt
