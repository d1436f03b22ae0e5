// The panel's type grid: columns, cells, check boxes against the current
// tool, in-place edits, unlinked types, deletion and cloning.
#include <algorithm>

#include "plugins/rerovide/tests/panel_fixture.h"
#include "plugins/rerovide/ui/generation_attributes_dlg.h"
#include "plugins/rerovide/ui/property_dialogs.h"
#include "shared/controls/in_place_edit.h"

namespace testing_rerovide {
namespace {

class GridTest : public RerovidePanelTest {
 protected:
  void TearDown() override {
    headless::ClearBeeps();
    RerovidePanelTest::TearDown();
  }
  // A client point inside a cell, past the check box of column 0.
  CPoint CellPoint(int row, int column) {
    CRect cell;
    EXPECT_TRUE(Grid().GetSubItemRect(row, column, LVIR_BOUNDS, cell));
    return CPoint(cell.left + 24, cell.top + 4);
  }
  // A click on the row's check box.
  void ClickBox(int row) {
    CRect cell;
    EXPECT_TRUE(Grid().GetSubItemRect(row, 0, LVIR_BOUNDS, cell));
    driver.Click(&Grid(), cell.left + 4, cell.top + 4);
    driver.Pump();
  }
  void ClickCell(int row, int column) {
    const CPoint p = CellPoint(row, column);
    driver.Click(&Grid(), p.x, p.y);
    driver.Pump();
  }
  // Clicks the cell, types into the edit that opens and presses Enter.
  void EditCell(int row, int column, const std::string& typed) {
    ClickCell(row, column);
    driver.Type(typed);
    driver.KeyDown(VK_RETURN);
    driver.Pump();
  }
  std::vector<std::string> Headers() {
    std::vector<std::string> names{"Object"};
    for (const std::string& name : Grid().ColumnNames()) names.push_back(name);
    return names;
  }
  bool Ticked(int row) { return Grid().GetCheck(row) != FALSE; }
  // The header tip shown for a mouse move at a point of the header.
  std::string TipAt(int x) {
    CHeaderCtrl* header = Grid().GetHeaderCtrl();
    MSG move = {header->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, 5), 0, {x, 5}};
    Grid().PreTranslateMessage(&move);
    CToolTipCtrl& tips = Grid().HeaderTips();
    return ::IsWindowVisible(tips.m_hWnd) ? tips.GetWindowText() : std::string();
  }
  int ColumnCount() { return static_cast<int>(Grid().SendMessage(LVM_GETCOLUMNCOUNT)); }
  // Chooses the shown attributes in the "Generation attributes" dialog and
  // returns the entries it offered, selected ones marked with '*'.
  std::vector<std::string> ChooseColumns(const std::vector<std::string>& shown) {
    std::vector<std::string> offered;
    driver.OnNextModal([&](CDialog& dialog) {
      CListBox& list = static_cast<Rerovide::CGenerationAttributesDlg&>(dialog).List();
      for (int entry = 0; entry < list.GetCount(); ++entry) {
        offered.push_back(list.GetText(entry) + (list.GetSel(entry) > 0 ? "*" : ""));
        const bool on = std::find(shown.begin(), shown.end(), list.GetText(entry)) != shown.end();
        list.SetSel(entry, on ? TRUE : FALSE);
      }
      dialog.SendMessage(WM_COMMAND, IDOK);
    });
    Press(Rerovide::IDC_BUTTON_LIST_PROPERTIES);
    return offered;
  }
};

TEST_F(GridTest, RowsShowTheTypesAndTheToolsChoice) {
  IRerovideObject* oak = TreeType("oak", "trees/oak.3da");
  IRerovideObject* pine = TreeType("pine", "trees/pine.3da");
  IRerovideObject* meadow = GrassType("meadow", "grass.mat");
  SetMember(oak, "scale max", 2.5f);
  Tool(0)->AddType(pine);
  plugin().SetCurrentTool(Tool(0));
  view->UpdateControls();
  ASSERT_EQ(Grid().GetItemCount(), 3);
  EXPECT_EQ(Headers(), (std::vector<std::string>{"Object", "priority", "rand factor", "size base", "distance",
                                                 "scale min", "scale max", "max slope [deg]", "altitude min",
                                                 "altitude max", "size top"}));
  const struct {
    int row, column;
    const char* text;
  } cells[] = {{0, 0, "oak"},     {0, 1, "1000"},    {0, 6, "   2.50"}, {0, 8, "  -1.00"},
               {1, 0, "pine"},    {2, 0, "meadow"},  {2, 10, "---"}};
  for (const auto& c : cells) EXPECT_EQ(Grid().GetItemText(c.row, c.column), c.text) << c.row << "," << c.column;
  // Filling the rows is not a choice of the user: the tool keeps pine.
  EXPECT_EQ(Tool(0)->GetTypes(), std::vector<IRerovideObject*>{pine});
  EXPECT_FALSE(Ticked(0));
  EXPECT_TRUE(Ticked(1));

  // Ticking and clearing boxes change the tool's types; the selection stays.
  ClickBox(2);
  ClickBox(1);
  EXPECT_TRUE(Ticked(2));
  EXPECT_FALSE(Ticked(1));
  EXPECT_EQ(Tool(0)->GetTypes(), std::vector<IRerovideObject*>{meadow});
  EXPECT_EQ(Grid().GetNextItem(-1, LVNI_SELECTED), -1);
  // Without a tool nothing follows the boxes.
  plugin().SetCurrentTool(nullptr);
  Grid().SetCheck(0, TRUE);
  EXPECT_EQ(Tool(0)->GetTypes(), std::vector<IRerovideObject*>{meadow});

  // A click selects the row's type for the dialog without showing it; a
  // double click shows it.
  ClickCell(1, 0);
  ASSERT_NE(plugin().ObjectPropertiesDlg(), nullptr);
  EXPECT_EQ(plugin().ObjectPropertiesDlg()->GetObject(), pine);
  EXPECT_FALSE(plugin().ObjectPropertiesDlg()->IsWindowVisible());
  const CPoint p = CellPoint(0, 0);
  driver.DoubleClick(&Grid(), p.x, p.y);
  driver.Pump();
  EXPECT_EQ(plugin().ObjectPropertiesDlg()->GetObject(), oak);
  EXPECT_TRUE(plugin().ObjectPropertiesDlg()->IsWindowVisible());
}

TEST_F(GridTest, ColumnsFollowTheGenerationAttributesDialog) {
  TreeType("oak", "trees/oak.3da");
  const std::vector<std::string> offered = ChooseColumns({"priority"});
  // Sorted, every attribute shown at first.
  ASSERT_EQ(offered.size(), 10u);
  EXPECT_EQ(offered.front(), "altitude max*");
  EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end()));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"Object", "priority"}));
  EXPECT_EQ(Grid().GetItemText(0, 1), "1000");
  // The list and its header hold exactly these columns; "priority" shows its
  // picture, centred, with its name as the tip.
  EXPECT_EQ(ColumnCount(), 2);
  CHeaderCtrl* header = Grid().GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetItemCount(), 2);
  EXPECT_EQ(header->GetBitmapMargin(), 2);
  HDITEM item = {};
  item.mask = HDI_FORMAT | HDI_BITMAP;
  ASSERT_TRUE(header->GetItem(1, &item));
  EXPECT_EQ(item.fmt & (HDF_BITMAP | HDF_CENTER), HDF_BITMAP | HDF_CENTER);
  EXPECT_NE(item.hbm, nullptr);
  EXPECT_EQ(TipAt(10), "Object");
  EXPECT_EQ(TipAt(100), "priority");
  // A divider drag moves the tips with their columns.
  ASSERT_TRUE(headless::DragHeaderDivider(header->m_hWnd, 0, 120));
  EXPECT_EQ(TipAt(100), "Object");
  EXPECT_EQ(TipAt(130), "priority");
  // Only "priority" is selected when the dialog opens again; Cancel keeps it.
  driver.OnNextModal([](CDialog& dialog) {
    CListBox& list = static_cast<Rerovide::CGenerationAttributesDlg&>(dialog).List();
    for (int entry = 0; entry < list.GetCount(); ++entry)
      EXPECT_EQ(list.GetSel(entry) > 0, list.GetText(entry) == "priority") << list.GetText(entry);
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
  });
  Press(Rerovide::IDC_BUTTON_LIST_PROPERTIES);
  EXPECT_EQ(Headers(), (std::vector<std::string>{"Object", "priority"}));
}

