// Keyframe animation tracks of 3DA models. A stored track record is decoded
// from the model image into a native track object that owns a copy of its
// keys; evaluating a track at a time sets its current value (1, 3 or 4
// floats: a scalar, a vector or a rotation quaternion x, y, z, w).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/byte_view.h"

// Key types of the stored records.
enum TrackKeyType : uint32_t {
  TRACK_TCB = 1,
  TRACK_BEZIER = 2,
  TRACK_LINEAR = 3,
  TRACK_EULER = 4,
};

class Track_c {
 public:
  virtual ~Track_c() = default;

  // Decodes the record at `offset` of the model image: keys are copied, the
  // current value set from the first key, spline tangents prepared. False
  // when the bytes do not hold a valid record (nothing is read outside the
  // image). Decoding again replaces what an earlier call decoded.
  virtual bool Relocate(const ByteView& image, uint32_t offset) = 0;
  // Drops the keys (an Euler track its angle tracks). Safe to call twice; the
  // track then keeps its current value.
  virtual void FreeKeys() = 0;
  // An independent copy: same class, keys, key type and current value.
  virtual std::unique_ptr<Track_c> Clone() const = 0;
  // Sets the current value for `time` and returns the key index found, to be
  // handed back as the next hint. With fewer than two keys it returns 0 and
  // keeps the value.
  virtual int Evaluate(float time, int hint) = 0;
  virtual const float* GetValue() const = 0;
  virtual int GetKeyTime(int i) const = 0;
  // The index i with time in [time of key i, time of key i + 1) and the
  // fraction of the way through that interval. The hint is clamped to the
  // keys.
  virtual int FindKey(float time, float* fraction, int hint) const = 0;

  uint32_t GetKeyType() const { return keyType_; }

 protected:
  explicit Track_c(uint32_t keyType) : keyType_(keyType) {}
  Track_c(const Track_c&) = default;
  Track_c& operator=(const Track_c&) = default;

  uint32_t keyType_;
};

// Binds the record at `recordOffset` of the model image to the class of its
// key type (byte 9) and `dimension` (1, 3 or 4) and decodes it. Null for any
// other key type or dimension, and for a record or keys that do not lie
// inside the image.
std::unique_ptr<Track_c> Create3DATrack(const ByteView& image, uint32_t recordOffset, int dimension);

// Key times and the key search, common to every track with its own keys.
class KeyedTrack_c : public Track_c {
 public:
  int GetKeyTime(int i) const override;
  int FindKey(float time, float* fraction, int hint) const override;

 protected:
  using Track_c::Track_c;

  // a / b, 0 for an empty interval (files with repeated key times exist).
  static float Ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
  // Time from key `from` to key `to`, as the integer difference.
  float Span(size_t from, size_t to) const {
    return static_cast<float>(int64_t{times_[to]} - int64_t{times_[from]});
  }

  std::vector<int32_t> times_;
};

// Decoded key records, the fields that evaluation reads.
template <int N>
struct TCBKey {
  static constexpr size_t kSize = 24 + 12 * N;
  float tension, continuity, bias;
  float value[N];
  float in[N];   // incoming tangent, prepared at decoding
  float out[N];  // outgoing tangent
};

struct TCBRotationKey {
  static constexpr size_t kSize = 72;
  float value[4];
};

template <int N>
struct LinearKey {
  static constexpr size_t kSize = 4 + 4 * N;
  float value[N];
};

template <int N>
struct BezierKey {
  static constexpr size_t kSize = 4 + 12 * N;
  float in[N];  // absolute control values
  float out[N];
  float value[N];
};

void DecodeKey(const ByteView& image, size_t at, TCBKey<1>* key);
void DecodeKey(const ByteView& image, size_t at, TCBKey<3>* key);
void DecodeKey(const ByteView& image, size_t at, TCBRotationKey* key);
void DecodeKey(const ByteView& image, size_t at, LinearKey<1>* key);
void DecodeKey(const ByteView& image, size_t at, LinearKey<3>* key);
void DecodeKey(const ByteView& image, size_t at, LinearKey<4>* key);
void DecodeKey(const ByteView& image, size_t at, BezierKey<1>* key);
void DecodeKey(const ByteView& image, size_t at, BezierKey<3>* key);

