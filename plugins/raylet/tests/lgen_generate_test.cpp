// Whole runs of the generator: the file it writes, shadows, transparency,
// negative lights, cancelling and failures, and the engine reading it back.
#include <array>
#include <cmath>

#include "shared/log/engine_exception.h"

#include "plugins/raylet/tests/lgen_fixture.h"

namespace lgen_test {
namespace {

using Texel = std::array<uint8_t, 3>;  // B, G, R

constexpr Texel kLit{95, 127, 191};  // (0.5, 0.25, 0.125) + ambient 0.25
constexpr Texel kAmbient{63, 63, 63};

Texel TexelAt(const ReadPatch& patch, uint32_t row, uint32_t col) {
  const uint8_t* t = &patch.texels[(row * patch.width + col) * 3];
  return {t[0], t[1], t[2]};
}

// Expects every texel of row `row` of the single patch to be `want`.
void ExpectRow(const ReadPatch& patch, uint32_t row, const Texel& want) {
  for (uint32_t col = 0; col < patch.width; ++col)
    EXPECT_EQ(TexelAt(patch, row, col), want) << "row " << row << " col " << col;
}

// The lit quad's generator: the light straight down, ambient 0.25.
class QuadTest : public GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    model = WriteModel({QuadNode()});
    Configure(&gen);
    gen.SetAmbient(0.25f, 0.25f, 0.25f);
  }

  // Adds the light straight down to those already added, generates object 7
  // and reads the file back; its one patch.
  const ReadPatch& RunOnePatch() {
    gen.AddLight(DownLight());
    EXPECT_EQ(gen.Generate(7, model), LGEN_DONE);
    file = ReadLmap(OutputPath());
    EXPECT_TRUE(file.ok);
    EXPECT_EQ(file.blocks.size(), 1u);
    EXPECT_EQ(file.blocks.at(0).patches.size(), 1u);
    return file.blocks.at(0).patches.at(0);
  }

  SLGenModel model;
  CLGen gen;
  LmapFile file;
};

TEST_F(QuadTest, LitQuadGivesExactFile) {
  gen.SetOcclusionCallback(nullptr, nullptr);
  const ReadPatch& patch = RunOnePatch();
  EXPECT_EQ(file.id, 7u);
  EXPECT_EQ(file.tag, 0x12FE1001u);
  const Block& block = file.blocks[0];
  EXPECT_EQ(block.name, "Quad_0");
  ASSERT_EQ(block.node.subMeshes.size(), 1u);
  EXPECT_EQ(block.node.subMeshes[0].vertexCount, 4u);
  EXPECT_EQ(block.node.subMeshes[0].listIndices.Count(), 6u);
  EXPECT_EQ(patch.width, 6u);
  EXPECT_EQ(patch.height, 6u);
  EXPECT_EQ(patch.faces, (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(patch.group, 0u);
  for (uint32_t row = 0; row < 6; ++row) ExpectRow(patch, row, kLit);
  // The header starts the file; nothing is left beside it.
  const std::string bytes = testkit::ReadFile(OutputPath());
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x07\0\0\0\x01\x10\xFE\x12", 8));
  EXPECT_FALSE(testkit::PathExists(OutputPath() + ".tmp"));
  EXPECT_TRUE(gen.Lights().empty());
}

// The callback shadows samples whose world x is below 49 + the entity's
// shift: sample rows 2-3 (x = 36.5, 11.5). The matrix moves the samples the
// callback sees, and the omni light it moves into model space lights them
// the same either way.
TEST_F(QuadTest, ShadowedHalfInWorldSpace) {
  struct Case {
    float shift;
  };
  for (const Case c : {Case{0}, Case{1000}}) {
    SCOPED_TRACE(c.shift);
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, c.shift, 0, 0, 1};
    gen.SetXformCallback([](void* m, int) { return static_cast<const float*>(m); }, const_cast<float*>(world));
    std::vector<int> flags;
    occluder = [&](const Vector3*, Vector3* to, int flag, const STraceSurface**, float*) {
      flags.push_back(flag);
      return to->x < 49 + c.shift;
    };
    const ReadPatch& patch = RunOnePatch();
    ExpectRow(patch, 0, kLit);
    ExpectRow(patch, 1, kLit);
    ExpectRow(patch, 4, kAmbient);
    ExpectRow(patch, 5, kAmbient);
    EXPECT_EQ(flags, std::vector<int>(16, 0));  // "Quad_0" ends in '0': own shadows
  }
  // An omni light over the quad, placed in world space with the shift.
  std::vector<uint8_t> texels[2];
  for (int run = 0; run < 2; ++run) {
    const float shift = run * 1000.0f;
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, shift, 0, 0, 1};
    gen.SetXformCallback([](void* m, int) { return static_cast<const float*>(m); }, const_cast<float*>(world));
    gen.SetOcclusionCallback(nullptr, nullptr);
    SLGenLight omni;
    omni.type = 0;
    omni.position = {30 + shift, 60, 10};
    omni.colour = {0.2f, 0.2f, 0.2f};
    gen.AddLight(omni);
    texels[run] = RunOnePatch().texels;
  }
  EXPECT_EQ(texels[0], texels[1]);
  EXPECT_NE(texels[0], std::vector<uint8_t>(texels[0].size(), texels[0][0]));  // not uniform
}

