// Loaders of the image file kinds. Each reads from the start of `source` and
// returns a new image, or null for a malformed, truncated or unsupported
// file. Reads past the end throw fs::file_exception (code 1); the PNG loader
// throws CEngineException for decoder errors.
#pragma once

#include <memory>

#include "shared/ImageLib/image_source.h"
#include "shared/ImageLib/raw_image.h"

std::unique_ptr<CRawImage> Image_LoadJPEG(CImageSource& source);
std::unique_ptr<CRawImage> Image_LoadPNG(CImageSource& source);
std::unique_ptr<CRawImage> Image_LoadTGA(CImageSource& source);
std::unique_ptr<CRawImage> Image_LoadTMAP(CImageSource& source);
std::unique_ptr<CRawImage> Image_LoadDXTContainer(CImageSource& source);
std::unique_ptr<CRawImage> Image_LoadDDS(CImageSource& source);

// The size a JPEG's frame header gives, read from the start of `source`
// without decoding; false when the headers cannot be read.
bool Image_ReadJPEGSize(CImageSource& source, unsigned* width, unsigned* height);

// One-level L8, R8G8B8 or A8R8G8B8 image of a PNG held in memory; null when
// it exceeds the size bounds. Decoder errors throw CEngineException
// "read_png(..): ...".
std::unique_ptr<CRawImage> read_png(const uint8_t* data, size_t size);
