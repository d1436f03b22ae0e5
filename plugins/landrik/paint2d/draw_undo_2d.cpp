/*
 * Records each painting stroke as the list of 32-bit pixels whose value differs between a before
 * and an after picture, and writes those lists back in either direction. Add compares two pictures
 * and appends an entry, after cutting off the redo entries and, at capacity, the oldest. MakeUndo
 * and MakeRedo move a position through the entries and write the stored words into the given
 * picture through Restore. The position counts applied entries: the entry just before it is undone
 * next, and the entry at it is redone next.
 */
#include "plugins/landrik/paint2d/draw_undo_2d.h"

#include <cstring>

#include "shared/ImageLib/raw_image.h"
#include "shared/log/log.h"

namespace Landrik {
namespace {

// A picture passes only if it also has pixel data at level 0. Both pictures must pass before they
// are compared, and Restore checks its target the same way.
bool Is32Bit(const CRawImage& image) {
  return Image_GetBitsPerPixel(image.format) == 32 && image.levels[0][0] != nullptr;
}

// The product is taken in 64 bits, so large sides such as 65536 x 65536 do not wrap.
uint64_t PixelCount(const CRawImage& image) { return uint64_t(image.width) * image.height; }

// memcpy reads a pixel's four bytes without needing the buffer to be aligned for uint32_t.
uint32_t Word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

void CLandrik2DDrawUndoManager::Add(const CRawImage* before, const CRawImage* after) {
  if (!before || !after) return;
  SEntry entry;
  // Pictures that do not match still add an entry, with pixels 0 and no changes, so undo and redo
  // steps stay one per stroke.
  if (before->format == after->format && Is32Bit(*before) && Is32Bit(*after) &&
      PixelCount(*before) == PixelCount(*after)) {
    const uint64_t pixels = PixelCount(*before);
    // Nothing is recorded and the history is left as it was. The bound also keeps every index
    // within int32_t.
    if (pixels > kMaxPixels) {
      Log_Printf("[CLandrik2DDrawUndoManager::Add] picture of %llu pixels not recorded\n",
                 static_cast<unsigned long long>(pixels));
      return;
    }
    entry.pixels = static_cast<size_t>(pixels);
    const uint8_t* a = before->levels[0][0];
    const uint8_t* b = after->levels[0][0];
    size_t i = 0;
    // Eight bytes at a time past equal runs.
    while (i < entry.pixels) {
      // Equal pixels are skipped two at a time. A differing pair falls through to a single-pixel
      // test, and the next pass starts from the following pixel. With 5 pixels, pixel 4 is only
      // ever tested on its own.
      if (i + 2 <= entry.pixels && std::memcmp(a + i * 4, b + i * 4, 8) == 0) {
        i += 2;
        continue;
      }
      const uint32_t old = Word(a + i * 4), now = Word(b + i * 4);
      if (old != now) entry.changes.push_back({static_cast<int32_t>(i), old, now});
      ++i;
    }
  }
  // A new stroke after an undo discards every entry that could still be redone.
  m_entries.resize(m_position);
  if (m_entries.size() >= m_capacity) {
    // Enough old entries go that the size equals capacity after the push. For example, 10 entries
    // at capacity 10 erases 1.
    m_entries.erase(m_entries.begin(), m_entries.begin() + (m_entries.size() - m_capacity + 1));
  }
  m_entries.push_back(std::move(entry));
  m_position = m_entries.size();
}

void CLandrik2DDrawUndoManager::Clear() {
  m_entries.clear();
  m_position = 0;
}

bool CLandrik2DDrawUndoManager::Restore(const SEntry& entry, CRawImage* image, bool forward) {
  // An entry made from mismatched pictures has pixels 0 and no changes, so it passes for any
  // 32-bit picture and writes nothing.
  if (!image || !Is32Bit(*image) || PixelCount(*image) < entry.pixels) return false;
  uint8_t* pixels = image->levels[0][0];
  for (const SChange& change : entry.changes) {
    const uint32_t v = forward ? change.after : change.before;
    std::memcpy(pixels + size_t(change.index) * 4, &v, 4);
  }
  return true;
}

bool CLandrik2DDrawUndoManager::MakeUndo(CRawImage* image) {
  if (m_position == 0) return false;
  --m_position;
  return Restore(m_entries[m_position], image, false);
}

bool CLandrik2DDrawUndoManager::MakeRedo(CRawImage* image) {
  if (m_position == m_entries.size()) return false;
  return Restore(m_entries[m_position++], image, true);
}

void CLandrik2DDrawUndoManager::SetCapacity(unsigned n) {
  if (n < 1) n = 1;
  // Trimming happens only when the capacity drops below the entry count. For example, 8 entries at
  // position 5 with n 4: resized to 5, the oldest 1 erased, position 4.
  if (n < m_capacity && m_entries.size() > n) {
    m_entries.resize(m_position);
    if (m_entries.size() > n) m_entries.erase(m_entries.begin(), m_entries.begin() + (m_entries.size() - n));
    m_position = m_entries.size();
  }
  m_capacity = n;
}

}  // namespace Landrik
