// Key search, key decoding, the binding of stored records to their classes,
// and the linear and Bezier interpolations.
#include "engine/base/track.h"

#include <algorithm>

#include "shared/math/quaternion.h"

namespace {

// Reads count floats stored back to back, 4 bytes apart, starting at byte at.
void ReadFloats(const ByteView& image, size_t at, float* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = image.F32At(at + 4 * static_cast<size_t>(i));
}

template <class Track>
std::unique_ptr<Track_c> Decode(const ByteView& image, uint32_t offset) {
  std::unique_ptr<Track_c> track = std::make_unique<Track>();
  // On a failed decode the new track is destroyed with its unique_ptr, so the caller gets null and
  // never a half-decoded track.
  if (!track->Relocate(image, offset)) return nullptr;
  return track;
}

}  // namespace

int KeyedTrack_c::GetKeyTime(int i) const {
  if (times_.empty()) return 0;
  // Out-of-range indices are clamped: -1 gives the first key time, any index past the end gives
  // the last, and no keys gives 0.
  return times_[std::clamp(i, 0, static_cast<int>(times_.size()) - 1)];
}

int KeyedTrack_c::FindKey(float time, float* fraction, int hint) const {
  const int n = static_cast<int>(times_.size());
  if (n < 2) {
    *fraction = 0.0f;
    return 0;
  }
  const int32_t* T = times_.data();
  // Before the first key, the first interval is reported at fraction 0, so interpolation yields
  // key 0's value.
  if (time < static_cast<float>(T[0])) {
    *fraction = 0.0f;
    return 0;
  }
  // At or after the last key, the last interval is reported at fraction 1; with 4 keys this is
  // index 2, so the value holds at the last key.
  if (time >= static_cast<float>(T[n - 1])) {
    *fraction = 1.0f;
    return n - 2;
  }
  const int h = std::clamp(hint, 0, n - 1);
  int lo;
  int hi;
  if (time >= static_cast<float>(T[h])) {
    // Near ahead: scan forward. T[j] > time bounds the scan.
    const int j = std::min(h + 50, n - 1);
    // With times 0, 10, 20, 30, time 15 and hint 0, T[3] is past 15, so k stops at 2 and the
    // result is index 1 with fraction 0.5.
    if (static_cast<float>(T[j]) > time) {
      int k = h + 1;
      while (static_cast<float>(T[k]) <= time) ++k;
      *fraction =
          Ratio(time - static_cast<float>(T[k - 1]), static_cast<float>(T[k]) - static_cast<float>(T[k - 1]));
      return k - 1;
    }
    // The target lies more than 50 keys ahead, so a binary search runs over [h, n) keeping T[lo]
    // <= time and time < T[hi], or hi == n.
    lo = h;
    hi = n;
  } else {
    // Near behind: scan backward. T[j] <= time bounds the scan.
    const int j = std::max(h - 50, 0);
    // Here h is above 0 because T[0] <= time < T[h]; the scan moves down until T[k] <= time, which
    // T[j] guarantees within 50 steps.
    if (static_cast<float>(T[j]) <= time) {
      int k = h - 1;
      while (static_cast<float>(T[k]) > time) --k;
      *fraction =
          Ratio(time - static_cast<float>(T[k]), static_cast<float>(T[k + 1]) - static_cast<float>(T[k]));
      return k;
    }
    lo = 0;
    hi = h;
  }
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (time < static_cast<float>(T[mid])) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  // hi <= n - 1 here: time < T[n - 1] keeps lo below n - 1.
  *fraction = Ratio(time - static_cast<float>(T[lo]), Span(lo, hi));
  return lo;
}

// Key layouts after the 4-byte time.
void DecodeKey(const ByteView& image, size_t at, TCBKey<1>* key) {
  // A one-value TCB key keeps tension, continuity and bias at 4, 8 and 12 and its value at 24;
  // bytes 16 to 23 are not read.
  ReadFloats(image, at + 4, &key->tension, 1);
  ReadFloats(image, at + 8, &key->continuity, 1);
  ReadFloats(image, at + 12, &key->bias, 1);
  ReadFloats(image, at + 24, key->value, 1);
  key->in[0] = key->out[0] = 0.0f;
}

void DecodeKey(const ByteView& image, size_t at, TCBKey<3>* key) {
  ReadFloats(image, at + 4, &key->tension, 1);
  ReadFloats(image, at + 8, &key->continuity, 1);
  ReadFloats(image, at + 12, &key->bias, 1);
  ReadFloats(image, at + 24, key->value, 3);
  for (int c = 0; c < 3; ++c) key->in[c] = key->out[c] = 0.0f;
}

