// The key attributes window: which key it shows, when it writes its page
// back, Enter, Esc and the close box, Next and Prev, the link item of the
// view menu, and the choosers behind the "..." buttons.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/mfc/color_dialog.h"
#include "platform/mfc/file_dialog.h"
#include "plugins/zozur/dialogs/camera_dialogs.h"
#include "plugins/zozur/dialogs/key_attr_choosers.h"
#include "plugins/zozur/dialogs/tests/key_attributes_fixture.h"
#include "plugins/zozur/timeline/scenario_dlg.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/plugin/resource_switch.h"

namespace testing_zozur {
namespace {

using Names = std::vector<std::string>;
using Zozur::AttrButtonRequest;
using Zozur::CTrackKey;

class KeyAttributesDlgTest : public KeyAttributesTest {
 protected:
  // A user's key press in the window, through the message queue.
  void Press(int key) {
    dialog->GetList().SetFocus();
    driver.KeyDown(key);
    driver.Pump();
  }
};

TEST_F(KeyAttributesDlgTest, ADoubleClickShowsThePageOfTheKey) {
  CTrackKey* key = Put(actorTrack, FILMKEY_POSITION, 2.0f);
  dialog->Hide();
  ctrl->RebuildVisibleRows(true, nullptr);
  Zozur::CTrackCtrl* row = RowOf(actorTrack, FILMKEY_POSITION);
  driver.DoubleClick(row, 150 + 2 * 60, 10);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(dialog->GetKeyVisual(), key);
  EXPECT_EQ(Listed(), (Names{"Pos X", "Pos Y", "Pos Z", "In type", "Out type"}));
  EXPECT_EQ(dialog->GetStyle() & (WS_CAPTION | WS_SYSMENU | DS_MODALFRAME), WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
}

TEST_F(KeyAttributesDlgTest, TheShownKeyChangesOnlyWhenOpenedOrSelectedWhileShown) {
  CTrackKey* first = Put(actorTrack, FILMKEY_POSITION, 1.0f);
  CTrackKey* second = Put(actorTrack, FILMKEY_POSITION, 3.0f);
  Open(first);
  Set("Pos X", "POSITION", "7");
  // Hidden: a selection leaves the key and its edited rows alone.
  dialog->Hide();
  ctrl->GetKeySelection()->SelectOnly(second);
  EXPECT_EQ(dialog->GetKeyVisual(), first);
  EXPECT_EQ(Text("Pos X", "POSITION"), "7.00000");
  EXPECT_FLOAT_EQ(first->GetEngineKey()->value.x, 0.0f);
  // Opened: the old page is written back first, then the new one is shown.
  Open(second);
  EXPECT_FLOAT_EQ(first->GetEngineKey()->value.x, 7.0f);
  EXPECT_EQ(dialog->GetKeyVisual(), second);
  EXPECT_EQ(Text("Pos X", "POSITION"), "0.00000");
  // Shown: a selection switches too.
  Set("Pos Y", "POSITION", "4");
  ctrl->GetKeySelection()->SelectOnly(first);
  EXPECT_FLOAT_EQ(second->GetEngineKey()->value.y, 4.0f);
  EXPECT_EQ(dialog->GetKeyVisual(), first);
}

TEST_F(KeyAttributesDlgTest, EscKeepsTheEditsForTheNextKeyEnterAndTheCloseBoxWriteThem) {
  CTrackKey* visual = Put(actorTrack, FILMKEY_POSITION, 1.0f);
  CFilmKey* key = Open(visual);
  struct Case {
    const char* how;
    float stored;       // x after the way out
    bool rowsKept;
  } cases[] = {{"Esc", 0.0f, true}, {"Enter", 2.0f, true}, {"close box", 3.0f, false}};
  float value = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Open(visual);
    key->value.x = 0.0f;
    value += 1.0f;
    Set("Pos X", "POSITION", std::to_string(value).c_str());
    const std::string how = c.how;
    if (how == "Esc") Press(VK_ESCAPE);
    if (how == "Enter") Press(VK_RETURN);
    if (how == "close box") dialog->SendMessage(WM_CLOSE);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_FLOAT_EQ(key->value.x, c.stored);
    EXPECT_EQ(!dialog->Rows().empty(), c.rowsKept);
    EXPECT_EQ(dialog->GetKey(), c.rowsKept ? key : nullptr);
  }
  // After Esc the next SetKey, with the same key, writes the edit first.
  Open(visual);
  Set("Pos X", "POSITION", "9");
  Press(VK_ESCAPE);
  dialog->SetKey(visual, false);
  EXPECT_FLOAT_EQ(key->value.x, 9.0f);
  EXPECT_EQ(Text("Pos X", "POSITION"), "9.00000");
  // A reset forgets the edits.
  Set("Pos X", "POSITION", "5");
  dialog->Reset();
  dialog->SetKey(visual, false);
  EXPECT_FLOAT_EQ(key->value.x, 9.0f);
}

TEST_F(KeyAttributesDlgTest, WhileLockedNothingReachesTheWindow) {
  CTrackKey* first = Put(actorTrack, FILMKEY_POSITION, 1.0f);
  CTrackKey* second = Put(actorTrack, FILMKEY_POSITION, 3.0f);
  Open(first);
  dialog->Hide();
  dialog->locked = true;
  second->Edit();
  ctrl->GetKeySelection()->SelectOnly(second);
  Put(actorTrack, FILMKEY_POSITION, 5.0f);
  dialog->SetKey(nullptr, true);
  EXPECT_FALSE(dialog->IsWindowVisible());
  EXPECT_EQ(dialog->GetKeyVisual(), first);
  EXPECT_EQ(Listed().size(), 5u);
  dialog->locked = false;
  dialog->Show(SW_SHOW);
  EXPECT_EQ(dialog->GetKeyVisual(), first);
}

TEST_F(KeyAttributesDlgTest, ARebuildOfTheRowsKeepsTheShownKey) {
  CTrackKey* firstVisual = Put(actorTrack, FILMKEY_POSITION, 1.0f);
  CFilmKey* first = firstVisual->GetEngineKey();
  CFilmKey* second = Put(actorTrack, FILMKEY_POSITION, 3.0f)->GetEngineKey();
  // Shown as the user shows a key: selected while the window is open.
  Open(firstVisual);
  ctrl->GetKeySelection()->SelectOnly(firstVisual);
  ASSERT_EQ(dialog->GetKey(), first);
  Set("Pos X", "POSITION", "6");
  // The rows are made again; the keys they add and select do not reach the
  // window meanwhile.
  ctrl->SetFilm(film, false);
  EXPECT_FALSE(dialog->locked);
  EXPECT_EQ(dialog->GetKey(), first);
  ASSERT_NE(dialog->GetKeyVisual(), nullptr);
  EXPECT_EQ(dialog->GetKeyVisual()->GetEngineKey(), first) << "the visual of the new rows";
  EXPECT_FLOAT_EQ(first->value.x, 6.0f) << "written when the old rows let go of it";
  EXPECT_EQ(Text("Pos X", "POSITION"), "6.00000");
  // Selecting the other key writes the page into the shown one.
  Zozur::CTrackCtrl* row = ctrl->FindRowOfKey(second);
  ASSERT_NE(row, nullptr);
  Set("Pos X", "POSITION", "7");
  for (CTrackKey* visual : row->GetKeys())
    if (visual->GetEngineKey() == second) ctrl->GetKeySelection()->SelectOnly(visual);
  EXPECT_EQ(dialog->GetKey(), second);
  EXPECT_FLOAT_EQ(first->value.x, 7.0f);

  // A key the user deleted is gone after the rebuild: the window forgets it.
  CTrackKey* shown = dialog->GetKeyVisual();
  Set("Pos X", "POSITION", "8");
  row->DeleteKey(shown, true, false, false);
  ctrl->SetFilm(film, false);
  EXPECT_EQ(dialog->GetKey(), nullptr);
  EXPECT_TRUE(Listed().empty());
  Open(ctrl->FindRowOfKey(first)->GetKeys().front());
  EXPECT_EQ(dialog->GetKey(), first);
}

TEST_F(KeyAttributesDlgTest, AKeyThatIsGoneIsNeverWritten) {
  struct Case {
    const char* how;
  } cases[] = {{"deleted with its visual"}, {"deleted, kept by the undo history"}, {"its track deleted"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    CFilmTrack* track = film->CreateActorTrack();
    ASSERT_TRUE(film->AddTrack(track));
    CTrackKey* gone = Put(track, FILMKEY_POSITION, 1.0f);
    CTrackKey* other = Put(actorTrack, FILMKEY_ROTATION, 2.0f);
    Open(gone);
    Set("Pos X", "POSITION", "3");
    Zozur::CTrackCtrl* row = RowOf(track, FILMKEY_POSITION);
    const std::string how = c.how;
    if (how == "deleted with its visual") row->DeleteKey(gone, true, false, true);
    if (how == "deleted, kept by the undo history") row->DeleteKey(gone, true, false, false);
    if (how == "its track deleted") {
      ctrl->DeleteAllRows();
      film->RemoveTrack(track, true);
      other = Put(actorTrack, FILMKEY_ROTATION, 4.0f);
    }
    // The page of the gone key is not written (ASan watches the freed ones).
    dialog->SetKey(other, false);
    EXPECT_EQ(dialog->GetKeyVisual(), other);
    EXPECT_EQ(Listed().front(), "Rotation X");
    dialog->Reset();
  }
}

TEST_F(KeyAttributesDlgTest, NextAndPrevStepThroughTheKeysOfTheRow) {
  CTrackKey* keys[3] = {Put(actorTrack, FILMKEY_POSITION, 1.0f), Put(actorTrack, FILMKEY_POSITION, 3.0f),
                        Put(actorTrack, FILMKEY_POSITION, 5.0f)};
  CWnd* next = dialog->GetDlgItem(Zozur::IDC_KEY_NEXT);
  CWnd* prev = dialog->GetDlgItem(Zozur::IDC_KEY_PREV);
  Open(keys[0]);
  struct Step {
    int button;  // 0 none, 1 Next, -1 Prev
    int shown;
    bool nextEnabled;
    bool prevEnabled;
  } steps[] = {{0, 0, true, false}, {1, 1, true, true}, {1, 2, false, true}, {-1, 1, true, true}, {-1, 0, true, false}};
  for (const Step& s : steps) {
    if (s.button) driver.Click(s.button > 0 ? next : prev, 5, 5);
    EXPECT_EQ(dialog->GetKeyVisual(), keys[s.shown]) << s.shown;
    EXPECT_EQ(::IsWindowEnabled(next->GetSafeHwnd()) != FALSE, s.nextEnabled) << s.shown;
    EXPECT_EQ(::IsWindowEnabled(prev->GetSafeHwnd()) != FALSE, s.prevEnabled) << s.shown;
  }
  // Without a timeline the buttons keep their state and do nothing.
  scenario.mainCtrl = nullptr;
  dialog->SetKey(keys[2], false);
  EXPECT_TRUE(::IsWindowEnabled(next->GetSafeHwnd()));
  dialog->OnNext();
  EXPECT_EQ(dialog->GetKeyVisual(), keys[2]);
}

TEST_F(KeyAttributesDlgTest, TheLinkItemNamesThePickedObjectForAnObjectReferenceRow) {
  CFilmTrack* camera = film->CreateCameraTrack();
  ASSERT_TRUE(film->AddTrack(camera));
  editorhost::SceneObject* mark = scene().AddSceneObject("Mark", "HelperEditorObject", editorhost::KIND_OBJECT);
  CFilmKey* key = Open(Put(camera, FILMKEY_CAMERA_POSITION, 1.0f));
  Zozur::CAttrPropCtrl& list = dialog->GetList();
  const Names listed = Listed();
  const int objectRow = static_cast<int>(std::find(listed.begin(), listed.end(), "Object ID") - listed.begin());
  struct Case {
    int selected;
    IEngineObject* picked;
    bool offered;
  } cases[] = {{objectRow, mark, true}, {objectRow, nullptr, false}, {0, mark, false}, {-1, mark, false}};
  for (const Case& c : cases) {
    list.SetCurSel(c.selected);
    std::string text = "stale";
    EXPECT_EQ(dialog->GetLinkMenuText(c.picked, &text), c.offered) << c.selected;
    EXPECT_EQ(text, c.offered ? "Link camera to object Mark(" + std::to_string(mark->GetId()) + ")" : "");
  }
  EXPECT_FALSE(dialog->GetLinkMenuText(mark, nullptr));

  // Linking stores the id, writes the page and builds it again.
  list.SetCurSel(0);
  dialog->LinkObject(mark);
  EXPECT_EQ(key->linkObject, nullptr) << "not on an object reference row";
  list.SetCurSel(objectRow);
  CMember* before = Row("X", "POSITION");
  dialog->LinkObject(mark);
  EXPECT_EQ(key->linkObject, mark);
  EXPECT_NE(Row("X", "POSITION"), before) << "built again";
  EXPECT_EQ(Text("Object ID", "LINK"), std::to_string(mark->GetId()));
}

TEST_F(KeyAttributesDlgTest, TheRequestObjectComesFromTheTrackOrTheObjectReference) {
  actor->animations = {"walk"};
  Open(Put(actorTrack, FILMKEY_ANIMATION, 1.0f));
  EXPECT_EQ(dialog->RequestObject(), actor);
  EXPECT_EQ(dialog->RequestFxType(), 0);

  editorhost::SceneObject* helper = scene().AddSceneObject("Mark", "HelperEditorObject", editorhost::KIND_OBJECT);
  struct Case {
    int id;
    IEngineObject* object;
  } cases[] = {{actor->GetId(), actor}, {helper->GetId(), nullptr}, {-1, nullptr}};
  CFilmKey* key = Open(Put(level, FILMKEY_FX_PARTICLE, 2.0f));
  EXPECT_EQ(dialog->RequestFxType(), 2);
  for (const Case& c : cases) {
    key->linkObjectId = c.id;
    dialog->SetKey(nullptr, true);
    EXPECT_EQ(dialog->RequestObject(), c.object) << c.id;
  }
  dialog->Reset();
  EXPECT_EQ(dialog->RequestObject(), nullptr);
}

TEST_F(KeyAttributesDlgTest, TheEditorsChoosersAnswerInTheRequestText) {
  // Mesh elements: a "Bip01 " prefix is cut from the text; "Bip01" alone
  // stays. The actor's current animation key takes the full name and moves
  // to the row of that element.
  for (const char* name : {"Bip01", "Bip01 Hand", "Head"}) actor->AddMeshElement(name, 0, nullptr);
  CFilmKey* animation = Put(actorTrack, FILMKEY_ANIMATION, 1.0f)->GetEngineKey();
  struct Element {
    const char* chosen;  // null: cancelled
    const char* text;
    const char* element;
  } elements[] = {{"Bip01", "Bip01", "Bip01"},
                  {"Bip01 Hand", "Hand", "Bip01 Hand"},
                  {"Head", "Head", "Head"},
                  {nullptr, "old", "Head"}};
  for (const Element& e : elements) {
    host->chooseAnswers.push_back(e.chosen ? std::optional<std::string>(e.chosen) : std::nullopt);
    AttrButtonRequest request;
    request.text = "old";
    request.object = actor;
    Zozur::ChooseMeshElement(&request);
    EXPECT_EQ(request.text, e.text) << (e.chosen ? e.chosen : "cancel");
    EXPECT_EQ(animation->meshElement, e.element);
    ASSERT_NE(ctrl->FindRowOfKey(animation), nullptr);
    EXPECT_EQ(ctrl->FindRowOfKey(animation)->GetName(), e.element);
  }
  // Without an object nothing is asked.
  AttrButtonRequest noObject;
  noObject.text = "old";
  Zozur::ChooseMeshElement(&noObject);
  Zozur::ChooseAnimation(&noObject);
  EXPECT_EQ(noObject.text, "old");
  EXPECT_EQ(Calls({"IEditorApp::ChooseMeshElement"}).size(), 4u);

  // Animations: none chosen empties the text; effects keep it.
  struct Chosen {
    void (*handler)(AttrButtonRequest*);
    std::optional<std::string> answer;
    const char* text;
  } chosen[] = {{&Zozur::ChooseAnimation, std::string("run"), "run"},
                {&Zozur::ChooseAnimation, std::nullopt, ""},
                {&Zozur::ChooseFxName, std::string("fire"), "fire"},
                {&Zozur::ChooseFxName, std::nullopt, "old"}};
  for (const Chosen& c : chosen) {
    host->chooseAnswers.push_back(c.answer);
    AttrButtonRequest request;
    request.text = "old";
    request.object = actor;
    request.fxType = 4;
    c.handler(&request);
    EXPECT_EQ(request.text, c.text);
  }
  EXPECT_EQ(Calls({"IEditorApp::ChooseFxName"}).back(), "IEditorApp::ChooseFxName(4,old)");
}

TEST_F(KeyAttributesDlgTest, TheCameraChooserListsTheCurrentFilmsCameras) {
  for (const char* name : {"Beta", "Alpha"}) {
    CFilmTrack* camera = film->CreateCameraTrack();
    camera->cameraName = name;
    ASSERT_TRUE(film->AddTrack(camera));
  }
  struct Case {
    const char* text;
    bool ok;
    const char* preselected;  // null: none
    const char* result;
  } cases[] = {{"be", true, "Beta", "Beta"}, {"Gamma", true, nullptr, ""}, {"al", false, "Alpha", "al"}};
  for (const Case& c : cases) {
    std::string preselected = "-";
    driver.OnNextModal([&](CDialog& shown) {
      auto& chooser = static_cast<Zozur::CChooseMovieCameraDlg&>(shown);
      const int selected = chooser.List().GetCurSel();
      preselected = selected < 0 ? "" : chooser.List().GetText(selected);
      if (c.ok)
        chooser.OnOK();
      else
        chooser.OnCancel();
    });
    AttrButtonRequest request;
    request.text = c.text;
    Zozur::ChooseCameraName(&request);
    EXPECT_EQ(preselected, c.preselected ? c.preselected : "") << c.text;
    EXPECT_EQ(request.text, c.result) << c.text;
  }
}

TEST_F(KeyAttributesDlgTest, TheColourAndSoundChoosers) {
  struct Colour {
    const char* text;
    COLORREF initial;
    bool ok;
    COLORREF answer;
    const char* result;
  } colours[] = {
      {"1 , 0.5 , 0", RGB(255, 127, 0), true, RGB(255, 128, 0), " 1.000 , 0.502 , 0.000"},
      {"0.2 , 0.2 , 0.2", RGB(51, 51, 51), false, 0, "0.2 , 0.2 , 0.2"},
  };
  for (const Colour& c : colours) {
    headless::ClearColorDialogs();
    headless::QueueColorDialogAnswer(c.ok, c.answer);
    AttrButtonRequest request;
    request.text = c.text;
    Zozur::ChooseColor(&request);
    EXPECT_EQ(request.text, c.result);
    ASSERT_EQ(headless::ColorDialogs().size(), 1u);
    EXPECT_EQ(headless::ColorDialogs()[0].initial, c.initial);
    EXPECT_EQ(headless::ColorDialogs()[0].flags & (CC_FULLOPEN | CC_ANYCOLOR), CC_FULLOPEN | CC_ANYCOLOR);
  }

  const std::string programDir = CTaviskFileDialog(TRUE).GetProgramDir();
  headless::ClearFileDialogs();
  headless::QueueFileDialogScript({{}, programDir + "/sounds/boom", true});
  headless::QueueFileDialogScript({{}, "", false});
  AttrButtonRequest request;
  request.text = "sounds/old.wav";
  Zozur::ChooseSoundFile(&request);
  EXPECT_EQ(request.text, "sounds/boom.wav");
  Zozur::ChooseSoundFile(&request);
  EXPECT_EQ(request.text, "sounds/boom.wav") << "cancelled";
  ASSERT_EQ(headless::FileDialogs().size(), 2u);
  EXPECT_TRUE(headless::FileDialogs()[0].open);
  EXPECT_EQ(headless::FileDialogs()[0].filter, "Wav files (*.wav)|*.wav|OGG files (*.ogg)|*.ogg||");
  EXPECT_EQ(headless::FileDialogs()[0].fileName, "sounds/old.wav");
}

}  // namespace
}  // namespace testing_zozur

namespace testing_zozur {
namespace {

// The plug-in's own scenario window: its timeline is the one the key
// attributes window asks for neighbours and the wheel's film time.
class OwnScenarioTest : public ZozurTest {
 protected:
  void SetUp() override {
    ZozurTest::SetUp();
    headless::ClearMessageBoxes();
    mkdir("editor", 0755);
    WriteBytes("editor/DefaultKeysParams.fkd", DefaultFkd());
    film = NewFilm(10);
    {
      CResourceSwitch guard;
      scenario = new Zozur::CScenarioDlg();
    }
    plugin().SetScenarioDlg(scenario);
  }
  IEngineFilm* film = nullptr;
  Zozur::CScenarioDlg* scenario = nullptr;
  ui::Driver driver;
};

TEST_F(OwnScenarioTest, ADoubleClickOnAKeyOfTheScenarioOpensItsPage) {
  ASSERT_NE(plugin().GetMainCtrl(), nullptr);
  EXPECT_EQ(plugin().GetMainCtrl(), scenario->GetMainCtrl());
  editorhost::SceneObject* hero = scene().AddSceneObject("Hero", "Model", editorhost::KIND_MODEL);
  CFilmTrack* track = film->CreateActorTrack();
  track->SetActor(hero, false);
  ASSERT_TRUE(film->AddTrack(track));
  for (float time : {2.0f, 4.0f}) {
    CFilmKey* key = films().factory.CreateKey(FILMKEY_POSITION);
    key->SetTime(time);
    ASSERT_TRUE(track->AddKey(key));
  }
  Zozur::CZozurMainCtrl* timeline = plugin().GetMainCtrl();
  timeline->SetFilm(film, false);
  Zozur::CTrackCtrl* row = timeline->FindRowOfKey(track->keys[0]);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->GetKeys().size(), 2u);
  CTrackKey* first = row->GetKeys()[0]->GetTime() < 3.0f ? row->GetKeys()[0] : row->GetKeys()[1];
  first->Edit();
  auto* dialog = static_cast<Zozur::CFilmKeyAttributesDlg*>(plugin().KeyAttributesLink());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(dialog->GetKey(), track->keys[0]);
  EXPECT_EQ(dialog->GetList().GetCount(), 5);
  CWnd* next = dialog->GetDlgItem(Zozur::IDC_KEY_NEXT);
  EXPECT_TRUE(::IsWindowEnabled(next->GetSafeHwnd()));
  driver.Click(next, 5, 5);
  EXPECT_EQ(dialog->GetKey(), track->keys[1]);
  for (const headless::MessageBoxRecord& box : headless::MessageBoxes()) ADD_FAILURE() << box.text;
  headless::ClearMessageBoxes();
}

}  // namespace
}  // namespace testing_zozur
