// The timeline's context menus: a key's (with its methods), a row's (the
// items each kind of row offers) and the main menu; a choice comes back as
// a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/film.h"
#include "platform/mfc/menu.h"
#include "platform/win32/messages.h"
#include "plugins/zozur/tests/commands_fixture.h"

namespace testing_zozur {
namespace {

using Zozur::CTrackCtrl;
using Zozur::CTrackKey;

// An item as "text", "text (grey)", "text (checked)" or "-"; a sub-menu as
// "text > a, b".
std::string Show(const headless::TrackedMenuItem& item) {
  if (item.separator) return "-";
  std::string text = item.text;
  if (item.grayed) text += " (grey)";
  if (item.checked) text += " (checked)";
  if (!item.items.empty()) {
    text += " >";
    for (size_t i = 0; i < item.items.size(); ++i) text += (i ? ", " : " ") + Show(item.items[i]);
  }
  return text;
}

class TimelineMenusTest : public CommandsTest {
 protected:
  // The items of the menu the timeline tracks for the row and key.
  std::vector<std::string> Menu(CTrackCtrl* row, CTrackKey* key = nullptr) {
    headless::ClearTrackedMenus();
    ctrl->ShowContextMenu(40, 50, row, key);
    std::vector<std::string> items;
    if (headless::TrackedMenus().size() != 1) {
      ADD_FAILURE() << "no menu tracked";
      return items;
    }
    for (const headless::TrackedMenuItem& item : headless::TrackedMenus()[0].items) items.push_back(Show(item));
    return items;
  }
};

TEST_F(TimelineMenusTest, KeyMenusGreyWhatTheKeyCannotDoAndCheckItsMethods) {
  CTrackCtrl* rolls = Sub(FILMKEY_ROLL, HeadOf(NewTrack(FILMTRACK_CAMERA)));
  CTrackKey* flags = Put(Sub(FILMKEY_FLAGS), 1.0f);
  EXPECT_EQ(Menu(Sub(FILMKEY_FLAGS), flags),
            (std::vector<std::string>{"Copy attributes", "Paste attributes (grey)", "Set position",
                                      "Set duration (grey)", "Calc key duration (grey)", "-", "Remove key"}));

  CTrackKey* roll = Put(rolls, 1.0f);
  roll->GetEngineKey()->inMethod = 2;
  roll->GetEngineKey()->outMethod = 5;
  EXPECT_EQ(Menu(rolls, roll),
            (std::vector<std::string>{
                "Copy attributes", "Paste attributes (grey)", "Set position", "Set duration (grey)",
                "Calc key duration (grey)", "-", "Remove key", "-",
                "In method > Smooth, Linear, Slowdown (checked), Speedup, User, Inverse",
                "Out method > Smooth, Linear, Slowdown, Speedup, User, Inverse (checked)"}));

  // A method outside 0..5 checks nothing and is logged.
  roll->GetEngineKey()->outMethod = 9;
  std::vector<std::string> items;
  EXPECT_EQ(LogOf([&] { items = Menu(rolls, roll); }), "[CTrackKey::GetIDByMethod] unknown method\r\n");
  EXPECT_EQ(items.back(), "Out method > Smooth, Linear, Slowdown, Speedup, User, Inverse");

  // Keys with duration: pasting needs a copied key of the kind; the natural
  // duration must be known.
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  CTrackKey* sound = Put(sounds, 1.0f);
  CTrackKey* other = Put(sounds, 5.0f);
  struct Case {
    float natural;
    CTrackKey* copied;
    std::vector<std::string> items;
  } cases[] = {
      {-1.0f, nullptr, {"Paste attributes (grey)", "Set duration", "Calc key duration (grey)"}},
      {0.0f, flags, {"Paste attributes (grey)", "Set duration", "Calc key duration"}},
      {4.0f, other, {"Paste attributes", "Set duration", "Calc key duration"}},
  };
  for (const Case& c : cases) {
    sound->GetEngineKey()->naturalDuration = c.natural;
    ctrl->Duplicator().Clear();
    if (c.copied) ctrl->Duplicator().SetSource(c.copied, sounds, false);
    const std::vector<std::string> menu = Menu(sounds, sound);
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_EQ((std::vector<std::string>{menu[1], menu[3], menu[4]}), c.items) << c.natural;
  }
}

TEST_F(TimelineMenusTest, TrackMenusOfferWhatEachRowAllows) {
  CFilmTrack* camera = film->CreateCameraTrack();
  ASSERT_TRUE(film->AddTrack(camera));
  CFilmTrack* sunTrack = film->CreateGLLightTrack();
  sunTrack->sun = true;
  ASSERT_TRUE(film->AddTrack(sunTrack));
  Rebuild();
  CTrackCtrl* levelHead = HeadOf(LevelTrackOf(film));
  CTrackCtrl* lane = Sub(FILMKEY_CAMERA, levelHead, 0);
  CTrackKey* cut = Put(lane, 1.0f);

  struct Case {
    const char* name;
    CTrackCtrl* row;
    std::vector<std::string> items;
  } cases[] = {
      {"level head", levelHead,
       {"Adjust time", "Add camera track", "Filter keys", "-", "Hide track", "Remove actor (grey)", "-"}},
      {"object head", head,
       {"Adjust time", "Filter keys", "Attach to object", "-", "Hide track", "Remove actor", "Change actor", "-"}},
      {"camera head", HeadOf(camera),
       {"Adjust time", "Filter keys", "-", "Hide track", "Remove actor", "Camera parameters", "-"}},
      {"sun head", HeadOf(sunTrack), {"Adjust time", "Filter keys", "-", "Hide track", "Remove actor (grey)", "-"}},
      {"position row", Sub(FILMKEY_POSITION),
       {"Add Key", "Adjust time", "-", "Hide track", "Track parameters", "Change actor", "-", "Import", "Export"}},
      {"scale row", Sub(FILMKEY_SCALE),
       {"Add Key", "Adjust time", "-", "Hide track", "Track parameters", "Change actor", "-"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Menu(c.row), c.items) << c.name;

  // A camera lane offers "Paste key" once a camera key was copied.
  EXPECT_EQ(Menu(lane), (std::vector<std::string>{"Add Key", "Adjust time", "-", "Hide track", "Remove track",
                                                  "Track parameters", "Change actor", "-"}));
  ctrl->Duplicator().SetSource(cut, lane, false);
  EXPECT_EQ(Menu(lane), (std::vector<std::string>{"Add Key", "Adjust time", "Paste key", "-", "Hide track",
                                                  "Remove track", "Track parameters", "Change actor", "-"}));
  // A row without a film track shows an empty menu.
  EXPECT_TRUE(Menu(ctrl->AddRow(false)).empty());
}

TEST_F(TimelineMenusTest, TheMainMenuGreysPlayOrStopAndOpensOnTheTimelineArea) {
  const std::vector<std::string> idle = {
      "Validate movie", "Play movie", "Set movie frame", "Stop movie (grey)", "-", "Add actors", "Add GL light",
      "Add dyn light",  "Add camera", "Remove actors",   "Filter actors",     "-", "Settings",   "Adjust time"};
  EXPECT_EQ(Menu(nullptr), idle);
  // While the film plays.
  std::vector<std::string> playing;
  scenario.onShowTime = [&](float) {
    if (!playing.empty()) return;
    playing = Menu(nullptr);
    plugin().StopMovie();
  };
  plugin().PlayMovie(0.0f);
  scenario.onShowTime = nullptr;
  ASSERT_EQ(playing.size(), idle.size());
  EXPECT_EQ(playing[1], "Play movie (grey)");
  EXPECT_EQ(playing[3], "Stop movie");

  // A right press on the timeline's own area, at the pointer.
  headless::ClearTrackedMenus();
  ctrl->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 190));
  ASSERT_EQ(headless::TrackedMenus().size(), 1u);
  POINT at = {5, 190};
  ClientToScreen(ctrl->GetSafeHwnd(), &at);
  EXPECT_EQ(headless::TrackedMenus()[0].x, at.x);
  EXPECT_EQ(headless::TrackedMenus()[0].y, at.y);
  EXPECT_EQ(headless::TrackedMenus()[0].items.size(), idle.size());
  EXPECT_EQ(headless::TrackedMenus()[0].flags & TPM_RIGHTBUTTON, static_cast<UINT>(TPM_RIGHTBUTTON));
}

TEST_F(TimelineMenusTest, AChoiceComesBackAsTheCommandOfTheRowAndKeyTheMenuWasOpenedOn) {
  CTrackCtrl* positions = Sub(FILMKEY_POSITION);
  CTrackKey* key = Put(positions, 1.0f);
  headless::QueueMenuChoice(Zozur::ID_TL_OUT_INVERSE);
  ctrl->ShowContextMenu(0, 0, positions, key);
  EXPECT_EQ(key->GetEngineKey()->outMethod, 0) << "the command is posted";
  driver.Pump();
  EXPECT_EQ(key->GetEngineKey()->outMethod, 5);
  EXPECT_EQ(ctrl->GetSelectedRow(), positions);
  EXPECT_EQ(ctrl->GetSelectedKey(), key);

  // A command with no entry does nothing; commands with notification codes
  // are not the timeline's.
  const size_t keys = LiveKeys();
  const size_t calls = host->calls.size();
  for (WPARAM command : {WPARAM(36800), WPARAM(36797 - 1), MAKEWPARAM(Zozur::ID_TL_ADD_KEY, 1)})
    ctrl->SendMessage(WM_COMMAND, command, 0);
  EXPECT_EQ(LiveKeys(), keys);
  EXPECT_EQ(host->calls.size(), calls);
  EXPECT_EQ(key->GetEngineKey()->inMethod, 0);
  // Opening another menu forgets the key; "Add Key" then works on the row.
  headless::QueueMenuChoice(Zozur::ID_TL_ADD_KEY);
  ctrl->SetMouseTime(3.0f);
  ctrl->ShowContextMenu(0, 0, positions, nullptr);
  driver.Pump();
  EXPECT_EQ(ctrl->GetSelectedKey(), nullptr);
  EXPECT_EQ(positions->GetKeys().size(), 2u);
}

}  // namespace
}  // namespace testing_zozur
