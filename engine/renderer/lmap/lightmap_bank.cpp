#include "engine/renderer/lmap/lightmap_bank.h"

#include <algorithm>
#include <cstring>

void SLightmapPatch::Halve() {
  const uint32_t w = std::max<uint32_t>(1, width / 2);
  const uint32_t h = std::max<uint32_t>(1, height / 2);
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  const auto at = [this](uint32_t x, uint32_t y) {
    return texels.data() + (static_cast<size_t>(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 3;
  };
  uint8_t* dst = out.data();
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* a = at(2 * x, 2 * y);
      const uint8_t* b = at(2 * x + 1, 2 * y);
      const uint8_t* c = at(2 * x, 2 * y + 1);
      const uint8_t* d = at(2 * x + 1, 2 * y + 1);
      for (int ch = 0; ch < 3; ++ch) *dst++ = static_cast<uint8_t>((a[ch] + b[ch] + c[ch] + d[ch]) / 4);
    }
  }
  texels.swap(out);
  width = w;
  height = h;
}

bool SLightmapPatch::IsUniform() const {
  if (width <= 2 || height <= 2) return true;
  const uint8_t* first = texels.data() + (static_cast<size_t>(width) + 1) * 3;
  for (uint32_t y = 1; y + 1 < height; ++y) {
    const uint8_t* row = texels.data() + static_cast<size_t>(y) * width * 3;
    for (uint32_t x = 1; x + 1 < width; ++x)
      if (std::memcmp(row + x * 3, first, 3) != 0) return false;
  }
  return true;
}

void SLightmapPatch::MakeSingleTexel() {
  if (width >= 2 && height >= 2)
    std::memcpy(texels.data(), texels.data() + (static_cast<size_t>(width) + 1) * 3, 3);
  texels.resize(3);
  texels.shrink_to_fit();
  width = 1;
  height = 1;
}

namespace {

void SetLeafFree(SLightmapPackNode& node) {
  for (int k = 0; k < SLightmapPackNode::kSizeClasses; ++k) {
    const bool free = !node.used;
    node.freeWidth[k] = free && node.height >= (1 << k) ? static_cast<uint16_t>(node.width) : 0;
    node.freeHeight[k] = free && node.width >= (1 << k) ? static_cast<uint16_t>(node.height) : 0;
  }
}

// Recomputes the free sizes from `index` up to the root, stopping where
// nothing changes.
void UpdateFreeUp(std::vector<SLightmapPackNode>& nodes, int index) {
  for (int n = nodes[index].parent; n >= 0; n = nodes[n].parent) {
    const SLightmapPackNode& a = nodes[nodes[n].child[0]];
    const SLightmapPackNode& b = nodes[nodes[n].child[1]];
    bool changed = false;
    for (int k = 0; k < SLightmapPackNode::kSizeClasses; ++k) {
      const uint16_t width = std::max(a.freeWidth[k], b.freeWidth[k]);
      const uint16_t height = std::max(a.freeHeight[k], b.freeHeight[k]);
      changed = changed || width != nodes[n].freeWidth[k] || height != nodes[n].freeHeight[k];
      nodes[n].freeWidth[k] = width;
      nodes[n].freeHeight[k] = height;
    }
    if (!changed) return;
  }
}

// The size class of s: the largest k with 2^k <= s.
int SizeClass(int s) {
  int k = 0;
  while (k + 1 < SLightmapPackNode::kSizeClasses && (2 << k) <= s) ++k;
  return k;
}

int AddChild(std::vector<SLightmapPackNode>& nodes, int parent, int x, int y, int width, int height) {
  nodes.push_back(SLightmapPackNode::Leaf(x, y, width, height));
  nodes.back().parent = parent;
  return static_cast<int>(nodes.size()) - 1;
}

}  // namespace

SLightmapPackNode SLightmapPackNode::Leaf(int x, int y, int width, int height) {
  SLightmapPackNode leaf;
  leaf.x = x;
  leaf.y = y;
  leaf.width = width;
  leaf.height = height;
  SetLeafFree(leaf);
  return leaf;
}

int SLightmapPackNode::Insert(std::vector<SLightmapPackNode>& nodes, int w, int h) {
  if (nodes.empty() || w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return -1;
  const int hk = SizeClass(h);
  const int wk = SizeClass(w);
  // Depth first, first child before second, without recursion: a tree of
  // many thin patches can be deep.
  static std::vector<int> stack;
  stack.assign(1, 0);
  while (!stack.empty()) {
    int n = stack.back();
    stack.pop_back();
    if (nodes[n].freeWidth[hk] < w || nodes[n].freeHeight[wk] < h) continue;
    if (nodes[n].child[0] >= 0) {
      stack.push_back(nodes[n].child[1]);
      stack.push_back(nodes[n].child[0]);
      continue;
    }
    if (nodes[n].width < w || nodes[n].height < h) continue;
    // A free leaf at least w x h: split until the first child fits exactly.
    while (nodes[n].width != w || nodes[n].height != h) {
      const SLightmapPackNode leaf = nodes[n];
      const int dw = leaf.width - w;
      const int dh = leaf.height - h;
      int first;
      int second;
      if (dw <= dh) {
        first = AddChild(nodes, n, leaf.x, leaf.y, leaf.width, h);
        second = AddChild(nodes, n, leaf.x, leaf.y + h, leaf.width, dh);
      } else {
        first = AddChild(nodes, n, leaf.x, leaf.y, w, leaf.height);
        second = AddChild(nodes, n, leaf.x + w, leaf.y, dw, leaf.height);
      }
      nodes[n].child[0] = first;
      nodes[n].child[1] = second;
      n = first;
    }
    nodes[n].used = true;
    SetLeafFree(nodes[n]);
    UpdateFreeUp(nodes, n);
    return n;
  }
  return -1;
}

SLightmapBank::SLightmapBank(int bankId) : id(bankId) {
  texels.assign(static_cast<size_t>(width) * height * 3, 0);
  tree.push_back(SLightmapPackNode::Leaf(0, 0, width, height));
}

bool SLightmapBank::Place(SLightmapPatch& patch) {
  if (full || patch.width > static_cast<uint32_t>(width) || patch.height > static_cast<uint32_t>(height))
    return false;
  const int n = SLightmapPackNode::Insert(tree, static_cast<int>(patch.width), static_cast<int>(patch.height));
  if (n < 0) return false;
  patch.x = tree[n].x;
  patch.y = tree[n].y;
  patch.bank = id;
  const size_t row = static_cast<size_t>(patch.width) * 3;
  for (uint32_t r = 0; r < patch.height; ++r)
    std::memcpy(texels.data() + ((static_cast<size_t>(patch.y) + r) * width + patch.x) * 3,
                patch.texels.data() + r * row, row);
  dirty = true;
  return true;
}

void SLightmapBank::Close() {
  full = true;
  std::vector<SLightmapPackNode>().swap(tree);
}
