// The camera path's point list walked over 10,000 sequential indices beside
// a vector indexed the same way.
#include <benchmark/benchmark.h>

#include <vector>

#include "plugins/zozur/cameras/point_list.h"

namespace {

const int kPoints = 10000;

void BM_PointListAt(benchmark::State& state) {
  Zozur::PointList list;
  list.At(kPoints - 1);  // blocks made once, as a refilled path finds them
  for (auto _ : state)
    for (int i = 0; i < kPoints; ++i) {
      Vector3* point = list.At(i);
      point->x = static_cast<float>(i);
      benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_PointListAt);

void BM_VectorAt(benchmark::State& state) {
  std::vector<Vector3> points(kPoints);
  for (auto _ : state)
    for (int i = 0; i < kPoints; ++i) {
      Vector3* point = &points[static_cast<size_t>(i)];
      point->x = static_cast<float>(i);
      benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_VectorAt);

}  // namespace
