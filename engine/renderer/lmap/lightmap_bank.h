// Lightmap patches (small bordered B,G,R texel images read from a lightmap
// file) and the square banks they are packed into.
#pragma once

#include <cstdint>
#include <vector>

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
  // Triangles of the sub-mesh (triangle k = indices 3k to 3k + 2).
  std::vector<uint16_t> faces;
  // Index of the sub-mesh, within the block, the patch belongs to.
  uint32_t group = 0;
  // width x height x 3 bytes, row by row, blue, green, red.
  std::vector<uint8_t> texels;

  // Half the size; each texel the truncated per-channel average of its 2 x 2
  // source block. A side of 1 stays 1 (its block repeats the last texel).
  void Halve();
  // True when the patch has no inner texel (a side of 2 or less) or every
  // inner texel equals texel (1, 1).
  bool IsUniform() const;
  // Becomes 1 x 1: texel (1, 1) when both sides are at least 2, else its
  // texel (0, 0).
  void MakeSingleTexel();
};

// A node of a bank's packing tree. Nodes live in one array per bank, one
// cache line each: the search reads both children at each level.
struct alignas(64) SLightmapPackNode {
  // The first child; the second follows it. -1 for a leaf.
  int firstChild = -1;
  int x = 0;
  int y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  bool used = false;
  // free[k]: the largest width among the free leaves below that are at
  // least 2^k high; free[kSizeClasses + k] the largest height among those at
  // least 2^k wide. A subtree that cannot hold w x h is skipped without
  // changing where a patch goes.
  static constexpr int kSizeClasses = 11;
  uint16_t free[2 * kSizeClasses] = {};

  // A free leaf.
  static SLightmapPackNode Leaf(int x, int y, int width, int height);

  // Finds the place for a w x h rectangle in the tree rooted at nodes[0]:
  // first child before second; a used leaf, or one narrower or lower than
  // asked, fails; an exact fit is the leaf itself; otherwise the leaf splits
  // along its larger leftover (the row first when dw <= dh) and the search
  // goes on in the first child. The node returned is marked used; -1 when
  // none fits.
  static int Insert(std::vector<SLightmapPackNode>& nodes, int w, int h);
};

struct SLightmapBank {
  static constexpr int kSize = 1024;

  // A bank of kSize x kSize texels, all 0, with one free node.
  explicit SLightmapBank(int id);

  // Packs the patch: its texels go to the bank at the node found, row by row;
  // the patch gets x, y and the bank's id, and the bank turns dirty. False
  // (nothing changed) when no free node fits or the bank is full.
  bool Place(SLightmapPatch& patch);
  // Closed for packing: full, the packing tree freed.
  void Close();

  int id;
  int width = kSize;
  int height = kSize;
  std::vector<uint8_t> texels;  // width x height x 3, blue, green, red; empty once freed
  CTexture* texture = nullptr;
  std::vector<SLightmapPackNode> tree;
  bool dirty = false;
  bool full = false;
};
