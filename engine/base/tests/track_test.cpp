/*
 * Builds 3DA track records with TrackImage and binds them through Create3DATrack, which picks the
 * track class from the record's type and the dimension, then decodes the keys from the image. The
 * tests check the value set at binding, interpolation by TCB, Bezier and linear keys, and
 * FindKey's search with hints. They also cover Euler tracks combined from three angle tracks, and
 * clones and FreeKeys that leave tracks usable. Rotations are compared as quaternions;
 * ExpectSameRotation accepts either sign, since q and -q give the same rotation.
 */
#include "engine/base/track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <typeinfo>

#include "engine/base/tests/track_image.h"
#include "shared/math/quaternion.h"

namespace {

constexpr float kHalfPi = 1.5707963f;

typedef TrackImage::Key Key;

// Gives null whenever Create3DATrack refuses the record.
std::unique_ptr<Track_c> Bind(const TrackImage& image, uint32_t offset, int dimension) {
  return Create3DATrack(image.View(), offset, dimension);
}

void ExpectQuatNear(const float* v, const Quaternion& q, float tolerance) {
  EXPECT_NEAR(v[0], q.x, tolerance);
  EXPECT_NEAR(v[1], q.y, tolerance);
  EXPECT_NEAR(v[2], q.z, tolerance);
  EXPECT_NEAR(v[3], q.w, tolerance);
}

// Equal as rotations (q and -q).
void ExpectSameRotation(const float* v, const Quaternion& q, float tolerance) {
  // The sign of the dot product tells whether v lies nearer q or -q. q is flipped to match before
  // the componentwise check.
  const float sign = v[0] * q.x + v[1] * q.y + v[2] * q.z + v[3] * q.w < 0.0f ? -1.0f : 1.0f;
  ExpectQuatNear(v, {sign * q.x, sign * q.y, sign * q.z, sign * q.w}, tolerance);
}

Quaternion RotZ(float radians) {
  Quaternion q;
  q.SetRotationZ(radians);
  return q;
}

TEST(Create3DATrack, BindsTheClassOfTypeAndDimension) {
  struct Case {
    uint32_t type;
    int dimension;
    const std::type_info& expected;
  } cases[] = {
      {TRACK_TCB, 1, typeid(TCBTrack1D_c)},       {TRACK_TCB, 3, typeid(TCBTrack3D_c)},
      {TRACK_TCB, 4, typeid(TCBTrack4D_c)},       {TRACK_BEZIER, 1, typeid(BEZIERTrack1D_c)},
      {TRACK_BEZIER, 3, typeid(BEZIERTrack3D_c)}, {TRACK_BEZIER, 4, typeid(BEZIERTrack4D_c)},
      {TRACK_LINEAR, 1, typeid(LINEARTrack1D_c)}, {TRACK_LINEAR, 3, typeid(LINEARTrack3D_c)},
      {TRACK_LINEAR, 4, typeid(LINEARTrack4D_c)},
  };
  // Stored key sizes in bytes. Rows follow the type value minus one (TCB, Bezier, linear); columns
  // are dimensions 1, 3 and 4. Each key is a 4-byte time followed by floats, so a 36-byte TCB 1D
  // key holds (36-4)/4 = 8 floats, the number Tcb1 writes.
  const size_t keySizes[3][3] = {{36, 60, 72}, {16, 40, 20}, {8, 16, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.name());
    const size_t floats = (keySizes[c.type - 1][c.dimension == 1 ? 0 : c.dimension == 3 ? 1 : 2] - 4) / 4;
    std::vector<float> fields(floats);
    for (size_t i = 0; i < floats; ++i) fields[i] = static_cast<float>(i + 1);
    TrackImage image;
    // Two keys, at times 0 and 10, whose floats are 1, 2, 3 and so on. Key 1's time must read back
    // as 10.
    const uint32_t at = image.AddTrack(c.type, c.dimension, {{0, fields}, {10, fields}});
    std::unique_ptr<Track_c> track = Bind(image, at, c.dimension);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(typeid(*track), c.expected);
    EXPECT_EQ(track->GetKeyType(), c.type);
    EXPECT_EQ(track->GetKeyTime(1), 10);

    // Keys after the record, the image ending exactly after them.
    TrackImage cut;
    // The keys offset is written as 0, then patched at byte 13 of the record, which lies after the
    // 4-byte class pointer, one pad byte, the count and the type. The patch points it just past
    // the record, where the keys follow.
    const uint32_t record = cut.AddRecord(c.type, c.dimension, 2, 0);
    cut.PatchU32(record + 13, cut.Size());
    for (int k = 0; k < 2; ++k) {
      cut.I32(10 * k);
      for (float f : fields) cut.F32(f);
    }
    EXPECT_NE(Bind(cut, record, c.dimension), nullptr);
    // Without the last byte, the second key overruns the image and binding is refused.
    cut.Bytes().pop_back();
    EXPECT_EQ(Bind(cut, record, c.dimension), nullptr);
  }
}

// Binding replaces the record's stale value floats (-7) with the first key's value. In a TCB key
// the value starts at float 5, after tension, continuity, bias and two zeros. In a Bezier key it
// is the last float of each component group.
TEST(Create3DATrack, SetsTheValueFromTheFirstKey) {
  TrackImage image;
  const uint32_t tcb1 = image.AddTrack(TRACK_TCB, 1, {TrackImage::Tcb1(0, 4.0f), TrackImage::Tcb1(5, 1.0f)});
  const uint32_t tcb3 =
      image.AddTrack(TRACK_TCB, 3, {TrackImage::Tcb3(0, 1, 2, 3), TrackImage::Tcb3(5, 0, 0, 0)});
  const float q[4] = {0, 0.6f, 0, 0.8f};
  const uint32_t tcb4 = image.AddTrack(TRACK_TCB, 4, {TrackImage::Tcb4(0, q)});
  const uint32_t bez1 = image.AddTrack(TRACK_BEZIER, 1, {TrackImage::Plain(0, {9, 1, 0.5f})});
  const uint32_t bez3 = image.AddTrack(TRACK_BEZIER, 3, {TrackImage::Plain(0, {9, 9, 9, 8, 8, 8, 1, 2, 3})});
  const uint32_t lin4 = image.AddTrack(TRACK_LINEAR, 4, {TrackImage::Plain(0, {0, 0.6f, 0, 0.8f})});

  const struct {
    uint32_t offset;
    int dimension;
    std::vector<float> value;
  } cases[] = {{tcb1, 1, {4}},    {tcb3, 3, {1, 2, 3}}, {tcb4, 4, {0, 0.6f, 0, 0.8f}},
               {bez1, 1, {0.5f}}, {bez3, 3, {1, 2, 3}}, {lin4, 4, {0, 0.6f, 0, 0.8f}}};
  for (const auto& c : cases) {
    std::unique_ptr<Track_c> track = Bind(image, c.offset, c.dimension);
    ASSERT_NE(track, nullptr);
    for (int i = 0; i < c.dimension; ++i) EXPECT_EQ(track->GetValue()[i], c.value[i]) << c.offset;
  }
}

// Refused cases: unknown types 5 and 0, and dimensions other than 1, 3 and 4. Also refused: no
// keys, keys past the image end, a key count too large for the bytes after a valid offset, and an
// offset near 2^32 whose key would wrap. Euler records are refused when an angle points at the
// record itself, at another Euler record, at a refused record or outside the image. Record offsets
// at or past the end are refused too.
TEST(Create3DATrack, RefusesBadRecords) {
  TrackImage image;
  const std::vector<Key> keys = {TrackImage::Plain(0, {1}), TrackImage::Plain(10, {2})};
  const uint32_t good = image.AddTrack(TRACK_LINEAR, 1, keys);
  const uint32_t type5 = image.AddTrack(5, 1, keys);
  const uint32_t type0 = image.AddTrack(0, 1, keys);
  const uint32_t noKeys = image.AddTrack(TRACK_LINEAR, 1, {});
  const uint32_t pastEnd = image.AddRecord(TRACK_LINEAR, 1, 2, 0x00FFFFFF);
  // good - 16 is where the two 8-byte keys of the good track begin. The offset is therefore valid,
  // and only the count is too large.
  const uint32_t hugeCount = image.AddRecord(TRACK_LINEAR, 1, 0xFFFFFFFFu, good - 16);
  const uint32_t hugeOffset = image.AddRecord(TRACK_LINEAR, 1, 1, 0xFFFFFFF0u);
  const uint32_t selfEuler = image.Size();
  image.AddEuler({selfEuler, selfEuler, selfEuler}, {0, 1, 2});
  const uint32_t eulerInEuler = image.AddEuler({good, selfEuler, good}, {0, 1, 2});
  const uint32_t eulerBadAngle = image.AddEuler({good, type5, good}, {0, 1, 2});
  const uint32_t eulerOutside = image.AddEuler({good, 0xFFFFFFFEu, good}, {0, 1, 2});

  ASSERT_NE(Bind(image, good, 1), nullptr);
  for (int dimension : {0, 2, 5, -1}) EXPECT_EQ(Bind(image, good, dimension), nullptr) << dimension;
  EXPECT_EQ(Bind(image, type5, 1), nullptr);
  EXPECT_EQ(Bind(image, type0, 1), nullptr);
  EXPECT_EQ(Bind(image, noKeys, 1), nullptr);
  EXPECT_EQ(Bind(image, pastEnd, 1), nullptr);
  EXPECT_EQ(Bind(image, hugeCount, 1), nullptr);
  EXPECT_EQ(Bind(image, hugeOffset, 1), nullptr);
  EXPECT_EQ(Bind(image, selfEuler, 1), nullptr);
  EXPECT_EQ(Bind(image, eulerInEuler, 4), nullptr);
  EXPECT_EQ(Bind(image, eulerBadAngle, 4), nullptr);
  EXPECT_EQ(Bind(image, eulerOutside, 4), nullptr);
  EXPECT_EQ(Bind(image, image.Size(), 1), nullptr);
  EXPECT_EQ(Bind(image, 0xFFFFFFFFu, 1), nullptr);
  // A record cut short: the value floats after byte 17 are missing.
  const uint32_t last = image.AddTrack(TRACK_LINEAR, 3, {TrackImage::Plain(0, {1, 2, 3})});
  image.Bytes().resize(image.Size() - 1);
  EXPECT_EQ(Bind(image, last, 3), nullptr);
  // Keeping last + 9 bytes leaves the class pointer, the pad byte and the key count; the type is
  // cut off.
  image.Bytes().resize(last + 9);
  EXPECT_EQ(Bind(image, last, 3), nullptr);
  // A null view claiming 100 bytes is refused.
  EXPECT_EQ(Create3DATrack(ByteView(nullptr, 100), 0, 1), nullptr);
}

TEST(Create3DATrack, BindingTwiceGivesTheSameTrack) {
  TrackImage image;
  const uint32_t at = image.AddTrack(
      TRACK_TCB, 1, {TrackImage::Tcb1(0, 0), TrackImage::Tcb1(10, 10), TrackImage::Tcb1(20, 0)});
  std::unique_ptr<Track_c> first = Bind(image, at, 1);
  std::unique_ptr<Track_c> second = Bind(image, at, 1);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(second->Relocate(image.View(), at));  // decoding again replaces the keys
  for (float t : {2.5f, 5.0f, 15.0f}) {
    first->Evaluate(t, 0);
    second->Evaluate(t, 0);
    EXPECT_EQ(first->GetValue()[0], second->GetValue()[0]);
  }
}

// Reads the tangents a TCB track prepared.
struct TcbProbe : TCBTrack1D_c {
  using TCBTrack1D_c::keys_;
};

// With two keys, the end tangents follow the tension. At tension 0 each equals the step of 1,
// which makes the Hermite curve linear (0.25 at s = 0.25). At tension 1 they are zero, giving
// 3s²-2s³ = 0.1875-0.03125 = 0.15625. Both cases pass 0.5 at the middle.
TEST(TCBTrack, TwoKeysAreAHermiteSegment) {
  struct Case {
    float tension;
    float at2_5;
    float at5;
  } cases[] = {{0.0f, 0.25f, 0.5f}, {1.0f, 0.15625f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tension);
    TrackImage image;
    const uint32_t at =
        image.AddTrack(TRACK_TCB, 1, {TrackImage::Tcb1(0, 0, c.tension), TrackImage::Tcb1(10, 1, c.tension)});
    std::unique_ptr<Track_c> track = Bind(image, at, 1);
    // Evaluate returns the index of the segment's first key.
    EXPECT_EQ(track->Evaluate(2.5f, 0), 0);
    EXPECT_FLOAT_EQ(track->GetValue()[0], c.at2_5);
    track->Evaluate(5.0f, 0);
    EXPECT_FLOAT_EQ(track->GetValue()[0], c.at5);
  }
}

// Keys 0, 10 and 0 at times 0, 10 and 20. The middle key's tangents average the steps +10 and -10
// to 0, and the end tangents are 15 and -15. Tangents are per segment, not per time unit. At time
// 5 (s = 0.5), Hermite gives 0.125·15 + 0.5·10 = 6.875; at 2.5 it gives 0.140625·15 + 0.15625·10 =
// 3.671875. Time 25 lies past the last key and takes its value 0.
TEST(TCBTrack, TangentsAndValuesOfThreeKeys) {
  TrackImage image;
  const uint32_t at = image.AddTrack(
      TRACK_TCB, 1, {TrackImage::Tcb1(0, 0), TrackImage::Tcb1(10, 10), TrackImage::Tcb1(20, 0)});
  TcbProbe probe;
  ASSERT_TRUE(probe.Relocate(image.View(), at));
  EXPECT_FLOAT_EQ(probe.keys_[0].out[0], 15.0f);
  EXPECT_FLOAT_EQ(probe.keys_[1].in[0], 0.0f);
  EXPECT_FLOAT_EQ(probe.keys_[1].out[0], 0.0f);
  EXPECT_FLOAT_EQ(probe.keys_[2].in[0], -15.0f);

  const struct {
    float time;
    float value;
  } cases[] = {{5.0f, 6.875f}, {15.0f, 6.875f}, {2.5f, 3.671875f},
               {0.0f, 0.0f},   {10.0f, 10.0f},  {25.0f, 0.0f}};
  for (const auto& c : cases) {
    probe.Evaluate(c.time, 0);
    EXPECT_FLOAT_EQ(probe.GetValue()[0], c.value) << c.time;
  }
}

TEST(TCBTrack, TensionContinuityAndBiasShapeTheInteriorTangents) {
  // Key 1 with t = 0.5, c = 0.2, b = -0.4 between unequal intervals.
  TrackImage image;
  const uint32_t at = image.AddTrack(
      TRACK_TCB, 1,
      {TrackImage::Tcb1(0, 1), TrackImage::Tcb1(10, 4, 0.5f, 0.2f, -0.4f), TrackImage::Tcb1(40, 2)});
  TcbProbe probe;
  ASSERT_TRUE(probe.Relocate(image.View(), at));
  // back and ahead are the value steps 4-1 and 2-4. The factors are 1-t = 0.5, 1-c = 0.8, 1+c =
  // 1.2, 1+b = 0.6 and 1-b = 1.4. The incoming tangent is scaled by the earlier interval over the
  // sum (10/40), the outgoing one by 30/40. That gives in = (0.72-1.68)·0.25 = -0.24 and out =
  // (1.08-1.12)·0.75 = -0.03.
  const float back = 3.0f, ahead = -2.0f;
  const float in = (0.5f * 0.8f * 0.6f * back + 0.5f * 1.2f * 1.4f * ahead) * (10.0f / 40.0f);
  const float out = (0.5f * 1.2f * 0.6f * back + 0.5f * 0.8f * 1.4f * ahead) * (30.0f / 40.0f);
  EXPECT_FLOAT_EQ(probe.keys_[1].in[0], in);
  EXPECT_FLOAT_EQ(probe.keys_[1].out[0], out);
  // First and last keys: the end formulas with the neighbours' spacing.
  EXPECT_FLOAT_EQ(probe.keys_[0].out[0], 1.0f * (0.75f - 10.0f / 80.0f) + 1.5f * (3.0f - 0.5f));
  EXPECT_FLOAT_EQ(probe.keys_[2].in[0], 1.0f * (0.75f - 30.0f / 80.0f) + 1.5f * (-2.0f - 0.5f));
}

// Keys rising by equal steps at equal intervals are expected on the straight line t, clamped to
// 0..20 before the first and after the last key. In the 3D track, y falls as fast as x rises and z
// is x/10.
TEST(TCBTrack, EvenlyRisingKeysInterpolateLinearly) {
  TrackImage image;
  const uint32_t one = image.AddTrack(
      TRACK_TCB, 1, {TrackImage::Tcb1(0, 0), TrackImage::Tcb1(10, 10), TrackImage::Tcb1(20, 20)});
  const uint32_t three = image.AddTrack(
      TRACK_TCB, 3,
      {TrackImage::Tcb3(0, 0, 0, 0), TrackImage::Tcb3(10, 10, -10, 1), TrackImage::Tcb3(20, 20, -20, 2)});
  std::unique_ptr<Track_c> a = Bind(image, one, 1);
  std::unique_ptr<Track_c> b = Bind(image, three, 3);
  for (float t = -2.0f; t <= 22.0f; t += 0.75f) {
    const float expected = std::min(std::max(t, 0.0f), 20.0f);
    a->Evaluate(t, 0);
    EXPECT_NEAR(a->GetValue()[0], expected, 1e-5f) << t;
    b->Evaluate(t, 1);
    EXPECT_NEAR(b->GetValue()[0], expected, 1e-5f) << t;
    EXPECT_NEAR(b->GetValue()[1], -expected, 1e-5f) << t;
    EXPECT_NEAR(b->GetValue()[2], expected / 10.0f, 1e-6f) << t;
  }
}

// Bezier key floats are in-control, out-control and value, each absolute rather than an offset
// from the key. At s = 0.5, the segment from value 0 with out-control 1 to value 3 with in-control
// 2 gives (0 + 3·1 + 3·2 + 3)/8 = 1.5. The 9s, the first key's in-control and the last key's
// out-control, do not enter this segment.
TEST(BezierTrack, UsesAbsoluteControlValues) {
  TrackImage image;
  const uint32_t at =
      image.AddTrack(TRACK_BEZIER, 1, {TrackImage::Plain(0, {9, 1, 0}), TrackImage::Plain(10, {2, 9, 3})});
  const uint32_t at3 = image.AddTrack(TRACK_BEZIER, 3,
                                      {TrackImage::Plain(0, {0, 0, 0, 1, 2, 3, 0, 0, 0}),
                                       TrackImage::Plain(10, {2, 4, 6, 0, 0, 0, 3, 6, 9})});
  std::unique_ptr<Track_c> track = Bind(image, at, 1);
  // Binding alone already set the first key's value, 0.
  EXPECT_EQ(track->GetValue()[0], 0.0f);
  track->Evaluate(5.0f, 0);
  EXPECT_FLOAT_EQ(track->GetValue()[0], 1.5f);
  std::unique_ptr<Track_c> track3 = Bind(image, at3, 3);
  track3->Evaluate(5.0f, 0);
  // The 3D controls scale the same pattern per component: y doubles it and z triples it.
  EXPECT_FLOAT_EQ(track3->GetValue()[0], 1.5f);
  EXPECT_FLOAT_EQ(track3->GetValue()[1], 3.0f);
  EXPECT_FLOAT_EQ(track3->GetValue()[2], 4.5f);
  track3->Evaluate(10.0f, 0);
  EXPECT_FLOAT_EQ(track3->GetValue()[2], 9.0f);
}

// Linear tracks blend each component: 2 + 0.25·2 = 2.5, and z 2 + 0.75·(-4) = -1. The 4D track
// slerps from the identity to 90° about Z, so halfway is 45°: (0, 0, sin 22.5°, cos 22.5°).
TEST(LinearTrack, InterpolatesValuesAndSlerpsRotations) {
  TrackImage image;
  const uint32_t one =
      image.AddTrack(TRACK_LINEAR, 1, {TrackImage::Plain(0, {2}), TrackImage::Plain(10, {4})});
  const uint32_t three =
      image.AddTrack(TRACK_LINEAR, 3, {TrackImage::Plain(0, {0, 1, 2}), TrackImage::Plain(10, {10, 1, -2})});
  const Quaternion z90 = RotZ(kHalfPi);
  const uint32_t four = image.AddTrack(
      TRACK_LINEAR, 4,
      {TrackImage::Plain(0, {0, 0, 0, 1}), TrackImage::Plain(10, {z90.x, z90.y, z90.z, z90.w})});

  std::unique_ptr<Track_c> a = Bind(image, one, 1);
  a->Evaluate(2.5f, 0);
  EXPECT_FLOAT_EQ(a->GetValue()[0], 2.5f);
  std::unique_ptr<Track_c> b = Bind(image, three, 3);
  b->Evaluate(7.5f, 0);
  EXPECT_FLOAT_EQ(b->GetValue()[0], 7.5f);
  EXPECT_FLOAT_EQ(b->GetValue()[1], 1.0f);
  EXPECT_FLOAT_EQ(b->GetValue()[2], -1.0f);
  std::unique_ptr<Track_c> c = Bind(image, four, 4);
  c->Evaluate(5.0f, 0);
  ExpectQuatNear(c->GetValue(), {0, 0, 0.3826834f, 0.9238795f}, 1e-6f);
}

TEST(TCBTrack4D, FollowsTheSlerpAboutOneAxisAndHitsTheKeys) {
  TrackImage image;
  std::vector<Key> keys;
  Quaternion q[4];
  for (int k = 0; k < 4; ++k) {
    const float axis[3] = {0.6f, 0.0f, 0.8f};
    // Key k is a rotation of 30k degrees about the unit axis (0.6, 0, 0.8); h is half that angle
    // in radians.
    const float h = 0.5f * static_cast<float>(k) * 30.0f * 0.017453292f;
    q[k] = {axis[0] * std::sin(h), axis[1] * std::sin(h), axis[2] * std::sin(h), std::cos(h)};
    const float stored[4] = {q[k].x, q[k].y, q[k].z, q[k].w};
    keys.push_back(TrackImage::Tcb4(10 * k, stored));
  }
  const uint32_t at = image.AddTrack(TRACK_TCB, 4, keys);
  std::unique_ptr<Track_c> track = Bind(image, at, 4);
  // Evenly spaced rotations about one axis are expected to follow the plain slerp between keys 1
  // and 2, and to land on each key at its time.
  for (float t = 10.0f; t <= 20.0f; t += 1.25f) {
    track->Evaluate(t, 0);
    Quaternion expected;
    q[1].Slerp(&expected, &q[2], (t - 10.0f) / 10.0f, 0.0f);
    ExpectSameRotation(track->GetValue(), expected, 1e-5f);
  }
  for (int k = 0; k < 4; ++k) {
    track->Evaluate(10.0f * k, 0);
    ExpectSameRotation(track->GetValue(), q[k], 1e-6f);
  }
}

// With a single key, every time and hint gives index 0, the key's value and fraction 0.
TEST(Track, OneKeyKeepsItsValue) {
  TrackImage image;
  const uint32_t one = image.AddTrack(TRACK_LINEAR, 3, {TrackImage::Plain(5, {1, 2, 3})});
  const uint32_t tcb = image.AddTrack(TRACK_TCB, 1, {TrackImage::Tcb1(5, 7)});
  std::unique_ptr<Track_c> a = Bind(image, one, 3);
  std::unique_ptr<Track_c> b = Bind(image, tcb, 1);
  for (float t : {-5.0f, 0.0f, 50.0f}) {
    EXPECT_EQ(a->Evaluate(t, 3), 0);
    EXPECT_EQ(a->GetValue()[1], 2.0f);
    EXPECT_EQ(b->Evaluate(t, 0), 0);
    EXPECT_EQ(b->GetValue()[0], 7.0f);
    float fraction = -1.0f;
    EXPECT_EQ(a->FindKey(t, &fraction, 7), 0);
    EXPECT_EQ(fraction, 0.0f);
  }
}

class FindKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<Key> keys;
    // 100 linear keys at times 0, 10, …, 990, whose values equal their indices.
    for (int k = 0; k < 100; ++k) keys.push_back(TrackImage::Plain(10 * k, {static_cast<float>(k)}));
    track_ = Bind(image_, image_.AddTrack(TRACK_LINEAR, 1, keys), 1);
    ASSERT_NE(track_, nullptr);
  }

  TrackImage image_;
  std::unique_ptr<Track_c> track_;
};

