// The terrain panel shown by command 1 over the plug-in object started in
// process, with helpers that act on its controls as a user does.
#pragma once

#include <string>

#include "platform/mfc/driver.h"
#include "plugins/landrik/tests/plugin_fixture.h"
#include "plugins/landrik/ui/landrik_view.h"

namespace testing_landrik {

class LandrikPanelTest : public LandrikPluginTest {
 protected:
  void SetUp() override {
    LandrikPluginTest::SetUp();
    headless::ClearMessageBoxes();
    plugin().OnCommand(3, CMD_TERRAIN_PANEL);
    view = plugin().Panel();
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    headless::ClearMessageBoxes();
    LandrikPluginTest::TearDown();
  }

  CWnd* Control(int id) { return view->GetDlgItem(id); }
  std::string Text(int id) { return Control(id)->GetWindowText(); }
  // Replaces the edit's text as a paste does: one EN_CHANGE.
  void Type(int id, const std::string& text) {
    Control(id)->SendMessage(EM_SETSEL, 0, -1);
    driver.SetFocus(Control(id));
    driver.Paste(text);
    driver.Pump();
  }
  // Clicks a push button (or check box) of the panel.
  void Press(int id) { driver.Click(Control(id), 2, 2); }
  // 8 x 8 cells over |x| = size, at height 100.
  editorhost::Terrain* MakeTerrain(float size, unsigned cells = 8) {
    return scene().CreateTerrain(cells, cells, size, 1000, size, 100);
  }
  // The attribute row showing `name`, or -1.
  int Row(const std::string& name) {
    CLDKTreeListCtrl& list = view->Attributes();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      CTreeListItem* item = list.GetRowItem(row);
      if (item && item->m_member && item->m_member->GetName() == name) return row;
    }
    return -1;
  }
  void Select(const std::string& name) {
    const int row = Row(name);
    ASSERT_GE(row, 0) << name;
    view->Attributes().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }

  CLandrikView* view = nullptr;
  ui::Driver driver;
};

}  // namespace testing_landrik
