// The object and tool property dialogs, their layout when resized, and the
// resize helper's passes.
#include "platform/mfc/driver.h"
#include "platform/win32/input.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "plugins/rerovide/ui/property_dialogs.h"

namespace testing_rerovide {
namespace {

using Rerovide::CDlgResizeHelper;
using Rerovide::CPropertyListDlg;
using Rerovide::CRerovideObjectPropertiesDlg;
using Rerovide::CRerovideToolPropertiesDlg;

// Gives the child's window rectangle in the dialog's client coordinates by converting both corners
// from screen coordinates, so moves and sizes compare no matter where the dialog sits.
RECT ClientRectIn(CWnd* dialog, CWnd* child) {
  RECT r{0, 0, 0, 0};
  ::GetWindowRect(child->m_hWnd, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ScreenToClient(dialog->m_hWnd, &a);
  ::ScreenToClient(dialog->m_hWnd, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// Message boxes are cleared before and after each test, so one recorded by a test cannot show up
// in the next.
class PropertyDialogsTest : public RerovideTest {
 protected:
  void SetUp() override {
    RerovideTest::SetUp();
    headless::ClearMessageBoxes();
  }
  void TearDown() override {
    headless::ClearMessageBoxes();
    RerovideTest::TearDown();
  }
  // The row of the dialog's list showing `name`, or -1.
  static int Row(CPropertyListDlg& dialog, const std::string& name) {
    // Rows without a member are skipped, and the first row whose member has the name wins.
    CTreeListCtrl& list = dialog.List();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      CTreeListItem* item = list.GetRowItem(row);
      if (item && item->m_member && item->m_member->GetName() == name) return row;
    }
    return -1;
  }
  // Marks the named row selected; a missing row fails through ASSERT, which returns from this
  // helper only.
  static void Select(CPropertyListDlg& dialog, const std::string& name) {
    const int row = Row(dialog, name);
    ASSERT_GE(row, 0) << name;
    dialog.List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  // The dialog edits copies of the members, not the object's own; this returns nullptr when no
  // copy has the name.
  static CMember* Copy(CPropertyListDlg& dialog, const std::string& name) {
    for (CMember* copy : dialog.Copies())
      if (copy->GetName() == name) return copy;
    return nullptr;
  }
  // Clicks controls for the tests, which click at 2,2 inside each button.
  ui::Driver driver;
};

// Showing the object dialog for oak lists a copy of each member. Edits to the copies and to the
// name change nothing on the object until OK, which writes both back, updates the engine record,
// counts one host update and leaves the dialog open.
TEST_F(PropertyDialogsTest, ObjectDialogShowsCopiesAndApplyGivesThemBack) {
  IRerovideObject* oak = TreeType("oak", "trees/oak.3da");
  plugin().SetPropertiesObject(oak, true);
  CRerovideObjectPropertiesDlg* dialog = plugin().ObjectPropertiesDlg();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(dialog->GetDlgItem(Rerovide::IDC_OBJECT_NAME)->GetWindowText(), "oak");
  ASSERT_EQ(dialog->Copies().size(), oak->GetMemberList().size());
  EXPECT_GE(Row(*dialog, "priority"), 0);

  // Edits reach only the copies until "Apply".
  float scale = 2.5f;
  Copy(*dialog, "scale max")->GetValue().SetFromData(&scale);
  dialog->GetDlgItem(Rerovide::IDC_OBJECT_NAME)->SetWindowText("big oak");
  // This is still the type's scale max of 1 from creation.
  EXPECT_FLOAT_EQ(oak->FindMember("scale max")->GetValue().GetFloat(), 1.0f);
  const int updates = host->updates;
  driver.Click(dialog->GetDlgItem(IDOK), 2, 2);
  EXPECT_STREQ(oak->GetName(), "big oak");
  EXPECT_FLOAT_EQ(oak->FindMember("scale max")->GetValue().GetFloat(), 2.5f);
  const EngineTreeType& record = trees().types[oak->GetEngineIndex()];
  EXPECT_FLOAT_EQ(record.scaleMax, 2.5f);
  EXPECT_STREQ(record.typeName, "big oak");
  // One apply gives one host update.
  EXPECT_EQ(host->updates, updates + 1);
  EXPECT_TRUE(dialog->IsWindowVisible());

  // Closing hides; the dialog stays for the next use.
  dialog->SendMessage(WM_CLOSE);
  EXPECT_FALSE(dialog->IsWindowVisible());
  EXPECT_EQ(plugin().ObjectPropertiesDlg(), dialog);
}

// "New tree", a name and "Apply" without a mesh link no engine type; the
// type links once it has a mesh, and so does the next new one.
TEST_F(PropertyDialogsTest, ATreeTypeLinksOnlyOnceItHasAMesh) {
  const struct {
    const char* name;
    const char* mesh;
  } types[] = {{"birch", "trees/birch.3da"}, {"pine", "trees/pine.3da"}};
  // Each new type gets its own pass; both end up linked, so typesInUse reaches 2.
  for (const auto& t : types) {
    SCOPED_TRACE(t.name);
    plugin().AddVegetationType(true);
    IRerovideObject* type = plugin().Types().back();
    CRerovideObjectPropertiesDlg* dialog = plugin().ObjectPropertiesDlg();
    ASSERT_EQ(dialog->GetObject(), type);
    // The engine's type count is taken before the first Apply, to show that a type without a mesh
    // takes no slot.
    const int inUse = trees().typesInUse;
    dialog->GetDlgItem(Rerovide::IDC_OBJECT_NAME)->SetWindowText(t.name);
    driver.Click(dialog->GetDlgItem(IDOK), 2, 2);
    EXPECT_STREQ(type->GetName(), t.name);
    EXPECT_EQ(type->GetEngineIndex(), Rerovide::kNoEngineIndex);
    EXPECT_EQ(trees().typesInUse, inUse);
    // The mesh is set on the copy; only the next Apply sends it, and then the type gets an index
    // and its record gets the name.
    Copy(*dialog, "mesh")->GetValue().SetFromData(&t.mesh);
    driver.Click(dialog->GetDlgItem(IDOK), 2, 2);
    ASSERT_NE(type->GetEngineIndex(), Rerovide::kNoEngineIndex);
    EXPECT_STREQ(trees().types[type->GetEngineIndex()].typeName, t.name);
  }
  EXPECT_EQ(trees().typesInUse, 2);
}

// With one row selected, a picked value reaches only that row's copy: the altitude rows take the
// height 12.5, max slope takes the slope 30, and priority becomes 1000. The object itself keeps
// its values until OnOK.
TEST_F(PropertyDialogsTest, PickedValuesGoToTheSelectedRowsCopyOnly) {
  IRerovideObject* oak = TreeType("oak", "trees/oak.3da");
  plugin().SetPropertiesObject(oak, true);
  CRerovideObjectPropertiesDlg& dialog = *plugin().ObjectPropertiesDlg();
  const struct {
    const char* row;
    float expected;
  } cases[] = {{"altitude min", 12.5f}, {"altitude max", 12.5f}, {"max slope [deg]", 30.0f}, {"priority", 1000}};
  for (const auto& c : cases) {
    Select(dialog, c.row);
    plugin().OnCommand(3, Rerovide::LOCAL_PICKED_VALUE);  // nothing picked yet: 0 and 0
    // ApplyPickedValue takes a height and a slope, and the selected row decides which one lands.
    dialog.ApplyPickedValue(12.5f, 30.0f);
    CMember* copy = Copy(dialog, c.row);
    // Int members are read as ints and widened so one comparison serves both types.
    const float value = copy->GetType() == MEMBER_INT ? copy->GetValue().GetInt() : copy->GetValue().GetFloat();
    EXPECT_FLOAT_EQ(value, c.expected) << c.row;
    // The row is deselected so the next pick reaches only the next case's row.
    dialog.List().SetItemState(Row(dialog, c.row), 0, LVIS_SELECTED);
  }
  // Before OnOK the object keeps its creation values: altitude min -1 and max slope 90.
  EXPECT_FLOAT_EQ(oak->FindMember("altitude min")->GetValue().GetFloat(), -1.0f);
  EXPECT_FLOAT_EQ(oak->FindMember("max slope [deg]")->GetValue().GetFloat(), 90.0f);
  dialog.OnOK();
  EXPECT_FLOAT_EQ(oak->FindMember("altitude min")->GetValue().GetFloat(), 12.5f);
  // OnOK also updates the engine's record of the type.
  EXPECT_FLOAT_EQ(trees().types[oak->GetEngineIndex()].altitudeMin, 12.5f);
}

// The tool dialog edits copies of the tool's members, and Apply writes them back.
TEST_F(PropertyDialogsTest, ToolDialogFollowsTheCurrentToolAndApplies) {
  CRerovideTool* add = Tool(0);
  plugin().SetPropertiesTool(add, true);
  CRerovideToolPropertiesDlg* dialog = plugin().ToolPropertiesDlg();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->Copies().size(), add->GetMembers().size());
  ASSERT_FALSE(dialog->Copies().empty());
  CMember* copy = dialog->Copies().front();
  const std::string name = copy->GetName();
  float value = 77.0f;
  copy->GetValue().SetFromData(&value);
  // This guards the test: if 77 were already the value, the check after Apply would prove nothing.
  EXPECT_NE(add->GetMember(name.c_str())->GetValue().GetFloat(), 77.0f);
  driver.Click(dialog->GetDlgItem(Rerovide::IDC_TOOL_APPLY), 2, 2);
  EXPECT_FLOAT_EQ(add->GetMember(name.c_str())->GetValue().GetFloat(), 77.0f);

  // A new current tool is shown without showing the dialog; none empties it.
  dialog->SendMessage(WM_CLOSE);
  // Setting another current tool retargets the hidden dialog without showing it; ResetTools leaves
  // it with no tool and no copies.
  plugin().SetCurrentTool(Tool(2));
  EXPECT_EQ(dialog->GetTool(), Tool(2));
  EXPECT_FALSE(dialog->IsWindowVisible());
  plugin().ResetTools();
  EXPECT_EQ(dialog->GetTool(), nullptr);
  EXPECT_TRUE(dialog->Copies().empty());
}

// Growing each dialog by 100 in both directions stretches the list's right and bottom edges by 100
// with its top-left fixed, and moves the apply button down by 100 while keeping its left edge and
// size.
TEST_F(PropertyDialogsTest, EnlargingGrowsTheListAndMovesApplyBelowIt) {
  plugin().SetPropertiesObject(TreeType("oak", "trees/oak.3da"), true);
  plugin().SetPropertiesTool(Tool(0), true);
  struct Case {
    CPropertyListDlg* dialog;
    int list, apply;
  } cases[] = {{plugin().ObjectPropertiesDlg(), Rerovide::IDC_OBJECT_PROPERTY_LIST, IDOK},
               {plugin().ToolPropertiesDlg(), Rerovide::IDC_TOOL_PROPERTY_LIST, Rerovide::IDC_TOOL_APPLY}};
  for (const Case& c : cases) {
    CWnd* list = c.dialog->GetDlgItem(c.list);
    CWnd* apply = c.dialog->GetDlgItem(c.apply);
    const RECT list0 = ClientRectIn(c.dialog, list), apply0 = ClientRectIn(c.dialog, apply);
    RECT window{0, 0, 0, 0};
    ::GetWindowRect(c.dialog->m_hWnd, &window);
    // Grows the window 100 wider and taller from the same top-left corner.
    c.dialog->MoveWindow(window.left, window.top, window.right - window.left + 100, window.bottom - window.top + 100);
    const RECT list1 = ClientRectIn(c.dialog, list), apply1 = ClientRectIn(c.dialog, apply);
    EXPECT_EQ(list1.left, list0.left);
    EXPECT_EQ(list1.top, list0.top);
    EXPECT_EQ(list1.right, list0.right + 100);
    EXPECT_EQ(list1.bottom, list0.bottom + 100);
    EXPECT_EQ(apply1.left, apply0.left);
    EXPECT_EQ(apply1.top, apply0.top + 100);
    EXPECT_EQ(apply1.bottom - apply1.top, apply0.bottom - apply0.top);
    EXPECT_EQ(apply1.right - apply1.left, apply0.right - apply0.left);

    // A user's drag stops at the size the dialog had at first.
    const RECT taken = headless::UserResize(c.dialog->m_hWnd, WMSZ_BOTTOMRIGHT,
                                            RECT{window.left, window.top, window.left + 50, window.top + 40});
    // A request for 50 by 40 is raised to the dialog's first size, and the list returns to its
    // first extent.
    EXPECT_EQ(taken.right - taken.left, window.right - window.left);
    EXPECT_EQ(taken.bottom - taken.top, window.bottom - window.top);
    const RECT list2 = ClientRectIn(c.dialog, list);
    EXPECT_EQ(list2.right, list0.right);
    EXPECT_EQ(list2.bottom, list0.bottom);
  }
}

// Children laid side by side: the right one follows the resizable left one,
// and two resizable ones in one band share the growth by their widths.
TEST_F(PropertyDialogsTest, ResizeHelperAnchorsSharesAndStopsOnACycle) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, "layout", WS_POPUP, RECT{0, 0, 400, 200}, nullptr, 0));
  auto child = [&](RECT r) {
    return ::CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, dialog.m_hWnd, nullptr, nullptr, nullptr);
  };
  // a is 100 wide, b 200 and c 60, all in one band.
  HWND a = child({10, 10, 110, 50}), b = child({120, 10, 320, 50}), c = child({330, 10, 390, 50});
  CDlgResizeHelper helper;
  helper.Init(&dialog);
  // Init records each child of the dialog, three here.
  ASSERT_EQ(helper.Records().size(), 3u);
  helper.MakeResizableX(a);
  helper.MakeResizableX(b);
  // The client grows by 90, in width only.
  helper.OnSize(400 + 90, 200);
  // a takes trunc(100 / 300 x 100) = 33 % of 90 (29), b 66 % (59); c follows b.
  const struct {
    HWND window;
    RECT expected;
  } rows[] = {{a, {10, 10, 139, 50}}, {b, {149, 10, 408, 50}}, {c, {418, 10, 478, 50}}};
  // The truncated shares hand out 29 + 59 = 88 of the 90 pixels: a's right edge goes to 110 + 29 =
  // 139; b moves 29 and grows 59, giving 149 to 408; c moves 88, from 330 to 418 and from 390 to
  // 478; the tops stay at 10.
  for (const auto& row : rows) {
    const RECT r = ClientRectIn(&dialog, CWnd::FromHandle(row.window));
    EXPECT_EQ(r.left, row.expected.left);
    EXPECT_EQ(r.right, row.expected.right);
    EXPECT_EQ(r.top, row.expected.top);
  }

