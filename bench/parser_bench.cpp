// Parsing a large material-like script from memory and deleting its tree,
// side by side with rapidjson's DOM parser on a JSON text of the same content.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <string>

#include "shared/parser/parser.h"

namespace {

constexpr int kMaterials = 50000;

// About 8 MB: declarations, a constant, then 50000 shader blocks with nested
// pass and texture-unit blocks, ints, floats, strings and comments.
const std::string& Script() {
  static const std::string script = [] {
    std::string s =
        "!Shader(s) !Pass(i) !Tmu(i, s) !Wave(s, f, f, f, f)\n"
        "!Color(f, f, f, f) !AlphaRef(i)\n"
        "$base(f, 0.5)\n";
    s.reserve(8500000);
    for (int i = 0; i < kMaterials; ++i) {
      std::string n = std::to_string(i);
      s += "// material " + n + "\nShader(\"mat/m" + n + "\") {\n Pass(0) {\n";
      s += "  Tmu(0, \"tex/w" + n + ".dds\") { Wave(\"sin\", 0.25, 1.5, base, -2.75) }\n";
      s += "  Color(1.0, 0.5, 0.25, 1) AlphaRef(" + std::to_string(i % 256) + ") /* opaque */\n }\n}\n";
    }
    return s;
  }();
  return script;
}

// The same materials as JSON, of about the same size: a block is an object
// of its calls, a call the array of its arguments, followed by its block when
// it has one; the top level is an array of one-call objects.
const std::string& Json() {
  static const std::string json = [] {
    std::string s = "[\n";
    s.reserve(9500000);
    for (int i = 0; i < kMaterials; ++i) {
      std::string n = std::to_string(i);
      s += i ? ",\n" : "";
      s += " {\"shader\": [\"mat/m" + n + "\", {\n  \"pass\": [0, {\n";
      s += "   \"tmu\": [0, \"tex/w" + n + ".dds\", {\"wave\": [\"sin\", 0.25, 1.5, 0.5, -2.75]}],\n";
      s += "   \"color\": [1.0, 0.5, 0.25, 1], \"alphaRef\": [" + std::to_string(i % 256) + "]\n  }]\n }]}";
    }
    s += "\n]\n";
    return s;
  }();
  return json;
}

// Parse and delete together, the figure compared with BM_RapidJsonDom.
void BM_ParseFromMemory(benchmark::State& state) {
  const std::string& text = Script();
  for (auto _ : state) {
    CTCPARSE_KEYWORD* tree =
        Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), "bench.scr");
    benchmark::DoNotOptimize(tree);
    if (!tree) state.SkipWithError("parse failed");
    delete tree;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseFromMemory)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDom(benchmark::State& state) {
  const std::string& text = Json();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    if (document.HasParseError()) state.SkipWithError("JSON parse failed");
    benchmark::DoNotOptimize(&document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);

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
