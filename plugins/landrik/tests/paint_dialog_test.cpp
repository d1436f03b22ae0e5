// The painting dialog "Edit bitmap on terrain" on command 5, driven through
// its controls, with the terrain-type mode as its user.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editorhost/png_writer.h"
#include "platform/mfc/color_dialog.h"
#include "platform/mfc/driver.h"
#include "testkit/child_run.h"
#include "platform/win32/window.h"
#include "plugins/landrik/modes/mode_edit_terrain_type.h"
#include "plugins/landrik/paint2d/draw_2d_rules.h"
#include "plugins/landrik/tests/plugin_fixture.h"
#include "plugins/landrik/ui/palette_color_dlg.h"
#include "plugins/landrik/ui/terrain_2d_draw_dlg.h"
#include "shared/ImageLib/image_lib.h"

namespace testing_landrik {
namespace {

using namespace Landrik;

const uint8_t kColours[4][3] = {{0, 0, 0}, {255, 0, 0}, {51, 102, 153}, {204, 255, 0}};

// An 8 x 8 picture of four palette colours, every index 0.
void WritePalettePng(const std::string& path) {
  CRawImage image;
  ASSERT_TRUE(image.Create(IMG_L8, 8, 8, 1, false, false));
  CImagePalette palette;
  palette.Create(4, 24);
  for (unsigned i = 0; i < 4; ++i) palette.SetEntry(i, kColours[i]);
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(editorhost::EncodePng(image, &palette, &png, &error)) << error;
  testkit::WriteFile(path, std::string(png.begin(), png.end()));
}

class PaintDialogTest : public LandrikPluginTest {
 protected:
  void SetUp() override {
    LandrikPluginTest::SetUp();
    scene().CreateTerrain(8, 8, 2000, 1000, 2000, 0);
    plugin().OnCommand(3, CMD_EDIT_BITMAP_ON_TERRAIN);
    dialog = plugin().PaintingDialog();
    ASSERT_NE(dialog, nullptr);
    mode = plugin().TerrainTypeMode();
  }
  CWnd* Item(int id) { return dialog->GetDlgItem(id); }
  bool Enabled(int id) { return IsWindowEnabled(Item(id)->GetSafeHwnd()); }
  bool Pressed(int id) { return Item(id)->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void Click(int id) { driver.Click(Item(id), 1, 1); }
  // The text typed over the whole contents of an edit.
  void TypeInto(int id, const std::string& text) {
    driver.SetFocus(Item(id));
    SendMessageA(Item(id)->GetSafeHwnd(), EM_SETSEL, 0, -1);
    driver.Paste(text);
  }
  // Chooses the picture with "..." (the dialog leaves the process in the
  // program's folder, from where the relative path is read).
  void ChooseBitmap(const std::string& name) {
    headless::QueueFileDialogScript({{}, Path(name), true});
    Click(IDC_2D_BITMAP_BROWSE);
  }
  void Dab(int x, int z) {
    const POINT p{x, z};
    host->GetModeManager()->OnMouseDown(0, 1, &p);
    host->GetModeManager()->OnMouseUp(0, 1, &p);
  }
  std::vector<uint8_t> Pixels() {
    const CRawImage* image = mode->GetImage();
    return image ? std::vector<uint8_t>(image->levels[0][0], image->levels[0][0] + image->GetLevelSize(0))
                 : std::vector<uint8_t>{};
  }

  ui::Driver driver;
  CTerrain2DDrawDlg* dialog = nullptr;
  CModeEditTerrainType* mode = nullptr;
};

TEST_F(PaintDialogTest, ConstructionAndControlsWithoutPicture) {
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(dialog->ExtentSlider().GetRangeMax(), 1000);
  EXPECT_EQ(dialog->GetBlending(), 0.5f);
  EXPECT_EQ(dialog->PowerSlider().GetPos(), 100);  // the mode's power 1
  EXPECT_FALSE(Enabled(IDC_2D_EDIT_MODE));
  EXPECT_FALSE(Enabled(IDC_2D_SAVE));
  EXPECT_TRUE(Enabled(IDC_2D_BITMAP_BROWSE));
  EXPECT_FALSE(Enabled(IDC_2D_CM));
  // Slots without a palette, the brush from the data folder.
  float colour[4];
  dialog->Slot(3).GetColor(colour);
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1, 1, 0, 1}));
  dialog->GetCurrentColor(colour);
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1, 0, 0, 1}));
  EXPECT_EQ(dialog->GetFillState(), 1);
  ASSERT_NE(mode->GetBrushImage(), nullptr);
  EXPECT_EQ(mode->GetBrushImage()->width, 4u);
  ASSERT_NE(dialog->BitmapButton().Preview(), nullptr);

  // Power typed as 3 becomes 1 in the edit, the mode and the slider.
  mode->SetPower(0.25f);
  dialog->SetUser(mode);
  EXPECT_EQ(dialog->PowerSlider().GetPos(), 25);
  TypeInto(IDC_2D_POWER, "3");
  EXPECT_EQ(Item(IDC_2D_POWER)->GetWindowText(), "1");
  EXPECT_EQ(mode->GetPower(), 1.0f);
  EXPECT_EQ(dialog->PowerSlider().GetPos(), 100);

  // A second command shows the same dialog; closing hides it.
  SendMessageA(dialog->GetSafeHwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(dialog->IsWindowVisible());
  plugin().OnCommand(3, CMD_EDIT_BITMAP_ON_TERRAIN);
  EXPECT_EQ(plugin().PaintingDialog(), dialog);
  EXPECT_TRUE(dialog->IsWindowVisible());
}

