// A user's whole lightmap session in the runner: lights of every type, the
// property tabs, object and terrain bakes, a lighting model, Cancel during a
// run, the level saved, loaded and baked again.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "testkit/child_run.h"
#include "testkit/testkit.h"
#include "plugins/raylet/lighting_model.h"
#include "plugins/raylet/tests/object_run_fixture.h"
#include "shared/ImageLib/image_lib.h"

namespace {

using Raylet::CLightingModel;
using testing_raylet::WriteModel;

class RunnerSession : public testkit::DataDirTest {
 protected:
  // Runs `script` in the folder "runner" holding Cube.3da, Quad.3da (98 x
  // 48 at y 0) and Slab.3da (20 x 2 x 20 around its origin).
  testkit::ChildRun Run(const std::string& script) {
    std::filesystem::create_directories(Path("runner"));
    const uint32_t version = Get3DAProgramVersion();
    Set3DAProgramVersion(k3DALightmapVersion);
    WriteModel(Path("runner/Cube.3da"), lgen_test::CubeNode());
    WriteModel(Path("runner/Quad.3da"), lgen_test::QuadNode());
    Test3DAWriter::Node slab = lgen_test::CubeNode("Slab_0");
    for (size_t i = 0; i < slab.subMeshes[0].positions.size(); ++i)
      slab.subMeshes[0].positions[i] *= i % 3 == 1 ? 2.0f : 20.0f;
    WriteModel(Path("runner/Slab.3da"), slab);
    Set3DAProgramVersion(version);
    testkit::WriteFile(Path("runner/run.script"), script);
    return testkit::RunChild(Path("runner"), {EDITORHOST_RUN, "--script", "run.script", RAYLET_PLUGIN});
  }
  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

// The level every session starts from: a terrain, the sun above the horizon,
// a cube model and an omni and a spot light over it, the spot made in the
// light tab.
const char* const kLevel = R"(start
terrain 100 10 100 4 4
sun 0.2 1 0.1
object Model 0x4001 50 1 50 name box model Cube.3da entity Cube_0
object LightEditorObject 0x4002 50 6 50 name omni
object LightEditorObject 0x4002 52 6 50 name spot dir 0 -1 0
select spot
tabs
choose dialog 1648 1
text dialog 1650 60
text dialog 1649 30
text dialog 1705 40
commit
select omni
tabs
answer colour 255 204 102
click dialog 1703
commit
attach omni box
attach spot box
)";

TEST_F(RunnerSession, LightsBakesModelsSaveLoadAndBakeAgain) {
  const std::string script = std::string(kLevel) + R"(
# the object bake from the object tab
select box
tabs
modal advance 500
click dialog 1696
# the terrain bake from the terrain tab
select Level
tabs
text dialog 1690 terrain.tga
text dialog 1692 8
text dialog 1693 8
modal advance 500
click dialog 1696
# the cube's lights as a lighting model, loaded onto a twin
select box
tabs
answer input lamps
click dialog 1740
object Model 0x4001 20 1 20 name twin model Cube.3da entity Cube_0
select twin
tabs
click dialog 1741
# Cancel during a bake of both
select box twin
tabs
modal advance 500
modal post 1733
click dialog 1696
save-level level.map
load-level level.map
dump objects
# baked again after the load
select box twin
tabs
modal advance 500
click dialog 1696
select Level
tabs
modal advance 500
click dialog 1696
)";
  const testkit::ChildRun run = Run(script);
  ASSERT_EQ(run.status, 0) << run.Report();
  // The tabs of each selection: the light twice, then the lighting tabs.
  EXPECT_EQ(run.out.rfind("tab Light\ntab Light\ntab Lighting\n", 0), 0u) << run.Report();
  // Bakes: the first, the one cancelled during its first object, the one after the load.
  const std::string baked = "Lightmaps generated successfully for ";
  const size_t first = run.err.find(baked + "1 of total 1 objects");
  const size_t cancelled = run.err.find(baked + "0 of total 1 objects\nGeneration was cancelled.", first);
  const size_t again = run.err.find(baked + "2 of total 2 objects", cancelled);
  EXPECT_TRUE(first != std::string::npos && cancelled != std::string::npos && again != std::string::npos)
      << run.Report();
  EXPECT_EQ(run.err.find("not generated"), std::string::npos) << run.Report();
  EXPECT_EQ(run.err.find("could not be saved"), std::string::npos) << run.Report();
  EXPECT_EQ(run.log.find("cannot open base file"), std::string::npos) << run.Report();
  EXPECT_EQ(Count(run.log, "Tracing terrain done."), 2) << run.Report();
  // After the load: the four lights (two from the model, under the twin) and both cubes.
  EXPECT_EQ(Count(run.out, " LightEditorObject \""), 4) << run.Report();
  EXPECT_NE(run.out.find("Model \"twin\""), std::string::npos);

