// The scenario window: its tool bar and timeline, resizing, commands, frame
// and key steps, Space, the wheel and the tool tips.
#include "plugins/zozur/timeline/scenario_dlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "platform/mfc/driver.h"
#include "platform/win32/input.h"
#include "plugins/zozur/dialogs/adjust_time_dlg.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/tests/main_ctrl_fixture.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"
#include "shared/plugin/resource_switch.h"

namespace {

using testing_zozur::ZozurTest;
using editorhost::SceneObject;
using Zozur::CScenarioDlg;
using Zozur::CTrackCtrl;
using Zozur::CTrackKey;

class ScenarioTest : public ZozurTest {
 protected:
  void SetUp() override {
    ZozurTest::SetUp();
    headless::ClearMessageBoxes();
    mkdir("editor", 0755);
    testing_zozur::WriteBytes("editor/DefaultKeysParams.fkd", testing_zozur::DefaultFkd());
    film = NewFilm(10);
    {
      CResourceSwitch guard;
      dialog = new CScenarioDlg();
    }
    plugin().SetScenarioDlg(dialog);
    ASSERT_NE(dialog->GetSafeHwnd(), nullptr);
    ASSERT_NE(main(), nullptr);
  }
  void TearDown() override {
    for (const headless::MessageBoxRecord& box : headless::MessageBoxes()) ADD_FAILURE() << box.text;
    headless::ClearMessageBoxes();
    ZozurTest::TearDown();
  }
  Zozur::CZozurMainCtrl* main() { return dialog->GetMainCtrl(); }
  // A tool bar click: the command from the bar.
  void Command(UINT id) {
    dialog->SendMessage(WM_COMMAND, id, reinterpret_cast<LPARAM>(dialog->ToolBar().GetSafeHwnd()));
  }
  bool Checked(UINT id) { return dialog->ToolBar().SendMessage(TB_ISBUTTONCHECKED, id) != 0; }
  // The virtual clock 500 ms further at each read: a play runs to the end.
  static void RunningClock(bool on) {
    headless::SetClockMode(on ? headless::ClockMode::Auto : headless::ClockMode::Manual);
    headless::SetClockStepPerRead(on ? 500 * 1000000LL : 0);
  }
  struct CTrackRowKeys {
    CTrackCtrl* row;
    std::vector<CTrackKey*> keys;
  };
  // A row of `kind` on `track` holding keys at `times`.
  CTrackRowKeys Row(CFilmTrack* track, int kind, std::vector<float> times, bool shown = true) {
    CTrackCtrl* row = main()->AddRow(true);
    EXPECT_NE(row, nullptr);
    row->SetFilmTrack(track);
    row->SetKind(kind);
    row->SetShown(shown);
    CTrackRowKeys out{row, {}};
    for (float time : times) {
      CTrackKey* key = main()->CreateKeyVisual(kind);
      key->SetTime(time, false);
      EXPECT_TRUE(row->AddKey(key, false, false, true));
      out.keys.push_back(key);
    }
    return out;
  }
  CFilmTrack* ActorTrack(SceneObject* object) {
    CFilmTrack* track = film->CreateActorTrack();
    if (object) track->SetActor(object, false);
    EXPECT_TRUE(film->AddTrack(track));
    return track;
  }
  // The dialog's window size for a client area `width` x `height`.
  void SetClientSize(int width, int height) {
    RECT window, client;
    ::GetWindowRect(dialog->GetSafeHwnd(), &window);
    ::GetClientRect(dialog->GetSafeHwnd(), &client);
    SetWindowPos(dialog->GetSafeHwnd(), nullptr, 0, 0, width + (window.right - window.left) - client.right,
                 height + (window.bottom - window.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
  }

  IEngineFilm* film = nullptr;
  CScenarioDlg* dialog = nullptr;
  ui::Driver driver;
};

TEST_F(ScenarioTest, ToolBarOverTheTimeline) {
  EXPECT_EQ(dialog->GetWindowText(), "Scenario");
  EXPECT_TRUE(dialog->IsWindowVisible());
  RECT window;
  ::GetWindowRect(dialog->GetSafeHwnd(), &window);
  EXPECT_EQ(window.right - window.left, 500);
  EXPECT_EQ(window.bottom - window.top, 300);

  Zozur::CScenarioDlgToolbar& bar = dialog->ToolBar();
  const UINT expected[] = {36838, 36839, 0,     36833, 36840, 36851, 0,     36852, 0,     36841, 36834, 0,
                           36820, 36821, 0,     36822, 36823, 36846, 36847, 36864, 36865, 0,     36824};
  ASSERT_EQ(bar.GetCount(), 23);
  for (int i = 0; i < 23; ++i) EXPECT_EQ(bar.GetItemID(i), expected[i]) << "item " << i;
  EXPECT_EQ(bar.GetDlgCtrlID(), AFX_IDW_TOOLBAR);
  EXPECT_EQ(bar.GetBarStyle(), 0x3000u);
  EXPECT_TRUE(bar.GetStyle() & TBSTYLE_FLAT);
  EXPECT_TRUE(bar.IsWindowVisible());

  // The timeline fills what the bar leaves free.
  RECT barRect, client;
  ::GetWindowRect(bar.GetSafeHwnd(), &barRect);
  ::GetClientRect(dialog->GetSafeHwnd(), &client);
  EXPECT_EQ(main()->GetDlgCtrlID(), Zozur::IDC_SCENARIO_MAIN_CTRL);
  RECT placed;
  ::GetWindowRect(main()->GetSafeHwnd(), &placed);
  POINT corner = {placed.left, placed.top};
  ::ScreenToClient(dialog->GetSafeHwnd(), &corner);
  const int barHeight = barRect.bottom - barRect.top;
  EXPECT_GT(barHeight, 0);
  EXPECT_EQ(corner.x, 0);
  EXPECT_EQ(corner.y, barHeight);
  EXPECT_EQ(placed.right - placed.left, client.right);
  EXPECT_EQ(placed.bottom - placed.top, client.bottom - barHeight);
  EXPECT_FALSE(Checked(Zozur::ID_ZOZUR_ATTACH_MOVIE));
}

TEST_F(ScenarioTest, FrameSteps) {
  const struct {
    int fps;
    float time;
    UINT command;
    float expected;
  } cases[] = {
      {30, 1.0f, 36841, 1.0333333f},  {30, 1.0f, 36840, 0.9666667f},  {30, 1.01f, 36841, 1.0333333f},
      {30, 1.01f, 36840, 1.0f},       {30, 1.05f, 36841, 1.0666667f}, {30, 1.05f, 36840, 1.0333333f},
      {30, 0.099999994f, 36841, 0.1333333f},  // a millionth of a frame short of 0.1 counts as on it
      {30, 0.0f, 36840, 0.0f},        {30, 10.0f, 36841, 10.0f},      {0, 2.5f, 36841, 2.5f},
      {0, 2.5f, 36840, 2.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fps) + " fps, " + std::to_string(c.time) + ", " + std::to_string(c.command));
    plugin().SetFrameRate(c.fps);
    plugin().SetCurrentTime(c.time, true);
    Command(c.command);
    EXPECT_NEAR(plugin().GetFilmTime(), c.expected, 1e-5f);
    EXPECT_NEAR(main()->CurrentFilmTime(), c.expected, 1e-5f);
  }
}

TEST_F(ScenarioTest, FrameForwardWhilePlayingPlaysOnFromTheNewFrame) {
  plugin().SetCurrentTime(1.0f, true);
  dialog->PostMessage(WM_COMMAND, 36841, 0);  // taken by the play loop
  host->ClearRecords();
  RunningClock(true);
  plugin().PlayMovie(1.0f);
  RunningClock(false);
  // Stopped, set to the next frame, then played from there to the end.
  const auto sets = SetTimes();
  ASSERT_GE(sets.size(), 2u);
  EXPECT_NEAR(sets[0].first, 1.0333333f, 1e-5f);
  EXPECT_EQ(sets[0].second, -1.0f);
  EXPECT_NEAR(sets[1].second, 1.0333333f, 1e-5f);
  EXPECT_EQ(Count("IEngineFilm::Stop"), 2);
  EXPECT_FALSE(plugin().IsPlaying());
  EXPECT_GT(plugin().GetFilmTime(), 9.5f);
}

TEST_F(ScenarioTest, KeySteps) {
  SceneObject* chosen = scene().AddSceneObject("chosen", "MeshObject2", editorhost::KIND_MODEL);
  SceneObject* other = scene().AddSceneObject("other", "MeshObject2", editorhost::KIND_MODEL);
  CFilmTrack* level = LevelTrackOf(film);
  CFilmTrack* chosenTrack = ActorTrack(chosen);
  CFilmTrack* otherTrack = ActorTrack(other);
  plugin().SetCurrentTime(3.0f, true);

  // A selected actor without a later key: nothing, though the level has one.
  auto chosenRow = Row(chosenTrack, FILMKEY_POSITION, {1.0f, 2.0f});
  auto levelRow = Row(level, FILMKEY_SOUND, {4.0f});
  host->SelectObject(chosen, 0, 0);
  main()->GetKeySelection()->Clear();
  Command(36852);
  EXPECT_EQ(plugin().GetFilmTime(), 3.0f);
  EXPECT_EQ(main()->GetKeySelection()->GetCount(), 0);
  // Backwards the selected actor's nearest key.
  Command(36851);
  EXPECT_EQ(plugin().GetFilmTime(), 2.0f);
  EXPECT_EQ(main()->GetKeySelection()->GetFirst(), chosenRow.keys[1]);

  // No selection: the nearest of all groups; hidden rows and a row without a
  // track are skipped, the latter logged.
  host->ClearSelection();
  auto hidden = Row(otherTrack, FILMKEY_ROTATION, {2.2f}, false);
  auto otherRow = Row(otherTrack, FILMKEY_POSITION, {2.6f});
  auto noTrack = Row(nullptr, FILMKEY_POSITION, {});
  testkit::ClearDebugOutput();
  Command(36852);
  EXPECT_EQ(plugin().GetFilmTime(), 2.6f);
  EXPECT_EQ(main()->GetKeySelection()->GetFirst(), otherRow.keys[0]);
  EXPECT_EQ(main()->GetKeySelection()->GetCount(), 1);
  EXPECT_NE(testkit::DebugOutput().find("CTrackCtrl with NULL pointer to CFilmTrack"), std::string::npos);

  // Two keys as near: the first row's wins.
  auto twinA = Row(level, FILMKEY_FX_PARTICLE, {3.0f});
  auto twinB = Row(level, FILMKEY_FX_TRACE, {3.0f});
  Command(36852);
  EXPECT_EQ(plugin().GetFilmTime(), 3.0f);
  EXPECT_EQ(main()->GetKeySelection()->GetFirst(), twinA.keys[0]);
  (void)twinB;
  (void)chosenRow;
  (void)levelRow;
  (void)hidden;
  (void)noTrack;
}

TEST_F(ScenarioTest, SizingKeepsAMinimumByMovingTheDraggedEdge) {
  const HWND window = dialog->GetSafeHwnd();
  SetWindowPos(window, nullptr, 100, 100, 600, 300, SWP_NOZORDER);
  const struct {
    const char* what;
    UINT edge;
    RECT proposed;
    RECT expected;
  } cases[] = {
      {"left edge to a width of 300", WMSZ_LEFT, {400, 100, 700, 400}, {200, 100, 700, 400}},
      {"bottom edge to a height of 50", WMSZ_BOTTOM, {200, 100, 700, 150}, {200, 100, 700, 200}},
      {"top right corner too small both ways", WMSZ_TOPRIGHT, {200, 350, 300, 400}, {200, 300, 700, 400}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT taken = headless::UserResize(window, c.edge, c.proposed);
    EXPECT_EQ(taken.left, c.expected.left);
    EXPECT_EQ(taken.top, c.expected.top);
    EXPECT_EQ(taken.right, c.expected.right);
    EXPECT_EQ(taken.bottom, c.expected.bottom);
  }
}

TEST_F(ScenarioTest, ResizingKeepsTheTimeScale) {
  film->length = 5.0f;
  const struct {
    const char* what;
    int change;
    float axisEnd, visibleEnd;
  } cases[] = {{"widen 100 px", 100, 10.0f, 10.0f}, {"narrow 100 px", -100, 6.0f, 6.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A time area of 400 px showing 8 s: 0.02 s a pixel.
    SetClientSize(570, 250);
    main()->SetTimeAxis(0, 10);
    main()->SetVisibleSpan(0, 8, false);
    main()->RecalcLayout();
    ASSERT_NEAR(main()->GetSecondsPerPixel(), 0.02f, 1e-6f);
    SetClientSize(570 + c.change, 250);
    EXPECT_NEAR(main()->GetTimeAxisEnd(), c.axisEnd, 1e-4f);
    EXPECT_NEAR(main()->GetVisibleEnd(), c.visibleEnd, 1e-4f);
    EXPECT_EQ(main()->GetVisibleBegin(), 0.0f);
    EXPECT_NEAR(main()->GetSecondsPerPixel(), 0.02f, 1e-6f);
  }
  // Down to nothing: the axis stays.
  main()->SetTimeAxis(0, 10);
  SetClientSize(0, 0);
  EXPECT_NEAR(main()->GetTimeAxisEnd(), 10.0f, 1e-4f);
}

TEST_F(ScenarioTest, Commands) {
  // Begin and end while playing: the begin plays on, the end stops.
  const struct {
    UINT command;
    float time;
    bool playsOn;
  } moves[] = {{36833, 0.0f, true}, {36834, 10.0f, false}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.command);
    plugin().SetCurrentTime(4.0f, true);
    dialog->PostMessage(WM_COMMAND, m.command, 0);
    host->ClearRecords();
    RunningClock(true);
    plugin().PlayMovie(4.0f);
    RunningClock(false);
    const auto sets = SetTimes();
    ASSERT_GE(sets.size(), 1u);
    EXPECT_EQ(sets[0], std::make_pair(m.time, -1.0f));
    EXPECT_EQ(sets.size() > 1 && sets[1].second == m.time, m.playsOn);
    EXPECT_FALSE(plugin().IsPlaying());
  }

  // Undo and redo go to the timeline's history.
  Zozur::CTrackCtrl* row = main()->AddRow(true);
  row->SetFilmTrack(LevelTrackOf(film));
  row->SetKind(FILMKEY_SOUND);
  CTrackKey* key = main()->CreateKeyVisual(FILMKEY_SOUND);
  ASSERT_TRUE(row->AddKey(key, false, false, false));
  Command(36838);
  EXPECT_TRUE(row->GetKeys().empty());
  Command(36839);
  EXPECT_EQ(row->GetKeys().size(), 1u);

  // Attach toggles with the active view.
  host->activeView = 1;
  Command(Zozur::ID_ZOZUR_ATTACH_MOVIE);
  EXPECT_TRUE(plugin().IsViewAttached(1));
  EXPECT_TRUE(Checked(Zozur::ID_ZOZUR_ATTACH_MOVIE));
  Command(Zozur::ID_ZOZUR_ATTACH_MOVIE);
  EXPECT_FALSE(plugin().IsViewAttached(1));
  EXPECT_FALSE(Checked(Zozur::ID_ZOZUR_ATTACH_MOVIE));

  // Select key marks the first selected key; Deselect keys clears the marks.
  main()->GetKeySelection()->SelectOnly(row->GetKeys()[0]);
  Command(36865);
  EXPECT_TRUE(row->GetKeys()[0]->group);
  EXPECT_TRUE(Checked(36865));
  Command(36865);
  EXPECT_FALSE(row->GetKeys()[0]->group);
  EXPECT_FALSE(Checked(36865));

  // A press on an instant: Ctrl toggles its mark, the button follows either way.
  Zozur::CTrackCtrl* instants = main()->AddRow(true);
  instants->SetFilmTrack(LevelTrackOf(film));
  instants->SetKind(FILMKEY_FLAGS);
  CTrackKey* instant = main()->CreateKeyVisual(FILMKEY_FLAGS);
  ASSERT_TRUE(instants->AddKey(instant, false, false, true));
  const POINT at = {0, 0};
  const struct {
    bool ctrl;
    bool marked;
  } presses[] = {{true, true}, {false, true}, {true, false}};
  for (const auto& p : presses) {
    headless::SetKeyDown(VK_CONTROL, p.ctrl);
    instant->OnMouseDown(0, 0, 1.0f, &at, 0.0f);
    instant->OnMouseUp();
    EXPECT_EQ(instant->group, p.marked);
    EXPECT_EQ(Checked(36865), p.marked);
  }
  headless::SetKeyDown(VK_CONTROL, false);
  // The timeline presses a button through the link.
  plugin().GetScenarioLink()->PressToolbarButton(36864, true);
  EXPECT_TRUE(dialog->ToolBar().SendMessage(TB_ISBUTTONPRESSED, 36864));
  plugin().GetScenarioLink()->PressToolbarButton(36864, false);
  EXPECT_FALSE(dialog->ToolBar().SendMessage(TB_ISBUTTONPRESSED, 36864));
}

TEST_F(ScenarioTest, SpaceWheelAndToolTips) {
  // Space plays before the message goes on.
  plugin().SetCurrentTime(9.0f, true);
  host->ClearRecords();
  PostMessageA(main()->GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0);
  RunningClock(true);
  driver.Pump();
  RunningClock(false);
  const auto sets = SetTimes();
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets[0], std::make_pair(9.5f, 9.0f));
  EXPECT_EQ(plugin().GetFilmTime(), 10.0f);

  // The wheel turned away scrolls the rows back by one, towards forward.
  for (int i = 0; i < 20; ++i) main()->AddRow(false);
  main()->RebuildVisibleRows(false, nullptr);
  main()->SetFocus();
  const auto firstShown = [&] {
    const auto& shown = main()->ShownRows();
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] == main()->FirstShownRow()) return static_cast<int>(i);
    return -1;
  };
  const int start = firstShown();
  ASSERT_TRUE(headless::InjectMouseAt(main()->GetSafeHwnd(), WM_MOUSEWHEEL, 5, 5, -WHEEL_DELTA));
  driver.Pump();
  EXPECT_EQ(firstShown(), start + 1);
  ASSERT_TRUE(headless::InjectMouseAt(main()->GetSafeHwnd(), WM_MOUSEWHEEL, 5, 5, WHEEL_DELTA));
  driver.Pump();
  EXPECT_EQ(firstShown(), start);

