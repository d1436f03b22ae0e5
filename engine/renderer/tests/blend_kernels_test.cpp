// Two-bone blending kernels: the blended matrix, unnormalised weights,
// normals without translation, scalar against SSE, bones past the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/renderer/blend_kernels.h"

namespace {

// Builds one blend record with the bone indices in bytes 0 and 1 and the weights as 16-bit values
// at bytes 4 and 6, stored in host byte order. The tests below treat 32768 as a full weight.
std::vector<uint8_t> Record(uint8_t i, uint8_t j, uint16_t a, uint16_t b) {
  std::vector<uint8_t> r(r_BLEND_RECORD_SIZE, 0xCD);  // unused bytes are not read
  r[0] = i;
  r[1] = j;
  std::memcpy(&r[4], &a, 2);
  std::memcpy(&r[6], &b, 2);
  return r;
}

Matrix4 Translation(float x, float y, float z) {
  Matrix4 m;
  m.SetTranslation(x, y, z);
  return m;
}

Matrix4 RotationY90() {
  Matrix4 m = IdentityMatrix;
  m.RotateY(90.0f);
  return m;
}

using Kernel = void (*)(const Matrix4*, const uint8_t*, const float*, float*, const float*, float*, unsigned,
                        unsigned);

struct Blended {
  float position[3];
  float normal[3];
};

// Runs the kernel on a single vertex with a vertex count of 1.
Blended Blend(Kernel kernel, const Matrix4* palette, unsigned bones, const std::vector<uint8_t>& record,
              const float* position, const float* normal) {
  // Room for the SSE form's whole-vector stores is not needed for one vertex.
  Blended out{};
  kernel(palette, record.data(), position, out.position, normal, out.normal, 1, bones);
  return out;
}

// Bone 0 moves x = (1, 0, 0) to (2, 2, 3) and leaves the normal alone, while bone 1 turns it to
// (0, 0, -1). With weights of 16384 each, the result is the halves summed, (1, 1, 1). A lone 16384
// gives half of (2, 2, 3).
TEST(BlendKernels, BlendedMatrixOfTwoBones) {
  const Matrix4 palette[2] = {Translation(1, 2, 3), RotationY90()};
  const float x[3] = {1, 0, 0};
  struct Case {
    const char* what;
    uint16_t a, b;
    Blended expected;
  } cases[] = {
      {"bone 0 alone, exactly", 32768, 0, {{2, 2, 3}, {1, 0, 0}}},
      {"the average", 16384, 16384, {{1, 1, 1}, {0.5f, 0, -0.5f}}},
      {"weights below one shrink, not normalised", 16384, 0, {{1, 1, 1.5f}, {0.5f, 0, 0}}},
      {"bone 1 alone", 0, 32768, {{0, 0, -1}, {0, 0, -1}}},
  };
  for (Kernel kernel : {Kernel(BlendPositionsNormals), Kernel(BlendPositionsNormalsSSE)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const Blended got = Blend(kernel, palette, 2, Record(0, 1, c.a, c.b), x, x);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got.position[k], c.expected.position[k], 1e-6f) << k;
        EXPECT_NEAR(got.normal[k], c.expected.normal[k], 1e-6f) << k;
      }
    }
  }
  // Bone 0 alone is exact in both forms.
  for (Kernel kernel : {Kernel(BlendPositionsNormals), Kernel(BlendPositionsNormalsSSE)}) {
    // The first loop allows 1e-6; a full single weight must also be bit-exact.
    const Blended got = Blend(kernel, palette, 2, Record(0, 1, 32768, 0), x, x);
    EXPECT_EQ(got.position[0], 2.0f);
    EXPECT_EQ(got.position[1], 2.0f);
    EXPECT_EQ(got.position[2], 3.0f);
  }
}

TEST(BlendKernels, TranslationOnlyPaletteLeavesNormalsAlone) {
  const Matrix4 palette[2] = {Translation(5, -1, 2), Translation(-3, 7, 0.5f)};
  const float p[3] = {0.25f, -2, 9};
  const float n[3] = {0.6f, 0.8f, 0};
  for (Kernel kernel : {Kernel(BlendPositionsNormals), Kernel(BlendPositionsNormalsSSE)}) {
    // The weights 8192 and 24576 are 0.25 and 0.75. The x result is 0.25*(0.25+5) + 0.75*(0.25-3)
    // = -0.75, while translations leave the normal untouched.
    const Blended got = Blend(kernel, palette, 2, Record(0, 1, 8192, 24576), p, n);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got.normal[k], n[k], 1e-6f);
    EXPECT_NEAR(got.position[0], 0.25f + 0.25f * 5 + 0.75f * -3, 1e-5f);
  }
}

