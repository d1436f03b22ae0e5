// The terrain-type mode through the editor's mode manager and overlay.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editorhost/png_writer.h"
#include "plugins/landrik/modes/mode_edit_terrain_type.h"
#include "plugins/landrik/tests/plugin_fixture.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/log/log.h"

namespace testing_landrik {
namespace {

using Landrik::CModeEditTerrainType;

// The painting dialog as the mode reads it.
struct DialogStub : Landrik::ITerrain2DDrawDlg {
  // The pointer stays valid only while `path` is not changed.
  const char* GetBitmapPath() override { return path.c_str(); }
  void GetCurrentColor(float rgba[4]) override {
    for (int i = 0; i < 4; ++i) rgba[i] = colour[i];
  }
  void UpdateControls() override { ++updates; }
  std::string path;
  // RGBA in 0..1. It stays opaque red unless a test sets it.
  float colour[4] = {1, 0, 0, 1};
  // Counts UpdateControls calls. The round-trip test expects exactly one after painting and
  // leaving the mode.
  int updates = 0;
};

// Palette entries 0 to 3 as R, G, B triples. Entry 2 is the colour the round-trip test paints and
// later reads back as index 2.
const uint8_t kColours[4][3] = {{0, 0, 0}, {255, 0, 0}, {51, 102, 153}, {204, 255, 0}};

// An 8 x 8 palette PNG of four colours, every index `fill`.
void WritePalettePng(const std::string& path, uint8_t fill, unsigned count = 4) {
  CRawImage image;
  // An 8 x 8 single-level L8 image holds one palette index per pixel.
  ASSERT_TRUE(image.Create(IMG_L8, 8, 8, 1, false, false));
  std::fill(image.levels[0][0], image.levels[0][0] + 64, fill);
  CImagePalette palette;
  // Only `count` entries exist. With a count of 3 a `fill` of 3 points past the palette, which the
  // missing-index test relies on.
  palette.Create(count, 24);
  for (unsigned i = 0; i < count; ++i) palette.SetEntry(i, kColours[i]);
  std::vector<uint8_t> png;
  std::string error;
  // An ASSERT inside this void helper returns only from the helper. The encoder's error text is
  // printed on failure.
  ASSERT_TRUE(editorhost::EncodePng(image, &palette, &png, &error)) << error;
  testkit::WriteFile(path, std::string(png.begin(), png.end()));
}

std::vector<uint8_t> Bytes(const CRawImage* image) {
  if (!image) return {};
  // A null image gives an empty vector, so a comparison fails instead of dereferencing null.
  return std::vector<uint8_t>(image->levels[0][0], image->levels[0][0] + image->GetLevelSize(0));
}

class TerrainTypeTest : public LandrikPluginTest {
 protected:
  void SetUp() override {
    LandrikPluginTest::SetUp();
    scene().CreateTerrain(8, 8, 2000, 1000, 2000, 0);
    mode = plugin().TerrainTypeMode();
    ASSERT_NE(mode, nullptr);
    mode->SetDialog(&dialog);
    CRawImage white;
    // A 4 x 4 brush with every pixel at 255, so the dabs in these tests produce exactly the chosen
    // colour.
    ASSERT_TRUE(white.Create(IMG_L8, 4, 4, 1, false, false));
    std::fill(white.levels[0][0], white.levels[0][0] + 16, 255);
    mode->SetBrushBitmap(&white, "round.png");
    modes = host->GetModeManager();
  }
  void TearDown() override {
    // Detaches the stub dialog so the mode keeps no pointer to this fixture's member after the
    // test.
    if (mode) mode->SetDialog(nullptr);
    LandrikPluginTest::TearDown();
  }
  // What `step` writes to the console.
  template <class F>
  std::string Console(F step) {
    // Opens the log so its lines reach stdout while gtest captures it, and closes it again
    // afterwards.
    Log_Open(true);
    testing::internal::CaptureStdout();
    step();
    const std::string console = testing::internal::GetCapturedStdout();
    Log_Open(false);
    return console;
  }
  // Fails while the host's overlay is off, as the registration test shows.
  bool Enter() { return plugin().SetMode(plugin().TerrainTypeModeId(), 0); }
  void Dab(int x, int z) {
    const POINT p{x, z};
    // A press and release at the same point make one dab, which adds one undo entry.
    modes->OnMouseDown(0, 1, &p);
    modes->OnMouseUp(0, 1, &p);
  }
  // Pixel (column, row) of the mode's picture as B, G, R, A.
  std::vector<uint8_t> PixelAt(unsigned column, unsigned row) {
    // The picture is 8 pixels wide with 4 bytes each, so (5, 5) starts at byte (5 * 8 + 5) * 4 =
    // 180.
    const uint8_t* p = mode->GetImage()->levels[0][0] + (row * 8 + column) * 4;
    return {p[0], p[1], p[2], p[3]};
  }

