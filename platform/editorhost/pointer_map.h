// A map from pointers to ints in one flat table (open addressing, linear
// probing): no allocation per entry, for the managers' live-record sets.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace editorhost {

template <typename T>
class PointerMap {
 public:
  // The value of `key`, null when it is not in the map.
  int* Find(const T* key) {
    Slot* s = FindSlot(key);
    return s ? &s->value : nullptr;
  }
  bool Contains(const T* key) const { return const_cast<PointerMap*>(this)->FindSlot(key) != nullptr; }

  // Sets the value of a non-null `key`.
  void Set(const T* key, int value) {
    if (int* found = Find(key)) {
      *found = value;
      return;
    }
    if ((m_used + 1) * 4 > m_slots.size() * 3) Grow();
    for (size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
      Slot& s = m_slots[i];
      if (!s.key || s.key == Removed()) {
        s = {key, value};
        ++m_used;
        return;
      }
    }
  }

  // False when `key` is not in the map.
  bool Erase(const T* key) {
    Slot* s = FindSlot(key);
    if (!s) return false;
    // The slot stays taken as a marker so later keys of its run are found;
    // Grow drops the markers.
    s->key = Removed();
    return true;
  }

  // Empties the map; the table keeps its size.
  void Clear() {
    std::fill(m_slots.begin(), m_slots.end(), Slot{nullptr, 0});
    m_used = 0;
  }

 private:
  struct Slot {
    const T* key;
    int value;
  };
  Slot* FindSlot(const T* key) {
    if (m_slots.empty() || !key || key == Removed()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & (m_slots.size() - 1)) {
      Slot& s = m_slots[i];
      if (s.key == key) return &s;
      if (!s.key) return nullptr;
    }
  }
  static const T* Removed() { return reinterpret_cast<const T*>(uintptr_t(1)); }
  size_t Home(const T* key) const {
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 20) & (m_slots.size() - 1);
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    size_t live = 0;
    for (const Slot& s : old) live += s.key && s.key != Removed();
    size_t size = 64;
    while ((live + 1) * 4 > size * 2) size *= 2;
    m_slots.assign(size, Slot{nullptr, 0});
    m_used = 0;
    for (const Slot& s : old)
      if (s.key && s.key != Removed()) Set(s.key, s.value);
  }

  std::vector<Slot> m_slots;  // a power of two in size
  size_t m_used = 0;          // slots taken, markers included
};

}  // namespace editorhost
