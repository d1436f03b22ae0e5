// The keys filter dialog: the kinds a track may hold, their drawing, the
// check boxes, the height edit, the colours and the ".fkd" buttons.
#include "plugins/zozur/dialogs/keys_filter_dlg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/color_dialog.h"
#include "platform/mfc/file_dialog.h"
#include "plugins/zozur/dialogs/tests/film_dialogs_fixture.h"

namespace {

using testing_zozur::MainCtrlTest;
using Zozur::CKeyFiltersListBox;
using Zozur::CKeysFilterDlg;
using Zozur::FilmKeyDisplayParams;

class KeysFilterTest : public MainCtrlTest, public testing_zozur::DialogScripts {
 protected:
  void SetUp() override {
    MainCtrlTest::SetUp();
    BeginScripts();
    headless::ClearColorDialogs();
    headless::ClearFileDialogs();
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    folder = buffer;
    film = NewFilm(10);
  }
  void TearDown() override {
    EndScripts();
    EXPECT_EQ(headless::PendingColorDialogAnswers(), 0u);
    EXPECT_EQ(headless::PendingFileDialogScripts(), 0u);
    headless::ClearColorDialogs();
    headless::ClearFileDialogs();
    MainCtrlTest::TearDown();
  }
  CFilmTrack* Track(int trackClass) {
    for (CFilmTrack* track : film->tracks)
      if (track->trackClass == trackClass) return track;
    CFilmTrack* track = trackClass == FILMTRACK_CAMERA ? film->CreateCameraTrack()
                        : trackClass == FILMTRACK_OBJECT ? film->CreateActorTrack()
                        : trackClass == FILMTRACK_DYN_LIGHT ? film->CreateDynLightTrack()
                                                            : film->CreateGLLightTrack();
    EXPECT_TRUE(film->AddTrack(track));
    return track;
  }
  // Runs the dialog on the timeline's records for a track of the class.
  template <class Script>
  INT_PTR Run(int trackClass, Script script) {
    dialog = std::make_unique<CKeysFilterDlg>(ctrl.get());
    dialog->SetTrack(Track(trackClass));
    dialog->SetRecords(ctrl->GetKeyDisplayParams(0));
    headless::PushModalScript([script](CDialog& shown) { script(static_cast<CKeysFilterDlg&>(shown)); });
    return dialog->DoModal();
  }
  static std::vector<std::string> Names(CKeyFiltersListBox& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetText(i));
    return names;
  }
  static CRect ItemRect(CKeyFiltersListBox& list, int item) {
    CRect rect;
    list.GetItemRect(item, &rect);
    return rect;
  }
  // The file dialogs set the current folder to the program's; the test's
  // folder comes back.
  void BackToFolder() { ASSERT_EQ(chdir(folder.c_str()), 0); }

  IEngineFilm* film = nullptr;
  std::unique_ptr<CKeysFilterDlg> dialog;
  std::string folder;
};