// A palette picture chosen, edited, painted with the slot of entry 2,
// undone, redone and saved back with its palette, all from the dialog.
TEST_F(PaintDialogTest, PalettePictureEndToEnd) {
  WritePalettePng("types.png");
  ChooseBitmap("types.png");
  EXPECT_TRUE(Enabled(IDC_2D_EDIT_MODE));
  EXPECT_TRUE(Enabled(IDC_2D_SAVE));
  Click(IDC_2D_EDIT_MODE);
  ASSERT_EQ(host->GetModeManager()->GetActiveModeId(), plugin().TerrainTypeModeId());
  EXPECT_TRUE(Pressed(IDC_2D_EDIT_MODE));
  EXPECT_FALSE(Enabled(IDC_2D_BITMAP_BROWSE));
  EXPECT_EQ(mode->GetChannelFlags(), 510);
  for (int id = IDC_RGB_VISIBLE; id <= IDC_ALPHA_EDIT; ++id) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(IDC_2D_TOOL_SET));
  EXPECT_TRUE(Pressed(IDC_2D_TOOL_SET));
  EXPECT_FALSE(Enabled(IDC_2D_TOOL_MUL));
  EXPECT_TRUE(Enabled(IDC_2D_CM));
  EXPECT_EQ(dialog->GetFillState(), 2);
  float colour[4];
  for (int i = 0; i < CTerrain2DDrawDlg::kSlots; ++i) {
    dialog->Slot(i).GetColor(colour);
    const uint8_t* expected = i < 4 ? kColours[i] : kColours[0];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(colour[k], expected[k] / 255.0f, 1e-6) << i;
  }

  const std::vector<uint8_t> before = Pixels();
  Click(IDC_2D_SLOT_FIRST + 2);
  Dab(250, 250);
  const std::vector<uint8_t> painted = Pixels();
  for (unsigned i = 0; i < 64; ++i) {
    const bool inside = i / 8 < 3 && i % 8 < 3;
    const std::vector<uint8_t> expected = inside ? std::vector<uint8_t>{153, 102, 51, 255}
                                                 : std::vector<uint8_t>{0, 0, 0, 255};
    EXPECT_EQ(std::vector<uint8_t>(painted.begin() + i * 4, painted.begin() + i * 4 + 4), expected) << i;
  }
  Click(IDC_2D_UNDO);
  EXPECT_EQ(Pixels(), before);
  Click(IDC_2D_REDO);
  EXPECT_EQ(Pixels(), painted);
  Click(IDC_2D_SAVE);
  std::unique_ptr<CImagePalette> palette(CImageLib::LoadPalette(Path("types.png").c_str()));
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(palette->entries, palette->entries + palette->count * 3),
            std::vector<uint8_t>(&kColours[0][0], &kColours[0][0] + 12));
  std::unique_ptr<CRawImage> indices(CImageLib::Load(Path("types.png").c_str()));
  ASSERT_NE(indices, nullptr);
  for (unsigned i = 0; i < 64; ++i) EXPECT_EQ(indices->levels[0][0][i], (i / 8 < 3 && i % 8 < 3) ? 2 : 0) << i;

  // "Current" with a palette opens the palette dialog on the current colour.
  int preselected = -2;
  driver.OnNextModal([&](CDialog& shown) {
    auto& palette = static_cast<CPaletteColorDlg&>(shown);
    preselected = palette.GetSelection();
    driver.Click(&palette.Grid(), 3 * 21 + 5, 5);
    palette.EndDialog(IDOK);
  });
  Click(IDC_2D_CURRENT_COLOUR);
  EXPECT_EQ(preselected, 2);
  dialog->GetCurrentColor(colour);
  EXPECT_NEAR(colour[0], 204 / 255.0f, 1e-6);
  EXPECT_NEAR(colour[1], 1.0f, 1e-6);

  // "Edit" off and on again keeps the picture and its history.
  Click(IDC_2D_EDIT_MODE);
  EXPECT_EQ(host->GetModeManager()->GetActiveModeId(), -1);
  EXPECT_FALSE(Pressed(IDC_2D_EDIT_MODE));
  Click(IDC_2D_EDIT_MODE);
  EXPECT_EQ(Pixels(), painted);
  Click(IDC_2D_UNDO);
  EXPECT_EQ(Pixels(), before);
}

