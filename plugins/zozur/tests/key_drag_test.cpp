// Key drags on the rows of a head row: instants along the grid, with Alt
// to the pointer, marked instants as a group; keys with duration moved or
// resized by their edges. Also the head row's sub-rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/film.h"
#include "platform/win32/input.h"
#include "platform/win32/window.h"
#include "plugins/zozur/dialogs/key_attributes_dlg.h"
#include "plugins/zozur/tests/main_ctrl_fixture.h"
#include "plugins/zozur/timeline/track_key.h"
#include "plugins/zozur/timeline/undo.h"

namespace testing_zozur {
namespace {

using Zozur::CNullTimeTrackKey;
using Zozur::CTimedTrackKey;
using Zozur::CTrackCtrl;
using Zozur::CTrackKey;

// The fixture's row is the head row.
class KeyDragTest : public ActorRowTest {
 protected:
  void TearDown() override {
    for (int key : {VK_MENU, VK_LMENU, VK_RMENU, VK_CONTROL}) headless::SetKeyDown(key, false);
    ActorRowTest::TearDown();
  }
  CTrackCtrl* Sub(int kind) {
    if (CTrackCtrl* sub = row->FindChildRow(kind, -2)) return sub;
    CTrackCtrl* sub = ctrl->AddRow(false);
    sub->SetKind(kind);
    EXPECT_TRUE(row->AddChildRow(sub, false));
    sub->SetTicStep(1.0f);
    return sub;
  }
  CTrackKey* Put(int kind, float time, float duration = 2.0f) {
    CTrackKey* key = ctrl->CreateKeyVisual(kind);
    if (auto* timed = dynamic_cast<CTimedTrackKey*>(key)) timed->SetDuration(duration, false);
    key->SetTime(time, false);
    EXPECT_TRUE(Sub(kind)->AddKey(key, false, false, true));
    return key;
  }
  // The key's span after each drag step, "start" or "start..end".
  std::vector<std::string> DragThrough(CTrackKey* key, int kind, float press, const std::vector<float>& times,
                                       POINT point = {0, 0}) {
    key->OnMouseDown(0, 0, 60.0f, &point, press);
    std::vector<std::string> spans;
    for (float t : times) {
      key->Drag(0, t, Sub(kind));
      spans.push_back(Span(key));
    }
    key->OnMouseUp();
    return spans;
  }
  static std::string Span(const CTrackKey* key) {
    char text[64];
    if (key->GetDuration() > 0)
      std::snprintf(text, sizeof text, "%g..%g", key->GetTime(), key->GetTime() + key->GetDuration());
    else
      std::snprintf(text, sizeof text, "%g", key->GetTime());
    return text;
  }
};

TEST_F(KeyDragTest, InstantsStepAlongTheGridWhenThePointerComesClose) {
  struct Case {
    const char* name;
    float key;
    std::vector<float> times;
    std::vector<std::string> spans;
  } cases[] = {
      {"forward from 1", 1.0f, {1.25f, 1.5f, 1.75f, 1.95f, 2.3f, 2.6f, 2.95f}, {"1", "1", "1", "2", "2", "2", "3"}},
      {"back from 3.3", 3.3f, {3.25f, 3.05f, 2.95f, 2.5f, 2.1f}, {"3.3", "3", "3", "3", "2"}},
      {"keeps its offset", 1.3f, {1.6f, 2.0f}, {"1.3", "2.3"}},
  };
  for (const Case& c : cases) {
    CTrackKey* key = Put(FILMKEY_POSITION, c.key);
    EXPECT_EQ(DragThrough(key, FILMKEY_POSITION, c.key, c.times), c.spans) << c.name;
    EXPECT_FLOAT_EQ(key->GetEngineKey()->time, key->GetTime()) << c.name;
    Sub(FILMKEY_POSITION)->DeleteAllKeys(false);
  }

  CTrackKey* key = Put(FILMKEY_POSITION, 1.0f);
  headless::SetKeyDown(VK_LMENU, true);
  ctrl->SetMouseTime(1.37f);
  EXPECT_EQ(DragThrough(key, FILMKEY_POSITION, 1.0f, {1.37f}), std::vector<std::string>{"1.37"}) << "with Alt";
  headless::SetKeyDown(VK_LMENU, false);

  Put(FILMKEY_POSITION, 3.0f);
  ctrl->SetMouseTime(3.0f);  // on a neighbour's start: a frame past it
  headless::SetKeyDown(VK_RMENU, true);
  EXPECT_EQ(DragThrough(key, FILMKEY_POSITION, 1.37f, {3.0f}), std::vector<std::string>{"3.03333"});
  headless::SetKeyDown(VK_RMENU, false);
  Sub(FILMKEY_POSITION)->DeleteAllKeys(false);

  // The grid steps over the next key's start onto a further key: not taken.
  key = Put(FILMKEY_POSITION, 1.0f);
  Put(FILMKEY_POSITION, 2.0f);
  Put(FILMKEY_POSITION, 3.0f);
  EXPECT_EQ(DragThrough(key, FILMKEY_POSITION, 1.0f, {2.95f}), std::vector<std::string>{"1"});

  CTrackCtrl orphan;  // no head row: nothing moves
  auto* loose = static_cast<CNullTimeTrackKey*>(ctrl->CreateKeyVisual(FILMKEY_SCALE));
  POINT at = {0, 0};
  loose->OnMouseDown(0, 0, 60.0f, &at, 1.0f);
  loose->Drag(0, 1.95f, &orphan);
  EXPECT_EQ(loose->GetTime(), 0.0f);
  Zozur::DestroyKeyVisual(loose, &films().factory);
}

TEST_F(KeyDragTest, MarkedInstantsMoveTogetherOrNotAtAll) {
  CTrackKey* first = Put(FILMKEY_POSITION, 1.0f);
  CTrackKey* twin = Put(FILMKEY_ROTATION, 1.0f);
  CTrackKey* late = Put(FILMKEY_SCALE, 9.0f);
  CTrackKey* unmarked = Put(FILMKEY_FLAGS, 1.0f);
  headless::SetKeyDown(VK_CONTROL, true);
  POINT at = {0, 0};
  for (CTrackKey* key : {first, twin, late}) {
    key->OnMouseDown(0, 0, 60.0f, &at, key->GetTime());
    key->OnMouseUp();
  }
  EXPECT_TRUE(first->group && twin->group && late->group);
  headless::SetKeyDown(VK_CONTROL, false);
  EXPECT_EQ(DragThrough(first, FILMKEY_POSITION, 1.0f, {1.95f}), std::vector<std::string>{"2"});
  EXPECT_EQ(Span(twin), "2");
  EXPECT_EQ(Span(late), "10");
  EXPECT_EQ(Span(unmarked), "1");
  EXPECT_EQ(late->GetEngineKey()->time, 10.0f);
  // One more step would push the late key past the range: none moves.
  EXPECT_EQ(DragThrough(first, FILMKEY_POSITION, 2.0f, {2.95f}), std::vector<std::string>{"2"});
  EXPECT_EQ(Span(twin), "2");
  EXPECT_EQ(Span(late), "10");
  // Ctrl on a marked key unmarks it.
  headless::SetKeyDown(VK_CONTROL, true);
  late->OnMouseDown(0, 0, 60.0f, &at, 10.0f);
  EXPECT_FALSE(late->group);
  // Clearing through an unmarked key does nothing; through a marked one, all go.
  late->ClearGroupMarks(Sub(FILMKEY_SCALE));
  EXPECT_TRUE(first->group && twin->group);
  first->ClearGroupMarks(Sub(FILMKEY_POSITION));
  EXPECT_FALSE(first->group || twin->group);
}

TEST_F(KeyDragTest, KeysWithDurationMoveOrResizeByTheirEdges) {
  struct Case {
    const char* name;
    POINT press;  // the key drawn at x 270 (2 s), 15 high, at 60 px/s
    float pressTime;
    std::vector<float> times;
    std::vector<std::string> spans;
  } cases[] = {
      {"move", {300, 5}, 3.0f, {3.6f, 4.2f, 5.0f, 5.3f, 4.9f, 4.1f}, {"2..4", "3..5", "3..5", "4..6", "4..6", "3..5"}},
      {"end edge", {400, 5}, 4.0f, {4.3f, 4.6f, 3.8f, 3.1f}, {"2..4", "2..5", "2..4", "2..3"}},
      {"start edge", {260, 5}, 2.0f, {1.7f, 1.2f, 2.1f}, {"2..4", "1..4", "2..4"}},
  };
  for (const Case& c : cases) {
    auto* key = static_cast<CTimedTrackKey*>(Put(FILMKEY_SOUND, 2.0f, 2.0f));
    key->height = 15;
    key->OnMouseDown(270, 0, 60.0f, &c.press, c.pressTime);
    std::vector<std::string> spans;
    for (float t : c.times) {
      key->Drag(0, t, Sub(FILMKEY_SOUND));
      spans.push_back(Span(key));
    }
    EXPECT_EQ(spans, c.spans) << c.name;
    EXPECT_FLOAT_EQ(key->GetEngineKey()->endTime, key->GetTime() + key->GetDuration()) << c.name;
    key->OnMouseUp();
    EXPECT_EQ(key->dragMode, 0);
    Sub(FILMKEY_SOUND)->DeleteAllKeys(false);
  }
  // A neighbour stops a move.
  auto* key = static_cast<CTimedTrackKey*>(Put(FILMKEY_SPEECH, 2.0f, 2.0f));
  Put(FILMKEY_SPEECH, 5.0f, 2.0f);
  POINT body = {300, 5};
  key->OnMouseDown(270, 0, 60.0f, &body, 3.0f);
  for (float t : {4.2f, 5.3f, 6.3f}) key->Drag(0, t, Sub(FILMKEY_SPEECH));
  EXPECT_EQ(Span(key), "3..5");
}

TEST_F(KeyDragTest, HeadRowsKeepOneSubRowPerKindAndNumberedCameraLanes) {
  CTrackCtrl* position = Sub(FILMKEY_POSITION);
  EXPECT_EQ(position->GetParentRow(), row);
  EXPECT_EQ(position->GetFilmTrack(), track);
  EXPECT_EQ(position->GetName(), "Position keys");
  CTrackCtrl* again = ctrl->AddRow(false);
  again->SetKind(FILMKEY_POSITION);
  EXPECT_FALSE(row->AddChildRow(again, false)) << "one row per kind";
  CTrackCtrl* camera = ctrl->AddRow(false);
  camera->SetKind(FILMKEY_CAMERA);
  EXPECT_FALSE(row->AddChildRow(camera, false)) << "camera lanes only under the level";
  EXPECT_FALSE(row->AddChildRow(nullptr, false));

  CTrackCtrl* levelHead = ctrl->AddRow(false);
  levelHead->SetFilmTrack(LevelTrackOf(film));
  std::vector<CTrackCtrl*> lanes;
  for (int i = 0; i < 3; ++i) {
    lanes.push_back(ctrl->AddRow(false));
    lanes.back()->SetKind(FILMKEY_CAMERA);
    ASSERT_TRUE(levelHead->AddChildRow(lanes.back(), false));
  }
  EXPECT_EQ(lanes[2]->GetName(), "Camera keys(2)");
  EXPECT_EQ(levelHead->FindChildRow(FILMKEY_CAMERA, 1), lanes[1]);
  EXPECT_EQ(levelHead->FindChildRow(FILMKEY_CAMERA, -2), lanes[0]);
  EXPECT_EQ(levelHead->FindChildRow(FILMKEY_CAMERA, 5), nullptr);
  CTrackKey* cut = ctrl->CreateKeyVisual(FILMKEY_CAMERA);
  cut->GetEngineKey()->lane = 1;
  ASSERT_TRUE(lanes[1]->AddKey(cut, false, false, true));
  lanes[1]->SetCameraIndex(4);
  EXPECT_EQ(cut->GetEngineKey()->lane, 4);
  CTrackCtrl* first = ctrl->AddRow(false);
  first->SetKind(FILMKEY_CAMERA);
  ASSERT_TRUE(levelHead->AddChildRow(first, true));
  EXPECT_EQ(first->GetName(), "Camera keys(0)");
  EXPECT_EQ(levelHead->GetChildren()[0], first) << "no lane below its own: the front";
  CTrackCtrl* third = ctrl->AddRow(false);
  third->SetKind(FILMKEY_CAMERA);
  ASSERT_TRUE(levelHead->AddChildRow(third, false));
  EXPECT_EQ(third->GetCameraIndex(), 3);
  const std::vector<CTrackCtrl*> order = {first, lanes[0], lanes[1], lanes[2], third};
  EXPECT_EQ(levelHead->GetChildren(), order) << "after the largest lane below its own";
}

TEST_F(KeyDragTest, AHeadRowPassesEachKeyToTheSubRowOfItsKind) {
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  CTrackKey* key = ctrl->CreateKeyVisual(FILMKEY_POSITION);
  EXPECT_FALSE(row->AddKey(key, false, false, false)) << "no position sub-row";
  EXPECT_FALSE(sounds->AddKey(key, false, false, false)) << "a sub-row of another kind";
  EXPECT_TRUE(track->keys.empty());
  EXPECT_TRUE(ctrl->GetUndoMgr()->Actions().empty());
  CTrackCtrl* positions = Sub(FILMKEY_POSITION);
  ASSERT_TRUE(row->AddKey(key, false, false, false));
  EXPECT_EQ(positions->GetKeys(), std::vector<CTrackKey*>{key});
  EXPECT_TRUE(row->GetKeys().empty());
  EXPECT_TRUE(sounds->GetKeys().empty());
  EXPECT_EQ(key->GetEngineKey()->track, track);
  // The add is recorded with the sub-row that took the key.
  ASSERT_EQ(ctrl->GetUndoMgr()->Actions().size(), 1u);
  EXPECT_TRUE(ctrl->Undo());
  EXPECT_TRUE(positions->GetKeys().empty());
  EXPECT_TRUE(ctrl->Redo());
  EXPECT_EQ(positions->GetKeys().size(), 1u);
  EXPECT_TRUE(row->GetKeys().empty());
}

TEST_F(KeyDragTest, AddedKeysTouchTheirActorAndLane) {
  SceneObject* actor = scene().AddSceneObject("hero", "Model", editorhost::KIND_MODEL);
  track->object = actor;
  CTrackCtrl* plain = Sub(FILMKEY_ANIMATION);
  CTrackCtrl* hand = ctrl->AddRow(false);
  hand->SetKind(FILMKEY_ANIMATION);
  hand->SetName("Hand");
  hand->SetFilmTrack(track);
  struct Case {
    const char* element;
    CTrackCtrl* row;
    bool taken;
  } cases[] = {{"Hand", plain, false}, {"Hand", hand, true}, {"", hand, false}, {"", plain, true}};
  for (const Case& c : cases) {
    CTrackKey* key = ctrl->CreateKeyVisual(FILMKEY_ANIMATION);
    key->GetEngineKey()->meshElement = c.element;
    host->calls.clear();
    EXPECT_EQ(c.row->AddKey(key, false, false, true), c.taken) << c.element << " " << c.row->GetName();
    if (!c.taken) {
      Zozur::DestroyKeyVisual(key, &films().factory);
      continue;
    }
    EXPECT_EQ(Calls({"IEngineObject::SetFlags"}).size(), 1u) << "bit 2 of the actor's flags cleared";
  }

  CTrackKey* effect = ctrl->CreateKeyVisual(FILMKEY_FX_TRACE);
  effect->GetEngineKey()->offset[1] = 3.0f;
  ASSERT_TRUE(Sub(FILMKEY_FX_TRACE)->AddKey(effect, false, false, true));
  EXPECT_EQ(effect->GetEngineKey()->attachedObject, actor);
  EXPECT_EQ(effect->GetEngineKey()->offset[1], 0.0f);

  CTrackCtrl* levelHead = ctrl->AddRow(false);
  levelHead->SetFilmTrack(LevelTrackOf(film));
  CTrackCtrl* lane = ctrl->AddRow(false);
  lane->SetKind(FILMKEY_CAMERA);
  ASSERT_TRUE(levelHead->AddChildRow(lane, false));
  CTrackCtrl* second = ctrl->AddRow(false);
  second->SetKind(FILMKEY_CAMERA);
  ASSERT_TRUE(levelHead->AddChildRow(second, false));
  ASSERT_EQ(levelHead->FindChildRow(FILMKEY_CAMERA, 1), second);
  // A camera key goes through the head row to the row of its lane, and
  // past a row of another lane.
  CTrackKey* cut = ctrl->CreateKeyVisual(FILMKEY_CAMERA);
  cut->GetEngineKey()->lane = 1;
  EXPECT_FALSE(lane->AddKey(cut, false, false, true));
  ASSERT_TRUE(levelHead->AddKey(cut, false, false, true));
  EXPECT_EQ(second->GetKeys(), std::vector<CTrackKey*>{cut});
  EXPECT_TRUE(lane->GetKeys().empty());
  EXPECT_EQ(cut->GetEngineKey()->lane, 1);
}

// Presses, moves and releases through the row windows.
class RowMouseTest : public KeyDragTest {
 protected:
  // Sub-rows laid out from y 31; the first is the head row.
  void Lay() { ctrl->RebuildVisibleRows(true, nullptr); }
  // The x of a film time on a row (60 px/s after a 150-pixel name column).
  static int X(float time) { return 150 + static_cast<int>(time * 60.0f); }
  size_t ActionsOfKind(int kind) const {
    size_t n = 0;
    for (Zozur::CZozurUndoAction* action : ctrl->GetUndoMgr()->Actions())
      if (auto* one = dynamic_cast<Zozur::CFUAOneKey*>(action)) n += one->GetKind() == kind ? 1 : 0;
    return n;
  }
};

TEST_F(RowMouseTest, AReleaseRecordsOnlyARealChange) {
  auto* key = static_cast<CTimedTrackKey*>(Put(FILMKEY_SOUND, 2.0f, 2.0f));
  Lay();
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  struct Case {
    float moved;
    size_t actions;
  } cases[] = {{0.0000005f, 0}, {0.5f, 1}};
  for (const Case& c : cases) {
    const float before = key->GetTime();
    driver.MouseDown(sounds, X(before + 0.5f), 10);
    EXPECT_EQ(sounds->GetDragKey(), key);
    EXPECT_EQ(key->state, 1);
    EXPECT_EQ(CTrackCtrl::CurrentKey(), key);
    EXPECT_EQ(ctrl->GetKeySelection()->GetFirst(), key);
    key->SetTime(before + c.moved, false);
    driver.MouseUp(sounds, X(before + 0.5f), 10);
    EXPECT_EQ(sounds->GetDragKey(), nullptr);
    EXPECT_EQ(ActionsOfKind(Zozur::FUA_CHANGE_SIZE), c.actions) << c.moved;
  }
  auto* change = static_cast<Zozur::CFUAChangeSize*>(ctrl->GetUndoMgr()->Actions().back());
  EXPECT_FLOAT_EQ(change->storedStart, 2.0000005f);
  EXPECT_FLOAT_EQ(change->storedEnd, 4.0000005f);
  EXPECT_TRUE(ctrl->Undo());
  EXPECT_FLOAT_EQ(key->GetTime(), 2.0000005f);

  // Dragged by the mouse: one step along the grid, recorded at the release.
  driver.MouseDown(sounds, X(3.5f), 10);
  driver.MouseMove(sounds, X(4.5f), 10);
  driver.MouseUp(sounds, X(4.5f), 10);
  EXPECT_NEAR(key->GetTime(), 3.0f, 1e-5f);
  EXPECT_EQ(ActionsOfKind(Zozur::FUA_CHANGE_SIZE), 1u) << "the undone action was replaced";
  EXPECT_FLOAT_EQ(ctrl->MouseTime(), 4.5f);
}

TEST_F(RowMouseTest, AShiftPressDropsACopyWhereThePointerLeavesIt) {
  CTrackKey* key = Put(FILMKEY_SOUND, 2.0f, 0.5f);
  Lay();
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  driver.MouseMove(sounds, X(2.25f), 10);
  driver.MouseDown(sounds, X(2.25f), 10, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(sounds->GetDragKey(), nullptr);
  EXPECT_EQ(ctrl->Duplicator().GetSourceKey(), key);
  driver.MouseMove(sounds, X(3.25f), 10);
  driver.MouseUp(sounds, X(3.25f), 10);
  EXPECT_EQ(key->GetTime(), 2.0f) << "the source stays";
  ASSERT_EQ(sounds->GetKeys().size(), 2u);
  CTrackKey* copy = sounds->GetKeys()[0] == key ? sounds->GetKeys()[1] : sounds->GetKeys()[0];
  EXPECT_FLOAT_EQ(copy->GetTime(), 3.0f);
  EXPECT_EQ(ActionsOfKind(Zozur::FUA_CLONE_KEY), 1u);
}

TEST_F(RowMouseTest, PressesInTheNameCellSelectObjectsAndCameraTracks) {
  SceneObject* actor = scene().AddSceneObject("hero", "Model", editorhost::KIND_MODEL);
  track->object = actor;
  Lay();
  struct Case {
    UINT flags;
    const char* call;
  } cases[] = {{MK_LBUTTON, "IEditorApp::SelectObject"},
               {MK_LBUTTON | MK_CONTROL, "IEditorApp::DeselectObject"},
               {MK_LBUTTON | MK_CONTROL, "IEditorApp::AddToSelection"}};
  for (const Case& c : cases) {
    host->calls.clear();
    driver.MouseDown(row, 100, 10, c.flags);
    driver.MouseUp(row, 100, 10);
    const std::vector<std::string> calls = Calls({"IEditorApp::SelectObject", "IEditorApp::DeselectObject",
                                                  "IEditorApp::AddToSelection", "IEditorApp::BroadcastEvent"});
    ASSERT_EQ(calls.size(), 2u) << c.call;
    EXPECT_EQ(calls[0].substr(0, calls[0].find('(')), c.call);
    EXPECT_EQ(calls[1], "IEditorApp::BroadcastEvent(2,0x4300)");
  }

  CFilmTrack* camera = film->CreateCameraTrack();
  ASSERT_TRUE(film->AddTrack(camera));
  CTrackCtrl* cameraRow = ctrl->AddRow(false);
  cameraRow->SetFilmTrack(camera);
  Lay();
  ASSERT_TRUE(cameraRow->IsWindowVisible());
  driver.MouseDown(cameraRow, 100, 10);
  EXPECT_EQ(plugin().GetSelectedTrack(), camera);
  driver.MouseDown(cameraRow, 100, 10);
  EXPECT_EQ(plugin().GetSelectedTrack(), nullptr);

  // A press on an empty time area clears the key selection.
  CTrackKey* key = Put(FILMKEY_SPEECH, 2.0f, 1.0f);
  ctrl->GetKeySelection()->SelectOnly(key);
  Lay();
  driver.MouseDown(Sub(FILMKEY_SPEECH), X(8.0f), 10);
  EXPECT_EQ(ctrl->GetKeySelection()->GetCount(), 0);
}

TEST_F(RowMouseTest, ADoubleClickOpensTheKeyInTheAttributesWindow) {
  CTrackKey* first = Put(FILMKEY_SOUND, 2.0f, 1.0f);
  CTrackKey* second = Put(FILMKEY_SOUND, 5.0f, 1.0f);
  Lay();
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  // A double click off the keys with none selected, and selecting with no
  // window, make no window.
  ctrl->GetKeySelection()->Clear();
  driver.DoubleClick(sounds, X(8.0f), 10);
  EXPECT_EQ(plugin().KeyAttributesLink(), nullptr);
  driver.MouseDown(sounds, X(2.5f), 10);
  driver.MouseUp(sounds, X(2.5f), 10);
  EXPECT_EQ(plugin().KeyAttributesLink(), nullptr);

  driver.DoubleClick(sounds, X(2.5f), 10);
  auto* dialog = dynamic_cast<Zozur::CFilmKeyAttributesDlg*>(plugin().KeyAttributesLink());
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(dialog->GetWindowText(), "Key attributes");
  EXPECT_EQ(dialog->GetKeyVisual(), first);
  EXPECT_EQ(dialog->GetKey(), first->GetEngineKey());

  // Selected while the window shows: the window follows the selection.
  struct Case {
    float x;
    CTrackKey* shown;
  } cases[] = {{5.5f, second}, {2.5f, first}, {8.0f, nullptr}};
  for (const Case& c : cases) {
    driver.MouseDown(sounds, X(c.x), 10);
    driver.MouseUp(sounds, X(c.x), 10);
    EXPECT_EQ(dialog->GetKeyVisual(), c.shown) << c.x;
    EXPECT_EQ(dialog->GetKey(), c.shown ? c.shown->GetEngineKey() : nullptr) << c.x;
  }

  // Hidden, a selection leaves the window alone.
  dialog->Hide();
  EXPECT_FALSE(dialog->IsVisible());
  ctrl->GetKeySelection()->SelectOnly(second);
  EXPECT_EQ(dialog->GetKeyVisual(), nullptr);

  // Locked during a rebuild: neither a new key nor showing.
  dialog->locked = true;
  driver.DoubleClick(sounds, X(5.5f), 10);
  EXPECT_EQ(dialog->GetKeyVisual(), nullptr);
  EXPECT_FALSE(dialog->IsWindowVisible());
  dialog->locked = false;
  second->Edit();
  EXPECT_EQ(dialog->GetKeyVisual(), second);
  EXPECT_TRUE(dialog->IsWindowVisible());
  dialog->SetKey(first, true);
  EXPECT_EQ(dialog->GetKeyVisual(), second) << "a refresh keeps the key";
  dialog->Reset();
  EXPECT_EQ(dialog->GetKeyVisual(), nullptr);
  EXPECT_EQ(dialog->GetKey(), nullptr);
  EXPECT_TRUE(dialog->IsWindowVisible()) << "a reset does not hide";
  EXPECT_EQ(plugin().GetKeyAttributesDlg(), dialog) << "one window per plug-in";
}

TEST_F(RowMouseTest, HomeAndEndGoToTheKeyUnderTheCursor) {
  CTrackKey* key = Put(FILMKEY_SOUND, 2.0f, 1.5f);
  Lay();
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  struct Case {
    int key;
    float x;
    float time;
  } cases[] = {{VK_HOME, 2.5f, 2.0f}, {VK_END, 2.5f, 3.5f}, {VK_HOME, 6.0f, 3.5f}, {'A', 2.5f, 3.5f}};
  for (const Case& c : cases) {
    POINT cursor = {X(c.x), 10};
    ClientToScreen(sounds->GetSafeHwnd(), &cursor);
    SetCursorPos(cursor.x, cursor.y);
    sounds->SendMessage(WM_KEYDOWN, c.key, 0);
    EXPECT_FLOAT_EQ(ctrl->CurrentFilmTime(), c.time) << c.key << " at " << c.x;
  }
  EXPECT_FLOAT_EQ(plugin().GetFilmTime(), 3.5f);
  EXPECT_NE(key, nullptr);
}

}  // namespace
}  // namespace testing_zozur
