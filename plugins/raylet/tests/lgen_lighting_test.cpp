// Light descriptors and the lighting of one sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "plugins/raylet/lgen.h"
#include "shared/log/engine_exception.h"

namespace {

const float kDeg = 3.14159265f / 180.0f;

SLGenSample SampleAt(Vector3 position, Vector3 normal) {
  SLGenSample s;
  s.used = 1;
  s.position = position;
  s.normal = normal;
  return s;
}

// The light as AddLight stores it.
SLGenLight Added(const SLGenLight& light) {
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

  SLGenLight light;
  light.direction = {0, -4, 3};
  light.hotSpot = 60 * kDeg;
  light.fallOff = 90 * kDeg;
  const SLGenLight added = Added(light);
  EXPECT_TRUE(added.direction.IsNear(Vector3{0, -0.8f, 0.6f}, 1e-6f));
  EXPECT_NEAR(added.hotSpot, std::cos(30 * kDeg), 1e-6);
  EXPECT_NEAR(added.fallOff, std::cos(45 * kDeg), 1e-6);

  light.direction = {0, 0, 0};  // cannot be normalised: no NaN, lights nothing
  const SLGenLight zero = Added(light);
  EXPECT_EQ(zero.direction.x, 0.0f);
  Vector3 q;
  EXPECT_FALSE(CLGen::CalcLighting(&q, SampleAt({0, 0, 5}, {0, 0, -1}), zero));

  CLGen gen;
  EXPECT_FLOAT_EQ(gen.TexelDensity(), 2.0f);
  EXPECT_FLOAT_EQ(gen.SmoothingAngle(), 0.7853982f);
  EXPECT_EQ(gen.Ambient().x, 0.0f);
}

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
  const float t20 = 100 * std::tan(20 * kDeg), t149 = 100 * std::tan(14.9f * kDeg),
              t301 = 100 * std::tan(30.1f * kDeg);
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
    Vector3 q{9, 9, 9};
    EXPECT_EQ(CLGen::CalcLighting(&q, SampleAt(c.p, c.n), Added(light)), c.lit);
    EXPECT_NEAR(q.x, c.expected, c.tolerance);
    EXPECT_NEAR(q.z, c.expected, c.tolerance);
  }
}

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
  light.position = {0, 30, 0};  // d = 30: half way from start to range
  ASSERT_TRUE(CLGen::CalcLighting(&q, below, Added(light)));
  EXPECT_TRUE(q.IsNear(Vector3{0.25f, 0.125f, 0.0625f}, 1e-6f));
}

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
