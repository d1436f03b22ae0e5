// Film lights: helper objects, light and sun tracks, their chunks and their
// binding after a load.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/tests/actors_fixture.h"

namespace {

using testing_zozur::ActorsTest;
using editorhost::SceneObject;

class LightHelpersTest : public ActorsTest {
 protected:
  SceneObject* Named(const std::string& name) {
    for (const auto& object : scene().Objects())
      if (object->name == name) return object.get();
    return nullptr;
  }
  // "+" for a shown helper, "-" for a hidden one (visible byte and flag 4
  // agree), "?" when they disagree, "x" when the object is gone.
  std::string Shown(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
      SceneObject* object = Named(name);
      out += !object ? 'x' : object->hidden && (object->flags & 4) ? '-' : !object->hidden && !(object->flags & 4) ? '+' : '?';
    }
    return out;
  }
};

TEST_F(LightHelpersTest, SunAndLightTracksGetHelpersAndKeys) {
  IEngineFilm* film = NewFilm(10.0f);
  ASSERT_NE(film, nullptr);
  Zozur::CZozurLightHelper* sun = plugin().LightHelpers().FindSun();
  ASSERT_NE(sun, nullptr);
  auto* sunObject = scene().Owned(sun->object);
  EXPECT_EQ(sunObject->name, "SunHelper");
  EXPECT_EQ(sunObject->className, "GLLightEditorObject");
  EXPECT_EQ(sunObject->meshPath, "lights/GLLightEditorObject.tpl");
  EXPECT_NEAR(sunObject->transform[13], 1000.0f, 1e-3);  // (0, 2, 0) normalised x 1000
  EXPECT_EQ(sunObject->operation2Values, std::vector<int>{0});
  CFilmTrack* sunTrack = TrackOf(film, FILMTRACK_GL_LIGHT);
  ASSERT_NE(sunTrack, nullptr);
  EXPECT_TRUE(sunTrack->sun && sunTrack->beforeSun);
  EXPECT_EQ(sunTrack->lightObject, sun->object);
  EXPECT_EQ(KeyKinds(sunTrack), (std::vector<int>{FILMKEY_FLAGS, FILMKEY_POSITION}));
  EXPECT_EQ(sunTrack->keys[0]->flagsWord & 1u, 1u);
  EXPECT_NEAR(sunTrack->keys[1]->value.y, 1000.0f, 1e-3);
  // A second sun track is refused.
  const size_t tracks = film->tracks.size();
  EXPECT_FALSE(plugin().AddSunTrack(film));
  EXPECT_EQ(film->tracks.size(), tracks);

  struct Case {
    bool dynamic;
    const char* name;
    std::vector<int> kinds;
  } cases[] = {{false, "MovieGLLight", {FILMKEY_FLAGS, FILMKEY_POSITION}},
               {true, "MovieDynLight", {FILMKEY_FLAGS, FILMKEY_POSITION, FILMKEY_ROTATION, FILMKEY_SCALE}}};
  for (const Case& c : cases) {
    SceneObject* light = Light(c.dynamic, 3, 4, 5);
    EXPECT_EQ(light->name, c.name);
    CFilmTrack* track = film->tracks.back();
    EXPECT_EQ(track->trackClass, c.dynamic ? FILMTRACK_DYN_LIGHT : FILMTRACK_GL_LIGHT);
    EXPECT_FALSE(track->sun || track->beforeSun);
    EXPECT_EQ(track->lightObject, light);
    EXPECT_EQ(KeyKinds(track), c.kinds) << c.name;
    EXPECT_NEAR(track->keys[1]->value.z, 5.0f, 1e-5);
    EXPECT_EQ(light->operation2Values, std::vector<int>{0});
    Zozur::CPluginZozurParams* params = plugin().GetZozurParams(light);
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->Entries().size(), 1u);
    EXPECT_EQ(params->Entries()[0].objectName, "");
    EXPECT_EQ(params->Entries()[0].filmName, film->name);
    EXPECT_EQ(plugin().LightHelpers().FindByTrack(track)->object, light);
    EXPECT_EQ(plugin().FindObjectByTrack(track), light);
    EXPECT_EQ(plugin().GetTrackForObject(film, light), track);
  }
  // Neither light class: no track.
  SceneObject* model = Create("Model", "m");
  EXPECT_FALSE(plugin().CreateLightTrack(model));
  EXPECT_EQ(plugin().GetTrackForObject(film, sun->object), sunTrack);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(LightHelpersTest, NoSunWithoutControlTemplateOrEnvironment) {
  struct Case {
    const char* name;
    bool control;
    bool environment;
  } cases[] = {{"no Control", false, true}, {"no environment", true, false}};
  for (const Case& c : cases) {
    plugin().OnNew();
    host->controlLoaded = c.control;
    if (!c.environment) scene().levelEnvironment.reset();
    IEngineFilm* film = NewFilm(5.0f);
    EXPECT_EQ(TrackOf(film, FILMTRACK_GL_LIGHT), nullptr) << c.name;
    EXPECT_EQ(plugin().LightHelpers().FindSun(), nullptr) << c.name;
    host->controlLoaded = true;
    scene().levelEnvironment = SLevelEnvironment{{0, 0, 0}, {1, 1, 1}};
  }
  // A zero sun direction points up.
  plugin().OnNew();
  NewFilm(5.0f);
  ASSERT_NE(plugin().LightHelpers().FindSun(), nullptr);
  EXPECT_NEAR(scene().Owned(plugin().LightHelpers().FindSun()->object)->transform[13], 1000.0f, 1e-3);
}

