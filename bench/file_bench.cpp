// 130,000 fields of 4 bytes written through fs::file, then the close (which
// syncs and puts the file in place), beside the same 520,000 bytes in one
// write and the same close; and the same fields read back beside one read.
// Measure on one core: `taskset -c 3 build/run/bench/file_bench`.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shared/file/file.h"

namespace {

constexpr int kFields = 130000;
constexpr int kBytes = kFields * 4;

std::string BenchPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/file_bench_" + std::to_string(getpid()) + ".bin";
}

std::vector<uint8_t> Block() {
  std::vector<uint8_t> block(kBytes);
  for (int i = 0; i < kFields; ++i) std::memcpy(&block[static_cast<size_t>(i) * 4], &i, 4);
  return block;
}

void WriteBlock(const std::string& path) {
  const std::vector<uint8_t> block = Block();
  fs::file out;
  out.Open(path.c_str(), 1);
  out.Write(block.data(), kBytes);
  out.Commit();
}

void BM_FileFieldWrites(benchmark::State& state) {
  const std::string path = BenchPath();
  for (auto _ : state) {
    fs::file out;
    out.Open(path.c_str(), 1);
    for (int32_t i = 0; i < kFields; ++i) out.Write(&i, 4);
    out.Commit();
  }
  unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_FileOneWrite(benchmark::State& state) {
  const std::string path = BenchPath();
  const std::vector<uint8_t> block = Block();
  for (auto _ : state) {
    fs::file out;
    out.Open(path.c_str(), 1);
    out.Write(block.data(), kBytes);
    out.Commit();
  }
  unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_FileFieldReads(benchmark::State& state) {
  const std::string path = BenchPath();
  WriteBlock(path);
  for (auto _ : state) {
    fs::file in;
    in.Open(path.c_str(), 0);
    int64_t sum = 0;
    for (int i = 0; i < kFields; ++i) {
      int32_t field;
      in.Read(&field, 4);
      sum += field;
    }
    in.Close();
    benchmark::DoNotOptimize(sum);
  }
  unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_FileOneRead(benchmark::State& state) {
  const std::string path = BenchPath();
  WriteBlock(path);
  std::vector<uint8_t> block(kBytes);
  for (auto _ : state) {
    fs::file in;
    in.Open(path.c_str(), 0);
    in.Read(block.data(), kBytes);
    in.Close();
    benchmark::DoNotOptimize(block.data());
  }
  unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(BM_FileFieldWrites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileOneWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileFieldReads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileOneRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
