// PNG through libpng.
#include "shared/ImageLib/image_limits.h"
#include "shared/ImageLib/image_loaders.h"
#include "shared/ImageLib/png_reader.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

// Unsupported channel counts and bit depths throw CEngineException, while a size that
// Image_SizeAllowed refuses returns null, so a caller sees two kinds of failure. The format for
// the size check comes from channels * 8: 1, 3 or 4 channels give 8, 24 or 32 bits per pixel.
std::unique_ptr<CRawImage> read_png(const uint8_t* data, size_t size) {
  CPngReader reader(data, size);
  reader.ReadInfo();
  reader.SetEightBitTransforms();
  unsigned channels = reader.Channels(), bitDepth = reader.BitDepth();
  if (channels != 1 && channels != 3 && channels != 4)
    throw CEngineException(Log_Format("read_png(..): Unsupported number of channels: %d", int(channels)),
                           __FILE__, __LINE__);
  unsigned width = reader.Width(), height = reader.Height();
  // Rows must be packed with no padding, because the buffer below is handed to ReadImage with a
  // stride of exactly width * channels. For example, a 100-pixel RGB row must be 300 bytes. A
  // mismatch is reported as a bit-depth error.
  if (bitDepth != 8 || reader.RowBytes() != size_t(width) * channels)
    throw CEngineException(Log_Format("read_png(..): Unsupported channel bit depth: %d", int(bitDepth)),
                           __FILE__, __LINE__);
  // The size is checked before the width * height * channels buffer is allocated.
  if (!Image_SizeAllowed(Image_FormatFromBpp(channels * 8), width, height, 1, false, false)) return nullptr;
  // Every byte is decoded into, so the buffer needs no clearing first.
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(width) * height * channels]);
  reader.ReadImage(pixels.get(), size_t(width) * channels);
  auto image = std::make_unique<CRawImage>();
  image->InitFromData(width, height, channels * 8, pixels.release());
  return image;
}

// The rest of the source is taken as one view. storage lives in this frame until read_png returns,
// so a view that it backs stays valid for the whole decode. Exceptions from read_png pass through
// to the caller.
std::unique_ptr<CRawImage> Image_LoadPNG(CImageSource& source) {
  std::vector<uint8_t> storage;
  uint64_t size = source.Remaining();
  const uint8_t* data = source.ReadView(size, storage);
  return read_png(data, size);
}
