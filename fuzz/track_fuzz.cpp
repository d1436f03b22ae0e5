// Decodes an animation track from arbitrary model-image bytes and drives the
// decoded track: evaluation with any hint, cloning, freeing.
// Input: byte 0 selects the dimension (low two bits: 1, 3, 4 or an invalid
// 2), bytes 1-4 the record offset (little-endian), the rest is the image.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/base/track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  static const int kDimensions[4] = {1, 3, 4, 2};
  const int dimension = kDimensions[data[0] & 3];
  const uint32_t offset = static_cast<uint32_t>(data[1]) | static_cast<uint32_t>(data[2]) << 8 |
                          static_cast<uint32_t>(data[3]) << 16 | static_cast<uint32_t>(data[4]) << 24;
  const ByteView image(data + 5, size - 5);
  std::unique_ptr<Track_c> track = Create3DATrack(image, offset, dimension);
  if (!track) return 0;

  const float times[] = {-1e9f, -1.0f, 0.0f, 0.5f, 7.0f, 33.3f, 1000.0f, 1e9f};
  int hint = 0;
  for (float t : times) hint = track->Evaluate(t, hint);
  for (int h : {-5, 0, 1, 60, 1 << 30}) {
    float fraction = 0.0f;
    track->FindKey(12.0f, &fraction, h);
    track->GetKeyTime(h);
  }
  volatile float sink = track->GetValue()[0];
  (void)sink;

  std::unique_ptr<Track_c> clone = track->Clone();
  track.reset();
  if (clone) {
    for (float t : times) clone->Evaluate(t, 0);
    clone->FreeKeys();
    clone->FreeKeys();
    clone->Evaluate(1.0f, 3);
  }
  return 0;
}