// Hints outside the keys (-40, 500) or far from the answer still find the right key. Times before
// the first key give key 0 and fraction 0. Times at or past the last key give 98, the start of the
// last segment, with fraction 1. 499 lies 9 into the segment from 490, so its fraction is 0.9;
// 989.5 gives 9.5/10 = 0.95.
TEST_F(FindKeyTest, ScanAndBinarySearchCases) {
  const struct {
    float time;
    int hint;
    int index;
    float fraction;
  } cases[] = {
      {95, 0, 9, 0.5f},       {605, 0, 60, 0.5f},   {855, 90, 85, 0.5f}, {-5, 0, 0, 0.0f},
      {990, 0, 98, 1.0f},     {2000, 50, 98, 1.0f}, {855, 95, 85, 0.5f}, {15, 99, 1, 0.5f},
      {500, 50, 50, 0.0f},    {499, 50, 49, 0.9f},  {95, -40, 9, 0.5f},  {95, 500, 9, 0.5f},
      {989.5f, 0, 98, 0.95f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.time << " hint " << c.hint);
    float fraction = -1.0f;
    EXPECT_EQ(track_->FindKey(c.time, &fraction, c.hint), c.index);
    EXPECT_NEAR(fraction, c.fraction, 1e-6f);
  }
  // Evaluate clamps its hint the same way and returns the index.
  EXPECT_EQ(track_->Evaluate(605.0f, -3), 60);
  // Values equal indices, so time 605 gives 60 + 0.5 = 60.5.
  EXPECT_FLOAT_EQ(track_->GetValue()[0], 60.5f);
  EXPECT_EQ(track_->Evaluate(605.0f, 1000), 60);
}