  // Two records anchored to each other: the pass places nothing and ends;
  // they keep where they are, the third still moves.
  CDlgResizeHelper cycle;
  cycle.Init(&dialog);
  std::vector<CDlgResizeHelper::Record>& records = cycle.Records();
  // Anchors are set by hand so that a and b each follow the other along x.
  records[0].anchoredX = 1;
  records[0].anchorX = records[1].window;
  records[1].anchoredX = 1;
  records[1].anchorX = records[0].window;
  const RECT before0 = ClientRectIn(&dialog, CWnd::FromHandle(records[0].window));
  const RECT before1 = ClientRectIn(&dialog, CWnd::FromHandle(records[1].window));
  // Sizing with the cycle must end rather than loop, and neither record in the cycle is moved.
  cycle.OnSize(100, 100);
  const RECT after0 = ClientRectIn(&dialog, CWnd::FromHandle(records[0].window));
  const RECT after1 = ClientRectIn(&dialog, CWnd::FromHandle(records[1].window));
  EXPECT_EQ(after0.left, before0.left);
  EXPECT_EQ(after1.left, before1.left);
  EXPECT_EQ(after0.right, before0.right);
  EXPECT_EQ(after1.right, before1.right);
  // Destroys the popup and, with it, its children.
  dialog.DestroyWindow();
}

}  // namespace
}  // namespace testing_rerovide
