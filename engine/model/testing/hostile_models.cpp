#include "engine/model/testing/hostile_models.h"

#include "engine/model/testing/test3da_writer.h"

namespace {

HostileModel Make(const char* what, uint32_t vertexCount, uint32_t instances) {
  HostileModel m;
  m.what = what;
  m.vertexCount = vertexCount;
  m.instances = instances;
  const std::string stem = "hostile_" + std::to_string(instances);
  m.materialName = stem + ".mat";
  if (instances == 0) {
    m.materialText = "Shader() { Pass() { } }\r\n";
  } else {
    m.shaderName = stem + ".vsh";
    m.materialText = "Shader() { Pass() { VertexShader(\"" + m.shaderName + "\") } }\r\n";
    m.shaderText = "instances(" + std::to_string(instances) +
                   ", 0)\r\nvshader(\"\r\nvs_1_1\r\ndcl_position v0\r\nmov oPos, v0\r\n\")\r\n";
  }

  Test3DAWriter w;
  w.AddMaterial(m.materialName);
  Test3DAWriter::Node node;
  node.name = "Body_0";
  node.boxB[0] = node.boxB[1] = node.boxB[2] = 1.0f;
  Test3DAWriter::SubMesh sub;
  sub.vertexCount = vertexCount;
  sub.list = {0, 1, 2};
  // A byte a vertex the decoder accepts, in an array nothing reads, so that
  // the file is large enough for the count and the arrays are found missing
  // only when surfaces are built.
  if (vertexCount <= 0x10000) sub.unread.assign(vertexCount, 0);
  node.subMeshes.push_back(sub);
  w.AddNode(node);
  m.file = w.Build();
  return m;
}

}  // namespace

std::vector<HostileModel> HostileModels() {
  return {Make("vertex count past 16-bit indices, 64 instances", 0x04000001, 64),
          Make("vertex count 0xFFFFFFFF", 0xFFFFFFFF, 1),
          Make("65,536 vertices without arrays", 0x10000, 0)};
}
