// The key description pop-up on the virtual clock, and the keys Home, End
// and F2 on the timeline itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/film.h"
#include "platform/win32/input.h"
#include "platform/win32/timer.h"
#include "platform/win32/window.h"
#include "plugins/zozur/tests/commands_fixture.h"

namespace testing_zozur {
namespace {

using Zozur::CTrackCtrl;
using Zozur::CTrackKey;

class KeyPopupTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    positions = Sub(FILMKEY_POSITION);
    a = Put(positions, 2.0f);
    b = Put(positions, 7.0f);
    a->GetEngineKey()->value = {0, 0, 0};
    b->GetEngineKey()->value = {3, 0, 4};
    Open(positions);
  }
  std::string Text() const { return ctrl->KeyDescription()->m_description; }
  bool Shown() const { return ctrl->KeyDescription()->IsWindowVisible() != FALSE; }
  // The x of a film time on a row (60 px/s after a 150-pixel name column).
  static int X(float time) { return 150 + static_cast<int>(time * 60.0f); }

  CTrackCtrl* positions = nullptr;
  CTrackKey* a = nullptr;
  CTrackKey* b = nullptr;
};

TEST_F(KeyPopupTest, ThePopupShowsAfterHalfASecondAndHidesThreeSecondsAfterTheLastHover) {
  const size_t timersBefore = headless::ActiveTimers();
  SetCursorPos(300, 100);
  enum Hover { kNone, kA, kB, kNull };
  struct Step {
    int at;  // ms
    Hover hover;
    bool shown;
  } steps[] = {
      {0, kA, false},    {499, kNone, false}, {500, kNone, true},   {1000, kB, true},
      {3500, kNone, true}, {3999, kNone, true}, {4000, kNone, false}, {4100, kNull, false},
  };
  int now = 0;
  for (const Step& step : steps) {
    driver.Advance(step.at - now);
    now = step.at;
    if (step.hover != kNone) ctrl->SetHoverKey(step.hover == kA ? a : step.hover == kB ? b : nullptr);
    EXPECT_EQ(Shown(), step.shown) << "at " << step.at;
    if (step.at == 500) {
      RECT r;
      GetWindowRect(ctrl->KeyDescription()->GetSafeHwnd(), &r);
      EXPECT_EQ(r.left, 320);
      EXPECT_EQ(r.top, 120);
      EXPECT_EQ(r.right - r.left, 200) << "the size stays";
      EXPECT_EQ(GetFocus(), ctrl->GetSafeHwnd());
      EXPECT_EQ(Text(), "Position at frame 60\nDistance: 0.000\nSpeed: 0.000\n");
    }
    if (step.at == 1000) {
      EXPECT_EQ(Text(), "Position at frame 210\nDistance: 5.000\nSpeed: 0.714\n");
    }
  }
  EXPECT_EQ(ctrl->GetHoverKey(), nullptr);
  EXPECT_EQ(headless::ActiveTimers(), timersBefore);
}

TEST_F(KeyPopupTest, HoveringTheSameKeyAgainKeepsItShownAndOtherKindsGetNoDistance) {
  SetCursorPos(300, 100);
  ctrl->SetHoverKey(a);
  driver.Advance(500);
  ASSERT_TRUE(Shown());
  driver.Advance(2000);
  ctrl->SetHoverKey(a);  // hidden at 5500 now, not 3500
  driver.Advance(2999);
  EXPECT_TRUE(Shown());
  driver.Advance(1);
  EXPECT_FALSE(Shown());

  // The key at the film time itself: no distance, and no division by zero.
  plugin().SetCurrentTime(7.0f, false);
  ctrl->SetHoverKey(b);
  EXPECT_EQ(Text(), "Position at frame 210\nDistance: 0.000\nSpeed: 0.000\n");
  CTrackKey* turn = Put(Sub(FILMKEY_ROTATION), 4.0f);
  ctrl->SetHoverKey(turn);
  EXPECT_EQ(Text(), "Rotation at frame 120");
  ctrl->SetHoverKey(nullptr);
}

TEST_F(KeyPopupTest, TheRowsTellTheKeyUnderThePointerAndTheTimelineAreaNone) {
  driver.MouseMove(positions, X(2.0f), 10);
  EXPECT_EQ(ctrl->GetHoverKey(), a);
  driver.MouseMove(positions, X(7.0f), 10);
  EXPECT_EQ(ctrl->GetHoverKey(), b);
  driver.MouseMove(ctrl.get(), 5, 190);
  EXPECT_EQ(ctrl->GetHoverKey(), nullptr);
  // A key that goes is forgotten.
  driver.MouseMove(positions, X(2.0f), 10);
  positions->DeleteAllKeys(false);
  EXPECT_EQ(ctrl->GetHoverKey(), nullptr);
}

TEST_F(KeyPopupTest, HomeAndEndGoToTheKeyUnderThePointerAndF2FlipsTheGroupMark) {
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  CTrackKey* sound = Put(sounds, 2.0f, 2.0f);
  Open(sounds);
  struct Case {
    int key;
    float x;  // film time under the pointer
    float time;
  } cases[] = {{VK_HOME, 6.0f, 0.0f}, {VK_HOME, 3.0f, 2.0f}, {VK_END, 3.0f, 4.0f}, {VK_HOME, 9.0f, 4.0f}};
  for (const Case& c : cases) {
    POINT cursor = {X(c.x), 10};
    ClientToScreen(sounds->GetSafeHwnd(), &cursor);
    SetCursorPos(cursor.x, cursor.y);
    ctrl->SendMessage(WM_KEYDOWN, c.key, 0);
    EXPECT_FLOAT_EQ(ctrl->CurrentFilmTime(), c.time) << c.key << " over " << c.x;
  }
  EXPECT_NE(sound, nullptr);

  ctrl->GetKeySelection()->Clear();
  ctrl->SendMessage(WM_KEYDOWN, VK_F2, 0);  // nothing selected
  EXPECT_TRUE(scenario.calls.empty());
  ctrl->GetKeySelection()->SelectOnly(a);
  ctrl->SendMessage(WM_KEYDOWN, VK_F2, 0);
  EXPECT_TRUE(a->group);
  ctrl->SendMessage(WM_KEYDOWN, VK_F2, 0);
  EXPECT_FALSE(a->group);
  EXPECT_EQ(scenario.calls,
            (std::vector<std::string>{"PressToolbarButton(36864,1)", "PressToolbarButton(36864,0)"}));
}

}  // namespace
}  // namespace testing_zozur