// 400 keys with strictly rising times (gaps of 1 to 20, starting after -300), and hints from -10
// to n+10. The reference scans for the last key at or before the time and clamps like FindKey.
// Before the first key it expects index 0 and fraction 0; at or after the last, n-2 and 1. Every
// seventh time is an exact key time.
TEST(FindKey, MatchesABruteForceSearch) {
  std::mt19937 rng(42);
  TrackImage image;
  std::vector<Key> keys;
  std::vector<int32_t> times;
  int32_t t = -300;
  for (int k = 0; k < 400; ++k) {
    t += 1 + static_cast<int32_t>(rng() % 20);
    times.push_back(t);
    keys.push_back(TrackImage::Plain(t, {0}));
  }
  std::unique_ptr<Track_c> track = Bind(image, image.AddTrack(TRACK_LINEAR, 1, keys), 1);
  const int n = static_cast<int>(times.size());
  std::uniform_real_distribution<float> anyTime(static_cast<float>(times.front() - 50),
                                                static_cast<float>(times.back() + 50));
  std::uniform_int_distribution<int> anyHint(-10, n + 10);
  for (int i = 0; i < 10000; ++i) {
    const float time = i % 7 == 0 ? static_cast<float>(times[rng() % n]) : anyTime(rng);
    const int hint = anyHint(rng);
    int index;
    float expected;
    if (time < times[0]) {
      index = 0;
      expected = 0.0f;
    } else if (time >= times[n - 1]) {
      index = n - 2;
      expected = 1.0f;
    } else {
      index = 0;
      while (times[index + 1] <= time) ++index;
      expected = (time - times[index]) / static_cast<float>(times[index + 1] - times[index]);
    }
    float fraction = -1.0f;
    ASSERT_EQ(track->FindKey(time, &fraction, hint), index) << time << " " << hint;
    ASSERT_NEAR(fraction, expected, 1e-5f) << time << " " << hint;
  }
}

