// Track evaluation over 1,000 keys, and the quaternion interpolations the
// rotation tracks call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "engine/base/tests/track_image.h"
#include "engine/base/track.h"
#include "platform/d3dx9/d3dx9math.h"
#include "shared/math/quaternion.h"

namespace {

constexpr int kKeys = 1000;
constexpr int kInterval = 10;

enum TrackKind { kTcb3D = 0, kLinear4D = 1, kTcb4D = 2 };
enum Walk { kAdvanceWithHint = 0, kAdvanceHintZero = 1, kRandom = 2 };

std::unique_ptr<Track_c> MakeTrack(TrackKind kind, TrackImage* image) {
  std::vector<TrackImage::Key> keys;
  for (int k = 0; k < kKeys; ++k) {
    const int32_t time = k * kInterval;
    const float a = 0.3f * static_cast<float>(k);
    const float q[4] = {std::sin(a) * 0.6f, 0.0f, std::sin(a) * 0.8f, std::cos(a)};
    if (kind == kTcb3D) keys.push_back(TrackImage::Tcb3(time, a, std::sin(a), -a));
    if (kind == kLinear4D) keys.push_back(TrackImage::Plain(time, {q[0], q[1], q[2], q[3]}));
    if (kind == kTcb4D) keys.push_back(TrackImage::Tcb4(time, q));
  }
  const uint32_t type = kind == kLinear4D ? TRACK_LINEAR : TRACK_TCB;
  const int dimension = kind == kTcb3D ? 3 : 4;
  return Create3DATrack(image->View(), image->AddTrack(type, dimension, keys), dimension);
}

void BM_TrackEvaluate(benchmark::State& state) {
  const TrackKind kind = static_cast<TrackKind>(state.range(0));
  const Walk walk = static_cast<Walk>(state.range(1));
  TrackImage image;
  std::unique_ptr<Track_c> track = MakeTrack(kind, &image);
  const float end = static_cast<float>((kKeys - 1) * kInterval);
  const float step = static_cast<float>(kInterval) / 30.0f;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> anyTime(0.0f, end);
  std::vector<float> randomTimes(4096);
  for (float& t : randomTimes) t = anyTime(rng);
  float time = 0.0f;
  int hint = 0;
  size_t r = 0;
  for (auto _ : state) {
    if (walk == kRandom) {
      hint = track->Evaluate(randomTimes[r++ & 4095], 0);
    } else {
      time += step;
      if (time >= end) time = 0.0f;
      const int found = track->Evaluate(time, walk == kAdvanceWithHint ? hint : 0);
      if (walk == kAdvanceWithHint) hint = found;
    }
    benchmark::DoNotOptimize(track->GetValue()[0]);
  }
  state.SetItemsProcessed(state.iterations());
  static const char* const kKinds[] = {"TCBTrack3D_c", "LINEARTrack4D_c", "TCBTrack4D_c"};
  static const char* const kWalks[] = {"advance, previous hint", "advance, hint 0", "random times"};
  state.SetLabel(std::string(kKinds[kind]) + ", " + kWalks[walk]);
}

void TrackArgs(benchmark::internal::Benchmark* b) {
  for (int64_t kind : {kTcb3D, kLinear4D, kTcb4D}) {
    for (int64_t walk : {kAdvanceWithHint, kAdvanceHintZero, kRandom}) b->Args({kind, walk});
  }
}

void BM_QuaternionSlerp(benchmark::State& state) {
  Quaternion from, to, out;
  from.SetRotationX(0.3f);
  to.SetRotationZ(1.2f);
  float t = 0.0f;
  for (auto _ : state) {
    t = t >= 1.0f ? 0.0f : t + 0.01f;
    from.Slerp(&out, &to, t, 0.0f);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SquadPair(benchmark::State& state) {
  const D3DXQUATERNION q0 = {0.0f, 0.0f, 0.0f, 1.0f}, q1 = {0.2f, 0.0f, 0.0f, 0.9797959f},
                       q2 = {0.0f, 0.3f, 0.0f, 0.9539392f}, q3 = {0.0f, 0.0f, 0.4f, 0.9165151f};
  D3DXQUATERNION a, b, c, out;
  float t = 0.0f;
  for (auto _ : state) {
    t = t >= 1.0f ? 0.0f : t + 0.01f;
    D3DXQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, &q3);
    D3DXQuaternionSquad(&out, &q1, &a, &b, &c, t);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_TrackEvaluate)->Apply(TrackArgs);
BENCHMARK(BM_QuaternionSlerp);
BENCHMARK(BM_SquadPair);
