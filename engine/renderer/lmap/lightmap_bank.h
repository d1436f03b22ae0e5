// Lightmap patches (small bordered B,G,R texel images read from a lightmap
// file) and the square banks they are packed into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/renderer/lmap/lightmap_packer.h"

class CTexture;

struct SLightmapPatch {
  // Size in texels, the one-texel border included.
  uint32_t width = 0;
  uint32_t height = 0;
  // Place in the bank; bank -1 while unplaced.
  int x = 0;
  int y = 0;
  int bank = -1;
  bool uniform = false;
  // Triangles of the sub-mesh (triangle k = indices 3k to 3k + 2): faceCount
  // entries from firstFace on in the face list read with the patch.
  uint16_t faceCount = 0;
  size_t firstFace = 0;
  // Index of the sub-mesh, within the block, the patch belongs to.
  uint32_t group = 0;
  // Where the texels are stored: the file offset and the size as stored.
  long storedAt = 0;
  uint32_t storedWidth = 0;
  uint32_t storedHeight = 0;
  // width x height x 3 bytes, row by row, blue, green, red, while they are
  // at hand (as the patch is read); null otherwise.
  uint8_t* texels = nullptr;
  // The one texel of a uniform patch (TakeColour).
  uint8_t colour[3] = {};

  // Half the size, in place; each texel the truncated per-channel average of
  // its 2 x 2 source block. A side of 1 stays 1 (its block repeats the last
  // texel).
  void Halve();
  // True when the patch has no inner texel (a side of 2 or less) or every
  // inner texel equals texel (1, 1).
  bool IsUniform() const;
  // colour: texel (1, 1) when both sides are at least 2, else texel (0, 0).
  void TakeColour();
  // Becomes 1 x 1 (of its colour).
  void MakeSingleTexel();
};

// Bank texels: an allocator that leaves new bytes unset, for banks that
// clear their rows themselves.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) {}
  template <typename U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using BankTexels = std::vector<uint8_t, UnsetAllocator<uint8_t>>;

struct SLightmapBank {
  static constexpr int kSize = 1024;

  // A bank of kSize x kSize texels, free for packing, all 0; or, uncleared,
  // its rows set to 0 only as WriteTexels reaches them (the lines then at
  // hand for the texels), the rest by ClearRest.
  explicit SLightmapBank(int id, bool cleared = true);

  // Packs the patch: it gets x, y and the bank's id, and the bank turns
  // dirty; its texels are the caller's to write (WriteTexels). False
  // (nothing changed) when no free place fits or the bank is full.
  bool Place(SLightmapPatch& patch);
  // A width x height image of B, G, R texels into the bank at (x, y), row by
  // row; the place is inside the bank.
  void WriteTexels(int x, int y, uint32_t width, uint32_t height, const uint8_t* image);
  // Fetches the lines of a width x height place at (x, y) for writing.
  void Prefetch(int x, int y, uint32_t width, uint32_t height) const;
  // Sets the rows WriteTexels has not reached to 0: the bank is cleared.
  void ClearRest();
  // Closed for packing: full, the packer freed.
  void Close();

  int id;
  int width = kSize;
  int height = kSize;
  BankTexels texels;  // width x height x 3, blue, green, red; empty once freed
  CTexture* texture = nullptr;
  LightmapPacker packer;
  bool dirty = false;
  bool full = false;
  // The rows above are set.
  int clearedRows = kSize;
};