TEST_F(GridTest, CellsAreEditedInPlaceWithTheirMembersCharacters) {
  IRerovideObject* oak = TreeType("oak", "trees/oak.3da");
  GrassType("meadow", "grass.mat");
  view->UpdateControls();
  const int priority = 1, scaleMax = 6, sizeTop = 10;
  EditCell(0, priority, "12a");
  EXPECT_EQ(headless::Beeps().size(), 1u);
  EXPECT_EQ(oak->FindMember("priority")->GetValue().GetInt(), 12);
  EXPECT_EQ(Grid().GetItemText(0, priority), "12");
  EXPECT_EQ(trees().types[oak->GetEngineIndex()].priority, 12);

  headless::ClearBeeps();
  EditCell(0, scaleMax, "2.5");
  EXPECT_TRUE(headless::Beeps().empty());
  EXPECT_EQ(Grid().GetItemText(0, scaleMax), "2.5");
  EXPECT_FLOAT_EQ(oak->FindMember("scale max")->GetValue().GetFloat(), 2.5f);
  EXPECT_FLOAT_EQ(trees().types[oak->GetEngineIndex()].scaleMax, 2.5f);
  view->UpdateControls();
  EXPECT_EQ(Grid().GetItemText(0, scaleMax), "   2.50");
  EXPECT_EQ(Grid().ValidChars(), "-.0123456789");

  // A click on the label of the selected row edits its name in the list itself.
  Grid().Scroll(CSize(-10000, 0));
  ClickCell(0, 0);
  ClickCell(0, 0);
  driver.Advance(500);
  ASSERT_NE(Grid().SendMessage(LVM_GETEDITCONTROL), 0);
  driver.Type("pine");
  driver.KeyDown(VK_RETURN);
  driver.Pump();
  EXPECT_STREQ(oak->GetName(), "pine");
  EXPECT_EQ(Grid().GetItemText(0, 0), "pine");

  // The list's own edit of a name comes back reflected; a cancelled one
  // (no text) changes nothing.
  NMLVDISPINFO info = {};
  info.hdr.hwndFrom = Grid().m_hWnd;
  info.hdr.idFrom = Rerovide::IDC_OBJECTS_LIST;
  info.hdr.code = LVN_ENDLABELEDITA;
  char name[] = "big oak";
  info.item.pszText = name;
  for (char* text : {name, static_cast<char*>(nullptr)}) {
    info.item.pszText = text;
    view->SendMessage(WM_NOTIFY, Rerovide::IDC_OBJECTS_LIST, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(oak->GetName(), "big oak");
    EXPECT_EQ(Grid().GetItemText(0, 0), "big oak");
    EXPECT_STREQ(trees().types[oak->GetEngineIndex()].typeName, "big oak");
  }

  // A column past the right edge scrolls into view under the edit.
  ClickCell(0, sizeTop);
  CRect client, cell, box;
  Grid().GetClientRect(&client);
  ASSERT_TRUE(Grid().GetSubItemRect(0, sizeTop, LVIR_BOUNDS, cell));
  EXPECT_EQ(cell.right, client.right);
  CInPlaceEdit* edit = CInPlaceEdit::GetInstance();
  ASSERT_NE(edit->m_hWnd, nullptr);
  ::GetWindowRect(edit->m_hWnd, &box);
  POINT corner{box.left, box.top};
  ::ScreenToClient(Grid().m_hWnd, &corner);
  EXPECT_EQ(corner.x, cell.left);
  driver.KeyDown(VK_ESCAPE);
  driver.Pump();

  // A grass type has no "size top": its "---" cell opens no edit.
  ClickCell(1, sizeTop);
  EXPECT_EQ(CWnd::GetFocus(), &Grid());
  // Out of range the grid reports.
  const std::string console = Console([&] { EXPECT_EQ(Grid().GetAttrib(5, 1), nullptr); });
  EXPECT_EQ(console, "[CRerovideObjectsListCtrl::GetAttrib] invalid data 5,1\n");
}

TEST_F(GridTest, AnUnlinkedTypeSendsTheUserToItsProperties) {
  GrassType("meadow", "grass.mat");
  IRerovideObject* twin = GrassType("twin", "grass.mat", false);
  EXPECT_FALSE(plugin().UpdateGrassTypeInEngine(twin));
  plugin().SetCurrentTool(Tool(0));
  view->UpdateControls();
  ClickBox(1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "There cannot be 2 grass objects using the same material and texture mapping "
                                "coordinates"});
  EXPECT_FALSE(Ticked(1));
  EXPECT_TRUE(Tool(0)->GetTypes().empty());
  EXPECT_EQ(plugin().ObjectPropertiesDlg()->GetObject(), twin);
  EXPECT_TRUE(plugin().ObjectPropertiesDlg()->IsWindowVisible());
  EXPECT_EQ(Grid().GetNextItem(-1, LVNI_SELECTED), 1);

  TreeType("oak", "trees/oak.3da");
  TreeType("oak twin", "other/OAK.3da", false);
  view->UpdateControls();
  headless::ClearMessageBoxes();
  ClickBox(3);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"There cannot be 2 tree objects using the same 3da."});
}