// A track of N-float values with keys of type Key. Concrete classes supply
// the interpolation of one key interval.
template <class Derived, class Key, int N, uint32_t Type>
class TrackOf_c : public KeyedTrack_c {
 public:
  bool Relocate(const ByteView& image, uint32_t offset) override {
    uint32_t count = 0;
    uint32_t keysOffset = 0;
    if (!image.Has(offset, 17 + 4 * N) || !image.ReadU32(uint64_t{offset} + 5, &count) ||
        !image.ReadU32(uint64_t{offset} + 13, &keysOffset)) {
      return false;
    }
    if (count == 0 || !image.Has(keysOffset, uint64_t{count} * Key::kSize)) return false;
    std::vector<int32_t> times(count);
    std::vector<Key> keys(count);
    for (uint32_t k = 0; k < count; ++k) {
      const size_t at = keysOffset + size_t{k} * Key::kSize;
      times[k] = image.I32At(at);
      DecodeKey(image, at, &keys[k]);
    }
    times_.swap(times);
    keys_.swap(keys);
    for (int c = 0; c < N; ++c) value_[c] = keys_[0].value[c];
    static_cast<Derived*>(this)->Prepare();
    return true;
  }

  void FreeKeys() override {
    std::vector<int32_t>().swap(times_);
    std::vector<Key>().swap(keys_);
  }

  std::unique_ptr<Track_c> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }

  int Evaluate(float time, int hint) override {
    if (keys_.size() < 2) return 0;
    float fraction = 0.0f;
    const int i = FindKey(time, &fraction, hint);
    static_cast<Derived*>(this)->Interpolate(i, fraction);
    return i;
  }

  const float* GetValue() const override { return value_; }

 protected:
  TrackOf_c() : KeyedTrack_c(Type) {
    for (int c = 0; c < N; ++c) value_[c] = 0.0f;
    if (N == 4) value_[3] = 1.0f;
  }

  // Called after decoding; tracks with derived key data override it.
  void Prepare() {}

  std::vector<Key> keys_;
  float value_[N];
};

// Kochanek-Bartels splines: cubic Hermite segments with tangents from
// tension, continuity and bias.
template <int N>
class TCBTrack_c : public TrackOf_c<TCBTrack_c<N>, TCBKey<N>, N, TRACK_TCB> {
 public:
  void Prepare();
  void Interpolate(int i, float f);
};
using TCBTrack1D_c = TCBTrack_c<1>;
using TCBTrack3D_c = TCBTrack_c<3>;

// Rotations through D3DX squad; tension, continuity and bias are not used.
class TCBTrack4D_c : public TrackOf_c<TCBTrack4D_c, TCBRotationKey, 4, TRACK_TCB> {
 public:
  void Interpolate(int i, float f);
};

template <int N>
class LINEARTrack_c : public TrackOf_c<LINEARTrack_c<N>, LinearKey<N>, N, TRACK_LINEAR> {
 public:
  void Interpolate(int i, float f);
};
using LINEARTrack1D_c = LINEARTrack_c<1>;
using LINEARTrack3D_c = LINEARTrack_c<3>;

// Rotations by spherical interpolation.
class LINEARTrack4D_c : public TrackOf_c<LINEARTrack4D_c, LinearKey<4>, 4, TRACK_LINEAR> {
 public:
  void Interpolate(int i, float f);
};

// Cubic Bezier segments through the keys' absolute control values.
template <int N>
class BEZIERTrack_c : public TrackOf_c<BEZIERTrack_c<N>, BezierKey<N>, N, TRACK_BEZIER> {
 public:
  void Interpolate(int i, float f);
};
using BEZIERTrack1D_c = BEZIERTrack_c<1>;
using BEZIERTrack3D_c = BEZIERTrack_c<3>;

// Bezier rotations are not interpolated: the track keeps its first key's
// rotation.
class BEZIERTrack4D_c : public TrackOf_c<BEZIERTrack4D_c, LinearKey<4>, 4, TRACK_BEZIER> {
 public:
  int Evaluate(float, int) override { return 0; }
  void Interpolate(int, float) {}
};

// A rotation from three angle tracks (radians), one per axis code:
// 0 about X by -a, 1 about Z by +a, 2 about Y by -a, others the identity.
// The value is the quaternion product Q0·Q1·Q2.
class EULERTrack_c : public Track_c {
 public:
  EULERTrack_c();
  EULERTrack_c(const EULERTrack_c& other);
  EULERTrack_c& operator=(const EULERTrack_c&) = delete;

  bool Relocate(const ByteView& image, uint32_t offset) override;
  void FreeKeys() override;
  std::unique_ptr<Track_c> Clone() const override;
  // Evaluates the angle tracks and returns 0.
  int Evaluate(float time, int hint) override;
  const float* GetValue() const override { return value_; }
  // The key time of the first angle track.
  int GetKeyTime(int i) const override;
  // Returns 0 and leaves the fraction alone.
  int FindKey(float time, float* fraction, int hint) const override;

 private:
  std::unique_ptr<Track_c> angles_[3];
  uint32_t axis_[3];
  float value_[4];
};
