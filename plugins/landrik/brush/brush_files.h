// Where the files a brush names are: bitmap paths are relative to the
// editor's data folder; the default brush comes with the editor too.
#pragma once

#include <string>

namespace Landrik {

// The working brushes' bitmap, under the data folder.
extern const char kDefaultBrushBitmap[];

// The file a brush bitmap path names: `path` joined to the data folder; the
// default brush, when the data folder has none, the editor's own. "" when
// the path is too long to join.
std::string BrushBitmapFile(const char* path);

// A file a file dialog chose (its full path) as a brush bitmap path names
// it: relative to the data folder, or whole when it cannot be.
std::string BrushBitmapPath(const std::string& chosen);

}  // namespace Landrik
