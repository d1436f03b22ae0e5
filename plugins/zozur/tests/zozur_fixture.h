// The test editor with the film plug-in's code in this program, fresh for
// each test, a level started as the editor starts one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "testkit/testkit.h"
#include "platform/win32/clock.h"
#include "platform/win32/messages.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/plugin/plugin_module.h"

namespace testing_zozur {

using editorhost::EditorHost;
using editorhost::SceneObject;

class ZozurTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    // The module entry of the plug-in's code in this program, once.
    static const struct Module {
      Module() : attached(Plugin_AttachModule(&Zozur::kResources)) {}
      ~Module() { Plugin_DetachModule(); }
      bool attached;
    } module;
    ASSERT_TRUE(module.attached);
    headless::SetClockMode(headless::ClockMode::Manual);
    headless::SetClockStepPerRead(0);
    headless::SetWatchdog(100000, 100000);
    host = std::make_unique<EditorHost>();
    host->editorDataPath = "./editor/";  // the tests write the editor's files there
    ASSERT_EQ(Plugin_InitializeMe(plugin(), host.get(), 3, &host->scene()), &plugin());
    host->AddInProcess(&plugin(), "Zozur", 3);
    plugin().RegisterShortcuts();
    plugin().Initialize();
    host->NewLevel();
    // A new level keeps each film's time cursor; the plug-in object outlives the tests.
    Zozur::FilmViewSettings cursorAtZero = {};
    cursorAtZero.mask = 128;
    for (int i = 0; i < Zozur::ZOZUR_FILM_COUNT; ++i) plugin().SetFilmViewSettings(i, &cursorAtZero);
  }
  void TearDown() override {
    plugin().SetScenarioLink(nullptr);
    plugin().SetKeyAttributesLink(nullptr);
    plugin().SetPanelLink(nullptr);
    plugin().SetActorsLink(nullptr);
    plugin().OnNew();
    plugin().Shutdown();
    plugin().DropHostPointers();
    host.reset();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    headless::SetClockStepPerRead(0);
    headless::SetClockMode(headless::ClockMode::Real);
    testkit::DataDirTest::TearDown();
  }

  Zozur::IPluginImpl& plugin() { return Zozur::Plugin(); }
  editorhost::Scene& scene() { return host->scene(); }
  editorhost::FilmTable& films() { return scene().films(); }
  unsigned word() const { return 0x4300; }
  // A film of `length` seconds made through the plug-in, made current.
  IEngineFilm* NewFilm(float length, bool current = true) {
    const int index = plugin().AddFilm();
    IEngineFilm* film = films().GetFilm(index);
    if (film) film->length = length;
    if (current) plugin().SetCurrentFilm(film);
    return film;
  }
  CFilmKey* AddKey(CFilmTrack* track, int kind, float start, float end) {
    CFilmKey* key = films().factory.CreateKey(kind);
    key->SetTime(start);
    key->SetEndTime(end);
    EXPECT_TRUE(track->AddKey(key));
    return key;
  }
  static CFilmTrack* LevelTrackOf(IEngineFilm* film) {
    for (CFilmTrack* track : film->tracks)
      if (track->trackClass == FILMTRACK_LEVEL) return track;
    return nullptr;
  }
  // The film times set (IEngineFilm::SetTime), with the previous time passed
  // (-1 unless playing forward).
  std::vector<std::pair<float, float>> SetTimes() const {
    std::vector<std::pair<float, float>> out;
    for (const editorhost::HostCall& call : host->calls)
      if (call.op == "IEngineFilm::SetTime") {
        const size_t comma = call.args.find(',');
        out.emplace_back(std::strtof(call.args.c_str(), nullptr), std::strtof(call.args.c_str() + comma + 1, nullptr));
      }
    return out;
  }
  // How many recorded host calls are of `op`.
  int Count(const std::string& op) const {
    int n = 0;
    for (const editorhost::HostCall& call : host->calls) n += call.op == op;
    return n;
  }
  // The recorded calls of these operations, "op(args)", in order.
  std::vector<std::string> Calls(const std::vector<std::string>& ops) const {
    std::vector<std::string> out;
    for (const editorhost::HostCall& call : host->calls)
      for (const std::string& op : ops)
        if (call.op == op) out.push_back(call.op + "(" + call.args + ")");
    return out;
  }

  std::unique_ptr<EditorHost> host;
};

}  // namespace testing_zozur
