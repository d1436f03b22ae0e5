// The panel's attribute list, the view context menu with command 3, and the
// brush bitmap button.
#include "platform/gdi/gdi.h"
#include "platform/mfc/file_dialog.h"
#include "platform/mfc/menu.h"
#include "plugins/landrik/tests/panel_fixture.h"

namespace testing_landrik {
namespace {

// The brush function's attribute `name` as a float.
float Attribute(ILandrikBrush* brush, const char* name) {
  // Starts from a value no test expects, so a missing attribute or a failed GetFunctionAttributes
  // call shows up as a mismatch and not as a plausible height.
  std::list<CMember*> members;
  float value = -12345;
  if (brush->GetFunctionAttributes(&members))
    for (CMember* m : members)
      if (m->GetName() == name) value = m->GetValue().GetFloat();
  // The collected members are handed to Members_Delete after the scan, whether or not the name
  // matched.
  Members_Delete(members);
  return value;
}

// Each case pairs a brush function with one of its rows and a height. An empty expected text means
// that row offers no set-value entry, as for both Blur rows. The height is formatted with two
// decimals, so 12.5 reads "12.50" and -1 reads "-1.00".
TEST_F(LandrikPanelTest, AttributeListOffersAndTakesHeights) {
  struct Case {
    const char* function;
    const char* row;
    float height;
    const char* text;
  } cases[] = {
      {"SetHeightFunction", "Height", 12.5f, "Set \"Height\" to 12.50"},
      {"RelativeHeightFunction", "Delta height", -1.0f, "Set \"Delta height\" to -1.00"},
      {"BlurFunction", "Mode", 12.5f, ""},
      {"BlurFunction", "Neighbourhood size", 3.0f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    UseBrush(c.function);
    // The assertions check only the returned string, so the "old" contents of the out parameter do
    // not matter.
    std::string text = "old";
    // Before Select, no row is selected, so every function gives the empty text here.
    EXPECT_EQ(view->GetSetValueMenuText(text, c.height), "");  // nothing selected
    Select(c.row);
    EXPECT_EQ(view->GetSetValueMenuText(text, c.height), c.text);
  }
  // A category row offers nothing.
  view->Attributes().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  std::string text;
  // Row 0 is the category heading that UseBrush's refill puts above the member rows, so selecting
  // it is a selection with no member behind it.
  EXPECT_EQ(view->GetSetValueMenuText(text, 1.0f), "");

  // In place: the brush takes the whole set at once.
  ILandrikBrush* brush = UseBrush("RelativeHeightFunction");
  CLDKTreeListCtrl& list = view->Attributes();
  CTreeListItem* item = list.GetRowItem(Row("Delta height"));
  ASSERT_NE(item, nullptr);
  // Begin, set the edit's text, then end: the value reaches the brush only when EndTextEdit
  // commits it.
  list.BeginTextEdit(item);
  ASSERT_NE(list.GetEdit(), nullptr);
  list.GetEdit()->SetWindowText("42");
  list.EndTextEdit();
  EXPECT_FLOAT_EQ(Attribute(brush, "Delta height"), 42.0f);
  // A find result of 0 means the cell text begins with "42", whatever decimals follow it.
  EXPECT_EQ(list.GetItemText(Row("Delta height"), 1).find("42"), 0u) << list.GetItemText(Row("Delta height"), 1);

  // A value the function refuses: the log line, then the list shows the brush again.
  testkit::ClearDebugOutput();
  // The item is looked up again by row name and not reused from the first edit, since the list is
  // refilled from the brush after a commit.
  item = list.GetRowItem(Row("Delta height"));
  list.BeginTextEdit(item);
  // The function refuses "inf", so the commit fails as a whole.
  list.GetEdit()->SetWindowText("inf");
  list.EndTextEdit();
  EXPECT_NE(testkit::DebugOutput().find("[CLandrikView::OnAttribsControlChange] failed to set attributes\r\n"),
            std::string::npos)
      << testkit::DebugOutput();
  // The refused commit leaves the brush at the 42 from the earlier edit, and the list is redrawn
  // from that value.
  EXPECT_FLOAT_EQ(Attribute(brush, "Delta height"), 42.0f);
  EXPECT_EQ(list.GetItemText(Row("Delta height"), 1).find("42"), 0u);

  // One category with three rows: three members in row order.
  UseBrush("BlurFunction");
  // Blur fills one category row plus three member rows, 4 in all.
  ASSERT_EQ(list.GetItemCount(), 4);
  std::vector<CMember*> rows;
  // Starts at 1 to skip the category row, so only member rows are compared.
  for (int row = 1; row < 4; ++row) rows.push_back(list.GetRowItem(row)->m_member);
  const std::list<CMember*>& collected = list.CollectMembers();
  // CollectMembers returns the members in the same order as their rows on screen.
  EXPECT_EQ(std::vector<CMember*>(collected.begin(), collected.end()), rows);

  // Clearing the current brush also empties the list.
  plugin().SetCurrentBrush(nullptr);
  EXPECT_EQ(list.GetItemCount(), 0);
  testkit::ClearDebugOutput();
  // With no current brush, the change handler logs one line and goes no further.
  view->OnAttribsControlChange();
  EXPECT_EQ(testkit::DebugOutput(), "[CLandrikView::OnAttribsControlChange] no current brush\r\n");
}

// A brush that counts the attribute sets it is handed.
class CountingBrush : public CLandrikBrush {
 public:
  // Counts first, then forwards, so a refused set is counted too.
  bool SetFunctionAttributes(const std::list<CMember*>* in) override {
    ++sets;
    return CLandrikBrush::SetFunctionAttributes(in);
  }
  int sets = 0;
};

// Filling the list and opening the editor must not hand anything to the brush. Only EndTextEdit
// does, and it does so exactly once.
TEST_F(LandrikPanelTest, InPlaceEditHandsTheAttributesOverOnce) {
  CountingBrush brush;
  brush.SetFunction(new CRelativeHeightFunction());
  plugin().SetCurrentBrush(&brush);
  CLDKTreeListCtrl& list = view->Attributes();
  CTreeListItem* item = list.GetRowItem(Row("Delta height"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(brush.sets, 0) << "filling";
  list.BeginTextEdit(item);
  EXPECT_EQ(brush.sets, 0) << "begin";
  list.GetEdit()->SetWindowText("42");
  list.EndTextEdit();
  EXPECT_EQ(brush.sets, 1);
  EXPECT_FLOAT_EQ(Attribute(&brush, "Delta height"), 42.0f);
  // The brush is a local, so the plugin's pointer to it is cleared before the brush is destroyed
  // at the end of the test.
  plugin().SetCurrentBrush(nullptr);
}

// With a 64-wide terrain, a point inside it picks 100 and a point outside picks -1, as the table's
// texts show. The offered entry carries the id word plus 3, and command 3 writes the picked height
// into the selected row.
TEST_F(LandrikPanelTest, ContextMenuOffersThePickedHeightForCommandThree) {
  MakeTerrain(64);
  // The plugin's id word is the base that menu ids are offset from.
  const int word = static_cast<int>(plugin().GetIdWord());
  const CPoint onTerrain(32, 32), offTerrain(500, 500);
  struct Case {
    const char* function;
    const char* row;  // null: none selected
    const CPoint* point;
    bool offered;
    const char* text;
    float written;  // the attribute after command 3
  } cases[] = {
      {"SetHeightFunction", "Height", &offTerrain, true, "Set \"Height\" to -1.00", -1.0f},
      {"SetHeightFunction", "Height", &onTerrain, true, "Set \"Height\" to 100.00", 100.0f},
      {"RelativeHeightFunction", "Delta height", &onTerrain, true, "Set \"Delta height\" to 100.00", 100.0f},
      {"BlurFunction", "Neighbourhood size", &onTerrain, false, "", 0.0f},
      {"SetHeightFunction", nullptr, &onTerrain, false, "", 100.0f},  // as the second case left it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row ? c.row : "none");
    ILandrikBrush* brush = UseBrush(c.function);
    if (c.row) Select(c.row);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // Appending "Other" first shows where the plugin's entry lands: at position 0, ahead of
    // "Other", for a count of 2.
    menu.AppendMenu(MF_STRING, 1, "Other");
    EXPECT_EQ(plugin().OnContextMenu(&menu, 0, c.point, word), c.offered);
    if (c.offered) {
      ASSERT_EQ(menu.GetMenuItemCount(), 2);
      EXPECT_EQ(menu.GetMenuString(0, MF_BYPOSITION), c.text);
      EXPECT_EQ(menu.GetMenuItemID(0), static_cast<UINT>(word + 3));
    } else {
      EXPECT_EQ(menu.GetMenuItemCount(), 1);
    }
    // Runs even when nothing was offered, to show the command then changes nothing.
    plugin().OnCommand(3, CMD_APPLY_PICKED_HEIGHT);
    if (c.offered) {
      EXPECT_FLOAT_EQ(Attribute(brush, c.row), c.written);
    } else {
      // A return of 0 means no selected row could take the value.
      EXPECT_EQ(view->SetSelectedAttributeValue(7.0f), 0);
      if (!c.row) {
        // With no row selected, Height keeps the 100 the second case wrote.
        EXPECT_FLOAT_EQ(Attribute(brush, "Height"), c.written);
      }
    }
  }
  // Hidden panel, or no view: nothing offered.
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  UseBrush("SetHeightFunction");
  Select("Height");
  // A second argument of -1 is refused. After command 3 with CMD_TERRAIN_PANEL, even 0 is refused.
  EXPECT_FALSE(plugin().OnContextMenu(&menu, -1, &onTerrain, word));
  plugin().OnCommand(3, CMD_TERRAIN_PANEL);
  EXPECT_FALSE(plugin().OnContextMenu(&menu, 0, &onTerrain, word));
  // Neither refused call appended anything to the menu.
  EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

TEST_F(LandrikPanelTest, BitmapButtonShowsTheBrushInGrey) {
  // A 2×2 grey image with the pixel values 0, 0x80, 255 and 255.
  WriteGreyPng("grey.png", 2, 2, {0, 0x80, 255, 255});
  ILandrikBrush* brush = UseBrush("RelativeHeightFunction");
  ASSERT_TRUE(brush->LoadBitmap("grey.png"));
  struct Case {
    int depth;
    std::vector<uint8_t> pixels;
  } cases[] = {
      {32, {0, 0, 0, 255, 0x80, 0x80, 0x80, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {16, {0, 0, 0x10, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}},
      {8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    headless::SetScreenDepth(c.depth);
    plugin().SetCurrentBrush(brush);
    const std::vector<std::string> drawn = driver.Paint(&view->BitmapButton());
    EXPECT_EQ(view->BitmapButton().Converted(), c.pixels);
    bool stretched = false;
    // rfind(prefix, 0) == 0 is a starts-with test on each recorded drawing call.
    for (const std::string& line : drawn) stretched |= line.rfind("StretchBlt", 0) == 0;
    EXPECT_EQ(stretched, !c.pixels.empty());
  }
  // Restores the default depth so the empty-button paint, and later tests, run at 32 bits.
  headless::SetScreenDepth(32);
  plugin().SetCurrentBrush(nullptr);
  bool black = false;
  std::vector<std::string> drawn = driver.Paint(&view->BitmapButton());
  // With no brush, the button is filled black starting from its top-left corner.
  for (const std::string& line : drawn) black |= line.rfind("FillSolidRect(0,0,", 0) == 0 && line.find(",#000000)") != std::string::npos;
  EXPECT_TRUE(black) << testing::PrintToString(drawn);
}

TEST_F(LandrikPanelTest, FileDialogsChooseMaterialMaskAndBitmap) {
  WriteGreyPng("grey.png", 2, 2, {0, 0x80, 255, 255});
  testkit::WriteFile("rock.mat", "material\n");
  headless::ClearFileDialogs();
  struct Case {
    int button;
    const char* file;
    const char* filter;
  } cases[] = {
      {IDC_MATERIAL_BROWSE, "rock.mat", "Material files (*.mat)|*.mat||"},
      {IDC_MASK_BROWSE, "grey.png", "Bitmap files (*.dds; *.png; *.jpg; *.tga)|*.dds;*.png;*.jpg;*.tga||"},
      {IDC_BITMAP, "grey.png", "Bitmap files (*.jpg;*.png;*.dat;*.mip)|*.jpg;*.png;*.dat;*.mip"},
  };
  ILandrikBrush* brush = UseBrush("SetHeightFunction");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    headless::FileDialogScript script;
    // The queued script answers the next file dialog with this path.
    script.path = Path(c.file);
    headless::QueueFileDialogScript(script);
    const size_t before = headless::FileDialogs().size();
    Press(c.button);
    ASSERT_EQ(headless::FileDialogs().size(), before + 1);
    const headless::FileDialogRecord& shown = headless::FileDialogs().back();
    EXPECT_TRUE(shown.open);
    // Only the start of the filter is compared, so anything appended after the expected filter
    // still passes.
    EXPECT_EQ(shown.filter.rfind(c.filter, 0), 0u) << shown.filter;
    EXPECT_TRUE(shown.flags & OFN_FILEMUSTEXIST);
  }
  EXPECT_EQ(plugin().TerrainMaterial(), "rock.mat");
  EXPECT_EQ(Text(IDC_MATERIAL_NAME), "rock.mat");
  EXPECT_EQ(Text(IDC_MASK_NAME), "grey.png");
  // The mask is loaded by its file name (the dialog left the program's folder current).
  bool loaded = false;
  // The mask is loaded by its bare file name, so the Load call's arguments must start with
  // "grey.png".
  for (const auto& call : host->calls) loaded |= call.op == "IImageManager::Load" && call.args.rfind("grey.png", 0) == 0;
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(brush->IsMaskEnabled());
  // Loading a mask enables it and ticks the mask check box; pressing the box turns it off again.
  EXPECT_EQ(Control(IDC_MASK)->SendMessage(BM_GETCHECK), BST_CHECKED);
  Press(IDC_MASK);
  EXPECT_FALSE(brush->IsMaskEnabled());
  ASSERT_NE(brush->GetBitmapImage(), nullptr);
  // The bitmap chosen through IDC_BITMAP is the 2×2 image.
  EXPECT_EQ(brush->GetBitmapImage()->width, 2u);

  // Without a brush the mask and bitmap buttons open nothing.
  plugin().SetCurrentBrush(nullptr);
  const size_t before = headless::FileDialogs().size();
  view->OnButtonMask();
  // Without a current brush, neither the mask handler nor a click on the bitmap button opens a
  // dialog.
  driver.Click(&view->BitmapButton(), 2, 2);
  EXPECT_EQ(headless::FileDialogs().size(), before);
}

}  // namespace
}  // namespace testing_landrik
