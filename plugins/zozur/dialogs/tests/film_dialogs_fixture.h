// The film dialogs on the test editor: dialogs run through queued modal
// scripts, their controls read and written, the message boxes they show;
// with the film classes and a current film, or with a timeline showing a
// film's rows.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/dialog.h"
#include "platform/mfc/driver.h"
#include "platform/win32/msgbox.h"
#include "plugins/zozur/tests/actors_fixture.h"
#include "plugins/zozur/tests/film_rows_fixture.h"

namespace testing_zozur {

// Modal scripts and controls of the dialog shown.
struct DialogScripts {
  static void BeginScripts() { headless::ClearModalScripts(); }
  static void EndScripts() {
    EXPECT_EQ(headless::PendingModalScripts(), 0u);
    headless::ClearModalScripts();
  }
  // Runs the dialog modally with `script` inside its loop; the answer.
  template <class Dialog, class Script>
  static INT_PTR RunModal(Dialog& dialog, Script script) {
    headless::PushModalScript([script](CDialog& shown) { script(static_cast<Dialog&>(shown)); });
    return dialog.DoModal();
  }
  // The next dialog shown runs `script` with the dialog as its class.
  template <class Dialog, class Script>
  static void NextModal(Script script) {
    headless::PushModalScript([script](CDialog& shown) {
      auto* dialog = dynamic_cast<Dialog*>(&shown);
      ASSERT_NE(dialog, nullptr);
      script(*dialog);
    });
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
};

class FilmDialogTest : public ActorsTest, public DialogScripts {
 protected:
  void SetUp() override {
    ActorsTest::SetUp();
    BeginScripts();
  }
  void TearDown() override {
    EndScripts();
    ActorsTest::TearDown();
  }
  void ClickControl(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    driver.Click(control, 2, 2);
  }
  // A camera track of the film with that name.
  static CFilmTrack* AddCamera(IEngineFilm* film, const char* name) {
    CFilmTrack* camera = film->CreateCameraTrack();
    camera->cameraName = name;
    EXPECT_TRUE(film->AddTrack(camera));
    return camera;
  }

  ui::Driver driver;
};

// A timeline showing the current film's rows.
class FilmRowsDialogTest : public FilmRowsTest, public DialogScripts {
 protected:
  void SetUp() override {
    FilmRowsTest::SetUp();
    BeginScripts();
  }
  void TearDown() override {
    EndScripts();
    FilmRowsTest::TearDown();
  }
  // The command as a context menu on the row gives it.
  void Command(Zozur::CTrackCtrl* row, UINT id) {
    ctrl->SetSelectedRow(row);
    ctrl->OnCommandDispatch(id);
  }
};

}  // namespace testing_zozur