// Times 0, 10, 10, 10, 5 and 20 repeat and even go back. For any time and hint, the index must
// stay within 0..n-2 = 4, and the fraction and values must stay finite.
TEST(FindKey, RepeatedKeyTimesDoNotDivideByZero) {
  TrackImage image;
  const uint32_t at = image.AddTrack(
      TRACK_TCB, 3,
      {TrackImage::Tcb3(0, 0, 0, 0), TrackImage::Tcb3(10, 1, 1, 1), TrackImage::Tcb3(10, 2, 2, 2),
       TrackImage::Tcb3(10, 3, 3, 3), TrackImage::Tcb3(5, 4, 4, 4), TrackImage::Tcb3(20, 5, 5, 5)});
  std::unique_ptr<Track_c> track = Bind(image, at, 3);
  ASSERT_NE(track, nullptr);
  for (float time = -1.0f; time <= 21.0f; time += 0.5f) {
    for (int hint = 0; hint < 6; ++hint) {
      float fraction = 0.0f;
      const int index = track->FindKey(time, &fraction, hint);
      EXPECT_GE(index, 0);
      EXPECT_LE(index, 4);
      EXPECT_TRUE(std::isfinite(fraction));
      track->Evaluate(time, hint);
      for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(track->GetValue()[c])) << time;
    }
  }
  // Three keys at one time: the tangent ratios fall back to 0.
  const uint32_t flat = image.AddTrack(
      TRACK_TCB, 1, {TrackImage::Tcb1(10, 0), TrackImage::Tcb1(10, 1), TrackImage::Tcb1(10, 2)});
  std::unique_ptr<Track_c> flatTrack = Bind(image, flat, 1);
  float fraction = -1.0f;
  // With all three times at 10, time 5 lies before the first key (index 0). Time 10 is at the last
  // key, giving n-2 = 1 and fraction 1.
  EXPECT_EQ(flatTrack->FindKey(5.0f, &fraction, 1), 0);
  EXPECT_EQ(flatTrack->FindKey(10.0f, &fraction, 1), 1);
  EXPECT_EQ(fraction, 1.0f);
  flatTrack->Evaluate(10.0f, 0);
  EXPECT_TRUE(std::isfinite(flatTrack->GetValue()[0]));
}

