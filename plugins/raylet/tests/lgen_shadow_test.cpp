// Shadow rays: texels at hits, rays through transparent layers, the cache of
// texture images.
#include <algorithm>
#include <cmath>
#include <string>

#include "plugins/raylet/tests/lgen_fixture.h"

namespace lgen_test {
namespace {

class ShadowTest : public GenerateTest {
 protected:
  // The cache knows surfaces by address: a new surface may stand where a
  // gone one stood, so each starts with an empty cache.
  STraceSurface Surface(const std::string& texture, STraceMaterial material) {
    BitmapsCache::Clear();
    STraceSurface s;
    s.material = material;
    s.textureName = Path(texture);
    return s;
  }
};

TEST_F(ShadowTest, AlphaTestComparesUnsigned) {
  WriteTexture("a100.tga", 1, 1, {10, 20, 30, 100});
  struct Case {
    int func, ref;
    bool opaque;
  };
  const Case cases[] = {{0, 100, false}, {1, 100, false}, {1, 101, true},  {1, -1, true},   {2, 100, true},
                        {2, 99, false},  {3, 100, true},  {3, 99, false},  {4, 99, true},   {4, 100, false},
                        {5, 100, false}, {5, 3, true},    {6, 100, true},  {6, 101, false}, {7, 255, true},
                        {40, 0, true},   {-2, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "func " << c.func << " ref " << c.ref);
    const STraceSurface surface = Surface("a100.tga", {1, c.ref, c.func, 0});
    Vector3 q{0.5f, 0.5f, 0.5f};
    const float uv[2] = {0.3f, 0.6f};
    EXPECT_EQ(CLGen::SampleTexture(&q, &surface, uv), c.opaque);
    EXPECT_TRUE(q.IsNear(Vector3{0.5f, 0.5f, 0.5f}, 0));  // no blending: never tinted
  }
}

// A 2 x 1 texture: pixel 0 red 200 alpha 200, pixel 1 all 0. Texel x =
// |fmod(u, 1) x 2| - 0.5, blended with its right neighbour by fmod(x, 1).
TEST_F(ShadowTest, BlendedTexelsTintOrBlock) {
  WriteTexture("two.tga", 2, 1, {200, 0, 0, 200, 0, 0, 0, 0});
  struct Case {
    const char* what;
    STraceMaterial material;
    float u;
    bool opaque;
    float tint;  // Q.x afterwards, from 1
  };
  const Case cases[] = {
      // x = 0.5: half of each pixel, alpha 100, red 100.
      {"between the pixels", {0, 0, 0, 1}, 0.5f, false, 100.0f / 256 * (1 - 100.0f / 256)},
      // x = -0.3 extrapolates to 260 on both: clamped to 255, still see-through.
      {"extrapolated, clamped", {0, 0, 0, 1}, 0.1f, false, 255.0f / 256 * (1 - 255.0f / 256)},
      // u = -0.75 gives x = 1: pixel 1, then pixel 2 wrapping to pixel 0 with weight 0.
      {"wrapped, alpha 0", {0, 0, 0, 1}, -0.75f, false, 1.0f},
      {"blending off, no test", {0, 0, 0, 0}, 0.5f, true, 1.0f},
      {"test passes, blended", {1, 50, 4, 1}, 0.5f, false, 100.0f / 256 * (1 - 100.0f / 256)},
      {"test fails, blended", {1, 150, 4, 1}, 0.5f, false, 1.0f},
      {"non-finite coordinate reads as 0", {0, 0, 0, 1}, std::nanf(""), false, 255.0f / 256 * (1 - 255.0f / 256)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const STraceSurface surface = Surface("two.tga", c.material);
    Vector3 q{1, 1, 1};
    const float uv[2] = {c.u, 0.5f};
    EXPECT_EQ(CLGen::SampleTexture(&q, &surface, uv), c.opaque);
    EXPECT_NEAR(q.x, c.tint, 1e-5f);
    EXPECT_NEAR(q.y, c.tint == 1.0f ? 1.0f : 0.0f, 1e-5f);  // green is 0 everywhere
  }
  // No surface, no image: opaque.
  Vector3 q{1, 1, 1};
  const float uv[2] = {0, 0};
  EXPECT_TRUE(CLGen::SampleTexture(&q, nullptr, uv));
  const STraceSurface missing = Surface("missing.tga", {0, 0, 0, 1});
  EXPECT_TRUE(CLGen::SampleTexture(&q, &missing, uv));
}

// Rays that would never end: hits that do not move on, and endless layers.
TEST_F(ShadowTest, TransparentLayersEndTheWalk) {
  WriteTexture("clear.tga", 1, 1, {0, 0, 0, 0});
  const STraceSurface clear = Surface("clear.tga", {1, 0, 0, 0});  // the test never passes
  struct Case {
    const char* what;
    std::function<bool(int call, const Vector3* from, Vector3* to)> hit;
    bool occluded;
    int calls;
  };
  const Case cases[] = {
      // The restart lies 0.1 past the hit, so the same hit is the start's own.
      {"the same hit again", [](int, const Vector3*, Vector3* to) { return *to = {0, 0, 50}, true; }, false, 2},
      {"a layer every unit",
       [](int, const Vector3* from, Vector3* to) { return *to = {0, 0, from->z + 1}, true; }, true, 256},
      {"two layers, then clear",
       [](int call, const Vector3* from, Vector3* to) { return *to = {0, 0, from->z + 10}, call < 3; }, false,
       3},
      {"a hit behind the start",
       [](int, const Vector3* from, Vector3* to) { return *to = {0, 0, from->z - 10}, true; }, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int calls = 0;
    occluder = [&](const Vector3* from, Vector3* to, int, const STraceSurface** surface, float*) {
      *surface = &clear;
      return c.hit(++calls, from, to);
    };
    CLGen gen;
    Configure(&gen);
    Vector3 q{1, 1, 1};
    EXPECT_EQ(gen.IsOccluded({0, 0, 0}, {0, 0, 10000}, 1, &q), c.occluded);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(ShadowTest, CacheLoadsEachSurfaceOnceUntilCleared) {
  CRawImage rgb;
  ASSERT_TRUE(rgb.Create(IMG_R8G8B8, 2, 2, 1, false, false));
  std::fill(rgb.levels[0][0], rgb.levels[0][0] + 12, uint8_t{77});
  ASSERT_TRUE(SaveImage(&rgb, Path("rgb.tga").c_str()));
  const STraceSurface a = Surface("rgb.tga", {}), b = Surface("rgb.tga", {});
  const STraceSurface broken = Surface("broken.tga", {});
  testkit::WriteFile(Path("broken.tga"), "not an image");

  const CRawImage* image = BitmapsCache::Get(&a);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->format, IMG_A8R8G8B8);
  EXPECT_EQ(image->levels[0][0][3], 255);
  EXPECT_EQ(BitmapsCache::Get(&a), image);
  EXPECT_NE(BitmapsCache::Get(&b), nullptr);
  EXPECT_EQ(BitmapsCache::Get(&broken), nullptr);
  EXPECT_EQ(BitmapsCache::Get(&broken), nullptr);
  EXPECT_EQ(BitmapsCache::Size(), 3u);
  const std::string line = "ERROR: BitmapsCache cannot read: " + Path("broken.tga") + ", (file corrupted?!)";
  const std::string log = Log();
  EXPECT_NE(log.find(line), std::string::npos);
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);  // once
  BitmapsCache::Clear();
  EXPECT_EQ(BitmapsCache::Size(), 0u);
}

}  // namespace
}  // namespace lgen_test
