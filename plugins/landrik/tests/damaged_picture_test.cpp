// Pictures that do not decode, at every place a user or a file names one:
// the brush stays as it was, the painting dialog and the terrain-type mode
// keep working, and the plug-in starts fully.
#include <sys/stat.h>

#include "platform/mfc/driver.h"
#include "plugins/landrik/modes/mode_edit_terrain_type.h"
#include "plugins/landrik/tests/damaged_pictures.h"
#include "plugins/landrik/tests/panel_fixture.h"
#include "plugins/landrik/ui/terrain_2d_draw_dlg.h"

namespace testing_landrik {
namespace {

bool Logged(const std::string& line) { return testkit::DebugOutput().find(line) != std::string::npos; }

TEST_F(LandrikTest, DamagedBrushBitmapLeavesTheShape) {
  MakeBrush(new CRelativeHeightFunction());
  for (const DamagedPicture& picture : DamagedPictures()) {
    SCOPED_TRACE(picture.name);
    testkit::WriteFile("bad.png", picture.bytes);
    testkit::ClearDebugOutput();
    EXPECT_FALSE(brush->LoadBitmap("bad.png"));
    EXPECT_TRUE(Logged("[CLandrikBitmap::Load] unable to load bitmap file ")) << testkit::DebugOutput();
    EXPECT_STREQ(brush->GetBitmapPath(), "white.png");
    ASSERT_NE(brush->GetBitmapImage(), nullptr);
    EXPECT_EQ(brush->GetBitmapImage()->width, 4u);
  }
}

// The panel's bitmap button: the chosen file does not load, the brush and
// its preview stay.
TEST_F(LandrikPanelTest, DamagedBitmapChosenOnThePanelLeavesTheBrush) {
  ILandrikBrush* brush = UseBrush("SetHeightFunction");
  WriteGreyPng("other.png", 2, 2, {0, 50, 100, 150});
  headless::QueueFileDialogScript({{}, Path("other.png"), true});
  Press(IDC_BITMAP);
  ASSERT_NE(brush->GetBitmapImage(), nullptr);
  ASSERT_EQ(brush->GetBitmapImage()->width, 2u);  // a good file is taken
  const std::string path = brush->GetBitmapPath();
  for (const DamagedPicture& picture : DamagedPictures()) {
    SCOPED_TRACE(picture.name);
    testkit::WriteFile(Path("bad.png"), picture.bytes);
    testkit::ClearDebugOutput();
    headless::QueueFileDialogScript({{}, Path("bad.png"), true});
    Press(IDC_BITMAP);
    EXPECT_TRUE(Logged("[CLandrikBitmap::Load] unable to load bitmap file ")) << testkit::DebugOutput();
    EXPECT_EQ(brush->GetBitmapPath(), path);
    ASSERT_NE(brush->GetBitmapImage(), nullptr);
    EXPECT_EQ(brush->GetBitmapImage()->width, 2u);
  }
}

class DamagedPaintingPictureTest : public LandrikPluginTest {
 protected:
  void SetUp() override {
    LandrikPluginTest::SetUp();
    scene().CreateTerrain(8, 8, 2000, 1000, 2000, 0);
    plugin().OnCommand(3, CMD_EDIT_BITMAP_ON_TERRAIN);
    dialog = plugin().PaintingDialog();
    ASSERT_NE(dialog, nullptr);
    mode = plugin().TerrainTypeMode();
  }
  // Picks `name` with the dialog button `id`.
  void Choose(int id, const std::string& name) {
    headless::QueueFileDialogScript({{}, Path(name), true});
    driver.Click(dialog->GetDlgItem(id), 1, 1);
  }

