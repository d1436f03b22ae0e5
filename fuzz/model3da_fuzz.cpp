// Decodes arbitrary bytes as a 3DA model image and as collision sections,
// then reads what was decoded: bone matrices, boxes, the first elements of
// every array, surface remapping.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/base/byte_view.h"
#include "engine/model/collision3da.h"
#include "engine/model/image3da.h"
#include "shared/log/engine_exception.h"

namespace {

volatile float g_sink;

void ReadView(const View3DA& view) {
  try {
    const size_t count = view.Count() < 64 ? view.Count() : 64;
    for (size_t i = 0; i < count; ++i) {
      for (size_t at = 0; at + 4 <= view.ElementSize(); at += 4) g_sink = view.F32(i, at);
      if (view.ElementSize() >= 2) g_sink = view.U16(i);
    }
  } catch (const CEngineException&) {
    // An array out of range is refused when read.
  }
}

void Model(const uint8_t* data, size_t size) {
  Image3DA image(std::vector<uint8_t>(data, data + size));
  if (!Relocate3DA(image, k3DALightmapVersion)) return;
  for (size_t n = 0; n < image.nodes().size(); ++n) {
    const S3DANode& node = image.nodes()[n];
    try {
      g_sink = Compute3DABoneMatrix(image, n).m[3][0];
    } catch (const CEngineException&) {
      // A parent at or after its child.
    }
    float minimum[3];
    float maximum[3];
    Compute3DABox(node, minimum, maximum);
    for (const S3DASubMesh& mesh : node.subMeshes) {
      ReadView(mesh.listIndices);
      ReadView(mesh.stripIndices);
      for (const View3DA& array : mesh.arrays) ReadView(array);
    }
  }
}

void Blob(const uint8_t* data, size_t size) {
  CollisionBlob3DA blob(std::vector<uint8_t>(data, data + size));
  if (!Relocate3DACollision(blob)) return;
  const uint16_t table[3] = {0x0101, 0x0202, 0x0303};
  Remap3DACollisionSurfaces(blob, table, 3);
}

// A kind-2 section at file offset `position`: its header, then the blocks.
void Trees(const uint8_t* data, size_t size, uint32_t position) {
  if (size < 16) return;
  const ByteView view(data, size);
  CollisionTreeSizes3DA sizes;
  sizes.sizeA = view.U32At(0);
  sizes.sizeB = view.U32At(4);
  sizes.recordCount = view.U32At(8);
  sizes.sizeC = view.U32At(12);
  const uint64_t lengths[3] = {sizes.sizeA, sizes.sizeB, sizes.recordCount ? sizes.sizeC : 0};
  std::vector<uint8_t> blocks[3];
  size_t at = 16;
  for (int b = 0; b < 3; ++b) {
    if (lengths[b] > size - at) return;  // a short read
    blocks[b].assign(data + at, data + at + lengths[b]);
    at += lengths[b];
  }
  CollisionTrees3DA trees;
  trees.SetBlocks(std::move(blocks[0]), std::move(blocks[1]), std::move(blocks[2]));
  Relocate3DACollisionTrees(&trees, sizes, position);
  Free3DACollision(&trees);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Set3DAProgramVersion(k3DAViewerVersion);
  Model(data, size);
  // The collision section behind the image, or the whole input.
  size_t start = 0;
  if (size >= 68) {
    const uint32_t imageSize = ByteView(data, size).U32At(64);
    if (imageSize <= size) start = imageSize;
  }
  Blob(data + start, size - start);
  Trees(data + start, size - start, static_cast<uint32_t>(start));
  return 0;
}