TEST_F(GenerateTest, OwnShadowsOnlyOnNamesEndingInZero) {
  const SLGenModel model = WriteModel({QuadNode("Quad_1")});
  CLGen gen;
  Configure(&gen);
  gen.AddLight(DownLight());
  std::vector<int> flags;
  occluder = [&](const Vector3*, Vector3*, int flag, const STraceSurface**, float*) {
    flags.push_back(flag);
    return false;
  };
  EXPECT_EQ(gen.Generate(7, model), LGEN_DONE);
  EXPECT_EQ(flags, std::vector<int>(16, 1));
}

// Every ray from the light meets one surface halfway; the restart after it
// meets nothing. The surface's 1 x 1 texture decides.
TEST_F(QuadTest, TransparentHits) {
  struct Case {
    const char* what;
    STraceMaterial material;
    std::vector<uint8_t> rgba;  // empty: no texture file
    bool nearStart;             // the hit lies within 0.5 of the ray's start
    int mode;
    Texel want;
  };
  const Case cases[] = {
      {"blend tints", {0, 0, 0, 1}, {255, 0, 0, 128}, false, 1, {63, 63, 127}},
      {"alpha test fails", {1, 128, 4, 0}, {255, 255, 255, 0}, false, 1, kLit},
      {"alpha test passes", {1, 128, 4, 0}, {255, 255, 255, 200}, false, 1, kAmbient},
      {"hit at the start", {0, 0, 0, 0}, {}, true, 1, kLit},
      {"callback alone", {0, 0, 0, 1}, {255, 0, 0, 128}, false, 0, kAmbient},
      {"texture missing", {0, 0, 0, 1}, {}, false, 1, kAmbient},
      {"blend of alpha 0", {0, 0, 0, 1}, {0, 0, 0, 0}, false, 1, kLit},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    STraceSurface surface;
    surface.material = c.material;
    surface.textureName = Path("t" + std::to_string(n++) + ".tga");
    if (!c.rgba.empty()) WriteTexture(surface.textureName.substr(dir().size() + 1), 1, 1, c.rgba);
    occluder = [&](const Vector3* from, Vector3* to, int, const STraceSurface** hit, float* uv) {
      if (from->y < 0.9e6f) return false;  // restarted past the surface
      *to = c.nearStart ? Vector3{from->x + 0.25f, from->y - 0.25f, from->z}
                        : Vector3{from->x, from->y * 0.5f, from->z};
      if (hit) *hit = &surface;
      if (uv) uv[0] = uv[1] = 0.25f;
      return true;
    };
    gen.SetOcclusionMode(c.mode);
    const ReadPatch& patch = RunOnePatch();
    for (uint32_t row = 0; row < 6; ++row) ExpectRow(patch, row, c.want);
    EXPECT_EQ(BitmapsCache::Size(), 0u);  // cleared after the run
  }
  EXPECT_NE(Log().find("ERROR: BitmapsCache cannot read: " + Path("t5.tga") + ", (file corrupted?!)"),
            std::string::npos);
}

TEST_F(QuadTest, NegativeLightNeedsNoShadowTest) {
  int calls = 0;
  occluder = [&](const Vector3*, Vector3*, int, const STraceSurface**, float*) {
    ++calls;
    return true;  // the positive light is shadowed everywhere
  };
  SLGenLight dark = DownLight();
  dark.colour = {0.5f, 0.5f, 0.5f};
  dark.negative = 1;
  gen.AddLight(dark);
  gen.SetAmbient(0.1f, 0.1f, 0.1f);
  const ReadPatch& patch = RunOnePatch();
  for (uint32_t row = 0; row < 6; ++row) ExpectRow(patch, row, Texel{0, 0, 0});
  EXPECT_EQ(calls, 16);  // once per sample, for the positive light only
}

