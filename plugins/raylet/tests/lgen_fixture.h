// The generator tests' model files, callbacks and file reading: a base model
// written as a version-521 3DA in a fresh data folder with its LMaps folder,
// and a lightmap manager naming the output there.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/model/image3da.h"
#include "engine/model/testing/test3da_writer.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "platform/filesystem/filesystem.h"
#include "platform/host/engine.h"
#include "testkit/testkit.h"
#include "plugins/raylet/bitmaps_cache.h"
#include "plugins/raylet/lgen.h"
#include "shared/ImageLib/raw_image.h"

namespace lgen_test {

// 98 x 48 units in y = 0 (x 0..98, z 0..48), normal +y, two triangles.
inline Test3DAWriter::Node QuadNode(const std::string& name = "Quad_0") {
  Test3DAWriter::Node node;
  node.name = name;
  Test3DAWriter::SubMesh sub;
  sub.vertexCount = 4;
  sub.positions = {0, 0, 0, 0, 0, 48, 98, 0, 48, 98, 0, 0};
  sub.normals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  sub.uv[0] = {0, 0, 0, 1, 1, 1, 1, 0};
  sub.list = {0, 1, 2, 0, 2, 3};
  node.subMeshes.push_back(sub);
  return node;
}

// A unit cube of 12 triangles, 4 vertices per side with the side's normal.
inline Test3DAWriter::Node CubeNode(const std::string& name = "Cube_0") {
  Test3DAWriter::Node node;
  node.name = name;
  Test3DAWriter::SubMesh sub;
  // Per side: normal, then two axes u, v with u x v = normal.
  const float sides[6][3][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (const auto& side : sides) {
    const uint16_t first = static_cast<uint16_t>(sub.vertexCount);
    for (int corner = 0; corner < 4; ++corner) {
      const float a = corner == 1 || corner == 2 ? 0.5f : -0.5f;
      const float b = corner >= 2 ? 0.5f : -0.5f;
      for (int c = 0; c < 3; ++c) {
        sub.positions.push_back(side[0][c] * 0.5f + side[1][c] * a + side[2][c] * b);
        sub.normals.push_back(side[0][c]);
      }
      ++sub.vertexCount;
    }
    for (const int k : {0, 1, 2, 0, 2, 3}) sub.list.push_back(static_cast<uint16_t>(first + k));
  }
  node.subMeshes.push_back(sub);
  return node;
}

inline const float* Identity(void*, int) {
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return identity;
}

// A patch record of a lightmap file as read back.
struct ReadPatch {
  uint32_t width = 0, height = 0, group = 0;
  std::vector<uint16_t> faces;
  std::vector<uint8_t> texels;
};

// One block of a lightmap file as read back.
struct Block {
  std::string name;
  S3DANode node;
  std::vector<ReadPatch> patches;
};

struct LmapFile {
  bool ok = false;
  uint32_t id = 0, tag = 0;
  std::vector<Block> blocks;
};

// The occlusion callback of a test: a std::function over the same arguments.
using Occluder = std::function<bool(const Vector3* from, Vector3* to, int flag, const STraceSurface** surface,
                                    float* uv)>;
inline bool CallOccluder(void* context, const Vector3* from, Vector3* to, int flag,
                         const STraceSurface** surface, float* uv) {
  return (*static_cast<Occluder*>(context))(from, to, flag, surface, uv);
}

// Every block of the file with the engine's block readers.
inline LmapFile ReadLmapFile(const std::string& path) {
  LmapFile out;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return out;
  LightmapFileReader in(file.get());
  if (!in.U32(&out.id) || !in.U32(&out.tag)) return out;
  LightmapReadBuffer buffer;
  std::vector<SLightmapPatch> patches;
  std::vector<uint16_t> faces;
  while (in.Fits(1)) {
    Block block;
    char name[kLightmapNameSize + 1] = {};
    const auto keep = [&block](const SLightmapPatch& patch) {
      block.patches.emplace_back().texels.assign(patch.texels, patch.texels + size_t{patch.width} * patch.height * 3);
    };
    if (!in.Read(name, kLightmapNameSize) || !ReadLightmapSubMeshes(in, &block.node) ||
        !ReadLightmapPatches(in, buffer, &patches, &faces, keep))
      return out;
    block.name = name;
    for (size_t p = 0; p < patches.size(); ++p) {
      ReadPatch& read = block.patches[p];
      read.width = patches[p].width;
      read.height = patches[p].height;
      read.group = patches[p].group;
      read.faces.assign(faces.begin() + patches[p].firstFace,
                        faces.begin() + patches[p].firstFace + patches[p].faceCount);
    }
    out.blocks.push_back(std::move(block));
  }
  out.ok = true;
  return out;
}

class GenerateTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    previousVersion_ = Get3DAProgramVersion();
    Set3DAProgramVersion(k3DALightmapVersion);
    ASSERT_TRUE(FS_add_source(dir().c_str(), 0, 0, 0));
    ASSERT_EQ(mkdir(Path("LMaps").c_str(), 0700), 0);
    manager.Init(false);
    manager.SetEnabled(true);
    manager.SetLevelDir((dir() + "/").c_str());
  }
  void TearDown() override {
    manager.Shutdown();
    BitmapsCache::Clear();
    Set3DAProgramVersion(previousVersion_);
    testkit::DataDirTest::TearDown();
  }

