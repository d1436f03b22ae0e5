// What a film maker does through the plug-in's own windows: the panel with
// its film list, the scenario window and the timeline in it, no test link
// in between. Moves recorded in "Animate object" mode stay in the film and
// its level file; a time edit that deletes keys comes back with Undo.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "platform/mfc/driver.h"
#include "platform/win32/menu.h"
#include "plugins/zozur/dialogs/adjust_time_dlg.h"
#include "plugins/zozur/dialogs/movies_dialog.h"
#include "plugins/zozur/dialogs/timeline_dialogs.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/tests/actors_fixture.h"
#include "plugins/zozur/tests/main_ctrl_fixture.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/scenario_dlg.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace testing_zozur {
namespace {

using editorhost::SceneObject;

class FilmMakerTest : public ActorsTest {
 protected:
  void SetUp() override {
    ActorsTest::SetUp();
    mkdir("editor", 0755);
    WriteBytes("editor/DefaultKeysParams.fkd", DefaultFkd());
    // The panel, which makes the scenario window; a film from its list.
    host->Call(host->FindPlugin("Zozur"), "test", [&] { plugin().OnCommand(3, 1); });
    scenario = plugin().GetScenarioDlg();
    ASSERT_NE(scenario, nullptr);
    ASSERT_EQ(plugin().GetScenarioLink(), scenario);
    ASSERT_NE(main(), nullptr);
    Zozur::CMoviesDialog* page = Zozur::LiveMoviesPage();
    ASSERT_NE(page, nullptr);
    driver.Click(page->GetDlgItem(Zozur::IDC_MOVIES_ADD), 2, 2);
    film = plugin().GetCurrentFilm();
    ASSERT_NE(film, nullptr);
  }
  void TearDown() override {
    for (const headless::MessageBoxRecord& box : headless::MessageBoxes()) ADD_FAILURE() << box.text;
    host->HidePluginView();
    ActorsTest::TearDown();
  }
  Zozur::CZozurMainCtrl* main() { return scenario->GetMainCtrl(); }
  // A button of the scenario window's tool bar.
  void Button(UINT id) {
    scenario->SendMessage(WM_COMMAND, id, reinterpret_cast<LPARAM>(scenario->ToolBar().GetSafeHwnd()));
  }
  // A command of the timeline's context menu, opened on `row` (or on no row).
  void Menu(UINT id, Zozur::CTrackCtrl* row = nullptr) {
    headless::QueueMenuChoice(id);
    main()->ShowContextMenu(0, 0, row, nullptr);
    driver.Pump();
  }
  // An object of the level made an actor with the timeline's "Add actors".
  SceneObject* Actor(const char* name) {
    SceneObject* object = Create("Model", name);
    host->UserSelect({object});
    Menu(Zozur::ID_TL_ADD_ACTORS);
    EXPECT_NE(film->FindActorTrack(object), nullptr);
    return object;
  }
  // The film time set as a click on the ruler sets it.
  void At(float seconds) { main()->SetCurrentTime(seconds, true); }
  // The object dragged in a view to the transform.
  void Drag(SceneObject* object, const Matrix4& to) {
    object->SetMatrix(to, 0);
    host->UserMove({object});
  }
  static Matrix4 Placed(float x, const Vector3& angles = {0, 0, 0}, const Vector3& scale = {1, 1, 1}) {
    Matrix4 m;
    m.Compose({x, 0, 0}, angles, scale);
    return m;
  }
  static ::testing::AssertionResult Near(const Matrix4& a, const Matrix4& b) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-4f)
          return ::testing::AssertionFailure() << "[" << r << "][" << c << "] " << a.m[r][c] << " != " << b.m[r][c];
    return ::testing::AssertionSuccess();
  }
  // "kind@time" of the track's keys, in track order.
  static std::vector<std::string> Keys(const CFilmTrack* track) {
    std::vector<std::string> out;
    for (const CFilmKey* key : track->keys) {
      char text[48];
      std::snprintf(text, sizeof text, "%d@%g", key->kind, key->time);
      out.push_back(text);
    }
    return out;
  }
  static std::string Vec(const Vector3& v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g,%g", v.x, v.y, v.z);
    return text;
  }
  // The key visuals the timeline shows for the track's keys of a kind.
  size_t Shown(CFilmTrack* track, int kind) {
    size_t n = 0;
    for (Zozur::CTrackCtrl* row : main()->AllRows())
      if (row->GetFilmTrack() == track && row->GetKind() == kind) n += row->GetKeys().size();
    return n;
  }

  Zozur::CScenarioDlg* scenario = nullptr;
  IEngineFilm* film = nullptr;
  ui::Driver driver;
};

