/*
 * Reads a range of the shared open file in chunks of at most 1 GiB, seeking only when the range
 * does not continue where the previous read ended.
 */
#include <algorithm>

#include "shared/ImageLib/image_source.h"

void CFileImageSource::ReadAt(uint64_t position, void* buffer, uint64_t size) {
  if (position != filePosition_) {
    file_.Seek(int(position), 0);
    filePosition_ = position;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  while (size) {
    int chunk = int(std::min<uint64_t>(size, 1u << 30));
    if (file_.Read(out, chunk) != chunk) throw fs::file_exception(1);
    out += chunk;
    size -= chunk;
    filePosition_ += uint64_t(chunk);
  }
}
