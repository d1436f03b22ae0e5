// History of the strokes painted on the terrain-type picture: each entry
// keeps the 32-bit pixels a stroke changed, before and after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CRawImage;

namespace Landrik {

class ILandrik2DDrawUndoManager {
 public:
  virtual ~ILandrik2DDrawUndoManager() = default;
  virtual void Add(const CRawImage* before, const CRawImage* after) = 0;
  virtual void Clear() = 0;
  virtual bool MakeUndo(CRawImage* image) = 0;
  virtual bool MakeRedo(CRawImage* image) = 0;
  virtual void SetCapacity(unsigned n) = 0;
  virtual unsigned GetCapacity() = 0;
};

class CLandrik2DDrawUndoManager : public ILandrik2DDrawUndoManager {
 public:
  // Largest picture a stroke is recorded for.
  static constexpr uint64_t kMaxPixels = uint64_t(16384) * 16384;

  struct SChange {
    int32_t index;
    uint32_t before, after;
  };
  struct SEntry {
    size_t pixels = 0;  // width x height of the pictures; 0 when they did not match
    std::vector<SChange> changes;  // in increasing index order
  };

  // Every entry at or after the position goes, then the oldest at capacity;
  // pictures that do not match (format, 32 bits, size) give an entry without
  // changes. Ignored when either is null.
  void Add(const CRawImage* before, const CRawImage* after) override;
  void Clear() override;
  // False at the ends and for a picture that is null, not 32 bits or
  // smaller than the entry's; the position has moved all the same.
  bool MakeUndo(CRawImage* image) override;
  bool MakeRedo(CRawImage* image) override;
  // At least 1. Lowering it below the number of entries drops the redo
  // entries first, then the oldest; the position is then the entry count.
  void SetCapacity(unsigned n) override;
  unsigned GetCapacity() override { return m_capacity; }

  size_t GetCount() const { return m_entries.size(); }
  size_t GetPosition() const { return m_position; }
  const SEntry& GetEntry(size_t i) const { return m_entries[i]; }

 private:
  static bool Restore(const SEntry& entry, CRawImage* image, bool forward);

  unsigned m_capacity = 10;
  std::vector<SEntry> m_entries;  // oldest first
  size_t m_position = 0;          // entries applied
};

}  // namespace Landrik
