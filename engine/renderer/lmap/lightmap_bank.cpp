#include "engine/renderer/lmap/lightmap_bank.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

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
  // The first inner row is one colour, and every other inner row equals it.
  const uint8_t* first = texels.data() + (static_cast<size_t>(width) + 1) * 3;
  const size_t inner = (static_cast<size_t>(width) - 2) * 3;
  for (size_t i = 3; i < inner; ++i)
    if (first[i] != first[i - 3]) return false;
  for (uint32_t y = 2; y + 1 < height; ++y)
    if (std::memcmp(first + static_cast<size_t>(y - 1) * width * 3, first, inner) != 0) return false;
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

constexpr int K = SLightmapPackNode::kSizeClasses;

void SetLeafFree(SLightmapPackNode& node) {
  for (int k = 0; k < K; ++k) {
    const bool free = !node.used;
    node.free[k] = free && node.height >= (1 << k) ? node.width : 0;
    node.free[K + k] = free && node.width >= (1 << k) ? node.height : 0;
  }
}

// Recomputes the free sizes of path[depth - 1] up to the root path[0],
// stopping where nothing changes. The 22 sizes go as three 8-lane loads,
// the last overlapping the second (the maximum is the same twice).
void UpdateFreeUp(std::vector<SLightmapPackNode>& nodes, const int* path, size_t depth) {
  static_assert(2 * K > 16 && 2 * K <= 24, "three loads of eight sizes");
  constexpr int kLast = 2 * K - 8;
  while (depth-- > 0) {
    SLightmapPackNode& node = nodes[path[depth]];
    const SLightmapPackNode& a = nodes[node.firstChild];
    const SLightmapPackNode& b = nodes[node.firstChild + 1];
    const auto load = [](const SLightmapPackNode& n, int at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(n.free + at));
    };
    // Unsigned 16-bit maximum: b + saturate(a - b).
    const auto max = [](__m128i x, __m128i y) { return _mm_adds_epu16(_mm_subs_epu16(x, y), y); };
    const __m128i m0 = max(load(a, 0), load(b, 0));
    const __m128i m1 = max(load(a, 8), load(b, 8));
    const __m128i m2 = max(load(a, kLast), load(b, kLast));
    const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi16(m0, load(node, 0)), _mm_cmpeq_epi16(m1, load(node, 8))),
                                       _mm_cmpeq_epi16(m2, load(node, kLast)));
    if (_mm_movemask_epi8(same) == 0xFFFF) return;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(node.free), m0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(node.free + 8), m1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(node.free + kLast), m2);
  }
}

// The size class of s: the largest k with 2^k <= s.
int SizeClass(int s) {
  int k = 0;
  while (k + 1 < K && (2 << k) <= s) ++k;
  return k;
}

// Made in place: a node built aside and copied in would be read back whole
// right after its small stores.
void SetLeaf(SLightmapPackNode& leaf, int x, int y, int width, int height) {
  leaf.x = x;
  leaf.y = y;
  leaf.width = static_cast<uint16_t>(width);
  leaf.height = static_cast<uint16_t>(height);
  SetLeafFree(leaf);
}

int AddChild(std::vector<SLightmapPackNode>& nodes, int x, int y, int width, int height) {
  SetLeaf(nodes.emplace_back(), x, y, width, height);
  return static_cast<int>(nodes.size()) - 1;
}

}  // namespace

SLightmapPackNode SLightmapPackNode::Leaf(int x, int y, int width, int height) {
  SLightmapPackNode leaf;
  SetLeaf(leaf, x, y, width, height);
  return leaf;
}

int SLightmapPackNode::Insert(std::vector<SLightmapPackNode>& nodes, int w, int h) {
  if (nodes.empty() || w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return -1;
  const int hk = SizeClass(h);
  const int wk = SizeClass(w);
  const auto fits = [&nodes, w, h, hk, wk](int n) {
    return nodes[n].free[hk] >= w && nodes[n].free[K + wk] >= h;
  };
  // Depth first, first child before second, without recursion: a tree of
  // many thin patches can be deep. Children are tested before they are
  // stacked; only second children that may hold the patch wait, with their
  // depth. path[d] is the node at depth d on the way to the current one.
  struct Pending {
    int node;
    size_t depth;
  };
  static std::vector<Pending> stack;
  static std::vector<int> path;
  size_t top = 0;
  size_t depth = 0;
  int n = 0;
  if (!fits(n)) return -1;
  const auto enter = [&](int node) {
    if (depth >= path.size()) path.resize(2 * depth + 64);
    path[depth] = n;
    ++depth;
    n = node;
  };
  for (;;) {
    const int first = nodes[n].firstChild;
    if (first >= 0) {
      const int second = first + 1;
      const bool firstFits = fits(first);
      if (fits(second)) {
        if (!firstFits) {
          enter(second);
          continue;
        }
        if (top == stack.size()) stack.resize(2 * top + 64);
        stack[top++] = Pending{second, depth + 1};
      }
      if (firstFits) {
        enter(first);
        continue;
      }
    } else if (nodes[n].width >= w && nodes[n].height >= h) {
      break;
    }
    if (top == 0) return -1;
    --top;
    n = stack[top].node;
    depth = stack[top].depth;
  }
  // A free leaf at least w x h: split until the first child fits exactly.
  while (nodes[n].width != w || nodes[n].height != h) {
    const SLightmapPackNode leaf = nodes[n];
    const int dw = leaf.width - w;
    const int dh = leaf.height - h;
    // Children are added side by side: the first, then the second.
    const int first = dw <= dh ? AddChild(nodes, leaf.x, leaf.y, leaf.width, h)
                               : AddChild(nodes, leaf.x, leaf.y, w, leaf.height);
    if (dw <= dh)
      AddChild(nodes, leaf.x, leaf.y + h, leaf.width, dh);
    else
      AddChild(nodes, leaf.x + w, leaf.y, dw, leaf.height);
    nodes[n].firstChild = first;
    enter(first);
  }
  nodes[n].used = true;
  SetLeafFree(nodes[n]);
  UpdateFreeUp(nodes, path.data(), depth);
  return n;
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