TEST_F(GenerateTest, FailuresAndCancelKeepTheOldFile) {
  struct Case {
    const char* what;
    std::function<int(CLGen&, SLGenModel&)> run;
    int status;
    const char* log;  // a line the log must hold
  };
  const Case cases[] = {
      {"cancel on the first patch",
       [](CLGen& gen, SLGenModel& model) {
         gen.SetProgressCallback([](void*, int) { return true; }, nullptr);
         return gen.Generate(7, model);
       },
       LGEN_CANCELLED, ""},
      {"base model missing",
       [](CLGen& gen, SLGenModel& model) {
         model.basePath = "Nothing.3da";
         return gen.Generate(7, model);
       },
       LGEN_FAILED, "CLGen::Generate(..): cannot open base file: 'Nothing.3da'"},
      {"viewer version",
       [this](CLGen& gen, SLGenModel&) {
         SLGenModel old = WriteModel({QuadNode()}, "Quad", k3DAViewerVersion);
         return gen.Generate(7, old);
       },
       LGEN_FAILED, "CLGen::Generate(..): cannot initialize base file: 'Quad.3da'"},
      {"positions outside the image",
       [this](CLGen& gen, SLGenModel&) {
         SLGenModel bad = WriteModel({QuadNode()}, "Quad", k3DALightmapVersion,
                                     [](std::vector<uint8_t>& file, const Test3DAWriter& writer) {
                                       Test3DAWriter::PatchU32(file, writer.layout().subMeshes[0][0] + 20,
                                                               static_cast<uint32_t>(file.size() - 8));
                                     });
         return gen.Generate(7, bad);
       },
       LGEN_FAILED, "CLGen::Generate(..): cannot initialize base file: 'Quad.3da'"},
      {"truncated",
       [this](CLGen& gen, SLGenModel&) {
         SLGenModel bad = WriteModel({QuadNode()}, "Quad", k3DALightmapVersion,
                                     [](std::vector<uint8_t>& file, const Test3DAWriter&) { file.resize(100); });
         return gen.Generate(7, bad);
       },
       LGEN_FAILED, "CLGen::Generate(..): cannot initialize base file: 'Quad.3da'"},
      {"no Xform",
       [](CLGen& gen, SLGenModel& model) {
         gen.SetXformCallback(nullptr, nullptr);
         return gen.Generate(7, model);
       },
       LGEN_FAILED, "CLGen::Generate(..): User func Xform not set!"},
      {"no lightmap manager",
       [](CLGen& gen, SLGenModel& model) {
         gen.SetLightmapManager(nullptr);
         return gen.Generate(7, model);
       },
       LGEN_FAILED, "CLGen::Generate(..): cannot open file: ''"},
      // A run that writes no block is no lightmap: the base model re-exported
      // with renamed nodes, or a model with no lit entity.
      {"the only entity renamed",
       [](CLGen& gen, SLGenModel& model) {
         model.entities = {{"Renamed_0", 1, 1}};
         return gen.Generate(7, model);
       },
       LGEN_FAILED, "CLGen::Generate(..): cannot find entity 'Renamed_0'. generation failed."},
      {"the only entity renamed, the log says the file is kept",
       [](CLGen& gen, SLGenModel& model) {
         model.entities = {{"Renamed_0", 1, 1}};
         return gen.Generate(7, model);
       },
       LGEN_FAILED, "CLGen::Generate(..): no lightmap block written for object 7; its lightmap file is kept"},
      {"no lit entity",
       [](CLGen& gen, SLGenModel& model) {
         model.entities = {{"Quad_0", 3, 1}, {"Quad_0", 1, 0}};
         return gen.Generate(7, model);
       },
       LGEN_FAILED, "CLGen::Generate(..): no entity of object 7 is lit; its lightmap file is kept"},
      {"no entity at all",
       [](CLGen& gen, SLGenModel& model) {
         model.entities.clear();
         return gen.Generate(7, model);
       },
       LGEN_FAILED, "CLGen::Generate(..): no entity of object 7 is lit; its lightmap file is kept"},
      {"unknown light type",
       [](CLGen& gen, SLGenModel& model) {
         SLGenLight odd;
         odd.type = 7;
         gen.AddLight(odd);
         EXPECT_THROW(gen.Generate(7, model), CEngineException);
         return LGEN_FAILED;
       },
       LGEN_FAILED, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SLGenModel model = WriteModel({QuadNode()});
    const std::string old = "an older lightmap";
    testkit::WriteFile(OutputPath(), old);
    CLGen gen;
    Configure(&gen);
    gen.AddLight(DownLight());
    EXPECT_EQ(c.run(gen, model), c.status);
    EXPECT_EQ(testkit::ReadFile(OutputPath()), old);
    EXPECT_FALSE(testkit::PathExists(OutputPath() + ".tmp"));
    EXPECT_NE(Log().find(c.log), std::string::npos) << Log();
  }
}

TEST_F(GenerateTest, CancelWithoutOldFileLeavesNone) {
  const SLGenModel model = WriteModel({CubeNode(), QuadNode()});
  CLGen gen;
  Configure(&gen);
  gen.AddLight(DownLight());
  std::vector<int> percents;
  gen.SetProgressCallback(
      [](void* seen, int percent) {
        auto& list = *static_cast<std::vector<int>*>(seen);
        list.push_back(percent);
        return list.size() == 3;
      },
      &percents);
  EXPECT_EQ(gen.Generate(7, model), LGEN_CANCELLED);
  EXPECT_EQ(percents, (std::vector<int>{16, 33, 50}));  // counter x 100 / 6 patches
  EXPECT_FALSE(testkit::PathExists(OutputPath()));
  EXPECT_FALSE(testkit::PathExists(OutputPath() + ".tmp"));
}

TEST_F(GenerateTest, OnlyLitEntitiesThatTheBaseHasGetBlocks) {
  SLGenModel model = WriteModel({QuadNode(), CubeNode()});
  model.entities = {{"Missing", 1, 1}, {"QUAD_0", 1, 1}, {"Cube_0", 1, 0}, {"Cube_0", 3, 1}, {"cube_0", 1, 2}};
  CLGen gen;
  Configure(&gen);
  std::vector<int> asked;
  gen.SetXformCallback(
      [](void* list, int entity) {
        static_cast<std::vector<int>*>(list)->push_back(entity);
        return Identity(nullptr, 0);
      },
      &asked);
  gen.AddLight(DownLight());
  EXPECT_EQ(BlockNames(GenerateFile(gen, model)), (std::vector<std::string>{"Quad_0", "Cube_0"}));
  EXPECT_EQ(asked, (std::vector<int>{1, 4}));  // the index counts every entity
  EXPECT_NE(Log().find("CLGen::Generate(..): cannot find entity 'Missing'. generation failed."), std::string::npos);
}

// The cube: 6 patches, 24 output vertices, set 3 of every face's corners
// inside its patch; the engine's loader reads the file back.
TEST_F(GenerateTest, CubeRoundTripsThroughTheEngineReader) {
  const SLGenModel model = WriteModel({CubeNode()}, "Cube");
  CLGen gen;
  Configure(&gen);
  gen.SetSmoothingAngle(0.7853982f);
  SLGenLight omni;
  omni.type = 0;
  omni.position = {3, 4, 5};
  gen.AddLight(omni);
  const LmapFile file = GenerateFile(gen, model, 12);
  ASSERT_EQ(file.blocks.size(), 1u);
  const S3DASubMesh& sub = file.blocks[0].node.subMeshes.at(0);
  EXPECT_EQ(sub.vertexCount, 24u);
  ASSERT_EQ(sub.listIndices.Count(), 36u);
  ASSERT_EQ(file.blocks[0].patches.size(), 6u);
  size_t faces = 0;
  for (const ReadPatch& patch : file.blocks[0].patches) {
    EXPECT_EQ(patch.width, 4u);  // 2 x 2 inside the border
    for (const uint16_t f : patch.faces)
      for (int c = 0; c < 3; ++c) {
        const uint16_t v = sub.listIndices.U16(f * 3u + c);
        for (int k = 0; k < 2; ++k) {
          const float uv = sub.arrays[ARRAY3DA_UV3].F32(v, 4 * k);
          EXPECT_GE(uv, 0.0f);
          EXPECT_LE(uv, 1.0f);
        }
      }
    faces += patch.faces.size();
  }
  EXPECT_EQ(faces, 12u);

  // The engine's own loader.
  FILE* f = std::fopen(OutputPath("Cube", 12).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(manager.LoadHeader(f), 12);
  const std::unique_ptr<S3DANode> node = manager.LoadEntity(f, model.basePath.c_str(), "cube_0");
  std::fclose(f);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->subMeshes.size(), 1u);
  const S3DASubMesh& loaded = node->subMeshes[0];
  ASSERT_EQ(loaded.vertexCount, 24u);
  // Every loaded position is a corner of the unit cube.
  for (uint32_t v = 0; v < 24; ++v)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(std::fabs(loaded.arrays[ARRAY3DA_POSITIONS].F32(v, 4 * c)), 0.5f);
  EXPECT_GE(manager.GetSubMeshBank(0), 0);
}

// A zero-area triangle and a NaN vertex normal among good faces: logged, no
// NaN anywhere in the file, the good faces keep their patch.
TEST_F(GenerateTest, DegenerateFacesLeaveNoNaN) {
  Test3DAWriter::Node node = QuadNode();
  auto& sub = node.subMeshes[0];
  sub.positions.insert(sub.positions.end(), {5, 0, 5, 5, 0, 5, 5, 0, 5});
  const float nan = std::nanf("");
  sub.normals.insert(sub.normals.end(), {0, 1, 0, 0, 1, 0, nan, nan, nan});
  sub.uv[0].insert(sub.uv[0].end(), {0, 0, 0, 0, 0, 0});
  sub.vertexCount = 7;
  sub.list.insert(sub.list.end(), {4, 5, 6});
  const SLGenModel model = WriteModel({node});
  CLGen gen;
  Configure(&gen);
  gen.AddLight(DownLight());
  const LmapFile file = GenerateFile(gen, model);
  EXPECT_NE(Log().find("invalid normal vector!"), std::string::npos);
  ASSERT_EQ(file.blocks.size(), 1u);
  ASSERT_EQ(file.blocks[0].patches.size(), 1u);
  EXPECT_EQ(file.blocks[0].patches[0].faces, (std::vector<uint16_t>{0, 1}));
  // Positions and lightmap coordinates are finite.
  const S3DASubMesh& out = file.blocks[0].node.subMeshes[0];
  for (const int array : {ARRAY3DA_POSITIONS, ARRAY3DA_UV3})
    for (uint32_t v = 0; v < out.vertexCount; ++v)
      for (uint32_t at = 0; at < out.arrays[array].ElementSize(); at += 4)
        EXPECT_TRUE(std::isfinite(out.arrays[array].F32(v, at))) << array << " " << v;
}

TEST_F(GenerateTest, NodesTheFileCannotHoldAreSkipped) {
  // Strip-only geometry, and a bumpy plane of 24 000 triangles each in a
  // patch of its own (tiny smoothing angle): 72 000 corners that do not weld
  // back and cannot be addressed by 16-bit indices.
  Test3DAWriter::Node strips = QuadNode("Strips_0");
  strips.subMeshes[0].list.clear();
  strips.subMeshes[0].strip = {0, 1, 3, 2};
  Test3DAWriter::Node many;
  many.name = "Many_0";
  Test3DAWriter::SubMesh sub;
  const int cols = 120, rows = 100;
  for (int z = 0; z <= rows; ++z)
    for (int x = 0; x <= cols; ++x) {
      const float bump = float((x * 73856093u ^ z * 19349663u) % 1000u) * 0.001f;
      sub.positions.insert(sub.positions.end(), {float(x), bump, float(z)});
      sub.normals.insert(sub.normals.end(), {0, 1, 0});
      ++sub.vertexCount;
    }
  for (int z = 0; z < rows; ++z)
    for (int x = 0; x < cols; ++x) {
      const int a = z * (cols + 1) + x, r = cols + 1;
      for (const int k : {a, a + r, a + r + 1, a, a + r + 1, a + 1}) sub.list.push_back(static_cast<uint16_t>(k));
    }
  many.subMeshes.push_back(sub);
  const SLGenModel model = WriteModel({strips, many, QuadNode()});
  CLGen gen;
  Configure(&gen);
  gen.SetSmoothingAngle(1e-4f);
  gen.AddLight(DownLight());
  EXPECT_EQ(BlockNames(GenerateFile(gen, model)), std::vector<std::string>{"Quad_0"});
  EXPECT_NE(Log().find("CLGen::Generate(..): 'Strips_0' has triangle strips only, skipped"), std::string::npos);
  EXPECT_NE(Log().find("CLGen::Generate(..): 'Many_0' has more than 65535 vertices in a sub-mesh, skipped"),
            std::string::npos);
}

}  // namespace
}  // namespace lgen_test
