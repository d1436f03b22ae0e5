// "TMAP": a table of level records, then the levels' pixels in order.
#include <algorithm>

#include "shared/ImageLib/image_limits.h"
#include "shared/ImageLib/image_loaders.h"

namespace {

// The record table is a fixed array of this many entries on the stack, so count is bounded before
// any record is read.
constexpr unsigned kMaxRecords = 16;

struct LevelRecord {
  uint32_t width, height, offset;
};

// Only 8, 16 and 24 are matched. Any other bit count, such as 32 or an odd 12, is taken as
// A8B8G8R8.
ImageFormat FormatFromBits(uint64_t bits) {
  if (bits == 8 || bits == 16) return Image_FormatFromBpp(unsigned(bits));
  return bits == 24 ? IMG_B8G8R8 : IMG_A8B8G8R8;
}

}  // namespace

// A 12-byte header carries the record count at offset 8. Each 12-byte record holds a width, a
// height and an offset, all little-endian.
std::unique_ptr<CRawImage> Image_LoadTMAP(CImageSource& source) {
  uint8_t header[12];
  source.Read(header, sizeof header);
  uint32_t count = Image_LE32(header + 8);
  if (count < 1 || count > kMaxRecords) return nullptr;
  LevelRecord records[kMaxRecords];
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t raw[12];
    source.Read(raw, sizeof raw);
    records[i] = {Image_LE32(raw), Image_LE32(raw + 4), Image_LE32(raw + 8)};
  }

  // Bits per pixel from the span of level 0.
  uint64_t pixels0 = uint64_t(records[0].width) * records[0].height;
  // Level 0's bytes run up to the next record's offset, or to the end of the file when there is
  // one record. For example, 256x256 at offset 200 with the next level at 262344 spans 262144
  // bytes, which gives 32 bits.
  uint64_t end0 = count > 1 ? records[1].offset : source.Length();
  if (pixels0 == 0 || end0 <= records[0].offset) return nullptr;
  uint64_t bits = (end0 - records[0].offset) * 8 / pixels0;
  if (bits == 0) return nullptr;
  ImageFormat format = FormatFromBits(bits);
  bool mips = count > 1;
  // More than one record means a mip chain. The chain's level count, derived from level 0's size,
  // must fit in the table.
  if (!Image_SizeAllowed(format, records[0].width, records[0].height, 1, mips, false)) return nullptr;
  unsigned levels = Image_MipCount(records[0].width, records[0].height, 1, mips);
  if (levels > count) return nullptr;  // the table lacks levels the image has

  // Every record's bytes must be in the file before anything is allocated.
  unsigned __int128 needed = 0;
  for (unsigned i = 0; i < levels; ++i)
    needed += (unsigned __int128)records[i].width * records[i].height * bits / 8;
  if (needed > source.Remaining()) return nullptr;

  auto image = std::make_unique<CRawImage>();
  if (!image->Create(format, records[0].width, records[0].height, 1, mips, false)) return nullptr;
  // Levels are read in record order from just after the table. Offsets serve only to size level 0.
  // Bytes beyond a level's size are skipped, and a record shorter than its level leaves the rest
  // of that level as Create left it.
  for (unsigned i = 0; i < levels; ++i) {
    uint64_t recordBytes = uint64_t((unsigned __int128)records[i].width * records[i].height * bits / 8);
    uint64_t used = std::min(recordBytes, image->GetLevelSize(i));
    source.Read(image->levels[0][i], used);
    source.Skip(recordBytes - used);
  }
  return image;
}
