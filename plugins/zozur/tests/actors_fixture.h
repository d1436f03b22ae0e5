// The film plug-in with the editor's film classes and light templates, the
// "Control" stand-in making objects, a level sun, and film 0 current.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/msgbox.h"
#include "plugins/zozur/tests/zozur_fixture.h"
#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"
#include "shared/props/class_definition.h"
#include "shared/props/class_registry.h"

namespace testing_zozur {

class ActorsTest : public ZozurTest {
 protected:
  void SetUp() override {
    ZozurTest::SetUp();
    const char* classes[][2] = {{"GLLightEditorObject", nullptr},
                                {"ZozurDynLightEditorObject", nullptr},
                                {"VirtualObjEditorObject", "HelperEditorObject"},
                                {"HelperCwOEditorObject", "HelperEditorObject"}};
    for (const auto& c : classes) {
      auto* definition = new CClassDefinition;
      definition->SetName(c[0]);
      if (c[1]) definition->AddBaseClass(c[1]);
      host->classRegistry().Register(definition);
    }
    for (const char* name : {"GLLightEditorObject", "ZozurDynLightEditorObject"}) {
      SObjectTemplate entry = {};
      std::snprintf(entry.className, sizeof entry.className, "%s", name);
      std::snprintf(entry.path, sizeof entry.path, "lights/%s.tpl", name);
      host->objectTemplates().push_back(entry);
    }
    // Initialize again, now with the templates.
    plugin().Shutdown();
    plugin().Initialize();
    scene().levelEnvironment = SLevelEnvironment{{0, 2, 0}, {1, 1, 1}};
    level = host->NewLevel();
    headless::ClearMessageBoxes();
  }
  void TearDown() override {
    headless::ClearMessageBoxes();
    // The time cursors outlive a new level: none stays moved for later tests.
    Zozur::FilmViewSettings cursor = {};
    cursor.mask = 128;
    for (int i = 0; i < Zozur::ZOZUR_FILM_COUNT; ++i) plugin().SetFilmViewSettings(i, &cursor);
    ZozurTest::TearDown();
  }

  // An object made through "Control" (so event 3 stores its rest transform).
  SceneObject* Create(const char* className, const char* name, float x = 0, float y = 0, float z = 0) {
    CreateObjectRequest request = {{x, y, z}, {0, 0, 0}, {1, 1, 1}, className, "", ""};
    IEngineObject* made = nullptr;
    host->Call(host->FindPlugin("Zozur"), "test",
               [&] { host->SendPluginRequest("Control", 2, word(), &request, &made); });
    SceneObject* object = scene().Owned(made);
    if (object && name) object->name = name;
    return object;
  }
  SceneObject* Light(bool dynamic, float x = 0, float y = 0, float z = 0) {
    SceneObject* light = Create(dynamic ? "ZozurDynLightEditorObject" : "GLLightEditorObject", nullptr, x, y, z);
    EXPECT_TRUE(plugin().CreateLightTrack(light));
    return light;
  }
  static CFilmTrack* TrackOf(IEngineFilm* film, int trackClass, int nth = 0) {
    for (CFilmTrack* track : film->tracks)
      if (track->trackClass == trackClass && nth-- == 0) return track;
    return nullptr;
  }
  static std::vector<int> KeyKinds(const CFilmTrack* track) {
    std::vector<int> kinds;
    for (const CFilmKey* key : track->keys) kinds.push_back(key->kind);
    return kinds;
  }
  static void Fill(CPooledList* list, const std::vector<SceneObject*>& objects) {
    list->RemoveAll();
    for (SceneObject* object : objects) list->AddTail(static_cast<IEngineObject*>(object));
  }
  // The console lines of `body`.
  template <class Body>
  std::string Console(Body body) {
    if (!logOpen) Log_Open(true);
    logOpen = true;
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
  }
  // Every byte of a file.
  static std::vector<uint8_t> Bytes(const char* path) {
    std::vector<uint8_t> bytes;
    fs::read(path, &bytes);
    return bytes;
  }

  SceneObject* level = nullptr;
  bool logOpen = false;
};

}  // namespace testing_zozur
