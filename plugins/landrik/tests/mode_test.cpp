// The terraforming mode through the editor's mode manager.
#include "platform/win32/window.h"
#include "plugins/landrik/tests/plugin_fixture.h"

namespace testing_landrik {
namespace {

class ModeTest : public LandrikPluginTest {
 protected:
  // The terrain is 8 x 8 cells over 64 units (8 units a cell), every height 100. The brush is 16
  // wide. Terraforming must be on before the mode manager is taken, because every mouse event
  // below goes through that manager.
  void SetUp() override {
    LandrikPluginTest::SetUp();
    scene().CreateTerrain(8, 8, 64, 1000, 64, 100);
    brush = UseBrush("RelativeHeightFunction");
    brush->SetExtent(16);
    plugin().EnableTerraforming(true);
    ASSERT_TRUE(plugin().IsTerraforming());
    modes = host->GetModeManager();
  }
  void Down(int x, int z) {
    const POINT p{x, z};
    modes->OnMouseDown(0, 1, &p);
  }
  // The same point is passed as all three points of the move, so each move proposes a write at
  // that spot.
  void Move(int x, int z) {
    const POINT p{x, z};
    modes->OnMouseMove(0, 1, &p, &p, &p);
  }
  void Up(int x, int z) {
    const POINT p{x, z};
    modes->OnMouseUp(0, 1, &p);
  }
  ILandrikBrush* brush = nullptr;
  IEditorModeManager* modes = nullptr;
};

TEST_F(ModeTest, StrokeThroughTheMode) {
  CWnd* view = host->GetViewWnd(0);
  // A press starts a stroke and captures the mouse for the first view.
  Down(32, 32);
  EXPECT_EQ(GetCapture(), view->GetSafeHwnd());
  // This is counted after the press, so only writes made by the moves are counted.
  const size_t before = scene().terrain()->changedBoxes.size();
  Move(32, 32);
  Move(40, 32);
  Move(40, 32);  // the same proposal again: no write
  // Two writes: the first move at (32, 32) and the move to (40, 32).
  EXPECT_EQ(scene().terrain()->changedBoxes.size(), before + 2);
  Up(40, 32);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(plugin().Undo().Entries().size(), 1u);
  EXPECT_EQ(Count("IEditorApp::TerrainStrokeDone"), 1u);
  // The release records the stroke, tells the host once, and leaves no stroke running.
  EXPECT_EQ(plugin().Stroke(), nullptr);
  // Cell (4, 4) lies at 32 units, under the press.
  EXPECT_GT(scene().terrain()->At(4, 4), 100);

  // The blob: made once from the bitmap, drawn over the marker box.
  Move(20, 20);
  EXPECT_EQ(plugin().HoverPoint().x, 20);
  // Two frames would draw the blob twice; only one texture may be created.
  host->RunFrame();
  host->RunFrame();
  size_t blobs = 0;
  for (const auto& texture : scene().liveTextures) blobs += texture.second.name == "LandrikBlobTexture";
  EXPECT_EQ(blobs, 1u);
  EXPECT_EQ(Count("IEngineScene::CreateTexture"), 1u);
  const MinMaxBox marker = plugin().TerraformingMode()->MarkerBox();
  // The hover point is at 20 and the brush is 16 wide, so the box spans 20 - 8 = 12 to 20 + 8 =
  // 28.
  EXPECT_EQ(marker.min.x, 12);
  EXPECT_EQ(marker.max.z, 28);
  // Off the terrain: no marker, no hover point.
  Move(500, 500);
  // Off the terrain the hover x is -1, and the marker box is left empty.
  EXPECT_EQ(plugin().HoverPoint().x, -1);
  EXPECT_EQ(plugin().TerraformingMode()->MarkerBox().max.x, 0);
}

// A press while a stroke runs (its release was lost) ends that stroke first.
TEST_F(ModeTest, LostReleaseStillRecordsTheStroke) {
  Down(32, 32);
  Move(32, 32);
  // The second press ends the running stroke before starting its own, so one entry and one notice
  // exist already.
  Down(8, 8);
  EXPECT_EQ(plugin().Undo().Entries().size(), 1u);
  EXPECT_EQ(Count("IEditorApp::TerrainStrokeDone"), 1u);
  Move(8, 8);
  Up(8, 8);
  EXPECT_EQ(plugin().Undo().Entries().size(), 2u);
  EXPECT_EQ(Count("IEditorApp::TerrainStrokeDone"), 2u);
}

TEST_F(ModeTest, CursorIsTheBrushFunctionsOrTheArrow) {
  const HCURSOR before = GetCursor();
  plugin().TerraformingMode()->SetCursor();
  EXPECT_EQ(GetCursor(), LoadCursorA(Plugin_GetModuleHandle(), MAKEINTRESOURCEA(IDC_CURSOR_HEIGHT)));
  plugin().SetCurrentBrush(nullptr);
  plugin().TerraformingMode()->SetCursor();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  // The cursor is put back so that later tests do not see this one.
  SetCursor(before);
}

TEST_F(ModeTest, BrushDisplayFollowsTheModeAndTheMask) {
  WriteGreyPng("mask.png", 2, 2, {0, 255, 255, 255});
  plugin().TerraformingMode()->SetTerrainMaterial("brush_material");
  EXPECT_EQ(scene().terrain()->brushMaterial, "brush_material");
  brush->LoadMask("mask.png");
  plugin().SetCurrentBrush(brush);
  EXPECT_EQ(scene().terrain()->brushMaskTexture, brush->GetMaskTexture());
  EXPECT_NE(scene().terrain()->brushMaskTexture, 0u);
  EXPECT_FLOAT_EQ(scene().terrain()->brushMaskMatrix[0], 1.0f / 64);
  // Turning terraforming off clears the material, the mask texture and the brush, and makes the
  // mode unavailable.
  plugin().EnableTerraforming(false);
  EXPECT_EQ(scene().terrain()->brushMaterial, "");
  EXPECT_EQ(scene().terrain()->brushMaskTexture, 0u);
  EXPECT_EQ(plugin().CurrentBrush(), nullptr);
  EXPECT_FALSE(plugin().TerraformingMode()->IsAvailable());
}

}  // namespace
}  // namespace testing_landrik
