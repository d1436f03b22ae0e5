// Decoding of a 16 MB 3DA model with 2,000 nodes and a kind-1 collision blob,
// beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/model/collision3da.h"
#include "engine/model/image3da.h"
#include "engine/model/testing/test3da_writer.h"

namespace {

using W = Test3DAWriter;

// Every node gets its own pair of tracks and its own copy of the sub-mesh, so this count drives
// most of the file's size.
constexpr int kNodes = 2000;
// 82 vertices give the index loop below t = 0 to 79, that is 80 triangles and 240 indices.
constexpr uint32_t kVertices = 82;

// Builds the file once and reuses it on later calls. imageSize receives the offset where the
// collision blob starts, and it is filled on every call from the stored copy.
const std::vector<uint8_t>& ModelFile(uint32_t* imageSize) {
  static uint32_t size = 0;
  static const std::vector<uint8_t> file = [] {
    W w;
    w.AddMaterial("a.mat");
    w.AddMaterial("b.mat");
    W::SubMesh mesh;
    mesh.vertexCount = kVertices;
    for (uint32_t v = 0; v < kVertices; ++v) {
      for (int c = 0; c < 3; ++c) {
        mesh.positions.push_back(static_cast<float>(v + c));
        mesh.tangents.push_back(0.5f);
        mesh.normals.push_back(0.25f);
      }
      for (int c = 0; c < 4; ++c) mesh.colours.push_back(static_cast<uint8_t>(v));
      for (int u = 0; u < 4; ++u) {
        mesh.uv[u].push_back(0.1f * static_cast<float>(v));
        mesh.uv[u].push_back(0.2f);
      }
      // Each vertex gets the same blend entry.
      mesh.blend.push_back({{0, 1, 2, 3}, {32768, 0, 0, 0}});
    }
    // Each triangle uses consecutive vertices t, t+1 and t+2, so neighbouring triangles share two
    // vertices.
    for (uint32_t t = 0; t + 2 < kVertices; ++t) {
      for (uint32_t k = 0; k < 3; ++k) mesh.list.push_back(static_cast<uint16_t>(t + k));
    }
    for (int n = 0; n < kNodes; ++n) {
      const float f = static_cast<float>(n);
      // Each node gets two new tracks, keyed at times 0 and 30.
      const int position = w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {f, 0, 0}), W::ValueKey(3, 3, 30, {0, f, 0})});
      const int rotation =
          w.AddTrack(1, 4, {W::ValueKey(1, 4, 0, {0, 0, 0, 1}), W::ValueKey(1, 4, 30, {0, 1, 0, 0})});
      W::Node node;
      // Node types cycle through 1, 2, 3 and 4.
      node.type = n % 4 + 1;
      node.name = "Node_0";
      // Node 0 takes 0xFFFF as its parent. For every other n below 65536 the expression gives n-1,
      // so the nodes form one chain.
      node.parent = n == 0 ? 0xFFFF : static_cast<uint16_t>((n - 1) % 65535);
      node.position = position;
      node.rotation = rotation;
      // The material is set on the shared mesh before each copy, so the nodes alternate between
      // material 0 and material 1.
      mesh.material = static_cast<uint32_t>(n % 2);
      node.subMeshes = {mesh};
      w.AddNode(node);
    }
    W::Blob blob;
    // Node i's children are 8i+1 to 8i+8, which gives 1+8+64+512 = 585 nodes over four levels.
    blob.nodes.resize(585);  // a full octree of depth 4
    for (size_t i = 0; i < blob.nodes.size(); ++i) {
      blob.nodes[i].materials.assign(4, static_cast<uint16_t>(i % 2));
      for (int c = 0; c < 8; ++c) {
        const size_t child = 8 * i + 1 + c;
        // Child indices past the end are left unset, so the 512 nodes of the last level have no
        // children.
        if (child < blob.nodes.size()) blob.nodes[i].children[c] = static_cast<int>(child);
      }
    }
    blob.rootA = 0;
    blob.meshes.resize(64);
    // 64 collision meshes, each with 1,000 material entries of value 1.
    for (W::CollisionMesh& m : blob.meshes) m.materials.assign(1000, 1);
    w.SetBlob(blob);
    std::vector<uint8_t> bytes = w.Build();
    // Read after Build, so the layout describes the bytes that were just returned.
    size = w.layout().imageSize;
    return bytes;
  }();
  *imageSize = size;
  return file;
}

void BM_Decode3DA(benchmark::State& state) {
  uint32_t imageSize = 0;
  const std::vector<uint8_t>& file = ModelFile(&imageSize);
  Image3DA image(file);
  // The blob is a copy of the bytes from imageSize to the end of the file.
  CollisionBlob3DA blob(std::vector<uint8_t>(file.begin() + imageSize, file.end()));
  // A two-entry table with count 2, used by the surface remap.
  const uint16_t table[2] = {1, 2};
  for (auto _ : state) {
    bool ok = Relocate3DA(image, 0);
    // The call comes before `&& ok`, so all three decode steps run every iteration even after one
    // of them fails.
    ok = Relocate3DACollision(blob) && ok;
    ok = Remap3DACollisionSurfaces(blob, table, 2) && ok;
    if (!ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.nodes().data());
  }
  // The throughput counts the whole file, image plus blob, for each iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_Decode3DA)->Unit(benchmark::kMillisecond);

void BM_Copy3DA(benchmark::State& state) {
  uint32_t imageSize = 0;
  const std::vector<uint8_t>& file = ModelFile(&imageSize);
  // The target buffer is allocated outside the loop, so only the memcpy is timed.
  std::vector<uint8_t> copy(file.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_Copy3DA)->Unit(benchmark::kMillisecond);

}  // namespace