TEST_F(LightHelpersTest, HelpersHideWithTheirFilm) {
  IEngineFilm* a = NewFilm(10.0f);
  SceneObject* lightA = Light(false);
  IEngineFilm* b = NewFilm(10.0f, false);
  SceneObject* sun = scene().Owned(plugin().LightHelpers().FindSun()->object);
  ASSERT_NE(TrackOf(b, FILMTRACK_GL_LIGHT), nullptr);  // b's sun track shares the helper
  plugin().SetCurrentFilm(b);
  EXPECT_TRUE(lightA->hidden);
  EXPECT_TRUE(lightA->flags & 4);
  EXPECT_FALSE(sun->hidden);  // b's pass ran last
  EXPECT_FALSE(sun->flags & 4);
  plugin().SetCurrentFilm(a);
  EXPECT_FALSE(lightA->hidden);
  EXPECT_FALSE(sun->hidden);
}

TEST_F(LightHelpersTest, HelpersSaveInTrackOrderAndBindAfterALoad) {
  IEngineFilm* film = NewFilm(10.0f);
  SceneObject* gl = Light(false, 1, 0, 0);
  SceneObject* dyn = Light(true, 2, 0, 0);
  const std::string glName = gl->name, dynName = dyn->name;
  ASSERT_TRUE(host->SaveLevel("lights.lvl"));
  ASSERT_TRUE(host->LoadLevel("lights.lvl"));
  EXPECT_TRUE(host->failures.empty());
  film = films().GetFilm(0);
  ASSERT_NE(film, nullptr);
  const std::vector<Zozur::CZozurLightHelper*> helpers(plugin().LightHelpers().Helpers().begin(),
                                                      plugin().LightHelpers().Helpers().end());
  ASSERT_EQ(helpers.size(), 3u);
  EXPECT_TRUE(helpers[0]->sun);
  EXPECT_EQ(helpers[0]->object->GetName(), std::string("SunHelper"));
  EXPECT_EQ(helpers[1]->lightKind, Zozur::LIGHT_KIND_GL);
  EXPECT_EQ(helpers[2]->lightKind, Zozur::LIGHT_KIND_DYNAMIC);
  EXPECT_EQ(TrackOf(film, FILMTRACK_GL_LIGHT, 0)->lightObject, helpers[0]->object);
  EXPECT_EQ(TrackOf(film, FILMTRACK_GL_LIGHT, 1)->lightObject, helpers[1]->object);
  EXPECT_EQ(helpers[1]->object->GetName(), glName);
  EXPECT_EQ(TrackOf(film, FILMTRACK_DYN_LIGHT)->lightObject, helpers[2]->object);
  EXPECT_EQ(helpers[2]->object->GetName(), dynName);
  EXPECT_EQ(helpers[2]->track, TrackOf(film, FILMTRACK_DYN_LIGHT));
  // The helper objects come back once: from the plug-in's chunks only.
  int lights = 0;
  for (const auto& object : scene().Objects())
    lights += object->className == "GLLightEditorObject" || object->className == "ZozurDynLightEditorObject";
  EXPECT_EQ(lights, 3);
}

