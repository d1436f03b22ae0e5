// The 2D paint functions on single pixels and the 2D draw undo.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "plugins/landrik/paint2d/draw_undo_2d.h"
#include "plugins/landrik/paint2d/paint_function_2d.h"
#include "shared/ImageLib/raw_image.h"

namespace {

using Landrik::CLandrik2DDrawUndoManager;
using Landrik::CLandrik2DFunction;
using Landrik::CLandrik2DFunctionMul;
using Landrik::CLandrik2DFunctionSet;

// Four bytes of one pixel, compared whole with memcmp.
struct Pixel {
  unsigned char p[4];
};

// The flags pick which channels keep the paint colour. For example, 0x401 clears r, g and b and
// puts red's 0.1 into alpha; 0x011 keeps only red.
TEST(Paint2D, EffectiveColourFollowsTheFlags) {
  const float paint[4] = {0.1f, 0.2f, 0.3f, 0.9f};
  const struct {
    int flags;
    float effective[4];
  } cases[] = {
      {0x000, {0.1f, 0.2f, 0.3f, 0.9f}},
      {0x401, {0, 0, 0, 0.1f}},
      {0x411, {0, 0, 0, 0.1f}},
      {0x011, {0.1f, 0, 0, 0}},
      {0x141, {0, 0.2f, 0.3f, 0}},
      {0x1FF, {0.1f, 0.2f, 0.3f, 0}},
  };
  for (const auto& c : cases) {
    // The Set and Mul functions set flags and colour in opposite orders, so the effective colour
    // cannot depend on which setter runs last.
    CLandrik2DFunctionSet function;
    // Either order of the setters gives the same colour.
    function.SetColor(paint);
    function.SetFlags(c.flags);
    CLandrik2DFunctionMul other;
    other.SetFlags(c.flags);
    other.SetColor(paint);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(function.GetEffectiveColor()[i], c.effective[i]) << std::hex << c.flags << " " << i;
      EXPECT_FLOAT_EQ(other.GetEffectiveColor()[i], c.effective[i]) << std::hex << c.flags << " " << i;
    }
  }
}

