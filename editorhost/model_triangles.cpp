#include "editorhost/model_triangles.h"

#include <strings.h>

#include "engine/model/image3da.h"

namespace editorhost {

namespace {

const S3DANode* FindMeshNode(const Image3DA& image, const std::string& name) {
  for (const S3DANode& node : image.nodes())
    if (node.type == NODE3DA_MESH && strcasecmp(node.name.c_str(), name.c_str()) == 0) return &node;
  return nullptr;
}

// A view holding at least `count` elements of `size` bytes that reads
// without throwing.
bool Readable(const View3DA& view, uint32_t size, uint32_t count) {
  return !view.Empty() && view.InRange() && view.ElementSize() == size && view.Count() >= count;
}

// The sub-mesh's triangles as vertex index triples: the list, then the
// strip (degenerate strip triangles left out). False for an index at or
// past the vertex count or an index array that does not read.
bool IndexTriples(const S3DASubMesh& sub, std::vector<uint32_t>* triples) {
  triples->clear();
  for (const View3DA* indices : {&sub.listIndices, &sub.stripIndices}) {
    if (indices->Empty()) continue;
    if (!Readable(*indices, 2, indices->Count())) return false;
    const uint32_t count = indices->Count();
    const bool strip = indices == &sub.stripIndices;
    for (uint32_t t = 0; t + 2 < count; t += strip ? 1 : 3) {
      const uint32_t a = indices->U16(t), b = indices->U16(t + 1), c = indices->U16(t + 2);
      if (a >= sub.vertexCount || b >= sub.vertexCount || c >= sub.vertexCount) return false;
      if (strip && (a == b || b == c || a == c)) continue;
      triples->insert(triples->end(), {a, b, c});
    }
  }
  return true;
}

}  // namespace

bool ModelTriangles(const std::vector<uint8_t>& bytes, const SLoadedModel& model, std::vector<TraceTriangle>* out,
                    std::string* error) {
  Image3DA image(bytes);
  // The lightmap exporter's version as well as the program's own.
  if (!Relocate3DA(image, k3DALightmapVersion)) {
    *error = "not a 3DA model this program reads";
    return false;
  }
  std::vector<TraceTriangle> made;
  std::vector<uint32_t> triples;
  for (const SLoadedEntity& entity : model.entities) {
    if (entity.nodeType != NODE3DA_MESH) continue;
    const S3DANode* node = FindMeshNode(image, entity.name);
    if (!node) {
      *error = "no mesh node " + entity.name;
      return false;
    }
    const float* m = entity.world;
    for (const S3DASubMesh& sub : node->subMeshes) {
      const View3DA& positions = sub.arrays[ARRAY3DA_POSITIONS];
      if (sub.vertexCount == 0) continue;
      if (!Readable(positions, 12, sub.vertexCount) || !IndexTriples(sub, &triples)) {
        *error = "mesh node " + entity.name + " reads outside its arrays";
        return false;
      }
      const View3DA& uv = sub.arrays[ARRAY3DA_UV0];
      const bool hasUv = Readable(uv, 8, sub.vertexCount);
      for (size_t t = 0; t < triples.size(); t += 3) {
        TraceTriangle triangle{};
        for (int c = 0; c < 3; ++c) {
          const uint32_t v = triples[t + c];
          const float p[3] = {positions.F32(v, 0), positions.F32(v, 4), positions.F32(v, 8)};
          for (int k = 0; k < 3; ++k) triangle.corner[c][k] = p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k];
          if (hasUv) {
            triangle.uv[c][0] = uv.F32(v, 0);
            triangle.uv[c][1] = uv.F32(v, 4);
          }
        }
        made.push_back(triangle);
      }
    }
  }
  out->insert(out->end(), made.begin(), made.end());
  return true;
}

}  // namespace editorhost