// A sun helper whose saved class name is damaged is loaded by the plug-in
// under that name; the next save still leaves it to the plug-in's chunks
// alone, so the level loads again with the helper once.
TEST_F(LightHelpersTest, AHelperWithADamagedClassNameIsSavedOnce) {
  NewFilm(10.0f);
  ASSERT_NE(plugin().LightHelpers().FindSun(), nullptr);
  ASSERT_TRUE(host->SaveLevel("sun.lvl"));
  std::string bytes = testkit::ReadFile("sun.lvl");
  const size_t helper = bytes.find("SunHelper");
  ASSERT_NE(helper, std::string::npos);
  const size_t className = bytes.find("GLLightEditorObject", helper);
  ASSERT_NE(className, std::string::npos);
  bytes[className + 3] = 'X';  // "GLLXghtEditorObject"
  testkit::WriteFile("damaged.lvl", bytes);
  host->LoadLevel("damaged.lvl");
  ASSERT_NE(Named("SunHelper"), nullptr);
  EXPECT_EQ(Named("SunHelper")->className, "GLLXghtEditorObject");
  host->failures.clear();
  ASSERT_TRUE(host->SaveLevel("again.lvl"));
  EXPECT_TRUE(host->LoadLevel("again.lvl"));
  EXPECT_TRUE(host->failures.empty()) << (host->failures.empty() ? "" : host->failures[0]);
  int suns = 0;
  for (const auto& object : scene().Objects()) suns += object->name == "SunHelper";
  EXPECT_EQ(suns, 1);
}

TEST_F(LightHelpersTest, MissingAndExtraHelpersKeepTheirPlaces) {
  IEngineFilm* film = NewFilm(10.0f);
  Light(false);
  const std::string dynName = Light(true)->name;
  // The GL light's record went missing: its track is saved as a placeholder.
  Zozur::CZozurLightHelper* lost = plugin().LightHelpers().FindByTrack(TrackOf(film, FILMTRACK_GL_LIGHT, 1));
  plugin().LightHelpers().Remove(lost);
  delete lost;
  // Two helpers no track holds.
  for (int i = 0; i < 2; ++i) {
    auto* extra = new Zozur::CZozurLightHelper;
    extra->object = Create("GLLightEditorObject", ("extra" + std::to_string(i)).c_str());
    plugin().LightHelpers().Add(extra);
  }
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(host->SaveLevel("lights.lvl"));
    ASSERT_TRUE(host->LoadLevel("lights.lvl")) << round;
    film = films().GetFilm(0);
    EXPECT_EQ(TrackOf(film, FILMTRACK_GL_LIGHT, 1)->lightObject, nullptr) << round;
    ASSERT_NE(TrackOf(film, FILMTRACK_DYN_LIGHT)->lightObject, nullptr);
    EXPECT_EQ(std::string(TrackOf(film, FILMTRACK_DYN_LIGHT)->lightObject->GetName()), dynName);
    // Sun, dynamic light and the two extras; the placeholder was dropped.
    ASSERT_EQ(plugin().LightHelpers().Helpers().size(), 4u) << round;
    EXPECT_EQ(plugin().LightHelpers().Helpers().back()->object->GetName(), std::string("extra1"));
    EXPECT_EQ(plugin().LightHelpers().Helpers().back()->track, nullptr);
  }
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(LightHelpersTest, FewerHelpersThanTracksBindWhatThereIs) {
  IEngineFilm* film = NewFilm(10.0f);
  Light(false);
  Light(true);
  ASSERT_TRUE(host->SaveLevel("lights.lvl"));
  ASSERT_TRUE(host->LoadLevel("lights.lvl"));
  // As if the file held the sun's helper only.
  Zozur::CZozurLightHelperMgr& helpers = plugin().LightHelpers();
  while (helpers.Helpers().size() > 1) {
    Zozur::CZozurLightHelper* helper = helpers.Helpers().back();
    helpers.Remove(helper);
    delete helper;
  }
  film = films().GetFilm(0);
  TrackOf(film, FILMTRACK_GL_LIGHT, 1)->lightObject = nullptr;
  TrackOf(film, FILMTRACK_DYN_LIGHT)->lightObject = nullptr;
  const std::string console = Console([&] { helpers.AttachAfterLoad(); });
  film = films().GetFilm(0);
  EXPECT_NE(console.find("light tracks have no helper"), std::string::npos) << console;
  EXPECT_EQ(TrackOf(film, FILMTRACK_GL_LIGHT, 1)->lightObject, nullptr);
  EXPECT_EQ(TrackOf(film, FILMTRACK_DYN_LIGHT)->lightObject, nullptr);
  EXPECT_EQ(TrackOf(film, FILMTRACK_GL_LIGHT, 0)->lightObject, helpers.FindSun()->object);
}