// The span from INT32_MIN to INT32_MAX does not fit in int32. The expected 0.5 at time 0 requires
// the span to be measured without wrapping.
TEST(FindKey, ExtremeKeyTimes) {
  TrackImage image;
  const uint32_t at =
      image.AddTrack(TRACK_LINEAR, 1, {TrackImage::Plain(INT32_MIN, {0}), TrackImage::Plain(INT32_MAX, {1})});
  std::unique_ptr<Track_c> track = Bind(image, at, 1);
  track->Evaluate(0.0f, 0);
  EXPECT_NEAR(track->GetValue()[0], 0.5f, 1e-6f);
}

class EulerTrackTest : public ::testing::Test {
 protected:
  // Angle tracks constant at a, b and c, bound with the given axis codes.
  std::unique_ptr<Track_c> Make(float a, float b, float c, const uint32_t (&axes)[3]) {
    // Three constant angle tracks: one linear, one TCB, and one Bezier whose in, out and value are
    // all c. They are followed by an Euler record pointing at them, bound with dimension 4.
    const uint32_t ta =
        image_.AddTrack(TRACK_LINEAR, 1, {TrackImage::Plain(0, {a}), TrackImage::Plain(10, {a})});
    const uint32_t tb = image_.AddTrack(TRACK_TCB, 1, {TrackImage::Tcb1(0, b), TrackImage::Tcb1(10, b)});
    const uint32_t tc =
        image_.AddTrack(TRACK_BEZIER, 1, {TrackImage::Plain(0, {c, c, c}), TrackImage::Plain(10, {c, c, c})});
    return Bind(image_, image_.AddEuler({ta, tb, tc}, axes), 4);
  }

