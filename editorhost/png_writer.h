// The test editor's image files: PNG through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CRawImage;
class CImagePalette;

namespace editorhost {

// PNG bytes of level 0 of a 2D image: L8 with a palette becomes 8-bit
// indexed (PLTE holds the entries in order), L8 grey, R8G8B8 RGB and
// A8R8G8B8 RGBA. False with `error` for other formats, a palette beside
// another format or of more than 256 entries.
bool EncodePng(const CRawImage& image, const CImagePalette* palette, std::vector<uint8_t>* out, std::string* error);

}  // namespace editorhost