// "Save" on a folder that may not be written (and a picture that may not:
// a folder's mode does not stop root) tells the user; the file stays.
TEST_F(PaintDialogTest, SaveThatFailsIsTold) {
  std::filesystem::create_directories(Path("locked"));
  WritePalettePng(Path("locked/types.png"));
  const std::string old = testkit::ReadFile(Path("locked/types.png"));
  ChooseBitmap("locked/types.png");
  Click(IDC_2D_EDIT_MODE);
  Click(IDC_2D_SLOT_FIRST + 2);
  Dab(250, 250);
  ASSERT_EQ(chmod(Path("locked/types.png").c_str(), 0444), 0);
  ASSERT_EQ(chmod(Path("locked").c_str(), 0555), 0);
  headless::ClearMessageBoxes();
  Click(IDC_2D_SAVE);
  ASSERT_EQ(chmod(Path("locked").c_str(), 0755), 0);
  EXPECT_EQ(testkit::ReadFile(Path("locked/types.png")), old);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text,
            "Failed to save picture " + Path("locked/types.png") + ".\nThe file is unchanged.");
  ASSERT_EQ(chmod(Path("locked/types.png").c_str(), 0644), 0);
  Click(IDC_2D_SAVE);
  EXPECT_NE(testkit::ReadFile(Path("locked/types.png")), old);
  EXPECT_EQ(headless::MessageBoxes().size(), 1u);
}