  EXPECT_EQ(CLightingModel::GetLightingModelName(Path("runner/Cube_0.lmf").c_str()), "lamps");
  for (int id : {2, 12}) EXPECT_TRUE(testkit::PathExists(Path("runner/LMaps/Cube_" + std::to_string(id) + ".lmap")));
  std::unique_ptr<CRawImage> terrain(CImageLib::Load(Path("runner/terrain.tga").c_str()));
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->width, 8u);
  EXPECT_EQ(terrain->height, 8u);
  // A corner texel, far from the omni and the spot, lit by the sun above the
  // horizon: its white light at about 1 / 1.025 of full.
  ASSERT_EQ(terrain->format, IMG_R8G8B8);
  const uint8_t* corner = terrain->levels[0][0];
  for (int channel = 0; channel < 3; ++channel) EXPECT_GE(static_cast<int>(corner[channel]), 240) << channel;
}

// A slab 10 units above a plane under an omni light shadows the plane: the
// texels under it come out darker than those beside it, in the terrain bake
// (the terrain as the plane) and in the object bake (a quad model as it).
TEST_F(RunnerSession, AModelObjectShadowsWhatLiesUnderIt) {
  const char* const kTerrainBake = R"(start
terrain 100 10 100 4 4
object Model 0x4001 50 10 50 name slab flags 8 model Slab.3da entity Slab_0
object LightEditorObject 0x4002 50 30 50 name omni
select Level
tabs
text dialog 1690 terrain.tga
text dialog 1692 20
text dialog 1693 20
modal advance 500
click dialog 1696
)";
  const testkit::ChildRun terrainRun = Run(kTerrainBake);
  ASSERT_EQ(terrainRun.status, 0) << terrainRun.Report();
  std::unique_ptr<CRawImage> terrain(CImageLib::Load(Path("runner/terrain.tga").c_str()));
  ASSERT_NE(terrain, nullptr);
  ASSERT_EQ(terrain->width, 20u);
  const uint8_t* texels = terrain->levels[0][0];
  // Texel (column, row) brightness; the slab lies over the middle, the light
  // above it, so the texels 30 units to either side are lit alike.
  auto at = [&](unsigned column, unsigned row) {
    const uint8_t* p = texels + (row * terrain->width + column) * 3;
    return p[0] + p[1] + p[2];
  };
  EXPECT_LT(at(10, 10), at(16, 10)) << terrainRun.Report();
  EXPECT_LT(at(10, 10), at(4, 10));
  EXPECT_LT(at(10, 10), at(10, 16));

  const char* const kObjectBake = R"(start
object Model 0x4001 0 0 0 name plane model Quad.3da entity Quad_0
object Model 0x4001 49 10 24 name slab flags 8 model Slab.3da entity Slab_0
object LightEditorObject 0x4002 49 30 24 name omni
select plane
tabs
modal advance 500
click dialog 1696
)";
  const testkit::ChildRun objectRun = Run(kObjectBake);
  ASSERT_EQ(objectRun.status, 0) << objectRun.Report();
  const lgen_test::LmapFile file = lgen_test::ReadLmapFile(Path("runner/LMaps/Quad_2.lmap"));
  ASSERT_TRUE(file.ok) << objectRun.Report();
  const lgen_test::ReadPatch& patch = file.blocks.at(0).patches.at(0);
  ASSERT_GE(patch.width, 3u);
  ASSERT_GE(patch.height, 3u);
  auto texel = [&](uint32_t column, uint32_t row) {
    const uint8_t* p = patch.texels.data() + (row * patch.width + column) * 3;
    return p[0] + p[1] + p[2];
  };
  // The middle lies under the slab; the corners lie beside it.
  const int middle = texel(patch.width / 2, patch.height / 2);
  EXPECT_LT(middle, texel(0, 0)) << objectRun.Report();
  EXPECT_LT(middle, texel(patch.width - 1, patch.height - 1));
}

// A 256 x 256 terrain bake with the sun traces millions of segments; the
// runner's call record keeps a bounded part of them and counts the rest.
TEST_F(RunnerSession, ASunBakeKeepsABoundedCallRecord) {
  const testkit::ChildRun run = Run(R"(start
terrain 100 10 100 4 4
sun 0.3 1 0.2
select Level
tabs
text dialog 1690 terrain.tga
text dialog 1692 256
text dialog 1693 256
modal advance 500
click dialog 1696
)");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Count(run.log, "Tracing terrain done."), 1) << run.log;
  const std::string traces = "\nIEngineLevel::TraceSegment: ";
  const size_t at = run.out.find(traces);
  ASSERT_NE(at, std::string::npos) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
  EXPECT_GT(std::stoull(run.out.substr(at + traces.size())), 1000000u);  // calls not kept
  EXPECT_EQ(Count(run.out, "IEngineLevel::TraceSegment()\n"), 10000);
  EXPECT_LT(Count(run.out, "\n"), 40000);
  EXPECT_LT(run.out.size(), 4u << 20);
}

}  // namespace
