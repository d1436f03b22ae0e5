// Parsing a large material-like script from memory, and deleting its tree.
#include <benchmark/benchmark.h>

#include <string>

#include "shared/parser/parser.h"

namespace {

// About 8 MB: declarations, a constant, then 50000 shader blocks with nested
// pass and texture-unit blocks, ints, floats, strings and comments.
const std::string& Script() {
  static const std::string script = [] {
    std::string s =
        "!Shader(s) !Pass(i) !Tmu(i, s) !Wave(s, f, f, f, f)\n"
        "!Color(f, f, f, f) !AlphaRef(i)\n"
        "$base(f, 0.5)\n";
    s.reserve(8500000);
    for (int i = 0; i < 50000; ++i) {
      std::string n = std::to_string(i);
      s += "// material " + n + "\nShader(\"mat/m" + n + "\") {\n Pass(0) {\n";
      s += "  Tmu(0, \"tex/w" + n + ".dds\") { Wave(\"sin\", 0.25, 1.5, base, -2.75) }\n";
      s += "  Color(1.0, 0.5, 0.25, 1) AlphaRef(" + std::to_string(i % 256) + ") /* opaque */\n }\n}\n";
    }
    return s;
  }();
  return script;
}

void BM_ParseFromMemory(benchmark::State& state) {
  const std::string& text = Script();
  for (auto _ : state) {
    CTCPARSE_KEYWORD* tree =
        Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "bench.scr");
    benchmark::DoNotOptimize(tree);
    state.PauseTiming();
    delete tree;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseFromMemory)->Unit(benchmark::kMillisecond);

void BM_DeleteTree(benchmark::State& state) {
  const std::string& text = Script();
  for (auto _ : state) {
    state.PauseTiming();
    CTCPARSE_KEYWORD* tree =
        Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "bench.scr");
    state.ResumeTiming();
    delete tree;
  }
}
BENCHMARK(BM_DeleteTree)->Unit(benchmark::kMillisecond);

}  // namespace
