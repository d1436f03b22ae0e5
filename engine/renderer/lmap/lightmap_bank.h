// Lightmap patches (small bordered B,G,R texel images read from a lightmap
// file) and the square banks they are packed into.
#pragma once

#include <cstddef>
#include <cstdint>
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

struct SLightmapBank {
  static constexpr int kSize = 1024;

  // A bank of kSize x kSize texels, all 0, free for packing.
  explicit SLightmapBank(int id);

  // Packs the patch: it gets x, y and the bank's id, and the bank turns
  // dirty; its texels are the caller's to write (WriteTexels). False
  // (nothing changed) when no free place fits or the bank is full.
  bool Place(SLightmapPatch& patch);
  // A width x height image of B, G, R texels into the bank at (x, y), row by
  // row; the place is inside the bank.
  void WriteTexels(int x, int y, uint32_t width, uint32_t height, const uint8_t* image);
  // Closed for packing: full, the packer freed.
  void Close();

  int id;
  int width = kSize;
  int height = kSize;
  std::vector<uint8_t> texels;  // width x height x 3, blue, green, red; empty once freed
  CTexture* texture = nullptr;
  LightmapPacker packer;
  bool dirty = false;
  bool full = false;
};