TEST_F(KeysFilterTest, OnlyTheKindsOfTheTracksClassAreListedInKindOrder) {
  using NameList = std::vector<std::string>;
  struct Case {
    int trackClass;
    NameList names;
  } cases[] = {
      {FILMTRACK_CAMERA, {"Camera position keys", "Target position keys", "Roll keys", "FOV keys"}},
      {FILMTRACK_LEVEL,
       {"Camera keys", "FX sequence keys", "FX particle keys", "FX trace keys", "FX rain keys", "FX blind keys",
        "FX flare keys", "Sound keys", "Java method keys", "Flags keys"}},
      {FILMTRACK_GL_LIGHT, {"Position keys", "Color keys", "Flags keys"}},
      {FILMTRACK_DYN_LIGHT, {"Position keys", "Rotation keys", "Scale keys", "Color keys", "Flags keys"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trackClass);
    NameList listed;
    EXPECT_EQ(Run(c.trackClass,
                  [&](CKeysFilterDlg& d) {
                    listed = Names(d.List());
                    // The selected kind stays selected when the list is filled again.
                    d.List().SetCurSel(1);
                    d.FillList();
                    EXPECT_EQ(d.List().GetCurSel(), 1);
                    EXPECT_EQ(d.List().KindOf(1), d.List().KindOf(d.List().GetCurSel()));
                    Press(d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(listed, c.names);
  }
  // No track: nothing.
  CKeysFilterDlg none(ctrl.get());
  none.SetTrack(nullptr);
  for (int kind = 0; kind < 20; ++kind) EXPECT_FALSE(none.IsAllowed(kind));
}

TEST_F(KeysFilterTest, EachItemDrawsItsHeightColoursAndCheckBox) {
  FilmKeyDisplayParams* records = ctrl->GetKeyDisplayParams(0);
  records[16].rectHeight = 9;
  records[16].normalColor = 0x0000FF;
  records[16].highlightColor = 0x00FF00;
  records[17].visible = false;
  std::vector<std::string> lines;
  CRect item, box;
  bool shown = false, checked16 = false, checked17 = true, hiddenOthers = true;
  Run(FILMTRACK_CAMERA, [&](CKeysFilterDlg& d) {
    CKeyFiltersListBox& list = d.List();
    list.SetCurSel(0);
    lines = driver.Paint(&list);
    item = ItemRect(list, 0);
    Zozur::CFilterDlgCheckbox* check = list.Checkbox(16);
    RECT r;
    GetWindowRect(check->GetSafeHwnd(), &r);
    POINT corner = {r.left, r.top};
    ScreenToClient(list.GetSafeHwnd(), &corner);
    box = CRect(corner.x, corner.y, corner.x + r.right - r.left, corner.y + r.bottom - r.top);
    shown = check->IsWindowVisible();
    checked16 = check->GetCheck() == BST_CHECKED;
    checked17 = list.Checkbox(17)->GetCheck() == BST_CHECKED;
    // Boxes of kinds that are not listed stay hidden.
    for (int kind = 0; kind < 16; ++kind) hiddenOthers = hiddenOthers && !list.Checkbox(kind)->IsWindowVisible();
    Press(d, IDCANCEL);
  });
  const int r = item.right, t = item.top;
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("Rectangle(" + std::to_string(item.left) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                  std::to_string(item.bottom) + ")"))
      << testing::PrintToString(lines);
  EXPECT_TRUE(has("TextOut(" + std::to_string(item.left + 1) + "," + std::to_string(t + 1) + ",\"Camera position keys\")"));
  EXPECT_TRUE(has("TextOut(" + std::to_string(r - 120) + "," + std::to_string(t + 1) + ",\"9\")"));
  EXPECT_TRUE(has("TextOut(" + std::to_string(r - 100) + "," + std::to_string(t + 1) + ",\"Normal\")"));
  EXPECT_TRUE(has("TextOut(" + std::to_string(r - 60) + "," + std::to_string(t + 1) + ",\"Highlight\")"));
  // "Normal" in the normal colour, "Highlight" in the highlight colour.
  const auto normal = std::find(lines.begin(), lines.end(), "SetTextColor(#0000FF)");
  const auto highlight = std::find(lines.begin(), lines.end(), "SetTextColor(#00FF00)");
  EXPECT_TRUE(normal != lines.end() && highlight != lines.end() && normal < highlight);
  EXPECT_EQ(box, CRect(r - 15, t, r, t + 15));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(checked16);
  EXPECT_FALSE(checked17);
  EXPECT_TRUE(hiddenOthers);
}

TEST_F(KeysFilterTest, ACheckBoxFlipsItsKindOnThePressAndBackWhenReleasedOutside) {
  struct Step {
    const char* what;
    int kind;
    int releaseX;  // inside the 15 x 15 box or not
    bool doubleClick;
    bool visibleAfter;
  } steps[] = {
      {"press, release inside", FILMKEY_FX_SEQUENCE, 5, false, false},
      {"press, release outside", FILMKEY_FX_SEQUENCE, 40, false, false},
      {"again inside", FILMKEY_FX_SEQUENCE, 5, false, true},
      {"double click", FILMKEY_CAMERA, 5, true, true},  // two presses: flipped twice
      {"box id 1 is no OK", FILMKEY_SOUND, 5, false, false},
  };
  std::vector<bool> visible, checks;
  bool stillOpen = true;
  const INT_PTR answer = Run(FILMTRACK_LEVEL, [&](CKeysFilterDlg& d) {
    CKeyFiltersListBox& list = d.List();
    driver.Paint(&list);
    for (const Step& step : steps) {
      Zozur::CFilterDlgCheckbox* box = list.Checkbox(step.kind);
      if (step.doubleClick) {
        driver.DoubleClick(box, 5, 5);
      } else {
        driver.MouseDown(box, 5, 5);
        driver.MouseUp(box, step.releaseX, 5);
      }
      visible.push_back(d.Records()[step.kind].visible);
      checks.push_back(box->GetCheck() == BST_CHECKED);
    }
    // Boxes 1 and 2 tell the list, not the dialog: it is still open.
    driver.MouseDown(list.Checkbox(2), 5, 5);
    driver.MouseUp(list.Checkbox(2), 5, 5);
    stillOpen = d.IsWindowVisible();
    Press(d, IDOK);
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(stillOpen);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    EXPECT_EQ(visible[i], steps[i].visibleAfter);
    EXPECT_EQ(checks[i], steps[i].visibleAfter);
  }
  // The dialog's copy changed, not the timeline's records.
  EXPECT_TRUE(ctrl->GetKeyDisplayParams(FILMKEY_SOUND)->visible);
  FilmKeyDisplayParams out[20];
  dialog->GetRecords(out);
  EXPECT_FALSE(out[FILMKEY_SOUND].visible);
  EXPECT_TRUE(dialog->ApplyToAllTracks() == false);
}

TEST_F(KeysFilterTest, AHeightEditKeepsOnlyNumbersAboveZero) {
  struct Case {
    const char* typed;
    int height;
  } cases[] = {{"25", 25}, {"0", 15}, {"-3", 15}, {"abc", 15}, {" 7 ", 7}, {"99999999999", 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    int shownHeight = 0;
    std::string opened;
    bool visibleWhileEditing = false, focused = false, hiddenAfter = false;
    CRect editRect, item;
    Run(FILMTRACK_CAMERA, [&](CKeysFilterDlg& d) {
      CKeyFiltersListBox& list = d.List();
      item = ItemRect(list, 1);
      driver.Click(&list, item.right - 110, item.top + 2);
      driver.DoubleClick(&list, item.right - 110, item.top + 2);
      CEdit& edit = list.HeightEdit();
      opened = edit.GetWindowText();
      visibleWhileEditing = edit.IsWindowVisible();
      focused = CWnd::GetFocus() == &edit;
      RECT r;
      GetWindowRect(edit.GetSafeHwnd(), &r);
      POINT corner = {r.left, r.top};
      ScreenToClient(list.GetSafeHwnd(), &corner);
      editRect = CRect(corner.x, corner.y, corner.x + r.right - r.left, corner.y + r.bottom - r.top);
      edit.SetWindowText(c.typed);
      driver.Click(&list, 5, item.top + 2);  // the next press ends the edit
      hiddenAfter = !edit.IsWindowVisible();
      shownHeight = d.Records()[FILMKEY_TARGET_POSITION].rectHeight;
      Press(d, IDCANCEL);
    });
    EXPECT_EQ(opened, "15");
    EXPECT_TRUE(visibleWhileEditing);
    EXPECT_TRUE(focused);
    EXPECT_EQ(editRect, CRect(item.right - 120, item.top, item.right - 100, item.bottom));
    EXPECT_TRUE(hiddenAfter);
    EXPECT_EQ(shownHeight, c.height);
  }
  EXPECT_EQ(headless::CaretScrolls().empty(), false);
}

TEST_F(KeysFilterTest, ADoubleClickOnAColourOpensTheColourDialog) {
  struct Case {
    int x;  // from the item's right edge
    bool ok;
    COLORREF normal;
    COLORREF highlight;
    size_t dialogs;
  } cases[] = {
      {-61, true, 0x0000FF, 0xC0C0C0, 1},  // "Normal"
      {-60, true, 0x0000FF, 0x00FF00, 1},  // "Highlight"
      {-50, false, 0x0000FF, 0x00FF00, 1}, // cancelled
      {-15, true, 0x0000FF, 0x00FF00, 0},  // the check box's column
      {-130, true, 0x0000FF, 0x00FF00, 0}, // the name
  };
  FilmKeyDisplayParams records[20];
  Run(FILMTRACK_CAMERA, [&](CKeysFilterDlg& d) {
    CKeyFiltersListBox& list = d.List();
    const CRect item = ItemRect(list, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.x);
      headless::ClearColorDialogs();
      if (c.dialogs) headless::QueueColorDialogAnswer(c.ok, c.x == -61 ? 0x0000FF : 0x00FF00);
      driver.DoubleClick(&list, item.right + c.x, item.top + 2);
      EXPECT_EQ(headless::ColorDialogs().size(), c.dialogs);
      if (!headless::ColorDialogs().empty()) {
        EXPECT_EQ(headless::ColorDialogs()[0].flags & (CC_FULLOPEN | CC_ANYCOLOR), DWORD(CC_FULLOPEN | CC_ANYCOLOR));
      }
      EXPECT_EQ(d.Records()[FILMKEY_CAMERA_POSITION].normalColor, c.normal);
      EXPECT_EQ(d.Records()[FILMKEY_CAMERA_POSITION].highlightColor, c.highlight);
    }
    d.GetRecords(records);
    Press(d, IDOK);
  });
  EXPECT_EQ(records[FILMKEY_CAMERA_POSITION].normalColor, 0x0000FFu);
}

TEST_F(KeysFilterTest, ExportImportAndDefaults) {
  expectBoxes = true;
  const std::string good = folder + "/keys.fkd";
  const std::string bad = folder + "/missing/keys.fkd";
  FilmKeyDisplayParams* timeline = ctrl->GetKeyDisplayParams(0);
  Run(FILMTRACK_CAMERA, [&](CKeysFilterDlg& d) {
    // Export writes the dialog's records through the timeline.
    d.Records()[FILMKEY_ROLL].rectHeight = 33;
    headless::QueueFileDialogScript({{}, good, true});
    Press(d, Zozur::IDC_KEYS_EXPORT);
    BackToFolder();
    ASSERT_EQ(headless::FileDialogs().size(), 1u);
    EXPECT_FALSE(headless::FileDialogs()[0].open);
    EXPECT_EQ(headless::FileDialogs()[0].filter, "Film keys params files (*.fkd)|*.fkd||");
    EXPECT_NE(testing_zozur::ReadBytes(good).find("Rect height : 33"), std::string::npos);
    EXPECT_EQ(timeline[FILMKEY_ROLL].rectHeight, 33);
    EXPECT_TRUE(TakeBoxes().empty());
    // A path that cannot be written: the message, the timeline as it was.
    d.Records()[FILMKEY_ROLL].rectHeight = 44;
    headless::QueueFileDialogScript({{}, bad, true});
    Press(d, Zozur::IDC_KEYS_EXPORT);
    BackToFolder();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Export failed"});
    EXPECT_EQ(timeline[FILMKEY_ROLL].rectHeight, 33);
    // Import reads into the timeline and the dialog; a failed one keeps the
    // dialog's records and what was read into the timeline.
    std::string text = testing_zozur::DefaultFkd();
    text.replace(text.find("Rect height : 15"), 16, "Rect height : 21");
    testing_zozur::WriteBytes(good, text);
    headless::QueueFileDialogScript({{}, good, true});
    Press(d, Zozur::IDC_KEYS_IMPORT);
    BackToFolder();
    EXPECT_TRUE(headless::FileDialogs().back().open);
    EXPECT_EQ(d.Records()[0].rectHeight, 21);
    EXPECT_EQ(d.Records()[FILMKEY_ROLL].rectHeight, 15);
    EXPECT_EQ(timeline[0].rectHeight, 21);
    EXPECT_TRUE(TakeBoxes().empty());
    text = text.substr(0, text.find("** Name : Flags keys"));
    text.replace(text.find("Rect height : 21"), 16, "Rect height : 22");
    testing_zozur::WriteBytes(good, text);
    d.Records()[0].rectHeight = 5;
    headless::QueueFileDialogScript({{}, good, true});
    Press(d, Zozur::IDC_KEYS_IMPORT);
    BackToFolder();
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Import failed"});
    EXPECT_EQ(d.Records()[0].rectHeight, 5);
    EXPECT_EQ(timeline[0].rectHeight, 22);
    // Defaults: the editor's default file into the dialog; the boxes again.
    d.Records()[FILMKEY_FOV].visible = false;
    Zozur::CFilterDlgCheckbox* before = d.List().Checkbox(FILMKEY_FOV);
    Press(d, Zozur::IDC_KEYS_DEFAULTS);
    EXPECT_EQ(d.Records()[0].rectHeight, 15);
    EXPECT_TRUE(d.Records()[FILMKEY_FOV].visible);
    EXPECT_NE(d.List().Checkbox(FILMKEY_FOV), nullptr);
    EXPECT_NE(d.List().Checkbox(FILMKEY_FOV), before);
    EXPECT_EQ(d.List().Checkbox(FILMKEY_FOV)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(Names(d.List()).size(), 4u);
    EXPECT_EQ(timeline[0].rectHeight, 22);
    Press(d, IDCANCEL);
  });
  EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