TEST_F(PaintDialogTest, TrueColourChannelsColoursAndExtent) {
  WriteGreyPng("grey.png", 64, 64, std::vector<uint8_t>(64 * 64, 40));
  ChooseBitmap("grey.png");
  Click(IDC_2D_EDIT_MODE);
  ASSERT_EQ(mode->GetChannelFlags(), 0x1FF);
  for (int id = IDC_RGB_VISIBLE; id <= IDC_BLUE_EDIT; ++id) EXPECT_TRUE(Pressed(id)) << id;
  EXPECT_FALSE(Pressed(IDC_ALPHA_VISIBLE));
  EXPECT_TRUE(Enabled(IDC_2D_TOOL_MUL));
  Click(IDC_RED_EDIT);
  EXPECT_EQ(mode->GetChannelFlags(), 0x0BB);
  EXPECT_EQ(host->overlay().channelFlags, 0x0BB);
  EXPECT_FALSE(Pressed(IDC_GREEN_EDIT));
  Click(IDC_2D_TOOL_MUL);
  EXPECT_STREQ(mode->GetFunctionName(), "Mul");
  EXPECT_TRUE(Pressed(IDC_2D_TOOL_MUL));

  // Without a palette the colour dialog answers; its colour becomes current.
  headless::ClearColorDialogs();
  headless::QueueColorDialogAnswer(true, RGB(10, 20, 30));
  driver.DoubleClick(Item(IDC_2D_SLOT_FIRST + 1), 1, 1);
  ASSERT_EQ(headless::ColorDialogs().size(), 1u);
  EXPECT_EQ(headless::ColorDialogs()[0].initial, RGB(0, 255, 0));
  EXPECT_EQ(headless::ColorDialogs()[0].flags & 275u, 275u);
  EXPECT_EQ(dialog->Current().GetColorRef(), RGB(10, 20, 30));
  EXPECT_EQ(dialog->Slot(1).GetColorRef(), RGB(10, 20, 30));

  // Extent: the slider at 500 gives W / 11 (W a quarter of 2000); the edit
  // shows texels of the 64-wide picture with "cm" off.
  driver.DragSlider(Item(IDC_2D_EXTENT_SLIDER), 500);
  EXPECT_NEAR(*mode->ExtentTarget(), 500.0f / 11, 1e-3);
  EXPECT_EQ(Item(IDC_2D_EXTENT)->GetWindowText(), "45");
  Click(IDC_2D_CM);
  EXPECT_EQ(Item(IDC_2D_EXTENT)->GetWindowText(), "5");
  TypeInto(IDC_2D_EXTENT, "8");
  EXPECT_EQ(*mode->ExtentTarget(), 62.5f);
  // Blending, material and texel mapping reach the overlay.
  driver.DragSlider(Item(IDC_2D_BLENDING_SLIDER), 25);
  EXPECT_EQ(host->overlay().blending, 0.25f);
  testkit::WriteFile(Path("ground.mat"), "");
  headless::QueueFileDialogScript({{}, Path("ground.mat"), true});
  Click(IDC_2D_MATERIAL_BROWSE);
  EXPECT_EQ(host->overlay().materialName, "ground.mat");
  EXPECT_EQ(Item(IDC_2D_MATERIAL)->GetWindowText(), "ground.mat");
  Click(IDC_2D_TEXEL_MAPPING);
  EXPECT_TRUE(host->overlay().texelMapping);
}

// The brush button draws its grey preview at the screen's depth; a click
// chooses another file with the button's own filter.
TEST_F(PaintDialogTest, BrushButtonDrawsAtTheScreenDepth) {
  CTerrain2DDrawDlgBitmapButton& button = dialog->BitmapButton();
  CRawImage grey;
  ASSERT_TRUE(grey.Create(IMG_L8, 3, 1, 1, false, false));
  std::fill(grey.levels[0][0], grey.levels[0][0] + 3, 200);
  button.SetBitmap(&grey, "grey.png");
  EXPECT_STREQ(mode->GetBrushBitmapPath(), "grey.png");
  ASSERT_NE(mode->GetBrushImage(), nullptr);
  const struct {
    int depth;
    std::vector<uint8_t> row;  // padded to an even byte count
  } cases[] = {
      {16, {0x59, 0xCE, 0x59, 0xCE, 0x59, 0xCE}},  // (200 / 8) x 2049 + (200 / 4) x 32
      {24, {200, 200, 200, 200, 200, 200, 200, 200, 200, 0}},
      {32, {200, 200, 200, 255, 200, 200, 200, 255, 200, 200, 200, 255}},
  };
  for (const auto& c : cases) {
    headless::SetScreenDepth(c.depth);
    const std::vector<std::string> drawn = driver.Paint(&button);
    EXPECT_EQ(button.BufferBits(), c.depth);
    EXPECT_EQ(button.Buffer(), c.row) << c.depth;
    EXPECT_NE(std::find_if(drawn.begin(), drawn.end(),
                           [](const std::string& l) { return l.compare(0, 10, "StretchBlt") == 0; }),
              drawn.end())
        << c.depth;
  }
  headless::SetScreenDepth(32);

  WriteGreyPng("other.png", 2, 2, {0, 50, 100, 150});
  headless::QueueFileDialogScript({{}, Path("other.png"), true});
  Click(IDC_2D_BRUSH_BITMAP);
  ASSERT_FALSE(headless::FileDialogs().empty());
  EXPECT_EQ(headless::FileDialogs().back().filter, "Bitmap files (*.jpg;*.png;*.dds)| *.jpg;*.png;*.dat||");
  ASSERT_NE(mode->GetBrushImage(), nullptr);
  EXPECT_EQ(mode->GetBrushImage()->width, 2u);
  // A file that does not load changes nothing.
  button.SetBitmap(nullptr, "missing.png");
  EXPECT_EQ(mode->GetBrushImage()->width, 2u);
}

