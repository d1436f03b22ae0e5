// Reads arbitrary bytes as a lightmap file through a temporary file: the
// header, then block after block for the name each block carries, with
// remapping of every sub-mesh read and an upload; once as read and once with
// every patch halved.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/model/image3da.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "platform/win32/msgbox.h"

namespace {

void Remap(const CLightmapMgr& mgr, const S3DANode& node) {
  for (size_t s = 0; s < node.subMeshes.size(); ++s) {
    const S3DASubMesh& mesh = node.subMeshes[s];
    const uint32_t vertices = mesh.vertexCount < 4096 ? mesh.vertexCount : 4096;
    const uint32_t count = mesh.listIndices.Count() < 4096 ? mesh.listIndices.Count() : 4096;
    std::vector<float> set3(size_t{vertices} * 2);
    for (uint32_t v = 0; v < vertices; ++v) {
      set3[2 * v] = mesh.arrays[ARRAY3DA_UV3].F32(v, 0);
      set3[2 * v + 1] = mesh.arrays[ARRAY3DA_UV3].F32(v, 4);
    }
    std::vector<uint16_t> indices(count);
    for (uint32_t i = 0; i < count; ++i) indices[i] = mesh.listIndices.U16(i);
    volatile int bank = mgr.GetSubMeshBank(static_cast<int>(s));
    (void)bank;
    mgr.Remap(static_cast<int>(s), set3.data(), vertices, indices.data(), count);
  }
}

void Load(FILE* file, unsigned reduction) {
  CLightmapMgr mgr;
  mgr.Init(false);
  mgr.SetReductionCount(reduction);
  std::rewind(file);
  if (mgr.LoadHeader(file) >= 0) {
    for (;;) {
      // Ask for the node the next block names.
      char name[kLightmapNameSize + 1] = {};
      const long at = std::ftell(file);
      if (std::fread(name, 1, kLightmapNameSize, file) != kLightmapNameSize) break;
      std::fseek(file, at, SEEK_SET);
      const std::unique_ptr<S3DANode> node = mgr.LoadEntity(file, "fuzz.3da", name);
      if (!node) break;
      Remap(mgr, *node);
    }
    mgr.FlushBanks();
  }
  mgr.Shutdown();
  headless::ClearMessageBoxes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::tmpfile();
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fflush(file);
  Load(file, 0);
  Load(file, 1);
  std::fclose(file);
  return 0;
}
