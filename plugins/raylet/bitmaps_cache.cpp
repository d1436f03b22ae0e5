/*
 * Keeps one process-wide vector of surface-to-image entries, sorted by surface address. Get finds
 * a surface by binary search and, on a miss, loads the image once and inserts it at its sorted
 * place. A failed load is stored as a null image, so that file is neither read nor logged again
 * until Clear frees the vector.
 */
#include "plugins/raylet/bitmaps_cache.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/host/engine.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

namespace {

struct Entry {
  const STraceSurface* surface;
  std::unique_ptr<CRawImage> image;  // null: unreadable, not tried again
};

// Sorted by surface address.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

std::unique_ptr<CRawImage> LoadImage(const char* path) {
  std::unique_ptr<CRawImage> image;
  try {
    image.reset(CImageLib::Load(path));
  } catch (const CEngineException&) {
    image.reset();  // a broken PNG
  }
  // A conversion failure drops the image, so it ends up logged and stored like a load failure.
  if (image && !image->ConvertTo(IMG_A8R8G8B8)) image.reset();
  if (!image) Log_Printf("ERROR: BitmapsCache cannot read: %s, (file corrupted?!)\n", path);
  return image;
}

}  // namespace

const CRawImage* BitmapsCache::Get(const STraceSurface* surface) {
  if (!surface) return nullptr;
  std::vector<Entry>& entries = Entries();
  auto at = std::lower_bound(entries.begin(), entries.end(), surface,
                             [](const Entry& e, const STraceSurface* s) { return std::less<>()(e.surface, s); });
  if (at != entries.end() && at->surface == surface) return at->image.get();
  at = entries.insert(at, Entry{surface, LoadImage(surface->textureName.c_str())});
  return at->image.get();
}

void BitmapsCache::Clear() {
  // Swapping with an empty vector releases the capacity as well as the entries and their images.
  std::vector<Entry>().swap(Entries());
}

size_t BitmapsCache::Size() { return Entries().size(); }