  DialogStub dialog;
  CModeEditTerrainType* mode = nullptr;
  IEditorModeManager* modes = nullptr;
};

TEST_F(TerrainTypeTest, RegisteredAfterTerraformingAndNeedsTheOverlay) {
  // The terrain-type mode is registered directly after the terraforming mode.
  EXPECT_EQ(plugin().TerrainTypeModeId(), plugin().TerraformingModeId() + 1);
  EXPECT_STREQ(mode->GetName(), "ModeTerraforming");
  EXPECT_STREQ(mode->GetFunctionName(), "Set");
  EXPECT_EQ(mode->GetPower(), 1.0f);
  EXPECT_EQ(*mode->ExtentTarget(), 500.0f);
  EXPECT_EQ(mode->GetHardness(), 0.0f);
  // The mode accepts no extra function, not even null, so "Set" stays its only one.
  EXPECT_FALSE(mode->RegisterFunction(new Landrik::CLandrik2DFunctionMul()));
  EXPECT_FALSE(mode->RegisterFunction(nullptr));
  // Entering needs the overlay. The mode id only becomes active on the second attempt.
  host->overlayOn = false;
  EXPECT_FALSE(Enter());
  host->overlayOn = true;
  EXPECT_TRUE(Enter());
  EXPECT_EQ(modes->GetActiveModeId(), plugin().TerrainTypeModeId());
  EXPECT_EQ(host->modeText, "Edit terrain type");
  // An unknown function name is logged and leaves "Set" in place.
  EXPECT_EQ(Console([&] { mode->OnFunctionChange("Add"); }),
            "[CModeEditTerrainType::OnFunctionChange] no function: Add\n");
  EXPECT_STREQ(mode->GetFunctionName(), "Set");
  // Without a picture the overlay is never asked to paint or to stop.
  Dab(10, 10);
  // Mode id -1 leaves the terrain-type mode.
  EXPECT_TRUE(plugin().SetMode(-1, 0));
  EXPECT_EQ(Count("ITerrainOverlay::Paint"), 0u);
  EXPECT_EQ(Count("ITerrainOverlay::EndPaint"), 0u);
  EXPECT_TRUE(host->failures.empty());
}

// A palette picture painted, undone, redone and saved back as indices.
TEST_F(TerrainTypeTest, PalettePictureRoundTrip) {
  // Every index is 0, so the whole picture starts as opaque black.
  WritePalettePng("types.png", 0);
  dialog.path = "types.png";
  ASSERT_TRUE(Enter());
  // 510 is 0x1FE, which is 0x1FF without bit 0. The overlay receives the same flags.
  EXPECT_EQ(mode->GetChannelFlags(), 510);
  EXPECT_EQ(host->overlay().channelFlags, 510);
  ASSERT_NE(mode->GetPalette(), nullptr);
  EXPECT_EQ(mode->GetPalette()->count, 4);
  ASSERT_NE(mode->GetImage(), nullptr);
  // The indexed file is expanded to A8R8G8B8 so it can be painted.
  EXPECT_EQ(mode->GetImage()->format, IMG_A8R8G8B8);
  EXPECT_EQ(PixelAt(5, 5), (std::vector<uint8_t>{0, 0, 0, 255}));
  const std::vector<uint8_t> before = Bytes(mode->GetImage());

  // Palette entry 2 as floats in 0..1, with alpha 1.
  const float entry2[4] = {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1};
  mode->SetColor(entry2);
  Dab(250, 250);  // extent 500: columns and rows 0-2
  // Entry 2 in the B, G, R, A order of the picture.
  const std::vector<uint8_t> black{0, 0, 0, 255}, blue{153, 102, 51, 255};
  for (unsigned row = 0; row < 8; ++row)
    for (unsigned column = 0; column < 8; ++column)
      EXPECT_EQ(PixelAt(column, row), row < 3 && column < 3 ? blue : black) << column << " " << row;
  const std::vector<uint8_t> painted = Bytes(mode->GetImage());
  EXPECT_EQ(mode->UndoManager().GetCount(), 1u);

  // Undo restores both the mode's picture and the overlay's copy.
  mode->Undo();
  EXPECT_EQ(Bytes(mode->GetImage()), before);
  EXPECT_EQ(Bytes(host->overlay().GetImage()), before);
  mode->Redo();
  EXPECT_EQ(Bytes(mode->GetImage()), painted);

  // Saving maps colours back to palette indices. The 12 bytes are 4 entries of R, G, B, unchanged
  // from the input.
  ASSERT_TRUE(mode->SaveImage("saved.png"));
  std::unique_ptr<CImagePalette> palette(CImageLib::LoadPalette("saved.png"));
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(palette->count, 4);
  EXPECT_EQ(std::vector<uint8_t>(palette->entries, palette->entries + 12),
            std::vector<uint8_t>(&kColours[0][0], &kColours[0][0] + 12));
  std::unique_ptr<CRawImage> indices(CImageLib::Load("saved.png"));
  ASSERT_NE(indices, nullptr);
  ASSERT_EQ(indices->format, IMG_L8);
  // i / 8 is the row and i % 8 the column. For example, i = 18 is (2, 2) and holds 2, while i = 19
  // is column 3 and holds 0.
  for (unsigned i = 0; i < 64; ++i) EXPECT_EQ(indices->levels[0][0][i], (i / 8 < 3 && i % 8 < 3) ? 2 : 0) << i;

  // Leaving and entering again with the same path keeps picture and undo.
  EXPECT_TRUE(plugin().SetMode(-1, 0));
  // Leaving the mode refreshes the dialog once.
  EXPECT_EQ(dialog.updates, 1);
  EXPECT_TRUE(Enter());
  EXPECT_EQ(Bytes(mode->GetImage()), painted);
  EXPECT_EQ(mode->UndoManager().GetCount(), 1u);
  mode->Undo();
  EXPECT_EQ(Bytes(mode->GetImage()), before);
}

TEST_F(TerrainTypeTest, PictureKindsAndMissingIndices) {
  // Indices past the palette become (0, 0, 0, 0) with a console line.
  WritePalettePng("types.png", 3, 3);
  dialog.path = "types.png";
  // An ASSERT inside the lambda returns only from the lambda.
  const std::string console = Console([&] { ASSERT_TRUE(Enter()); });
  EXPECT_NE(console.find("[CModeEditTerrainType::PreprocessImage] cannot find color 3 in palette\n"),
            std::string::npos);
  // Index 3 is outside a 3-entry palette, so its pixels come out fully transparent black.
  EXPECT_EQ(PixelAt(0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
  // Leaves the mode so that the next Enter loads the new path.
  plugin().SetMode(-1, 0);

  // A grey picture has no palette: true colour, the old flags | 0x1FF.
  WriteGreyPng("grey.png", 8, 8, std::vector<uint8_t>(64, 40));
  dialog.path = "grey.png";
  // Set before entering: 0x400 | 0x1FF = 0x5FF.
  mode->SetChannelFlags(0x400);
  ASSERT_TRUE(Enter());
  EXPECT_EQ(mode->GetPalette(), nullptr);
  EXPECT_EQ(mode->GetChannelFlags(), 0x5FF);
  // Grey 40 is copied into B, G and R, with alpha 255.
  EXPECT_EQ(PixelAt(1, 1), (std::vector<uint8_t>{40, 40, 40, 255}));
  // A different path starts with an empty undo history.
  EXPECT_EQ(mode->UndoManager().GetCount(), 0u);
  float world = 0;
  unsigned width = 0;
  // Reports a world size of 500 and the picture's width of 8 pixels.
  mode->GetSizes(&world, &width);
  EXPECT_EQ(world, 500.0f);
  EXPECT_EQ(width, 8u);
}

}  // namespace
}  // namespace testing_landrik