TEST_F(GridTest, DeleteAsksAndCloneComesFromTheContextMenu) {
  IRerovideObject* oak = TreeType("oak", "trees/oak.3da");
  IRerovideObject* meadow = GrassType("meadow", "grass.mat");
  Tool(0)->AddType(oak);
  const int index = oak->GetEngineIndex();
  view->UpdateControls();
  ClickCell(0, 0);
  headless::QueueMessageBoxAnswer(IDNO);
  Press(Rerovide::IDC_BUTTON_DELETE);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{
                "Object oak and all trees / grass of the same type will be deleted. Do You want to continue?"});
  EXPECT_EQ(plugin().Types().size(), 2u);
  headless::QueueMessageBoxAnswer(IDYES);
  Press(Rerovide::IDC_BUTTON_DELETE);
  EXPECT_EQ(plugin().Types().size(), 1u);
  EXPECT_FALSE(trees().types[index].inUse);
  EXPECT_TRUE(Tool(0)->GetTypes().empty());
  ASSERT_EQ(Grid().GetItemCount(), 1);
  EXPECT_EQ(Grid().GetItemType(0), meadow);

  // A right click on the grass row offers "Clone"; choosing it appends a copy.
  headless::QueueMenuChoice(Rerovide::ID_OBJECT_CLONE);
  NMITEMACTIVATE click = {};
  click.hdr.hwndFrom = Grid().m_hWnd;
  click.hdr.idFrom = Rerovide::IDC_OBJECTS_LIST;
  click.hdr.code = NM_RCLICK;
  click.iItem = 0;
  view->SendMessage(WM_NOTIFY, Rerovide::IDC_OBJECTS_LIST, reinterpret_cast<LPARAM>(&click));
  driver.Pump();
  ASSERT_EQ(headless::TrackedMenus().size(), 1u);
  ASSERT_EQ(headless::TrackedMenus()[0].items.size(), 1u);
  EXPECT_EQ(headless::TrackedMenus()[0].items[0].text, "Clone");
  ASSERT_EQ(plugin().Types().size(), 2u);
  IRerovideObject* clone = plugin().Types().back();
  EXPECT_STREQ(clone->GetName(), "meadow");
  EXPECT_EQ(clone->GetEngineIndex(), Rerovide::kNoEngineIndex);
  EXPECT_EQ(Grid().GetItemCount(), 2);
  EXPECT_EQ(CWnd::GetFocus(), plugin().ObjectPropertiesDlg()->GetDlgItem(Rerovide::IDC_OBJECT_NAME));
  // Off the rows: no menu.
  click.iItem = -1;
  view->SendMessage(WM_NOTIFY, Rerovide::IDC_OBJECTS_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(headless::TrackedMenus().size(), 1u);
}

}  // namespace
}  // namespace testing_rerovide