  TrackImage image_;
};

// The expected products show how the axis codes act. Code 0 rotates about X by minus the angle,
// code 1 about Z by the angle, and code 2 about Y by minus the angle, multiplied in the order of
// the angle tracks. π/2 on code 0 gives (-sin 45°, 0, 0, cos 45°).
TEST_F(EulerTrackTest, CombinesTheAxisRotations) {
  std::unique_ptr<Track_c> track = Make(kHalfPi, 0, 0, {0, 1, 2});
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(typeid(*track), typeid(EULERTrack_c));
  ExpectQuatNear(track->GetValue(), {0, 0, 0, 1}, 0.0f);  // the stored value until evaluated
  EXPECT_EQ(track->Evaluate(5.0f, 0), 0);
  ExpectQuatNear(track->GetValue(), {-0.7071068f, 0, 0, 0.7071068f}, 1e-6f);

  const float a = 0.4f, b = -1.1f, c = 0.7f;
  track = Make(a, b, c, {0, 1, 2});
  track->Evaluate(3.0f, 0);
  Quaternion qx, qz, qy, expected;
  qx.SetRotationX(-a);
  qz.SetRotationZ(b);
  qy.SetRotationY(-c);
  qx.Multiply(&expected, &qz);
  expected.Multiply(&expected, &qy);
  ExpectQuatNear(track->GetValue(), expected, 1e-6f);

  // Codes in another order, and an unknown code that contributes nothing.
  track = Make(a, b, c, {2, 7, 0});
  track->Evaluate(3.0f, 0);
  Quaternion q0, q2;
  q0.SetRotationY(-a);
  q2.SetRotationX(-c);
  q0.Multiply(&expected, &q2);
  ExpectQuatNear(track->GetValue(), expected, 1e-6f);

  // Key time 1 is 10, the second time of the angle tracks. FindKey gives 0 and leaves the fraction
  // as it was.
  EXPECT_EQ(track->GetKeyTime(1), 10);
  float fraction = 0.25f;
  EXPECT_EQ(track->FindKey(5.0f, &fraction, 0), 0);
  EXPECT_EQ(fraction, 0.25f);
}