  // Tips: a button's string resource; by window handle the child's id's.
  Zozur::CScenarioDlgToolbar& bar = dialog->ToolBar();
  RECT play;
  ASSERT_TRUE(bar.SendMessage(TB_GETITEMRECT, bar.CommandToIndex(36820), reinterpret_cast<LPARAM>(&play)));
  EXPECT_EQ(driver.Hover(&bar, play.left + 2, play.top + 2), "Play movie");
  EXPECT_EQ(driver.Hover(&bar, play.left + 2, play.bottom + 5), "");  // off the buttons: the tip hides
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), dialog, 36822));
  const struct {
    UINT_PTR id;
    UINT flags;
    const char* text;  // null: not answered
  } requests[] = {{reinterpret_cast<UINT_PTR>(child.GetSafeHwnd()), TTF_IDISHWND, "Validate movie"},
                  {reinterpret_cast<UINT_PTR>(bar.GetSafeHwnd()), TTF_IDISHWND, nullptr},  // no string
                  {36821, 0, "Stop movie"},
                  {Zozur::IDC_SCENARIO_MAIN_CTRL, 0, nullptr}};  // not a button
  for (const auto& r : requests) {
    NMTTDISPINFOA request = {};
    request.hdr = {headless::ToolTipWindow(), r.id, TTN_NEEDTEXTA};
    request.uFlags = r.flags;
    dialog->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    if (r.text)
      EXPECT_STREQ(request.lpszText, r.text);
    else
      EXPECT_EQ(request.lpszText, nullptr);
  }
}

