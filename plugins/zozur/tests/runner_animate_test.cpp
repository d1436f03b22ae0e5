// "Animate object" driven through the runner as a user drives it: an
// object added by a script line, a film from the panel's list, played to
// its end, the object dragged there. The keys the drags make are read back
// from the saved level.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "platform/host/film.h"
#include "testkit/child_run.h"
#include "testkit/testkit.h"

namespace {

class RunnerAnimate : public testkit::DataDirTest {
 protected:
  // The keys of the object's track in film 0 of the level the run saved,
  // "kind@time x,y,z" ("end" for a time within the film's last second).
  std::vector<std::string> SavedKeys(const char* level, const char* name) {
    editorhost::EditorHost host;
    if (!host.LoadLevel(Path(level).c_str())) return {"level not loaded"};
    IEngineFilm* film = host.scene().films().GetFilm(0);
    editorhost::SceneObject* object = nullptr;
    for (const auto& each : host.scene().Objects())
      if (each->name == name) object = each.get();
    CFilmTrack* track = film && object ? film->FindActorTrack(object) : nullptr;
    if (!track) return {"no track"};
    std::vector<std::string> keys;
    for (const CFilmKey* key : track->keys) {
      char time[32], text[96];
      if (key->time > film->length - 1.0f && key->time <= film->length)
        std::snprintf(time, sizeof time, "end");
      else
        std::snprintf(time, sizeof time, "%g", key->time);
      std::snprintf(text, sizeof text, "%d@%s %g,%g,%g", key->kind, time, key->value.x, key->value.y, key->value.z);
      keys.push_back(text);
    }
    return keys;
  }
};

TEST_F(RunnerAnimate, DraggingAnObjectInAnimateModeMakesItsKeys) {
  std::filesystem::create_directories(Path("runner"));
  testkit::WriteFile(Path("runner/run.script"), R"(start
object Model 0x4001 1 0 0 name box
# the panel and a new film from its list
command Zozur 1
click dialog 1745
command Zozur 50
# played to its end, then dragged there twice
shortcut Zozur 0 0 0
move box 4 0 0
move box 9 0 2 0 45 0
save-level film.lvl
)");
  const testkit::ChildRun run =
      testkit::RunChild(Path("runner"), {EDITORHOST_RUN, "--script", "run.script", ZOZUR_PLUGIN});
  ASSERT_EQ(run.status, 0) << run.Report();
  // The added object had its rest transform when it became an actor.
  EXPECT_EQ(run.err.find("no matrix stored"), std::string::npos) << run.Report();

  editorhost::EditorHost host;
  ASSERT_TRUE(host.LoadLevel(Path("runner/film.lvl").c_str())) << run.Report();
  IEngineFilm* film = host.scene().films().GetFilm(0);
  ASSERT_NE(film, nullptr);
  editorhost::SceneObject* box = nullptr;
  for (const auto& object : host.scene().Objects())
    if (object->name == "box") box = object.get();
  ASSERT_NE(box, nullptr);
  // Saved with no film applied: the box stands where it was added.
  EXPECT_FLOAT_EQ(box->transform[12], 1.0f);
  CFilmTrack* track = film->FindActorTrack(box);
  ASSERT_NE(track, nullptr);
  // The drags made the box an actor, with keys at 0 s where it was added,
  // and a position and a rotation key at the film's end where the last drag
  // left it (the scale did not change).
  struct Key {
    int kind;
    bool atEnd;
    Vector3 value;
  };
  const std::vector<Key> expected = {
      {FILMKEY_POSITION, false, {1, 0, 0}}, {FILMKEY_ROTATION, false, {0, 0, 0}}, {FILMKEY_SCALE, false, {1, 1, 1}},
      {FILMKEY_POSITION, true, {9, 0, 2}},  {FILMKEY_ROTATION, true, {0, 45, 0}},
  };
  ASSERT_EQ(track->keys.size(), expected.size()) << run.Report();
  for (size_t i = 0; i < expected.size(); ++i) {
    const CFilmKey* key = track->keys[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(key->kind, expected[i].kind);
    if (expected[i].atEnd) {
      EXPECT_GT(key->time, 9.0f);
      EXPECT_LE(key->time, 10.0f);
    } else {
      EXPECT_EQ(key->time, 0.0f);
    }
    EXPECT_NEAR(key->value.x, expected[i].value.x, 1e-3);
    EXPECT_NEAR(key->value.y, expected[i].value.y, 1e-3);
    EXPECT_NEAR(key->value.z, expected[i].value.z, 1e-3);
  }
}

TEST_F(RunnerAnimate, TheFirstDragOfAnObjectNotInTheFilmKeepsItWhereItWasDropped) {
  std::filesystem::create_directories(Path("runner"));
  testkit::WriteFile(Path("runner/run.script"), R"(start
object Model 0x4001 5 0 0 name box
command Zozur 1
click dialog 1745
command Zozur 50
shortcut Zozur 0 0 0
# one drag at the film's end
move box 8 1 0
save-level film.lvl
)");
  const testkit::ChildRun run =
      testkit::RunChild(Path("runner"), {EDITORHOST_RUN, "--script", "run.script", ZOZUR_PLUGIN});
  ASSERT_EQ(run.status, 0) << run.Report();
  // Keys at 0 s where it stood, and where the drag put it at the film's end.
  EXPECT_EQ(SavedKeys("runner/film.lvl", "box"),
            (std::vector<std::string>{"10@0 5,0,0", "11@0 0,0,0", "12@0 1,1,1", "10@end 8,1,0"}))
      << run.Report();
}

}  // namespace
