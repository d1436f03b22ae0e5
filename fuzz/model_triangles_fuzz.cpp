// Arbitrary bytes as the 3DA model of a runner object: the triangles of
// every mesh node it names, placed by a turned and moved world matrix.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/image3da.h"
#include "editorhost/model_triangles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  SLoadedModel model;
  Image3DA image(bytes);
  if (Relocate3DA(image, k3DALightmapVersion)) {
    for (const S3DANode& node : image.nodes()) {
      SLoadedEntity entity;
      entity.name = node.name;
      entity.nodeType = static_cast<int>(node.type);
      entity.bundleCount = 1;
      const float world[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 6, 7, 1};
      std::copy(world, world + 16, entity.world);
      model.entities.push_back(entity);
    }
  }
  model.entities.push_back({"no such node", 1, 1, {}});
  std::vector<TraceTriangle> triangles;
  std::string error;
  editorhost::ModelTriangles(bytes, model, &triangles, &error);
  model.entities.pop_back();
  editorhost::ModelTriangles(bytes, model, &triangles, &error);
  return 0;
}
