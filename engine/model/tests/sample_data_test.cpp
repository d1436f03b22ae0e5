// The viewer's sample data: the renderer starts in a copy of data/ on the
// recording device (default and debug models from "r_init.scr") and every
// model of data/ loads with its materials and textures.
#include <gtest/gtest.h>

#include "engine/base/var_mgr.h"
#include "engine/model/file3da.h"
#include "engine/model/file3da_mgr.h"
#include "engine/renderer/tests/shader_mgr_fixture.h"
#include "testkit/d3d9_record.h"
#include "testkit/testkit.h"

namespace model_test {
namespace {

class SampleData : public renderer_test::ShaderMgrTest {
 protected:
  void SetUp() override {
    ShaderMgrTest::SetUp();
    ASSERT_TRUE(testkit::CopySampleData(dir()));
  }
  // As the viewer starts: the variables, then the renderer.
  void StartViewerRenderer() {
    StartRecording();
    ASSERT_NE(g_pVarMgr, nullptr);
    ASSERT_TRUE(g_pVarMgr->LoadScripted("data/varlist.scr"));
    ASSERT_TRUE(g_pD3DRenderer->Initialize(Window(), 800, 600, 32, 0, 0));
  }
  void TearDown() override {
    if (g_pVarMgr) g_pVarMgr->UnloadScripted("data/varlist.scr");
    ShaderMgrTest::TearDown();
  }
};

size_t Surfaces(const CFile3DA* model) {
  size_t n = 0;
  for (const auto& e : model->Entities()) n += e->bundles.size();
  return n;
}

TEST_F(SampleData, EveryModelLoadsWithItsMaterials) {
  StartViewerRenderer();
  ASSERT_NE(g_File3DAMgr.DefaultModel(), nullptr);
  for (const CFile3DA* debug : g_pRenderer->m_pDebugModels) {
    ASSERT_NE(debug, nullptr);
    EXPECT_NE(debug, g_File3DAMgr.DefaultModel());
    EXPECT_EQ(Surfaces(debug), 1u);
  }
  struct Case {
    const char* name;
    size_t entities, surfaces, skins;
    uint32_t collision;
  } cases[] = {
      {"models/cube.3da", 1, 1, 1, 0},    {"models/tank.3da", 4, 4, 2, 0},   {"models/arm.3da", 4, 3, 1, 0},
      {"models/skinned.3da", 3, 2, 1, 0}, {"models/crate.3da", 2, 1, 1, 1}, {"models/slab.3da", 1, 1, 1, 2},
  };
  std::vector<CFile3DA*> loaded;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFile3DA* model = g_File3DAMgr.LoadFile(c.name, 0, 10, 0, 0);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(c.entities == 1 || model != g_File3DAMgr.DefaultModel());
    EXPECT_EQ(model->Entities().size(), c.entities);
    EXPECT_EQ(Surfaces(model), c.surfaces);
    EXPECT_EQ(model->Skins().size(), c.skins);
    EXPECT_EQ(model->Collision() ? model->Collision()->kind : 0u, c.collision);
    loaded.push_back(model);
  }
  // Each drawn once, every level of detail, with the debug models.
  ASSERT_EQ(g_pD3DRenderer->BeginFrame(), D3D_OK);
  for (CFile3DA* model : loaded)
    for (int lod = 0; lod < 2; ++lod) model->Render(10, nullptr, nullptr, lod);
  for (CFile3DA* debug : g_pRenderer->m_pDebugModels) debug->Render(0, nullptr, nullptr, 0);
  const uint32_t queued = g_pD3DRenderer->m_uRequestCount;
  EXPECT_EQ(queued, 1u + 3u + 3u + 2u + 1u + 1u + 6u);  // Hull is drawn at no level
  EXPECT_GT(g_pD3DRenderer->FlushRenderList(true), 0);
  g_pD3DRenderer->EndFrame();
  const std::string log = Log();
  for (const char* bad : {"Cannot open", "Broken collision data", "Default mat used instead", "unknown keyword",
                          "cannot open", "ERROR"})
    EXPECT_EQ(log.find(bad), std::string::npos) << bad << " in:\n" << log;
  // The slab loads without a lightmap file: its Lightmap unit takes "white.png".
  EXPECT_EQ(renderer_test::Count(log, "no lightmap file for material: 'materials/lightmapped.mat'"), 1);
  EXPECT_FALSE(testkit::PathExists(Path("logs/TexError.log"))) << testkit::ReadFile(Path("logs/TexError.log"));
  EXPECT_TRUE(testkit::D3D9NoFaults());
  for (CFile3DA* model : loaded) g_File3DAMgr.ReleaseFile(model);
}

}  // namespace
}  // namespace model_test
