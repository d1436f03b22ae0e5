// Types made, cloned, changed and deleted through the object properties
// dialog, and the view's context menu item that sets a picked altitude or
// slope.
#include "platform/mfc/menu.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "plugins/rerovide/ui/property_dialogs.h"

namespace testing_rerovide {
namespace {

using Rerovide::CRerovideObjectPropertiesDlg;

class TypeDialogsTest : public RerovideTest {
 protected:
  CRerovideObjectPropertiesDlg& Dialog() { return *plugin().ObjectPropertiesDlg(); }
  void Select(const std::string& name) {
    CTreeListCtrl& list = Dialog().List();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      CTreeListItem* item = list.GetRowItem(row);
      list.SetItemState(row, item && item->m_member && item->m_member->GetName() == name ? LVIS_SELECTED : 0,
                        LVIS_SELECTED);
    }
  }
  CMember* Copy(const std::string& name) {
    for (CMember* copy : Dialog().Copies())
      if (copy->GetName() == name) return copy;
    return nullptr;
  }
  // The plug-in's answer to a right click at a pixel of view 0, and the menu.
  bool RightClick(CMenu& menu, int x, int y) {
    menu.DestroyMenu();
    EXPECT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 100, "Editor item");
    const CPoint point(x, y);
    int word = 0;
    plugin().GetID(&word);
    return plugin().OnContextMenu(&menu, 0, &point, word);
  }
  int Word() {
    int word = 0;
    plugin().GetID(&word);
    return word;
  }
};

TEST_F(TypeDialogsTest, NewAndClonedTypesOpenWithTheNameReady) {
  plugin().AddVegetationType(true);
  ASSERT_EQ(plugin().Types().size(), 1u);
  IRerovideObject* tree = plugin().Types().back();
  EXPECT_TRUE(tree->IsTree());
  EXPECT_STREQ(tree->GetName(), "<noname>");
  EXPECT_EQ(Dialog().GetObject(), tree);
  EXPECT_TRUE(Dialog().IsWindowVisible());
  CWnd* name = Dialog().GetDlgItem(Rerovide::IDC_OBJECT_NAME);
  EXPECT_EQ(CWnd::GetFocus(), name);
  DWORD start = 99, end = 99;
  name->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 8u);

  IRerovideObject* meadow = GrassType("meadow", "grass.mat");
  SetMember(meadow, "width", 3.0f);
  plugin().CloneVegetationType(meadow);
  IRerovideObject* clone = plugin().Types().back();
  ASSERT_NE(clone, meadow);
  EXPECT_FALSE(clone->IsTree());
  EXPECT_EQ(clone->GetEngineIndex(), Rerovide::kNoEngineIndex);
  EXPECT_STREQ(clone->GetName(), "meadow");
  EXPECT_FLOAT_EQ(clone->FindMember("width")->GetValue().GetFloat(), 3.0f);
  EXPECT_EQ(Dialog().GetObject(), clone);
}

TEST_F(TypeDialogsTest, ChangesAndDeletionsReachTheDialog) {
  IRerovideObject* oak = TreeType("oak", "trees/oak.3da");
  IRerovideObject* pine = TreeType("pine", "trees/pine.3da");
  plugin().SetPropertiesObject(oak, false);
  // Hidden: a change without panel refresh leaves the dialog's copies.
  SetMember(oak, "priority", 7);
  plugin().OnObjectChanged(oak, false);
  EXPECT_EQ(Copy("priority")->GetValue().GetInt(), 1000);
  // Shown: it takes the type again.
  plugin().ShowObjectProperties(true);
  plugin().OnObjectChanged(oak, false);
  EXPECT_EQ(Copy("priority")->GetValue().GetInt(), 7);
  EXPECT_EQ(trees().types[oak->GetEngineIndex()].priority, 7);

  // Deleting another type keeps it; deleting the shown one empties it.
  plugin().DeleteVegetationTypes(pine, nullptr);
  EXPECT_EQ(Dialog().GetObject(), oak);
  plugin().DeleteVegetationTypes(oak, nullptr);
  EXPECT_EQ(Dialog().GetObject(), nullptr);
  EXPECT_TRUE(Dialog().Copies().empty());
  EXPECT_EQ(Dialog().GetDlgItem(Rerovide::IDC_OBJECT_NAME)->GetWindowText(), "");
}

TEST_F(TypeDialogsTest, ContextMenuOffersThePickedAltitudeOrSlope) {
  scene().CreateTerrain(10, 10, 1000, 100, 1000, 12.5f);
  CMenu menu;
  // No dialog yet: nothing.
  EXPECT_FALSE(RightClick(menu, 100, 100));
  EXPECT_EQ(menu.GetMenuItemCount(), 1);

  plugin().SetPropertiesObject(TreeType("oak", "trees/oak.3da"), true);
  const struct {
    const char* row;
    int x, y;
    bool offered;
    const char* text;
  } cases[] = {
      {"altitude min", 100, 100, true, "Set \"altitude min\" to 12.50"},
      {"max slope [deg]", 100, 100, true, "Set \"max slope [deg]\" to  0.00"},
      {"priority", 100, 100, false, ""},
  };
  for (const auto& c : cases) {
    Select(c.row);
    EXPECT_EQ(RightClick(menu, c.x, c.y), c.offered) << c.row;
    ASSERT_EQ(menu.GetMenuItemCount(), c.offered ? 2 : 1) << c.row;
    if (!c.offered) continue;
    EXPECT_EQ(menu.GetMenuString(0, MF_BYPOSITION), c.text);
    EXPECT_EQ(static_cast<int>(menu.GetMenuItemID(0)), Word() + Rerovide::LOCAL_PICKED_VALUE);
  }

  // Chosen: the selected altitude row's copy takes the height.
  Select("altitude min");
  ASSERT_TRUE(RightClick(menu, 100, 100));
  plugin().OnCommand(3, Rerovide::LOCAL_PICKED_VALUE);
  EXPECT_FLOAT_EQ(Copy("altitude min")->GetValue().GetFloat(), 12.5f);
  EXPECT_FLOAT_EQ(Dialog().GetObject()->FindMember("altitude min")->GetValue().GetFloat(), -1.0f);

  // A pick that gives the origin offers nothing, nor does a missing terrain.
  scene().CreateTerrain(10, 10, 1000, 100, 1000, 0);
  EXPECT_FALSE(RightClick(menu, 0, 0));
  EXPECT_EQ(menu.GetMenuItemCount(), 1);
  EXPECT_FALSE(plugin().OnContextMenu(&menu, -1, nullptr, Word()));
}

}  // namespace
}  // namespace testing_rerovide