  using Corruption = std::function<void(std::vector<uint8_t>& file, const Test3DAWriter& writer)>;

  // Writes the base model "<name>.3da" (changed by `corrupt` when given);
  // returns the model description with one lit entity per node.
  SLGenModel WriteModel(const std::vector<Test3DAWriter::Node>& nodes, const std::string& name = "Quad",
                        uint32_t version = k3DALightmapVersion, const Corruption& corrupt = nullptr) {
    Test3DAWriter writer(version);
    writer.AddMaterial("plain.mtl");
    SLGenModel model{name + ".3da", {}};
    for (const auto& node : nodes) {
      writer.AddNode(node);
      model.entities.push_back({node.name, 1, 1});
    }
    std::vector<uint8_t> bytes = writer.Build();
    if (corrupt) corrupt(bytes, writer);
    Test3DAWriter::WriteFile(bytes, Path(model.basePath));
    return model;
  }

  // A generator with the manager, an identity Xform and `occluder` (when
  // given) set.
  void Configure(CLGen* gen) {
    gen->SetLightmapManager(&manager);
    gen->SetXformCallback(Identity, nullptr);
    gen->SetOcclusionCallback(CallOccluder, &occluder);
  }

  // The directional light of the lit quad: straight down, (0.5, 0.25, 0.125).
  static SLGenLight DownLight() {
    SLGenLight light;
    light.type = 2;
    light.direction = {0, -1, 0};
    light.position = {0, 1e6f, 0};
    light.colour = {0.5f, 0.25f, 0.125f};
    return light;
  }

  std::string OutputPath(const std::string& model = "Quad", int id = 7) const {
    return Path("LMaps/" + model + "_" + std::to_string(id) + ".lmap");
  }

  std::string Log() const {
    return testkit::PathExists(Path("crash.log")) ? testkit::ReadFile(Path("crash.log")) : std::string();
  }

  static LmapFile ReadLmap(const std::string& path) { return ReadLmapFile(path); }

  // Runs the generator, expecting success, and reads its file back.
  LmapFile GenerateFile(CLGen& gen, const SLGenModel& model, int id = 7) {
    EXPECT_EQ(gen.Generate(id, model), LGEN_DONE);
    LmapFile file = ReadLmap(OutputPath(model.basePath.substr(0, model.basePath.size() - 4), id));
    EXPECT_TRUE(file.ok);
    return file;
  }

  static std::vector<std::string> BlockNames(const LmapFile& file) {
    std::vector<std::string> names;
    for (const Block& block : file.blocks) names.push_back(block.name);
    return names;
  }

  // A w x h A8R8G8B8 texture file of `rgba` pixels (R, G, B, A each).
  std::string WriteTexture(const std::string& name, unsigned w, unsigned h, const std::vector<uint8_t>& rgba) {
    CRawImage image;
    EXPECT_TRUE(image.Create(IMG_A8R8G8B8, w, h, 1, false, false));
    for (size_t p = 0; p < size_t{w} * h; ++p) {
      uint8_t* px = image.levels[0][0] + p * 4;
      px[0] = rgba[p * 4 + 2];
      px[1] = rgba[p * 4 + 1];
      px[2] = rgba[p * 4 + 0];
      px[3] = rgba[p * 4 + 3];
    }
    const std::string path = Path(name);
    EXPECT_TRUE(SaveImage(&image, path.c_str()));
    return path;
  }

  CLightmapMgr manager;
  Occluder occluder = [](const Vector3*, Vector3*, int, const STraceSurface**, float*) { return false; };

 private:
  uint32_t previousVersion_ = k3DAViewerVersion;
};

}  // namespace lgen_test
