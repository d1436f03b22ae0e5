// The "Choose color" dialog over a palette: cells, clicks and the
// preselected colour.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/mfc/driver.h"
#include "plugins/landrik/tests/landrik_fixture.h"
#include "plugins/landrik/ui/palette_color_dlg.h"
#include "shared/ImageLib/image_palette.h"
#include "shared/log/log.h"
#include "shared/plugin/resource_switch.h"

namespace testing_landrik {
namespace {

using Landrik::CPaletteColorDlg;

// Entry i is (i, 2i, 3i).
void MakePalette(CImagePalette* palette, unsigned count) {
  // Each entry is written as three bytes. The uint8_t casts wrap, so entries above 85 repeat low
  // values: i = 100 gives (100, 200, 44).
  palette->Create(count, 24);
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t entry[3] = {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)};
    palette->SetEntry(i, entry);
  }
}

// Counts lines that start with op, so "Rectangle" also counts "Rectangle(64,1,84,21)". A line
// shorter than op never matches.
size_t CountOps(const std::vector<std::string>& lines, const std::string& op) {
  return size_t(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.compare(0, op.size(), op) == 0; }));
}

class PaletteDialogTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    // The ASSERT in SetUp ends the test before its body when the module does not attach.
    ASSERT_TRUE(AttachModule());
  }
  // Runs the dialog: a click at (x, y) in the grid, a paint, then OK.
  INT_PTR Run(CPaletteColorDlg& dialog, int x, int y, std::vector<std::string>* drawn = nullptr) {
    // The guard lives until Run returns, so the switch it makes stays in force for the whole of
    // DoModal.
    CResourceSwitch guard;
    // The callback runs once the modal loop is up. It clicks, optionally records the paint calls,
    // then ends the dialog with IDOK, so DoModal returns IDOK without any user input.
    driver.OnNextModal([&](CDialog&) {
      driver.Click(&dialog.Grid(), x, y);
      if (drawn) *drawn = driver.Paint(&dialog.Grid());
      dialog.EndDialog(IDOK);
    });
    return dialog.DoModal();
  }
  ui::Driver driver;
};

TEST_F(PaletteDialogTest, ClicksSelectExistingEntries) {
  const struct {
    unsigned count;
    int x, y;
    int selection;
  } cases[] = {
      {19, 45, 24, 18},  // column 2, row 1
      {18, 45, 24, 5},   // no entry 18: the preselection stays
      {19, 0, 0, 0},
      {19, 336, 1, 15},
  };
  // Entry 5 is (5, 10, 15), so SetCurrentColor preselects 5. With 16 cells per row, the click at
  // (45, 24) hits column 2, row 1, which is entry 18. That entry exists only when the palette has
  // 19 entries.
  for (const auto& c : cases) {
    CImagePalette palette;
    MakePalette(&palette, c.count);
    CPaletteColorDlg dialog;
    dialog.SetPalette(&palette);
    dialog.SetCurrentColor(5, 10, 15);
    EXPECT_EQ(dialog.GetSelection(), 5);
    EXPECT_EQ(Run(dialog, c.x, c.y), IDOK);
    EXPECT_EQ(dialog.GetSelection(), c.selection) << c.count << " " << c.x;
    // The 99s show that GetColor wrote the channel. Green of entry s is 2s, so the check ties the
    // returned colour to the selection.
    uint8_t r = 99, g = 99, b = 99;
    dialog.GetColor(&r, &g, &b);
    EXPECT_EQ(g, 2 * c.selection);
  }
}

TEST_F(PaletteDialogTest, GridDrawing) {
  const struct {
    unsigned count;
    size_t rectangles;
  } cases[] = {{16, 17}, {256, 257}, {300, 0}};
  for (const auto& c : cases) {
    CImagePalette palette;
    MakePalette(&palette, c.count);
    CPaletteColorDlg dialog;
    dialog.SetPalette(&palette);
    dialog.SetCurrentColor(3, 6, 9);
    std::vector<std::string> drawn;
    // Entry 3 is (3, 6, 9), so the selection stays 3 and is outlined.
    Run(dialog, 1000, 1000, &drawn);  // outside every cell
    EXPECT_EQ(CountOps(drawn, "LineTo"), 36u) << c.count;
    EXPECT_EQ(CountOps(drawn, "Rectangle"), c.rectangles) << c.count;
    if (c.count != 16) continue;
    // Cells of 20 x 20 at k x 21 + 1; the selection once more, one larger.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Rectangle(64,1,84,21)"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Rectangle(63,0,85,22)"), drawn.end());
  }
}

TEST_F(PaletteDialogTest, ColourMissingFromThePalette) {
  CImagePalette empty;
  empty.Create(0, 24);
  CPaletteColorDlg dialog;
  dialog.SetPalette(&empty);
  // The log is open only around SetCurrentColor, so its failure line is the one thing
  // CaptureStdout collects.
  Log_Open(true);
  testing::internal::CaptureStdout();
  dialog.SetCurrentColor(1, 2, 3);
  const std::string console = testing::internal::GetCapturedStdout();
  Log_Open(false);
  EXPECT_EQ(console, "[CPaletteColorDlg::SetCurrentColor] failed to find color in palette\n");
  EXPECT_EQ(dialog.GetSelection(), CPaletteColorDlg::kNone);
  // With no selection GetColor leaves r at 7. The null green and blue pointers are passed without
  // crashing.
  uint8_t r = 7;
  dialog.GetColor(&r, nullptr, nullptr);
  EXPECT_EQ(r, 7);
  // On an empty palette the click that picks entry 18 above hits no entry, and the selection stays
  // kNone.
  EXPECT_EQ(Run(dialog, 45, 24), IDOK);
  EXPECT_EQ(dialog.GetSelection(), CPaletteColorDlg::kNone);
}

}  // namespace
}  // namespace testing_landrik