TEST_F(FilmMakerTest, AnimateObjectRecordsTheDragThroughTheScenarioWindowsTimeline) {
  SceneObject* box = Actor("Box");
  CFilmTrack* track = film->FindActorTrack(box);
  ASSERT_NE(track, nullptr);
  Button(Zozur::ID_ZOZUR_ANIMATE_OBJECT);
  ASSERT_TRUE(plugin().GetAnimateObject());
  At(5.0f);
  // Moved to x = 3, turned and resized at 5 s.
  const Matrix4 dragged = Placed(3.0f, {0, 30, 0}, {2, 2, 2});
  Drag(box, dragged);
  EXPECT_EQ(Keys(track), (std::vector<std::string>{"10@0", "11@0", "12@0", "10@5", "11@5", "12@5"}));
  for (int kind : {FILMKEY_POSITION, FILMKEY_ROTATION, FILMKEY_SCALE}) EXPECT_EQ(Shown(track, kind), 2u) << kind;
  At(0.0f);
  EXPECT_TRUE(Near(box->GetTransform(0), Placed(0.0f)));
  At(5.0f);
  EXPECT_TRUE(Near(box->GetTransform(0), dragged));
  // Undo takes the keys the drag made.
  Button(Zozur::ID_SCENARIO_UNDO);
  Button(Zozur::ID_SCENARIO_UNDO);
  Button(Zozur::ID_SCENARIO_UNDO);
  EXPECT_EQ(Keys(track), (std::vector<std::string>{"10@0", "11@0", "12@0"}));
  Button(Zozur::ID_SCENARIO_REDO);
  Button(Zozur::ID_SCENARIO_REDO);
  Button(Zozur::ID_SCENARIO_REDO);
  EXPECT_EQ(Keys(track).size(), 6u);

  // The keys go into the level file and come back with it.
  ASSERT_TRUE(host->SaveLevel("film.lvl"));
  ASSERT_TRUE(host->LoadLevel("film.lvl"));
  IEngineFilm* loaded = films().GetFilm(0);
  ASSERT_NE(loaded, nullptr);
  SceneObject* again = nullptr;
  for (const auto& object : scene().Objects())
    if (object->name == "Box") again = object.get();
  ASSERT_NE(again, nullptr);
  CFilmTrack* loadedTrack = loaded->FindActorTrack(again);
  ASSERT_NE(loadedTrack, nullptr);
  EXPECT_EQ(Keys(loadedTrack), (std::vector<std::string>{"10@0", "11@0", "12@0", "10@5", "11@5", "12@5"}));
  plugin().SetCurrentFilm(loaded);
  At(5.0f);
  EXPECT_TRUE(Near(again->GetTransform(0), dragged));
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(FilmMakerTest, TheFirstDragMakesTheObjectAnActorAndKeepsWhereItWasDropped) {
  // Crate is an actor already; Box is not yet in the film. Both dragged at
  // once at 5 s: the new actor's rows apply the film again meanwhile.
  SceneObject* crate = Actor("Crate");
  SceneObject* box = Create("Model", "Box", 5, 0, 0);
  Button(Zozur::ID_ZOZUR_ANIMATE_OBJECT);
  At(5.0f);
  Matrix4 boxTo, crateTo;
  boxTo.Compose({8, 1, 0}, {0, 0, 0}, {1, 1, 1});
  crateTo.Compose({-3, 0, 2}, {0, 0, 0}, {1, 1, 1});
  box->SetMatrix(boxTo, 0);
  crate->SetMatrix(crateTo, 0);
  host->UserMove({box, crate});

  CFilmTrack* track = film->FindActorTrack(box);
  ASSERT_NE(track, nullptr) << "the drag made it an actor";
  EXPECT_EQ(Keys(track), (std::vector<std::string>{"10@0", "11@0", "12@0", "10@5"}));
  ASSERT_EQ(track->keys.size(), 4u);
  EXPECT_EQ(Vec(track->keys[0]->value), "5,0,0") << "where it stood";
  EXPECT_EQ(Vec(track->keys[3]->value), "8,1,0");
  EXPECT_EQ(Shown(track, FILMKEY_POSITION), 2u);
  EXPECT_TRUE(Near(box->GetTransform(0), boxTo)) << "it stays where it was dropped";
  EXPECT_EQ(Keys(film->FindActorTrack(crate)), (std::vector<std::string>{"10@0", "11@0", "12@0", "10@5"}));
  EXPECT_TRUE(Near(crate->GetTransform(0), crateTo));

  // The film holds both moves.
  At(0.0f);
  const Matrix4 stood = box->GetTransform(0);
  EXPECT_EQ(Vec({stood.m[3][0], stood.m[3][1], stood.m[3][2]}), "5,0,0");
  At(5.0f);
  EXPECT_TRUE(Near(box->GetTransform(0), boxTo));
  EXPECT_TRUE(Near(crate->GetTransform(0), crateTo));
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(FilmMakerTest, AFilmMadeShorterTakesTheFilmTimeAlongAndNoKeyLandsPastItsEnd) {
  SceneObject* box = Actor("Box");
  CFilmTrack* track = film->FindActorTrack(box);
  Button(Zozur::ID_ZOZUR_ANIMATE_OBJECT);
  ASSERT_FLOAT_EQ(film->length, 10.0f);
  At(10.0f);
  ASSERT_FLOAT_EQ(plugin().GetFilmTime(), 10.0f);
  // The timeline's pointer last stood at 9 s.
  main()->SetMouseTime(9.0f);

  // "Adjust time" at 10 s removing 6 s: a film of 4 s, the time at its end.
  driver.OnNextModal([&](CDialog& shown) {
    shown.GetDlgItem(Zozur::IDC_ADJUST_LENGTH)->SetWindowText("-6");
    shown.GetDlgItem(Zozur::IDC_ADJUST_FROM)->SetWindowText("0");
    shown.GetDlgItem(Zozur::IDC_ADJUST_TO)->SetWindowText("0");
    driver.Click(shown.GetDlgItem(Zozur::IDC_ADJUST_INSERT), 1, 1);
  });
  Menu(Zozur::ID_TL_ADJUST_TIME);
  ASSERT_FLOAT_EQ(film->length, 4.0f);
  EXPECT_FLOAT_EQ(plugin().GetFilmTime(), 4.0f);
  EXPECT_FLOAT_EQ(main()->CurrentFilmTime(), 4.0f) << "the time mark follows";

  // A drag keys the film's end; "Add Key" where the pointer stood adds none.
  Drag(box, Placed(3.0f));
  EXPECT_EQ(Keys(track), (std::vector<std::string>{"10@0", "11@0", "12@0", "10@4"}));
  Zozur::CTrackCtrl* positions = nullptr;
  for (Zozur::CTrackCtrl* row : main()->AllRows())
    if (row->GetFilmTrack() == track && row->GetKind() == FILMKEY_POSITION) positions = row;
  ASSERT_NE(positions, nullptr);
  Menu(Zozur::ID_TL_ADD_KEY, positions);
  EXPECT_EQ(Keys(track), (std::vector<std::string>{"10@0", "11@0", "12@0", "10@4"}));

  // Undo gives the 10 s back; at 9 s, Redo shortens the film again.
  Button(Zozur::ID_SCENARIO_UNDO);
  Button(Zozur::ID_SCENARIO_UNDO);
  ASSERT_FLOAT_EQ(film->length, 10.0f);
  At(9.0f);
  Button(Zozur::ID_SCENARIO_REDO);
  ASSERT_FLOAT_EQ(film->length, 4.0f);
  EXPECT_FLOAT_EQ(plugin().GetFilmTime(), 4.0f);

  // The settings' shorter axis end makes the film shorter too.
  driver.OnNextModal([&](CDialog& shown) {
    shown.GetDlgItem(Zozur::IDC_SETTINGS_END)->SetWindowText("2.5");
    shown.SendMessage(WM_COMMAND, IDOK, 0);
  });
  Menu(Zozur::ID_TL_SETTINGS);
  ASSERT_FLOAT_EQ(film->length, 2.5f);
  EXPECT_FLOAT_EQ(plugin().GetFilmTime(), 2.5f);
  Drag(box, Placed(6.0f));
  EXPECT_EQ(Keys(track), (std::vector<std::string>{"10@0", "11@0", "12@0", "10@2.5"}));
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(FilmMakerTest, UndoAfterAdjustTimeBringsBackTheLengthAndEveryDeletedKey) {
  // A film of 20 s through the timeline's settings.
  driver.OnNextModal([&](CDialog& shown) {
    shown.GetDlgItem(Zozur::IDC_SETTINGS_END)->SetWindowText("20");
    shown.SendMessage(WM_COMMAND, IDOK, 0);
  });
  Menu(Zozur::ID_TL_SETTINGS);
  ASSERT_FLOAT_EQ(film->length, 20.0f);
  SceneObject* box = Actor("Box");
  CFilmTrack* track = film->FindActorTrack(box);
  Button(Zozur::ID_ZOZUR_ANIMATE_OBJECT);
  const float times[] = {2.0f, 12.0f, 18.0f};
  for (int i = 0; i < 3; ++i) {
    At(times[i]);
    Drag(box, Placed(3.0f * (i + 1)));
  }
  const std::vector<std::string> recorded = {"10@0", "11@0", "12@0", "10@2", "10@12", "10@18"};
  ASSERT_EQ(Keys(track), recorded);

  // "Adjust time" at 0 s removing 15 s: only the key at 18 s is left, at 3 s.
  At(0.0f);
  auto adjust = [&](const char* length) {
    driver.OnNextModal([&, length](CDialog& shown) {
      shown.GetDlgItem(Zozur::IDC_ADJUST_LENGTH)->SetWindowText(length);
      shown.GetDlgItem(Zozur::IDC_ADJUST_FROM)->SetWindowText("0");
      shown.GetDlgItem(Zozur::IDC_ADJUST_TO)->SetWindowText("0");
      driver.Click(shown.GetDlgItem(Zozur::IDC_ADJUST_INSERT), 1, 1);
    });
    Menu(Zozur::ID_TL_ADJUST_TIME);
  };
  adjust("-15");
  EXPECT_FLOAT_EQ(film->length, 5.0f);
  EXPECT_EQ(Keys(track), std::vector<std::string>{"10@3"});
  EXPECT_EQ(Shown(track, FILMKEY_POSITION), 1u);

  // A drag after the edit is undone first, then the edit.
  At(1.0f);
  Drag(box, Placed(-4.0f));
  EXPECT_EQ(Keys(track), (std::vector<std::string>{"10@1", "10@3"}));
  Button(Zozur::ID_SCENARIO_UNDO);
  EXPECT_EQ(Keys(track), std::vector<std::string>{"10@3"});
  Button(Zozur::ID_SCENARIO_UNDO);
  EXPECT_FLOAT_EQ(film->length, 20.0f);
  EXPECT_FLOAT_EQ(main()->GetTimeAxisEnd(), 20.0f);
  EXPECT_FLOAT_EQ(plugin().GetFilmViewSettings(film->index).axisEnd, 20.0f);
  EXPECT_EQ(Keys(track), recorded);
  EXPECT_EQ(Shown(track, FILMKEY_POSITION), 4u) << "the rows show the keys again";
  for (int i = 0; i < 3; ++i) {
    At(times[i]);
    EXPECT_TRUE(Near(box->GetTransform(0), Placed(3.0f * (i + 1)))) << times[i];
  }
  // Redo makes the edit again, and Undo takes it back again.
  Button(Zozur::ID_SCENARIO_REDO);
  EXPECT_FLOAT_EQ(film->length, 5.0f);
  EXPECT_EQ(Keys(track), std::vector<std::string>{"10@3"});
  Button(Zozur::ID_SCENARIO_UNDO);
  EXPECT_EQ(Keys(track), recorded);
  EXPECT_FLOAT_EQ(film->length, 20.0f);
  // Nothing left before the edit: Undo does nothing more.
  Button(Zozur::ID_SCENARIO_UNDO);
  EXPECT_EQ(Keys(track), recorded);

  // Added time moves the keys after it, and Undo moves them back.
  At(10.0f);
  adjust("4");
  EXPECT_FLOAT_EQ(film->length, 24.0f);
  EXPECT_EQ(Keys(track), (std::vector<std::string>{"10@0", "11@0", "12@0", "10@2", "10@16", "10@22"}));
  Button(Zozur::ID_SCENARIO_UNDO);
  EXPECT_EQ(Keys(track), recorded);
  EXPECT_FLOAT_EQ(film->length, 20.0f);
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
}  // namespace testing_zozur
