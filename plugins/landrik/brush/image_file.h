// Pictures a user picks (brush shapes, the terrain-type picture): a file that
// is missing, damaged or of a kind the image library does not decode gives
// null, never an exception.
#pragma once

#include <memory>

class CRawImage;

namespace Landrik {

// The image of `path` (as the image library opens it), or null; a decoder
// error is logged with the path.
std::unique_ptr<CRawImage> LoadImageFile(const char* path);

}  // namespace Landrik
