// Euler rotation tracks: three angle tracks combined into a quaternion.
#include "engine/base/track.h"
#include "shared/math/quaternion.h"

namespace {

// The angle tracks are one-float tracks of any key type but Euler: an Euler
// track inside an Euler track (possibly itself) would nest without end.
std::unique_ptr<Track_c> DecodeAngleTrack(const ByteView& image, uint32_t offset) {
  uint32_t type = 0;
  if (!image.ReadU32(uint64_t{offset} + 9, &type) || type == TRACK_EULER) return nullptr;
  return Create3DATrack(image, offset, 1);
}

Quaternion AxisRotation(uint32_t axis, float angle) {
  Quaternion q = {0.0f, 0.0f, 0.0f, 1.0f};
  switch (axis) {
    case 0:
      q.SetRotationX(-angle);
      break;
    case 1:
      q.SetRotationZ(angle);
      break;
    case 2:
      q.SetRotationY(-angle);
      break;
    default:
      break;
  }
  return q;
}

}  // namespace

EULERTrack_c::EULERTrack_c() : Track_c(TRACK_EULER), axis_{0, 1, 2}, value_{0.0f, 0.0f, 0.0f, 1.0f} {}

// The angle tracks are cloned so that the copy evaluates independently; a slot emptied by FreeKeys
// stays null in the copy.
EULERTrack_c::EULERTrack_c(const EULERTrack_c& other) : Track_c(other) {
  for (int k = 0; k < 3; ++k) {
    if (other.angles_[k]) angles_[k] = other.angles_[k]->Clone();
    axis_[k] = other.axis_[k];
  }
  for (int c = 0; c < 4; ++c) value_[c] = other.value_[c];
}

bool EULERTrack_c::Relocate(const ByteView& image, uint32_t offset) {
  // Angle tracks at 16, 20, 24; axis codes at 28, 32, 36; the value at 40.
  if (!image.Has(offset, 56)) return false;
  // Decoding into locals first means that a failure on any angle track leaves the previously
  // decoded tracks, axis codes and value untouched.
  std::unique_ptr<Track_c> angles[3];
  for (int k = 0; k < 3; ++k) {
    // Each angle track's offset is read from the record, and DecodeAngleTrack returns null when
    // that offset does not hold a valid one-value track.
    angles[k] = DecodeAngleTrack(image, image.U32At(offset + 16 + 4 * size_t(k)));
    if (!angles[k]) return false;
  }
  for (int k = 0; k < 3; ++k) {
    angles_[k] = std::move(angles[k]);
    axis_[k] = image.U32At(offset + 28 + 4 * size_t(k));
  }
  // The current value comes from the quaternion stored at byte 40, not from evaluating the angles.
  for (int c = 0; c < 4; ++c) value_[c] = image.F32At(offset + 40 + 4 * size_t(c));
  return true;
}

void EULERTrack_c::FreeKeys() {
  for (auto& track : angles_) track.reset();
}

std::unique_ptr<Track_c> EULERTrack_c::Clone() const { return std::make_unique<EULERTrack_c>(*this); }

int EULERTrack_c::Evaluate(float time, int hint) {
  // After FreeKeys the slots are null, so evaluation does nothing and the stored value is kept.
  if (!angles_[0] || !angles_[1] || !angles_[2]) return 0;
  Quaternion product = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    // Every angle track receives the same hint; because this method returns 0, a caller that hands
    // the result back always passes 0, and each search then starts at key 0.
    angles_[k]->Evaluate(time, hint);
    const Quaternion q = AxisRotation(axis_[k], angles_[k]->GetValue()[0]);
    product.Multiply(&product, &q);
  }
  value_[0] = product.x;
  value_[1] = product.y;
  value_[2] = product.z;
  value_[3] = product.w;
  return 0;
}

int EULERTrack_c::GetKeyTime(int i) const { return angles_[0] ? angles_[0]->GetKeyTime(i) : 0; }

int EULERTrack_c::FindKey(float, float*, int) const { return 0; }