// The source is destroyed and the image overwritten with 0xFF bytes, yet the clone evaluates
// exactly as a freshly built track. After FreeKeys, called twice, it evaluates to index 0, reports
// key time 0 and can still be cloned.
TEST_F(EulerTrackTest, CloneOwnsItsAngleTracks) {
  std::unique_ptr<Track_c> track = Make(0.3f, 0.2f, 0.1f, {0, 1, 2});
  std::unique_ptr<Track_c> clone = track->Clone();
  track.reset();
  image_.Bytes().assign(image_.Size(), 0xFF);
  clone->Evaluate(1.0f, 0);
  std::unique_ptr<Track_c> fresh = Make(0.3f, 0.2f, 0.1f, {0, 1, 2});
  fresh->Evaluate(1.0f, 0);
  const float* v = fresh->GetValue();
  ExpectQuatNear(clone->GetValue(), {v[0], v[1], v[2], v[3]}, 0.0f);

  clone->FreeKeys();
  clone->FreeKeys();
  EXPECT_EQ(clone->Evaluate(2.0f, 0), 0);
  EXPECT_EQ(clone->GetKeyTime(0), 0);
  EXPECT_NE(clone->Clone(), nullptr);
}

TEST(Track, ClonesOutliveTheImage) {
  const Quaternion z90 = RotZ(kHalfPi);
  const float q0[4] = {0, 0, 0, 1};
  const float q1[4] = {z90.x, z90.y, z90.z, z90.w};
  const float q2[4] = {0.6f, 0, 0, 0.8f};
  auto image = std::make_unique<TrackImage>();
  const uint32_t offsets[] = {
      image->AddTrack(TRACK_TCB, 1,
                      {TrackImage::Tcb1(0, 0), TrackImage::Tcb1(10, 10), TrackImage::Tcb1(20, 0)}),
      image->AddTrack(TRACK_TCB, 3, {TrackImage::Tcb3(0, 1, 2, 3), TrackImage::Tcb3(10, 3, 2, 1)}),
      image->AddTrack(TRACK_TCB, 4,
                      {TrackImage::Tcb4(0, q0), TrackImage::Tcb4(10, q1), TrackImage::Tcb4(20, q2)}),
      image->AddTrack(
          TRACK_LINEAR, 4,
          {TrackImage::Plain(0, {0, 0, 0, 1}), TrackImage::Plain(10, {q1[0], q1[1], q1[2], q1[3]})}),
      image->AddTrack(TRACK_BEZIER, 3,
                      {TrackImage::Plain(0, {0, 0, 0, 1, 1, 1, 0, 0, 0}),
                       TrackImage::Plain(10, {2, 2, 2, 0, 0, 0, 3, 3, 3})}),
      image->AddTrack(TRACK_BEZIER, 4,
                      {TrackImage::Plain(0, {0, 0.6f, 0, 0.8f}), TrackImage::Plain(10, {0, 0, 0, 1})}),
  };
  const int dimensions[] = {1, 3, 4, 4, 3, 4};
  // For each key type and dimension, the clone's type, key type, returned index and values must
  // equal the source's exactly.
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    std::unique_ptr<Track_c> source = Bind(*image, offsets[k], dimensions[k]);
    ASSERT_NE(source, nullptr);
    std::unique_ptr<Track_c> clone = source->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(typeid(*clone), typeid(*source));
    EXPECT_EQ(clone->GetKeyType(), source->GetKeyType());
    for (float t : {-1.0f, 3.0f, 12.5f, 30.0f}) {
      EXPECT_EQ(clone->Evaluate(t, 0), source->Evaluate(t, 0));
      for (int c = 0; c < dimensions[k]; ++c) EXPECT_EQ(clone->GetValue()[c], source->GetValue()[c]);
    }
  }
  // Clones made, then the image freed: they still evaluate (AddressSanitizer
  // reports any read of the freed bytes).
  std::vector<std::unique_ptr<Track_c>> clones;
  for (int k = 0; k < 6; ++k) clones.push_back(Bind(*image, offsets[k], dimensions[k])->Clone());
  image.reset();
  // These are the same keys as in the three-key TCB test, so time 5 gives 6.875 again.
  clones[0]->Evaluate(5.0f, 0);
  EXPECT_FLOAT_EQ(clones[0]->GetValue()[0], 6.875f);
  // Linear 4D, halfway to 90° about Z, is 45°.
  clones[3]->Evaluate(5.0f, 0);
  ExpectQuatNear(clones[3]->GetValue(), {0, 0, 0.3826834f, 0.9238795f}, 1e-6f);
  // Bezier rotations stay at the first key.
  EXPECT_EQ(clones[5]->Evaluate(5.0f, 0), 0);
  ExpectQuatNear(clones[5]->GetValue(), {0, 0.6f, 0, 0.8f}, 0.0f);
  for (auto& clone : clones) {
    // Hint 1 makes each clone read its second key after the image is freed.
    clone->Evaluate(7.0f, 1);
    EXPECT_GE(clone->GetKeyTime(1), 0);
  }
}