TEST_F(ScenarioTest, AdjustTimeDialogEditsTheFilmThroughTheTimeline) {
  plugin().SetCurrentTime(2.5f, false);
  driver.OnNextModal([&](CDialog& shown) {
    EXPECT_EQ(shown.GetDlgItem(Zozur::IDC_ADJUST_CURRENT)->GetWindowText(), "2.500");
    shown.GetDlgItem(Zozur::IDC_ADJUST_LENGTH)->SetWindowText("1");
    shown.GetDlgItem(Zozur::IDC_ADJUST_FROM)->SetWindowText("2");
    shown.GetDlgItem(Zozur::IDC_ADJUST_TO)->SetWindowText("4");
    driver.Click(shown.GetDlgItem(Zozur::IDC_ADJUST_INSERT), 1, 1);
  });
  CResourceSwitch guard;
  EXPECT_EQ(main()->AdjustTimeDlg().DoModal(), IDOK);
  // The span 2 s longer, then 1 s inserted.
  EXPECT_NEAR(film->length, 13.0f, 1e-5f);
  EXPECT_NEAR(main()->GetTimeAxisEnd(), 13.0f, 1e-5f);
}

TEST_F(ScenarioTest, MenuCommandsReachTheWindowsTimeline) {
  // "Adjust time" from the timeline's main menu, only with a film.
  int opened = 0;
  driver.OnNextModal([&](CDialog& shown) {
    ++opened;
    EXPECT_EQ(shown.GetDlgItem(Zozur::IDC_ADJUST_CURRENT)->GetWindowText(), "0.000");
    shown.EndDialog(IDCANCEL);
  });
  headless::QueueMenuChoice(Zozur::ID_TL_ADJUST_TIME);
  main()->ShowContextMenu(0, 0, nullptr, nullptr);
  driver.Pump();
  EXPECT_EQ(opened, 1);
  plugin().SetCurrentFilm(nullptr);
  main()->OnCommandDispatch(Zozur::ID_TL_ADJUST_TIME);
  plugin().SetCurrentFilm(film);

  // "Change actor" waits for the user's next selection, which the plug-in
  // hands to the window's timeline.
  SceneObject* first = scene().AddSceneObject("First", "Model", editorhost::KIND_MODEL);
  SceneObject* second = scene().AddSceneObject("Second", "Model", editorhost::KIND_MODEL);
  CFilmTrack* track = film->CreateActorTrack();
  track->SetActor(first, false);
  ASSERT_TRUE(film->AddTrack(track));
  main()->SetFilm(film, false);
  CTrackCtrl* head = main()->FindRowByObject(first);
  ASSERT_NE(head, nullptr);
  headless::QueueMenuChoice(Zozur::ID_TL_CHANGE_ACTOR);
  main()->ShowContextMenu(0, 0, head, nullptr);
  driver.Pump();
  EXPECT_TRUE(dialog->IsChangeActorPending());
  host->UserSelect({second});
  EXPECT_FALSE(dialog->IsChangeActorPending());
  EXPECT_EQ(track->object, second);
  EXPECT_NE(main()->FindRowByObject(second), nullptr);
}

TEST_F(ScenarioTest, CloseHidesAndDestroyTakesTheTimeline) {
  Zozur::IKeyAttributesLink* keys = plugin().GetKeyAttributesDlg();
  keys->Show(SW_SHOW);
  ASSERT_TRUE(keys->IsVisible());
  dialog->SendMessage(WM_CLOSE);
  EXPECT_FALSE(keys->IsVisible());
  EXPECT_FALSE(dialog->IsWindowVisible());
  EXPECT_TRUE(::IsWindow(dialog->GetSafeHwnd()));
  EXPECT_TRUE(plugin().GetScenarioLink()->HasTimeline());

  const HWND timeline = main()->GetSafeHwnd();
  dialog->DestroyWindow();
  EXPECT_EQ(dialog->GetMainCtrl(), nullptr);
  EXPECT_FALSE(::IsWindow(timeline));
  EXPECT_FALSE(plugin().GetScenarioLink()->HasTimeline());
  // The link's calls find no timeline and do nothing.
  plugin().GetScenarioLink()->ShowTime(1.0f);
  plugin().GetScenarioLink()->RefreshFilm();
}

}  // namespace
