// Light descriptors and the lighting of one sample.
#include <gtest/gtest.h>

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lgen_light_lanes.h"
#include "shared/log/engine_exception.h"

namespace {

// Tests give cone angles in degrees; multiplying by this turns them into the radians that
// SLGenLight takes.
const float kDeg = 3.14159265f / 180.0f;

// Builds a used sample with only its position and normal set, which is all that CalcLighting reads
// in these tests.
SLGenSample SampleAt(Vector3 position, Vector3 normal) {
  SLGenSample s;
  s.used = 1;
  s.position = position;
  s.normal = normal;
  return s;
}

// The light as AddLight stores it.
SLGenLight Added(const SLGenLight& light) {
  // A fresh generator per call means back() is always this light, after AddLight has converted it.
  CLGen gen;
  gen.AddLight(light);
  return gen.Lights().back();
}

TEST(LGenLights, DefaultsAndAddLightConversion) {
  const SLGenLight fresh;
  EXPECT_EQ(fresh.direction.z, 1.0f);
  EXPECT_EQ(fresh.colour.x, 1.0f);
  EXPECT_FLOAT_EQ(fresh.hotSpot, 0.5236f);
  EXPECT_FLOAT_EQ(fresh.fallOff, 0.7854f);
  EXPECT_EQ(fresh.type, 1);
  EXPECT_EQ(fresh.negative, 0);
  EXPECT_EQ(fresh.attenuationRange, 0.0f);

  // The direction (0, -4, 3) has length 5, so it normalises to (0, -0.8, 0.6). The 60 and 90
  // degree cones are stored as the cosines of their half angles, 30 and 45 degrees.
  SLGenLight light;
  light.direction = {0, -4, 3};
  light.hotSpot = 60 * kDeg;
  light.fallOff = 90 * kDeg;
  const SLGenLight added = Added(light);
  EXPECT_TRUE(added.direction.IsNear(Vector3{0, -0.8f, 0.6f}, 1e-6f));
  EXPECT_NEAR(added.hotSpot, std::cos(30 * kDeg), 1e-6);
  EXPECT_NEAR(added.fallOff, std::cos(45 * kDeg), 1e-6);

  // The light keeps the default type 1, a spot. With a zero axis, no sample falls inside its cone,
  // so nothing is lit.
  light.direction = {0, 0, 0};  // cannot be normalised: no NaN, lights nothing
  const SLGenLight zero = Added(light);
  EXPECT_EQ(zero.direction.x, 0.0f);
  Vector3 q;
  EXPECT_FALSE(CLGen::CalcLighting(&q, SampleAt({0, 0, 5}, {0, 0, -1}), zero));

  // The generator's own defaults, which hold before any setter is called.
  CLGen gen;
  EXPECT_FLOAT_EQ(gen.TexelDensity(), 2.0f);
  EXPECT_FLOAT_EQ(gen.SmoothingAngle(), 0.7853982f);
  EXPECT_EQ(gen.Ambient().x, 0.0f);
}

// Worked example for "omni attenuated": the light is at (0, 100, 0) and the sample at (100, 0, 0),
// so d = 141.42. The cosine to the up normal is 0.7071, and the range factor is 1 - 141.42 / 200 =
// 0.2929. Their product is 0.2071.
TEST(LGenLights, CalcLightingTable) {
  struct Case {
    const char* name;
    int type;
    Vector3 lightPos, axis;
    float range, hotDeg, fallDeg;
    Vector3 p, n;
    bool lit;
    float expected;  // every channel, colour (1, 1, 1)
    float tolerance;
  };
  // Horizontal offsets at height 100 that put the sample 20, 14.9 and 30.1 degrees off the spot's
  // downward axis. Against half angles of 15 and 30 degrees, these fall in the soft edge, in the
  // full cone and just outside.
  const float t20 = 100 * std::tan(20 * kDeg), t149 = 100 * std::tan(14.9f * kDeg),
              t301 = 100 * std::tan(30.1f * kDeg);
  // Soft edge: (cos 20 - cos 30) / (cos 15 - cos 30) = 0.7374. Multiplied by Lambert's cos 20 =
  // 0.9397, this gives 0.6929, so the edge blends linearly in the cosine.
  const Case cases[] = {
      {"omni attenuated", 0, {0, 100, 0}, {0, 0, 1}, 200, 30, 45, {100, 0, 0}, {0, 1, 0}, true, 0.2071068f, 1e-6f},
      {"omni far, no range", 0, {0, 100000, 0}, {0, 0, 1}, 0, 30, 45, {0, 0, 0}, {0, 1, 0}, true, 1.0f, 1e-6f},
      {"omni beyond range", 0, {0, 100, 0}, {0, 0, 1}, 99, 30, 45, {0, 0, 0}, {0, 1, 0}, false, 0, 0},
      {"omni behind the face", 0, {0, -100, 0}, {0, 0, 1}, 0, 30, 45, {0, 0, 0}, {0, 1, 0}, false, 0, 0},
      {"omni at the sample", 0, {0, 0, 0}, {0, 0, 1}, 0, 30, 45, {0, 0, 0}, {0, 1, 0}, false, 0, 0},
      {"spot 20 deg, soft edge", 1, {0, 100, 0}, {0, -1, 0}, 0, 30, 60, {t20, 0, 0}, {0, 1, 0}, true, 0.6929354f, 1e-5f},
      {"spot 14.9 deg, full", 1, {0, 100, 0}, {0, -1, 0}, 0, 30, 60, {t149, 0, 0}, {0, 1, 0}, true,
       std::cos(14.9f * kDeg), 1e-5f},
      {"spot 30.1 deg, outside", 1, {0, 100, 0}, {0, -1, 0}, 0, 30, 60, {t301, 0, 0}, {0, 1, 0}, false, 0, 0},
      {"directional", 2, {0, 1e6f, 0}, {0, -1, 0}, 0, 30, 45, {5, 0, 5}, {0, 1, 0}, true, 1.0f, 1e-6f},
      {"directional grazing", 2, {0, 1e6f, 0}, {1, 0, 0}, 0, 30, 45, {5, 0, 5}, {0, 1, 0}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SLGenLight light;
    light.type = c.type;
    light.position = c.lightPos;
    light.direction = c.axis;
    light.attenuationRange = c.range;
    light.hotSpot = c.hotDeg * kDeg;
    light.fallOff = c.fallDeg * kDeg;
    // Starting at 9 shows that an unlit case still writes exactly 0, because its tolerance is 0.
    Vector3 q{9, 9, 9};
    EXPECT_EQ(CLGen::CalcLighting(&q, SampleAt(c.p, c.n), Added(light)), c.lit);
    EXPECT_NEAR(q.x, c.expected, c.tolerance);
    EXPECT_NEAR(q.z, c.expected, c.tolerance);
  }
}

// The normal points straight at the light, so Lambert's term is 1 and only attenuation and colour
// scale the result.
TEST(LGenLights, AttenuationStartAndColour) {
  SLGenLight light;
  light.type = 0;
  light.position = {0, 10, 0};
  light.colour = {0.5f, 0.25f, 0.125f};
  light.attenuationStart = 20;
  light.attenuationRange = 40;
  const SLGenSample below = SampleAt({0, 0, 0}, {0, 1, 0});  // d = 10, inside the start
  Vector3 q;
  ASSERT_TRUE(CLGen::CalcLighting(&q, below, Added(light)));
  EXPECT_TRUE(q.IsNear(Vector3{0.5f, 0.25f, 0.125f}, 1e-6f));
  // At d = 30, the factor is (40 - 30) / (40 - 20) = 0.5, which halves each channel.
  light.position = {0, 30, 0};  // d = 30: half way from start to range
  ASSERT_TRUE(CLGen::CalcLighting(&q, below, Added(light)));
  EXPECT_TRUE(q.IsNear(Vector3{0.25f, 0.125f, 0.0625f}, 1e-6f));
}

// Four samples at a time give, lane by lane, CalcLighting's answer and the
// very same bits: every light type, cone and attenuation edges, a sample at
// the light, normals away, zero or NaN, and unused samples.
TEST(LGenLights, FourLanesMatchCalcLighting) {
  // Each light is run over 17 groups of four samples, and each lane is checked against the
  // one-sample path.
  struct LightCase {
    const char* name;
    int type;
    Vector3 position, axis;
    float start, range, hotDeg, fallDeg;
    bool any;  // lights some sample
  };
  const LightCase lights[] = {
      {"omni", 0, {0, 10, 0}, {0, 0, 1}, 0, 0, 30, 45, true},
      {"omni attenuated", 0, {0, 10, 0}, {0, 0, 1}, 5, 20, 30, 45, true},
      {"omni start at range", 0, {3, 10, -2}, {0, 0, 1}, 12, 12, 30, 45, true},
      {"omni start past range", 0, {0, 10, 0}, {0, 0, 1}, 30, 12, 30, 45, true},
      {"spot", 1, {0, 10, 0}, {0, -1, 0}, 0, 0, 30, 60, true},
      {"spot attenuated, tilted", 1, {-4, 12, 1}, {0.3f, -1, 0.2f}, 4, 16, 20, 80, true},
      {"spot hot spot wider", 1, {0, 10, 0}, {0, -1, 0}, 0, 0, 70, 40, true},
      {"spot without axis", 1, {0, 10, 0}, {0, 0, 0}, 0, 0, 30, 60, false},
      {"directional", 2, {0, 1e6f, 0}, {0.2f, -1, 0.1f}, 0, 0, 30, 45, true},
      {"directional attenuated", 2, {0, 15, 0}, {0, -1, 0}, 2, 18, 30, 45, true},
  };
  std::vector<SLGenSample> samples;
  // The cycle includes a tilted normal, a normal facing away, a zero normal and a NaN normal.
  const Vector3 normals[] = {{0, 1, 0}, {0.6f, 0.8f, 0}, {0, -1, 0}, {0, 0, 0}, {NAN, 1, 0}, {0, 0.8f, -0.6f}};
  // Sample i is unused when i % 7 == 3, so unused lanes appear at different positions within a
  // group.
  for (int i = 0; i < 68; ++i) {
    SLGenSample s = SampleAt({(i % 11 - 5) * 1.7f, (i % 3) * 0.5f, (i / 11 - 3) * 2.3f}, normals[i % 6]);
    s.used = i % 7 != 3;
    samples.push_back(s);
  }
  // Sample 20 sits on the omni and spot position, and sample 21 on the tilted spot's position.
  // This covers the case of zero distance to the light.
  samples[20].position = {0, 10, 0};  // at the omni and spot lights
  samples[21].position = {-4, 12, 1};
  for (const LightCase& c : lights) {
    SCOPED_TRACE(c.name);
    SLGenLight light;
    light.type = c.type;
    light.position = c.position;
    light.direction = c.axis;
    // The negative green channel checks that each channel is scaled by its own colour component
    // and not clamped.
    light.colour = {0.9f, -0.4f, 0.3f};
    light.attenuationStart = c.start;
    light.attenuationRange = c.range;
    light.hotSpot = c.hotDeg * kDeg;
    light.fallOff = c.fallDeg * kDeg;
    const SLGenLight added = Added(light);
    int lit = 0;
    for (size_t i = 0; i < samples.size(); i += 4) {
      const SLGenSample* s = &samples[i];
      auto component = [&](const Vector3 SLGenSample::*field, float Vector3::*axis) {
        return _mm_setr_ps((s[0].*field).*axis, (s[1].*field).*axis, (s[2].*field).*axis, (s[3].*field).*axis);
      };
      // Negating the used flag turns 1 into all bits set and 0 into none, giving each lane a mask
      // bit.
      const lgen::SampleLanes in{
          component(&SLGenSample::position, &Vector3::x), component(&SLGenSample::position, &Vector3::y),
          component(&SLGenSample::position, &Vector3::z), component(&SLGenSample::normal, &Vector3::x),
          component(&SLGenSample::normal, &Vector3::y),   component(&SLGenSample::normal, &Vector3::z),
          _mm_castsi128_ps(_mm_setr_epi32(-s[0].used, -s[1].used, -s[2].used, -s[3].used))};
      __m128 q[3];
      // The light type is a template argument, so each branch picks the matching instantiation.
      const __m128 mask = c.type == 0   ? lgen::LightLanes<0>(added, in, &q[0], &q[1], &q[2])
                          : c.type == 1 ? lgen::LightLanes<1>(added, in, &q[0], &q[1], &q[2])
                                        : lgen::LightLanes<2>(added, in, &q[0], &q[1], &q[2]);
      alignas(16) float got[3][4];
      for (int k = 0; k < 3; ++k) _mm_store_ps(got[k], q[k]);
      for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(i + j);
        Vector3 want;
        const bool wantLit = s[j].used && CLGen::CalcLighting(&want, s[j], added);
        // Bit j of the movemask is lane j's sign bit. It must match an unused sample, or an unlit
        // result, sample by sample.
        ASSERT_EQ((_mm_movemask_ps(mask) >> j & 1) != 0, wantLit);
        if (!wantLit) continue;
        ++lit;
        const float gotLane[3] = {got[0][j], got[1][j], got[2][j]};
        const float wantLane[3] = {want.x, want.y, want.z};
        // memcmp demands bit-identical floats, which is stricter than near equality.
        EXPECT_EQ(std::memcmp(gotLane, wantLane, sizeof gotLane), 0);
      }
    }
    // Only "spot without axis" expects that no sample is lit.
    EXPECT_EQ(lit > 0, c.any);
  }
}

// The message text is checked exactly, not just the exception type.
TEST(LGenLights, UnknownTypeThrows) {
  SLGenLight light;
  light.type = 7;
  Vector3 q;
  try {
    CLGen::CalcLighting(&q, SampleAt({0, 0, 0}, {0, 1, 0}), Added(light));
    FAIL() << "no exception";
  } catch (const CEngineException& e) {
    EXPECT_STREQ(e.text, "CLGen::CalcLighting(..): Unknown light type!");
  }
}

// Every expected count lies between 2 and 256. A zero, negative or NaN density, or a NaN or
// negative span, gives 2. An infinite density gives 256.
TEST(LGenLights, TexelCountTable) {
  const float inf = INFINITY, nan = NAN;
  struct Case {
    float span, density;
    int expected;
  } cases[] = {
      {0, 2, 2},       {1000, 2, 22},   {10, 2, 2},      {50, 2, 4},    {100, 2, 4},
      {40000, 2, 256}, {12700, 2, 256}, {12650, 2, 256}, {12600, 2, 254}, {1000, 0, 2},  {1000, -3, 2},
      {1000, nan, 2},  {nan, 2, 2},     {1000, inf, 256}, {inf, 0, 2},  {-50, 2, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CLGen::TexelCount(c.span, c.density), c.expected) << c.span << " at " << c.density;
}

}  // namespace