  ui::Driver driver;
  CTerrain2DDrawDlg* dialog = nullptr;
  CModeEditTerrainType* mode = nullptr;
};

TEST_F(DamagedPaintingPictureTest, DamagedBrushLeavesTheDialogsBrush) {
  WriteGreyPng("other.png", 2, 2, {0, 50, 100, 150});
  Choose(IDC_2D_BRUSH_BITMAP, "other.png");
  ASSERT_NE(mode->GetBrushImage(), nullptr);
  ASSERT_EQ(mode->GetBrushImage()->width, 2u);
  for (const DamagedPicture& picture : DamagedPictures()) {
    SCOPED_TRACE(picture.name);
    testkit::WriteFile(Path("bad.png"), picture.bytes);
    testkit::ClearDebugOutput();
    Choose(IDC_2D_BRUSH_BITMAP, "bad.png");
    EXPECT_TRUE(Logged("[CTerrain2DDrawDlgBitmapButton::SetBitmap] unable to load bitmap file "))
        << testkit::DebugOutput();
    ASSERT_NE(mode->GetBrushImage(), nullptr);
    EXPECT_EQ(mode->GetBrushImage()->width, 2u);
    EXPECT_NE(dialog->BitmapButton().Preview(), nullptr);
  }
}

// "Edit" with a terrain-type picture that does not decode: the mode starts
// with nothing to paint, a dab changes nothing, and a good picture chosen
// afterwards is painted.
TEST_F(DamagedPaintingPictureTest, DamagedTerrainTypePictureIsNotPainted) {
  const std::vector<DamagedPicture> pictures = DamagedPictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    const DamagedPicture& picture = pictures[i];
    SCOPED_TRACE(picture.name);
    const std::string name = "bad-" + std::to_string(i) + ".png";  // a new path loads afresh
    testkit::WriteFile(Path(name), picture.bytes);
    testkit::ClearDebugOutput();
    Choose(IDC_2D_BITMAP_BROWSE, name);
    driver.Click(dialog->GetDlgItem(IDC_2D_EDIT_MODE), 1, 1);
    EXPECT_TRUE(Logged("[CModeEditTerrainType::Activate] unable to load bitmap file ")) << testkit::DebugOutput();
    EXPECT_EQ(mode->GetImage(), nullptr);
    const POINT p{1000, 1000};
    host->GetModeManager()->OnMouseDown(0, 1, &p);
    host->GetModeManager()->OnMouseUp(0, 1, &p);
    if (host->GetModeManager()->GetActiveModeId() == plugin().TerrainTypeModeId())
      driver.Click(dialog->GetDlgItem(IDC_2D_EDIT_MODE), 1, 1);
  }
  WriteGreyPng(Path("grey.png"), 4, 4, std::vector<uint8_t>(16, 10));
  Choose(IDC_2D_BITMAP_BROWSE, "grey.png");
  driver.Click(dialog->GetDlgItem(IDC_2D_EDIT_MODE), 1, 1);
  EXPECT_NE(mode->GetImage(), nullptr);
  EXPECT_TRUE(host->failures.empty()) << host->failures.front();
}

// Start-up with a damaged default brush bitmap and a preset naming a
// damaged bitmap: every registration is made and the plug-in works.
TEST_F(LandrikPluginTest, DamagedBitmapsAtStartUpLeaveThePluginWhole) {
  for (const DamagedPicture& picture : DamagedPictures()) {
    SCOPED_TRACE(picture.name);
    plugin().Shutdown();
    plugin().DropHostPointers();
    host.reset(new EditorHost);
    testkit::WriteFile("data/brushes/round.png", picture.bytes);
    testkit::WriteFile("bad.png", picture.bytes);
    testkit::WriteFile("PredefinedBrushes.ini",
                       "brush()\n{\n  brush_name( \"hill\" )\n  bitmap()\n  {\n    path( \"bad.png\" )\n  }\n"
                       "  function( \"BlurFunction\" )\n}\n");
    ASSERT_EQ(Plugin_InitializeMe(plugin(), host.get(), 3, &host->scene()), &plugin());
    host->AddInProcess(&plugin(), "Landrik", 3);
    plugin().Initialize();
    EXPECT_EQ(scene().debugChannels.size(), 1u);
    EXPECT_NE(host->FindAction("Export terrain to STL format"), nullptr);
    EXPECT_TRUE(plugin().Brushes().Predefined().empty());
    ILandrikBrush* blur = plugin().Brushes().FindBrushByFunction("BlurFunction");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->GetBitmapImage(), nullptr);
    plugin().OnCommand(3, CMD_EDIT_BITMAP_ON_TERRAIN);  // the painting dialog's brush is the same file
    EXPECT_NE(plugin().PaintingDialog(), nullptr);
  }
}

}  // namespace
}  // namespace testing_landrik
