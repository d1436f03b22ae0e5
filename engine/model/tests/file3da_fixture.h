// Fixture of the model loader tests: the renderer on the recording device
// with a default material and a plain textured one, models written into
// the data folder by the 3DA writer, and checks that nothing is left
// behind.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/model/file3da.h"
#include "engine/model/file3da_mgr.h"
#include "engine/model/image3da.h"
#include "engine/model/testing/test3da_writer.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/surface_pool.h"
#include "engine/renderer/tests/shader_mgr_fixture.h"
#include "engine/renderer/vertex_banks.h"

namespace model_test {

class ModelLoadTest : public renderer_test::ShaderMgrTest {
 protected:
  // Starts the device with "default.mat" and "plain.mat" (positions and one
  // set of texture coordinates) written; `flags` as Initialize takes them.
  void Begin(int flags = 0) {
    Write("default.mat", "Shader() { Pass() { } }\r\n");
    Write("plain.mat", "Shader() { Stream(\"texcoord\", 0) Pass() { } }\r\n");
    Write("r_init.scr", std::string(renderer_test::kInitScript) + "DefaultMaterial(\"default.mat\")\n");
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, flags));
    renderer_test::ReleaseStartUpSurfaces();
    logMark_ = Log().size();
  }
  void TearDown() override {
    g_File3DAMgr.Shutdown();
    EXPECT_EQ(g_SurfacePool.Live(), 0);
    EXPECT_EQ(g_VBManager.NumBanks(), 0);
    EXPECT_EQ(g_IBManager.NumBanks(), 0);
    EXPECT_EQ(g_iVertexBufferBytes, 0);
    EXPECT_EQ(g_iSystemCopyBytes, 0);
    for (const SMaterial* m : g_MaterialMgr.Materials())
      EXPECT_TRUE(m == g_MaterialMgr.DefaultMaterial()) << m->name << " still held";
    ShaderMgrTest::TearDown();
  }

  // A sub-mesh of a triangle list over `vertices` vertices, every array filled.
  static Test3DAWriter::SubMesh Mesh(uint32_t material, uint32_t vertices, uint32_t listCount = 3) {
    Test3DAWriter::SubMesh m;
    m.material = material;
    m.vertexCount = vertices;
    for (uint32_t k = 0; k < listCount; ++k) m.list.push_back(static_cast<uint16_t>(k % vertices));
    for (uint32_t v = 0; v < vertices; ++v) {
      for (int c = 0; c < 3; ++c) {
        m.positions.push_back(v + 0.1f * c);
        m.tangents.push_back(v + 0.2f * c);
        m.normals.push_back(v + 0.3f * c);
      }
      for (int c = 0; c < 4; ++c) m.colours.push_back(static_cast<uint8_t>(10 * v + c));
      for (int u = 0; u < 4; ++u) {
        m.uv[u].push_back(0.25f * u + 0.01f * v);
        m.uv[u].push_back(0.5f);
      }
      m.blend.push_back({{0, 1, 2, 3}, {16384, 16384, 0, 0}});
    }
    return m;
  }

  static Test3DAWriter::Node MeshNode(const std::string& name, uint32_t type = 1, uint16_t parent = 0xFFFF) {
    Test3DAWriter::Node n;
    n.type = type;
    n.name = name;
    n.parent = parent;
    n.boxB[0] = n.boxB[1] = n.boxB[2] = 1.0f;
    return n;
  }

  // A model with one material and one mesh node named Body_0.
  static Test3DAWriter Box(const std::string& material = "plain.mat") {
    Test3DAWriter w;
    w.AddMaterial(material);
    Test3DAWriter::Node n = MeshNode("Body_0");
    n.subMeshes.push_back(Mesh(0, 4, 6));
    w.AddNode(n);
    return w;
  }

  void WriteModel(const std::string& path, Test3DAWriter& writer) {
    std::filesystem::create_directories(std::filesystem::path(Path(path)).parent_path());
    Test3DAWriter::WriteFile(writer.Build(), Path(path));
  }
};

}  // namespace model_test