// After FreeKeys, called twice, evaluation returns index 0 and keeps the value from the last
// evaluation: at time 5, x was 1 + 0.5·(3-1) = 2. Lookups report index 0 and key time 0, and the
// track can still be cloned.
TEST(Track, FreeKeysIsRepeatableAndLeavesASafeTrack) {
  TrackImage image;
  const uint32_t at =
      image.AddTrack(TRACK_LINEAR, 3, {TrackImage::Plain(0, {1, 2, 3}), TrackImage::Plain(10, {3, 2, 1})});
  std::unique_ptr<Track_c> track = Bind(image, at, 3);
  track->Evaluate(5.0f, 0);
  track->FreeKeys();
  track->FreeKeys();
  EXPECT_EQ(track->Evaluate(2.0f, 0), 0);
  EXPECT_EQ(track->GetValue()[0], 2.0f);  // the value it had
  float fraction = -1.0f;
  EXPECT_EQ(track->FindKey(2.0f, &fraction, 0), 0);
  EXPECT_EQ(track->GetKeyTime(0), 0);
  std::unique_ptr<Track_c> clone = track->Clone();
  EXPECT_EQ(clone->Evaluate(2.0f, 0), 0);
}

// Default-constructed tracks hold zero, or the identity quaternion for the TCB 4D, Bezier 4D and
// Euler tracks. They evaluate to index 0 without keys.
TEST(Track, NewTracksHoldZeroOrTheIdentity) {
  EXPECT_EQ(TCBTrack1D_c().GetValue()[0], 0.0f);
  EXPECT_EQ(LINEARTrack3D_c().GetValue()[2], 0.0f);
  ExpectQuatNear(TCBTrack4D_c().GetValue(), {0, 0, 0, 1}, 0.0f);
  ExpectQuatNear(BEZIERTrack4D_c().GetValue(), {0, 0, 0, 1}, 0.0f);
  ExpectQuatNear(EULERTrack_c().GetValue(), {0, 0, 0, 1}, 0.0f);
  EXPECT_EQ(TCBTrack1D_c().GetKeyType(), TRACK_TCB);
  EXPECT_EQ(TCBTrack1D_c().Evaluate(1.0f, 0), 0);
}

}  // namespace