TEST(BlendKernels, ScalarAndSseAgreeOnManyVertices) {
  constexpr unsigned kBones = 24;
  constexpr unsigned kCount = 10000;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-10.0f, 10.0f);
  // An odd offset: the palette is read unaligned.
  std::vector<float> raw(kBones * 16 + 1);
  auto* palette = reinterpret_cast<Matrix4*>(raw.data() + 1);
  for (unsigned i = 0; i < kBones * 16; ++i) raw[i + 1] = value(random);
  // The records are packed at r_BLEND_RECORD_SIZE spacing, the same layout the kernels walk.
  std::vector<uint8_t> records(size_t(kCount) * r_BLEND_RECORD_SIZE);
  std::vector<float> positions(3 * kCount), normals(3 * kCount);
  for (unsigned v = 0; v < kCount; ++v) {
    const std::vector<uint8_t> r = Record(uint8_t(random() % kBones), uint8_t(random() % kBones),
                                          uint16_t(random() % 32769), uint16_t(random() % 32769));
    std::memcpy(&records[size_t(v) * r_BLEND_RECORD_SIZE], r.data(), r.size());
  }
  for (float& f : positions) f = value(random);
  // Divided by ten so the normals lie in [-1, 1].
  for (float& f : normals) f = value(random) / 10.0f;

  std::vector<float> p1(3 * kCount), n1(3 * kCount), p2(3 * kCount), n2(3 * kCount), p3(3 * kCount);
  BlendPositionsNormals(palette, records.data(), positions.data(), p1.data(), normals.data(), n1.data(), kCount,
                        kBones);
  BlendPositionsNormalsSSE(palette, records.data(), positions.data(), p2.data(), normals.data(), n2.data(), kCount,
                           kBones);
  BlendPositionsSSE(palette, records.data(), positions.data(), p3.data(), kCount, kBones);
  for (unsigned i = 0; i < 3 * kCount; ++i) {
    // The tolerance grows with the magnitude, because large blended values carry a larger absolute
    // rounding error.
    const float scale = std::max(1.0f, std::fabs(p1[i]));
    ASSERT_NEAR(p1[i], p2[i], 1e-5f * scale) << i;
    ASSERT_NEAR(p1[i], p3[i], 1e-5f * scale) << i;
    ASSERT_NEAR(n1[i], n2[i], 1e-5f * std::max(1.0f, std::fabs(n1[i]))) << i;
  }
  // The positions-only scalar form gives the same positions.
  std::vector<float> p4(3 * kCount);
  BlendPositions(palette, records.data(), positions.data(), p4.data(), kCount, kBones);
  // Compared exactly, not within a tolerance: the positions-only scalar form must match the scalar
  // form with normals bit for bit.
  EXPECT_EQ(p4, p1);
}

// Bone 200 of a ten-bone palette contributes nothing; under AddressSanitizer
// a read past the palette would stop the test.
TEST(BlendKernels, BonesPastThePaletteContributeNothing) {
  std::vector<Matrix4> palette(10, Translation(1, 1, 1));
  const float p[3] = {1, 2, 3};
  for (Kernel kernel : {Kernel(BlendPositionsNormals), Kernel(BlendPositionsNormalsSSE)}) {
    Blended got = Blend(kernel, palette.data(), 10, Record(200, 3, 32768, 16384), p, p);
    // Only bone 3 counts, at weight 0.5: (1, 2, 3) moved by (1, 1, 1) is (2, 3, 4), and half of
    // that gives x 1 and z 2.
    EXPECT_NEAR(got.position[0], 0.5f * (1 + 1), 1e-6f);
    EXPECT_NEAR(got.position[2], 0.5f * (3 + 1), 1e-6f);
    // With both bones past the palette, nothing is added and the result stays zero.
    got = Blend(kernel, palette.data(), 10, Record(200, 255, 32768, 32768), p, p);
    for (float f : got.position) EXPECT_EQ(f, 0.0f);
  }
}

}  // namespace
