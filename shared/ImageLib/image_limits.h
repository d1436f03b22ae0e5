// Bounds on images built from outside data, so that a hostile header cannot
// ask for a huge allocation. Checked before anything is allocated.
#pragma once

#include <cstdint>

#include "shared/ImageLib/image_format.h"

constexpr unsigned kMaxImageDim = 32768;                // width and height
constexpr unsigned kMaxImageDepth = 4096;               // slices of a volume
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 30;  // all levels of all faces

// Bytes of all levels of all faces, in 64 bits.
uint64_t Image_TotalBytes(ImageFormat format, unsigned width, unsigned height, unsigned depth,
                          unsigned mipCount, bool cube);

// True when the format is known, no side is 0, the sides and depth are within
// their bounds and the whole image fits within kMaxImageBytes.
bool Image_SizeAllowed(ImageFormat format, unsigned width, unsigned height, unsigned depth, bool mips,
                       bool cube);