// The same path from a runner script with the loaded module, started in
// folders of two depths: the dialog's relative answer and the mode's read
// share the program folder, wherever it lies (the data path is the default
// "./", where a flat brush stands before the shipped round one).
TEST_F(LandrikPluginTest, RunnerPaintsThePaletteTerrainType) {
  for (const std::string folder : {"run", "a/b/c/run"}) {
    SCOPED_TRACE(folder);
    std::filesystem::create_directories(Path(folder + "/data/brushes"));
    WriteGreyPng(Path(folder + "/data/brushes/round.png"), 4, 4, std::vector<uint8_t>(16, 255));
    const std::string picture = Path(folder + "/types.png");
    WritePalettePng(picture);
    testkit::WriteFile(Path(folder + "/run.script"), "terrain 2000 1000 2000 8 8 0\n"
                                                         "start\n"
                                                         "command Landrik 5\n"
                                                         "answer file " + picture +
                                                         "\n"
                                                         "click dialog 2141\n"
                                                         "click dialog 2143\n"
                                                         "click dialog 2149\n"
                                                         "mouse down 0 250 250\n"
                                                         "mouse up 0 250 250\n"
                                                         "click dialog 2117\n"
                                                         "click dialog 2118\n"
                                                         "click dialog 2156\n");
    const testkit::ChildRun run = testkit::RunChild(Path(folder), {EDITORHOST_RUN, "--script", "run.script", LANDRIK_PLUGIN});
    EXPECT_EQ(run.status, 0) << run.Report();
    std::unique_ptr<CRawImage> indices(CImageLib::Load(picture.c_str()));
    ASSERT_NE(indices, nullptr);
    ASSERT_EQ(indices->format, IMG_L8);
    for (unsigned i = 0; i < 64; ++i)
      EXPECT_EQ(indices->levels[0][0][i], (i / 8 < 3 && i % 8 < 3) ? 2 : 0) << i;
  }
}

// The data folder two levels apart from the program folder: the picture
// chosen under it is read, painted and saved there, the one file the
// dialog answered.
TEST_F(LandrikPluginTest, RunnerSavesThePictureItLoadedWithTheDataFolderApart) {
  std::filesystem::create_directories(Path("program"));
  std::filesystem::create_directories(Path("levels/one/data/brushes"));
  WriteGreyPng(Path("levels/one/data/brushes/round.png"), 4, 4, std::vector<uint8_t>(16, 255));
  WritePalettePng(Path("levels/one/types.png"));
  testkit::WriteFile(Path("program/run.script"), "data ../levels/one\n"
                                                 "terrain 2000 1000 2000 8 8 0\n"
                                                 "start\n"
                                                 "command Landrik 5\n"
                                                 "answer file ../levels/one/types.png\n"
                                                 "click dialog 2141\n"
                                                 "click dialog 2143\n"
                                                 "click dialog 2149\n"
                                                 "mouse down 0 250 250\n"
                                                 "mouse up 0 250 250\n"
                                                 "click dialog 2156\n");
  const testkit::ChildRun run =
      testkit::RunChild(Path("program"), {EDITORHOST_RUN, "--script", "run.script", LANDRIK_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  std::unique_ptr<CRawImage> indices(CImageLib::Load(Path("levels/one/types.png").c_str()));
  ASSERT_NE(indices, nullptr);
  for (unsigned i = 0; i < 64; ++i)
    EXPECT_EQ(indices->levels[0][0][i], (i / 8 < 3 && i % 8 < 3) ? 2 : 0) << i;
  EXPECT_FALSE(testkit::PathExists(Path("levels/levels")));
  EXPECT_EQ(run.err.find("Failed to save"), std::string::npos) << run.Report();
}

}  // namespace
}  // namespace testing_landrik