// Apply returns whether it wrote the pixel. In "red toward 1", red 100 moves about halfway to 255,
// giving 177. In "red toward 0", red 101 moves about halfway to 0, giving 51. Values past the ends
// clamp to 0 or 255. With flags 0, the palette picture is written only when a is above 0.5.
TEST(Paint2D, SetAndMulOnPixels) {
  const struct {
    const char* name;
    bool mul;
    int flags;
    float colour[4];
    float a, b;
    Pixel before;
    bool written;
    Pixel after;
  } cases[] = {
      // Palette picture: the colour with alpha 255 strictly above 0.5.
      {"palette 0.6", false, 0, {0.2f, 0.4f, 1, 0}, 0.6f, 1, {{1, 2, 3, 4}}, true, {{51, 102, 255, 255}}},
      {"palette 0.5", false, 0, {0.2f, 0.4f, 1, 0}, 0.5f, 1, {{1, 2, 3, 4}}, false, {{1, 2, 3, 4}}},
      {"red toward 1", false, 0x011, {1, 0, 0, 1}, 0.5f, 1, {{100, 7, 7, 7}}, true, {{177, 7, 7, 7}}},
      {"red toward 0", false, 0x011, {0, 0, 0, 1}, 1, 0.5f, {{101, 7, 7, 7}}, true, {{51, 7, 7, 7}}},
      {"c above 1 clamps", false, 0x011, {1, 0, 0, 1}, 2, 1, {{100, 7, 7, 7}}, true, {{255, 7, 7, 7}}},
      {"c below 0 clamps", false, 0x011, {1, 0, 0, 1}, -2, 1, {{100, 7, 7, 7}}, true, {{0, 7, 7, 7}}},
      {"alpha takes red", false, 0x401, {0.5f, 0, 0, 0}, 1, 1, {{9, 9, 9, 0}}, true, {{9, 9, 9, 127}}},
      {"nothing edited", false, 0x001, {1, 1, 1, 1}, 1, 1, {{9, 9, 9, 9}}, false, {{9, 9, 9, 9}}},
      {"mul green c 1", true, 0x041, {0, 0.5f, 0, 1}, 1, 1, {{200, 200, 200, 200}}, true, {{200, 100, 200, 200}}},
      {"mul green c 0", true, 0x041, {0, 0.5f, 0, 1}, 0, 1, {{200, 200, 200, 200}}, true, {{200, 200, 200, 200}}},
      {"mul clamps", true, 0x041, {0, 3, 0, 1}, 1, 1, {{200, 200, 200, 200}}, true, {{200, 255, 200, 200}}},
      {"mul palette", true, 0x000, {0, 0.5f, 0, 1}, 1, 1, {{200, 200, 200, 200}}, false, {{200, 200, 200, 200}}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CLandrik2DFunction> function;
    if (c.mul)
      function = std::make_unique<CLandrik2DFunctionMul>();
    else
      function = std::make_unique<CLandrik2DFunctionSet>();
    function->SetFlags(c.flags);
    function->SetColor(c.colour);
    Pixel pixel = c.before;
    EXPECT_EQ(function->Apply(pixel.p, c.a, c.b, 0), c.written) << c.name;
    EXPECT_EQ(std::memcmp(pixel.p, c.after.p, 4), 0)
        << c.name << ": " << int(pixel.p[0]) << " " << int(pixel.p[1]) << " " << int(pixel.p[2]) << " "
        << int(pixel.p[3]);
    // A null pixel is never written, whatever the function.
    EXPECT_FALSE(function->Apply(nullptr, 1, 1, 0)) << c.name;
  }
  CLandrik2DFunctionSet set;
  CLandrik2DFunctionMul mul;
  EXPECT_STREQ(set.GetName(), "Set");
  EXPECT_STREQ(mul.GetName(), "Mul");
  EXPECT_TRUE(set.AcceptsImage(true) && set.AcceptsImage(false));
  EXPECT_TRUE(!mul.AcceptsImage(true) && mul.AcceptsImage(false));
}

// A 32-bit picture whose pixel i holds `seed` * 1000 + i.
std::unique_ptr<CRawImage> Picture(unsigned w, unsigned h, uint32_t seed, ImageFormat format = IMG_A8R8G8B8) {
  // Pictures that are not 32-bit are returned as Create left them.
  auto image = std::make_unique<CRawImage>();
  EXPECT_TRUE(image->Create(format, w, h, 1, false, false));
  if (Image_GetBitsPerPixel(format) != 32) return image;
  for (uint32_t i = 0; i < w * h; ++i) {
    // Pixel i holds seed * 1000 + i in native byte order; with seed 1, pixel 11 holds 1011.
    const uint32_t v = seed * 1000 + i;
    std::memcpy(image->levels[0][0] + i * 4, &v, 4);
  }
  return image;
}

std::vector<uint8_t> Bytes(const CRawImage& image) {
  return std::vector<uint8_t>(image.levels[0][0], image.levels[0][0] + image.GetLevelSize(0));
}

// Strokes on a working picture: each changes a band of pixels.
struct History {
  CLandrik2DDrawUndoManager undo;
  std::unique_ptr<CRawImage> image = Picture(64, 64, 0);
  // snapshots[0] is the starting picture, and snapshots[k + 1] is the picture after k + 1 strokes.
  std::vector<std::vector<uint8_t>> snapshots{Bytes(*image)};

  void Stroke(uint32_t k) {
    CRawImage before;
    before.CopyFrom(*image);
    // Byte k % 4 of pixels k * 50 to k * 50 + 299 is XORed with k + 1. Since k + 1 is never zero,
    // every byte touched changes.
    for (uint32_t i = k * 50; i < k * 50 + 300; ++i) image->levels[0][0][i * 4 + (k % 4)] ^= uint8_t(k + 1);
    // The copy taken before the change gives the manager both sides of the stroke.
    undo.Add(&before, image.get());
    snapshots.push_back(Bytes(*image));
  }
};

TEST(DrawUndo2D, EntriesHoldTheChangedPixels) {
  CLandrik2DDrawUndoManager undo;
  EXPECT_EQ(undo.GetCapacity(), 10u);
  auto a = Picture(4, 3, 1), b = Picture(4, 3, 1);
  // The pictures differ only in pixel 5 (byte 2) and pixel 11 (byte 0).
  b->levels[0][0][5 * 4 + 2] = 0xEE;
  b->levels[0][0][11 * 4] = 0xEE;
  undo.Add(a.get(), b.get());
  ASSERT_EQ(undo.GetCount(), 1u);
  const auto& entry = undo.GetEntry(0);
  // pixels is the picture's count, 4 x 3 = 12, while changes holds only the differing pixels, with
  // their old values.
  EXPECT_EQ(entry.pixels, 12u);
  ASSERT_EQ(entry.changes.size(), 2u);
  EXPECT_EQ(entry.changes[0].index, 5);
  EXPECT_EQ(entry.changes[1].index, 11);
  EXPECT_EQ(entry.changes[1].before, 1011u);

  // Null pictures are ignored; pictures that do not match add an empty entry.
  undo.Add(nullptr, b.get());
  undo.Add(a.get(), nullptr);
  EXPECT_EQ(undo.GetCount(), 1u);
  auto other = Picture(3, 4, 1), grey = Picture(4, 3, 1, IMG_L8), same = Picture(4, 3, 1);
  undo.Add(a.get(), other.get());  // same count, another shape: recorded
  undo.Add(a.get(), grey.get());
  undo.Add(a.get(), same.get());
  ASSERT_EQ(undo.GetCount(), 4u);
  EXPECT_EQ(undo.GetEntry(1).pixels, 12u);
  // Entry 2 is from the 8-bit picture: it has no pixels and no changes. Entry 3 is from identical
  // pictures and has no changes.
  EXPECT_EQ(undo.GetEntry(2).pixels, 0u);
  EXPECT_TRUE(undo.GetEntry(2).changes.empty());
  EXPECT_TRUE(undo.GetEntry(3).changes.empty());

  // Undo needs a 32-bit picture at least as large as the entry's; the
  // position moves all the same.
  undo.Clear();
  undo.Add(a.get(), b.get());
  auto small = Picture(2, 2, 1);
  // The picture is too small, so the undo fails, yet the position still drops to 0.
  EXPECT_FALSE(undo.MakeUndo(small.get()));
  EXPECT_EQ(undo.GetPosition(), 0u);
  EXPECT_FALSE(undo.MakeUndo(b.get()));  // at the start
  // The grey picture is refused, but the position moves forward to 1.
  EXPECT_FALSE(undo.MakeRedo(grey.get()));
  EXPECT_EQ(undo.GetPosition(), 1u);
  EXPECT_FALSE(undo.MakeRedo(b.get()));  // at the end
  EXPECT_TRUE(undo.MakeUndo(b.get()));
  // The undo puts back the bytes of the picture before the change.
  EXPECT_EQ(Bytes(*b), Bytes(*a));
  EXPECT_FALSE(undo.MakeRedo(nullptr));
}

TEST(DrawUndo2D, CapacityAndPosition) {
  {
    History h;
    h.undo.SetCapacity(3);
    // Four strokes under capacity 3 drop the first entry. Undoing therefore stops at snapshots[1],
    // and a fourth undo fails.
    for (uint32_t k = 0; k < 4; ++k) h.Stroke(k);
    EXPECT_EQ(h.undo.GetCount(), 3u);
    for (int i = 3; i >= 1; --i) {
      EXPECT_TRUE(h.undo.MakeUndo(h.image.get()));
      EXPECT_EQ(Bytes(*h.image), h.snapshots[i]);
    }
    EXPECT_FALSE(h.undo.MakeUndo(h.image.get()));
  }
  {
    // A stroke after two undos drops the undone entries first.
    History h;
    for (uint32_t k = 0; k < 3; ++k) h.Stroke(k);
    h.undo.MakeUndo(h.image.get());
    h.undo.MakeUndo(h.image.get());
    // The position was 1. The new stroke replaces the two undone entries, leaving nothing to redo.
    h.Stroke(7);
    EXPECT_EQ(h.undo.GetCount(), 2u);
    EXPECT_EQ(h.undo.GetPosition(), 2u);
    EXPECT_FALSE(h.undo.MakeRedo(h.image.get()));
  }
  {
    // Lowering the capacity under the entries: redo entries go first, then
    // the oldest; the position matches what is applied.
    History h;
    h.undo.SetCapacity(3);
    for (uint32_t k = 0; k < 3; ++k) h.Stroke(k);
    h.undo.MakeUndo(h.image.get());
    h.undo.MakeUndo(h.image.get());
    // The two undone entries go first, leaving one entry at position 1. Its undo reaches the
    // original picture.
    h.undo.SetCapacity(2);
    EXPECT_EQ(h.undo.GetCount(), 1u);
    EXPECT_EQ(h.undo.GetPosition(), 1u);
    EXPECT_TRUE(h.undo.MakeUndo(h.image.get()));
    EXPECT_EQ(Bytes(*h.image), h.snapshots[0]);
    // Entries that fit under the new capacity stay, redo included.
    h.undo.SetCapacity(0);
    EXPECT_EQ(h.undo.GetCapacity(), 1u);
    EXPECT_EQ(h.undo.GetCount(), 1u);
    EXPECT_TRUE(h.undo.MakeRedo(h.image.get()));
    EXPECT_EQ(Bytes(*h.image), h.snapshots[1]);
  }
  {
    // Ten strokes undone and redone: the bytes match at every step.
    History h;
    // Ten strokes fit the default capacity of 10, so every snapshot can be reached both ways.
    for (uint32_t k = 0; k < 10; ++k) h.Stroke(k);
    for (int i = 9; i >= 0; --i) {
      ASSERT_TRUE(h.undo.MakeUndo(h.image.get()));
      EXPECT_EQ(Bytes(*h.image), h.snapshots[i]) << i;
    }
    for (int i = 1; i <= 10; ++i) {
      ASSERT_TRUE(h.undo.MakeRedo(h.image.get()));
      EXPECT_EQ(Bytes(*h.image), h.snapshots[i]) << i;
    }
  }
}

}  // namespace
