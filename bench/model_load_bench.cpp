// LoadFile of a generated 10 MB model on the recording device (read, decode,
// surfaces built and filled, released again), set against Relocate3DA alone
// on the same bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/model/file3da.h"
#include "engine/model/file3da_mgr.h"
#include "engine/model/image3da.h"
#include "engine/model/testing/test3da_writer.h"
#include "engine/renderer/tests/recording_renderer.h"

namespace {

// These counts set the model's size, with one sub-mesh of 600 vertices and 1,800 indices on each
// of the 450 nodes.
constexpr uint32_t kNodes = 450;
constexpr uint32_t kVertices = 600;
constexpr uint32_t kIndices = 1800;

// Nodes of one sub-mesh each: positions, normals and one texture set.
const std::vector<uint8_t>& BigModel() {
  // Built once, and then shared by BM_LoadFile and BM_Relocate3DA.
  static const std::vector<uint8_t> bytes = [] {
    Test3DAWriter w;
    w.AddMaterial("bench.mat");
    // The position and rotation tracks each hold a single key and are shared by every node.
    const int position = w.AddTrack(3, 3, {Test3DAWriter::ValueKey(3, 3, 0, {0, 0, 0})});
    const int rotation = w.AddTrack(3, 4, {Test3DAWriter::ValueKey(3, 4, 0, {0, 0, 0, 1})});
    Test3DAWriter::SubMesh m;
    m.vertexCount = kVertices;
    for (uint32_t v = 0; v < kVertices; ++v) {
      // Positions are (v, v mod 7, 1); for example, v = 9 gives (9, 2, 1).
      m.positions.insert(m.positions.end(), {float(v), float(v % 7), 1});
      m.normals.insert(m.normals.end(), {0, 1, 0});
      m.uv[0].insert(m.uv[0].end(), {float(v) / kVertices, 0.5f});
    }
    // k mod 600 walks the 600 vertices three times to fill 1,800 indices.
    for (uint32_t k = 0; k < kIndices; ++k) m.list.push_back(static_cast<uint16_t>(k % kVertices));
    for (uint32_t n = 0; n < kNodes; ++n) {
      Test3DAWriter::Node node;
      // Node names run from Mesh0_0 to Mesh449_0.
      node.name = "Mesh" + std::to_string(n) + "_0";
      node.subMeshes.push_back(m);
      node.position = position;
      node.rotation = rotation;
      w.AddNode(node);
    }
    return w.Build();
  }();
  return bytes;
}

// Starts the renderer on every call, but writes the material and model files only once.
bool Prepare() {
  if (!recording_renderer::Start()) return false;
  static const bool written = [] {
    // The material declares normal and texcoord streams, in line with the normals and first uv set
    // the mesh carries.
    recording_renderer::WriteText("bench.mat",
                                  "Shader() { Stream(\"normal\", 0) Stream(\"texcoord\", 0) Pass() { } }\r\n");
    Test3DAWriter::WriteFile(BigModel(), recording_renderer::Path("big.3da"));
    return true;
  }();
  return written;
}

void BM_LoadFile(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("no renderer");
  for (auto _ : state) {
    // Loading and then releasing in the same iteration makes every iteration a full load rather
    // than a look-up of a file that is still held.
    CFile3DA* model = g_File3DAMgr.LoadFile("big.3da", 0, -1, 0, 0);
    // The entity count must equal kNodes (450), so a partial load counts as a failure.
    if (!model || model->Entities().size() != kNodes) return state.SkipWithError("load failed");
    g_File3DAMgr.ReleaseFile(model);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BigModel().size()));
  // Each node has one sub-mesh, so every iteration adds kNodes surfaces to the rate.
  state.counters["surfaces/s"] = benchmark::Counter(double(state.iterations()) * kNodes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

void BM_Relocate3DA(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = BigModel();
  for (auto _ : state) {
    // The byte copy is inside the timed loop, so this figure includes copying 10 MB as well as
    // relocating it.
    Image3DA image{std::vector<uint8_t>(bytes)};
    if (!Relocate3DA(image, 0)) return state.SkipWithError("relocation failed");
    benchmark::DoNotOptimize(image.nodes().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Relocate3DA)->Unit(benchmark::kMillisecond);

}  // namespace