TEST_F(LightHelpersTest, RemovingALightTrackDeletesItsHelperObject) {
  IEngineFilm* film = NewFilm(10.0f);
  SceneObject* light = Light(true);
  CFilmTrack* track = TrackOf(film, FILMTRACK_DYN_LIGHT);
  const int id = light->id;
  EXPECT_FALSE(plugin().RemoveLightTrack(nullptr));
  EXPECT_TRUE(plugin().RemoveLightTrack(track));
  EXPECT_EQ(scene().Find(id), nullptr);
  EXPECT_EQ(TrackOf(film, FILMTRACK_DYN_LIGHT), nullptr);
  EXPECT_EQ(plugin().LightHelpers().Helpers().size(), 1u);  // the sun
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(LightHelpersTest, AfterALoadOnlyTheChosenFilmsHelpersShow) {
  NewFilm(10.0f);
  const std::string a = Light(false)->name;
  NewFilm(10.0f);
  const std::string b = Light(true)->name;
  const std::vector<std::string> names = {"SunHelper", a, b};
  EXPECT_EQ(Shown(names), "+-+");
  ASSERT_TRUE(host->SaveLevel("lights.lvl"));
  ASSERT_TRUE(host->LoadLevel("lights.lvl"));
  EXPECT_EQ(Shown(names), "---") << "no film is chosen";
  plugin().SelectFilm(0);
  EXPECT_EQ(Shown(names), "++-");
  plugin().SelectFilm(1);
  EXPECT_EQ(Shown(names), "+-+");
  plugin().SetCurrentFilm(nullptr);
  EXPECT_EQ(Shown(names), "---");
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(LightHelpersTest, DeletingAFilmDeletesTheHelpersOnlyItHolds) {
  IEngineFilm* first = NewFilm(10.0f);
  const std::string a = Light(false)->name;
  const std::string shared = Light(true)->name;
  IEngineFilm* second = NewFilm(10.0f);
  const std::string b = Light(true)->name;
  // A light of the second film shows the first film's dynamic light too.
  CFilmTrack* borrowing = second->CreateDynLightTrack();
  borrowing->lightObject = Named(shared);
  second->AddTrack(borrowing);
  const std::vector<std::string> names = {"SunHelper", a, shared, b};
  plugin().DeleteFilm(first);
  EXPECT_EQ(films().GetFilm(0), nullptr);
  EXPECT_EQ(Shown(names), "+x-+") << "the sun and what another film shows stay";
  EXPECT_EQ(plugin().LightHelpers().Helpers().size(), 3u);
  EXPECT_EQ(plugin().LightHelpers().FindByObject(Named(shared))->track, nullptr);
  ASSERT_TRUE(host->SaveLevel("lights.lvl"));
  ASSERT_TRUE(host->LoadLevel("lights.lvl"));
  EXPECT_EQ(Shown(names), "-x--");
  EXPECT_EQ(Named(a), nullptr);
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
