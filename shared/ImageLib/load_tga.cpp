// Uncompressed true-colour TGA.
#include <algorithm>

#include "shared/ImageLib/image_limits.h"
#include "shared/ImageLib/image_loaders.h"

// The 18-byte header holds the ID length at byte 0, little-endian width and height at bytes 12 and
// 14, bits per pixel at 16 and the descriptor at 17. The pixel bytes are read straight after the
// skipped ID.
std::unique_ptr<CRawImage> Image_LoadTGA(CImageSource& source) {
  uint8_t header[18];
  source.Read(header, sizeof header);
  source.Skip(header[0]);  // image ID
  unsigned width = Image_LE16(header + 12), height = Image_LE16(header + 14);
  // Bits are rounded up to whole bytes: 15 or 16 give 2, 24 gives 3 and 32 gives 4. A depth of 0,
  // or one above 32 such as 40 (giving 5), is refused on the next line.
  unsigned bytesPerPixel = (header[16] + 7u) / 8;
  uint8_t descriptor = header[17];
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return nullptr;
  // 16-bit TGA pixels are 5-5-5; one attribute bit makes the top bit alpha.
  ImageFormat format = bytesPerPixel != 2         ? Image_FormatFromBpp(bytesPerPixel * 8)
                       : (descriptor & 0x0F) == 1 ? IMG_A1R5G5B5
                                                  : IMG_X1R5G5B5;
  if (!Image_SizeAllowed(format, width, height, 1, false, false)) return nullptr;
  // The size is computed in 64 bits and checked against the bytes left before allocating. For
  // example, 640x480 at 3 bytes is 921600.
  uint64_t rowBytes = uint64_t(width) * bytesPerPixel, size = rowBytes * height;
  if (size > source.Remaining()) return nullptr;

  std::unique_ptr<uint8_t[]> pixels(new uint8_t[size]);
  source.Read(pixels.get(), size);
  // Bit 5 set means the rows are stored top-down already. Otherwise rows are swapped in pairs from
  // both ends, and with an odd height the middle row stays put.
  if (!(descriptor & 0x20)) {  // bottom-up: put the top row first
    for (unsigned top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(pixels.get() + top * rowBytes, pixels.get() + (top + 1) * rowBytes,
                       pixels.get() + bottom * rowBytes);
  }
  auto image = std::make_unique<CRawImage>();
  image->InitFromData(width, height, bytesPerPixel * 8, pixels.release());
  // InitFromData picks a format from the bit count alone. This override carries the A1/X1 choice
  // made above for 16-bit pixels.
  image->format = format;
  return image;
}
