// The four matrix products of the table.
#include <benchmark/benchmark.h>

#include "shared/math/matrix4.h"

namespace {

// Times one entry of MatrixMulTable, chosen by the benchmark argument.
void BM_MatrixProduct(benchmark::State& state) {
  const MatrixMulFunc product = MatrixMulTable[state.range(0)];
  Matrix4 a;
  a.SetTranslation(1.0f, 2.0f, 3.0f);
  a.RotateY(30.0f);
  Matrix4 b = IdentityMatrix;
  b.RotateZ(20.0f);
  Matrix4 out;
  for (auto _ : state) {
    // Passes out, b and a in that order on every call, so only the table entry changes between
    // runs.
    product(&out, &b, &a);
    benchmark::DoNotOptimize(out);
    // Stops the compiler from dropping or merging the stores into out across iterations.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  // The labels are indexed like MatrixMulTable, so their order must match the order of the table.
  static const char* const kNames[] = {"AffineAffine", "FullAffine", "AffineFull", "FullFull"};
  state.SetLabel(kNames[state.range(0)]);
}

}  // namespace

// Runs the benchmark once for each index from 0 to 3.
BENCHMARK(BM_MatrixProduct)->DenseRange(0, 3);
