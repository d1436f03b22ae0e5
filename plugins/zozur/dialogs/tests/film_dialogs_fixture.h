// The film dialogs on the test editor: the film classes, a current film,
// dialogs run through queued modal scripts and the message boxes they show.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/dialog.h"
#include "platform/mfc/driver.h"
#include "platform/win32/msgbox.h"
#include "plugins/zozur/tests/actors_fixture.h"

namespace testing_zozur {

class FilmDialogTest : public ActorsTest {
 protected:
  void SetUp() override {
    ActorsTest::SetUp();
    headless::ClearModalScripts();
  }
  void TearDown() override {
    EXPECT_EQ(headless::PendingModalScripts(), 0u);
    headless::ClearModalScripts();
    ActorsTest::TearDown();
  }
  // Runs the dialog modally with `script` inside its loop; the answer.
  template <class Dialog, class Script>
  static INT_PTR RunModal(Dialog& dialog, Script script) {
    headless::PushModalScript([script](CDialog& shown) { script(static_cast<Dialog&>(shown)); });
    return dialog.DoModal();
  }
  // The texts of the message boxes since the last call.
  static std::vector<std::string> TakeBoxes() {
    std::vector<std::string> texts;
    for (const headless::MessageBoxRecord& box : headless::MessageBoxes()) texts.push_back(box.text);
    headless::ClearMessageBoxes();
    return texts;
  }
  static void SetText(CWnd& dialog, int id, const char* text) {
    ASSERT_NE(dialog.GetDlgItem(id), nullptr) << id;
    dialog.GetDlgItem(id)->SetWindowText(text);
  }
  static std::string Text(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    return control ? control->GetWindowText() : "(no control)";
  }
  static bool Checked(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    return control && control->SendMessage(BM_GETCHECK) == BST_CHECKED;
  }
  static bool Enabled(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    return control && IsWindowEnabled(control->GetSafeHwnd());
  }
  static void Press(CWnd& dialog, int id) { dialog.SendMessage(WM_COMMAND, id, 0); }
  void ClickControl(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    driver.Click(control, 2, 2);
  }
  // A camera track of the film with that name, its sub-tracks given.
  static CFilmTrack* AddCamera(IEngineFilm* film, const char* name) {
    CFilmTrack* camera = film->CreateCameraTrack();
    camera->cameraName = name;
    EXPECT_TRUE(film->AddTrack(camera));
    return camera;
  }

  ui::Driver driver;
};

}  // namespace testing_zozur