void DecodeKey(const ByteView& image, size_t at, TCBRotationKey* key) {
  ReadFloats(image, at + 24, key->value, 4);
}

void DecodeKey(const ByteView& image, size_t at, LinearKey<1>* key) {
  ReadFloats(image, at + 4, key->value, 1);
}
void DecodeKey(const ByteView& image, size_t at, LinearKey<3>* key) {
  ReadFloats(image, at + 4, key->value, 3);
}
void DecodeKey(const ByteView& image, size_t at, LinearKey<4>* key) {
  ReadFloats(image, at + 4, key->value, 4);
}

void DecodeKey(const ByteView& image, size_t at, BezierKey<1>* key) {
  ReadFloats(image, at + 4, key->in, 1);
  ReadFloats(image, at + 8, key->out, 1);
  ReadFloats(image, at + 12, key->value, 1);
}

// With 12-byte groups, the three-value Bezier key has in at 4, out at 16 and value at 28, filling
// its 40 bytes.
void DecodeKey(const ByteView& image, size_t at, BezierKey<3>* key) {
  ReadFloats(image, at + 4, key->in, 3);
  ReadFloats(image, at + 16, key->out, 3);
  ReadFloats(image, at + 28, key->value, 3);
}

template <int N>
void LINEARTrack_c<N>::Interpolate(int i, float f) {
  const float* a = this->keys_[i].value;
  const float* b = this->keys_[i + 1].value;
  // Each component is interpolated linearly; a = 2, b = 6 and f = 0.25 give 3.
  for (int c = 0; c < N; ++c) this->value_[c] = a[c] + (b[c] - a[c]) * f;
}

template class LINEARTrack_c<1>;
template class LINEARTrack_c<3>;

void LINEARTrack4D_c::Interpolate(int i, float f) {
  const float* a = keys_[i].value;
  const float* b = keys_[i + 1].value;
  const Quaternion from = {a[0], a[1], a[2], a[3]};
  const Quaternion to = {b[0], b[1], b[2], b[3]};
  Quaternion out;
  // The Quaternion class's Slerp interpolates spherically from key i's rotation to key i+1's by f.
  from.Slerp(&out, &to, f, 0.0f);
  value_[0] = out.x;
  value_[1] = out.y;
  value_[2] = out.z;
  value_[3] = out.w;
}

template <int N>
void BEZIERTrack_c<N>::Interpolate(int i, float f) {
  const BezierKey<N>& a = this->keys_[i];
  const BezierKey<N>& b = this->keys_[i + 1];
  const float f2 = f * f;
  const float f3 = f2 * f;
  // The weights are the cubic Bernstein terms (1-f)^3, 3f(1-f)^2, 3f^2(1-f) and f^3, which always
  // sum to 1; at f = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
  const float w0 = 1.0f - 3.0f * f + 3.0f * f2 - f3;
  const float w1 = 3.0f * f - 6.0f * f2 + 3.0f * f3;
  const float w2 = 3.0f * f2 - 3.0f * f3;
  for (int c = 0; c < N; ++c)
    this->value_[c] = w0 * a.value[c] + w1 * a.out[c] + w2 * b.in[c] + f3 * b.value[c];
}

template class BEZIERTrack_c<1>;
template class BEZIERTrack_c<3>;

std::unique_ptr<Track_c> Create3DATrack(const ByteView& image, uint32_t recordOffset, int dimension) {
  uint32_t type = 0;
  // A record whose key-type field at byte 9 lies outside the image gives null, whatever the
  // dimension.
  if (!image.ReadU32(uint64_t{recordOffset} + 9, &type)) return nullptr;
  if (dimension != 1 && dimension != 3 && dimension != 4) return nullptr;
  switch (type) {
    case TRACK_TCB:
      if (dimension == 1) return Decode<TCBTrack1D_c>(image, recordOffset);
      if (dimension == 3) return Decode<TCBTrack3D_c>(image, recordOffset);
      return Decode<TCBTrack4D_c>(image, recordOffset);
    case TRACK_BEZIER:
      if (dimension == 1) return Decode<BEZIERTrack1D_c>(image, recordOffset);
      if (dimension == 3) return Decode<BEZIERTrack3D_c>(image, recordOffset);
      return Decode<BEZIERTrack4D_c>(image, recordOffset);
    case TRACK_LINEAR:
      if (dimension == 1) return Decode<LINEARTrack1D_c>(image, recordOffset);
      if (dimension == 3) return Decode<LINEARTrack3D_c>(image, recordOffset);
      return Decode<LINEARTrack4D_c>(image, recordOffset);
    case TRACK_EULER:
      // An Euler track is built for any accepted dimension; its value is always four floats.
      return Decode<EULERTrack_c>(image, recordOffset);
    default:
      return nullptr;
  }
}
