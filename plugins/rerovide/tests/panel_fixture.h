// The vegetation panel shown by command 1 over the plug-in object started in
// process, with helpers that act on its controls as a user does.
#pragma once

#include <string>

#include "platform/mfc/driver.h"
#include "platform/win32/menu.h"
#include "platform/win32/msgbox.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "plugins/rerovide/ui/rerovide_view.h"
#include "shared/log/log.h"
#include "shared/log/log_testing.h"

namespace testing_rerovide {

class RerovidePanelTest : public RerovideTest {
 protected:
  void SetUp() override {
    RerovideTest::SetUp();
    headless::ClearMessageBoxes();
    headless::ClearTrackedMenus();
    plugin().OnCommand(3, Rerovide::LOCAL_PANEL);
    view = Rerovide::CRerovideView::Live();
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    host->HidePluginView();
    headless::ClearMessageBoxes();
    headless::ClearTrackedMenus();
    RerovideTest::TearDown();
  }

  CWnd* Control(int id) { return view->GetDlgItem(id); }
  std::string Text(int id) { return Control(id)->GetWindowText(); }
  bool Checked(int id) { return Control(id)->SendMessage(BM_GETCHECK) == BST_CHECKED; }
  // Replaces the edit's text as a paste does: one EN_CHANGE.
  void Type(int id, const std::string& text) {
    Control(id)->SendMessage(EM_SETSEL, 0, -1);
    driver.SetFocus(Control(id));
    driver.Paste(text);
    driver.Pump();
  }
  void Press(int id) {
    driver.Click(Control(id), 2, 2);
    driver.Pump();
  }
  // What the console received while `action` ran.
  template <class Action>
  std::string Console(Action action) {
    Log_ResetForTest();  // a log a handler opened before holds its file
    Log_Open(true);
    testing::internal::CaptureStdout();
    action();
    const std::string text = testing::internal::GetCapturedStdout();
    Log_ResetForTest();
    return text;
  }
  std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const auto& box : headless::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  Rerovide::CRerovideObjectsListCtrl& Grid() { return view->Grid(); }
  // The grid row of a type, or -1.
  int RowOf(IRerovideObject* type) {
    for (int row = 0; row < Grid().GetItemCount(); ++row)
      if (Grid().GetItemType(row) == type) return row;
    return -1;
  }

  Rerovide::CRerovideView* view = nullptr;
  ui::Driver driver;
};

}  // namespace testing_rerovide
