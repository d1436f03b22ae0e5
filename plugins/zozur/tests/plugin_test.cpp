// The film plug-in in the test editor: entry, slots, commands, tool bar,
// view menu and view settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/film.h"
#include "testkit/child_run.h"
#include "platform/win32/toolbar.h"
#include "plugins/zozur/tests/zozur_fixture.h"

namespace {

using testing_zozur::ZozurTest;
using editorhost::EditorHost;
using Zozur::FilmViewSettings;

TEST_F(ZozurTest, MapCommandIdTable) {
  const struct {
    unsigned resource;
    unsigned command;
  } cases[] = {{1742, 0x4301},  {36823, 0x4332}, {36846, 0x4333}, {36847, 0x4334}, {36853, 0x4335}, {36824, 0x433C},
               {36825, 0x433D}, {36845, 0x433E}, {36874, 0x433F}, {0, 0},           {999, 0x4300}};
  for (const auto& c : cases) EXPECT_EQ(plugin().MapCommandId(c.resource), c.command) << c.resource;
  int id = 0;
  EXPECT_EQ(*plugin().GetID(&id), 0x4300);
  EXPECT_EQ(plugin().GetType(), 6);
}

TEST_F(ZozurTest, CommandTextsAndForeignCommands) {
  const struct {
    int index;
    int local;
    const char* text;  // null: the buffer stays untouched
  } cases[] = {{3, 1, "Movies"},
               {3, 50, "Animate object"},
               {3, 51, "Create camera frame"},
               {3, 52, "Convert to virtual object"},
               {3, 53, "Convert to normal object"},
               {3, 60, ""},
               {3, 2, ""},
               {2, 1, nullptr}};
  for (const auto& c : cases) {
    char text[PLUGIN_COMMAND_TEXT_SIZE] = "untouched";
    plugin().GetCommandText(c.index, c.local, text);
    EXPECT_STREQ(text, c.text ? c.text : "untouched") << c.index << "," << c.local;
  }
  plugin().GetCommandText(3, 1, nullptr);
  host->ClearRecords();
  plugin().OnCommand(3, 64);
  plugin().OnCommand(3, 0);
  plugin().OnCommand(2, 1);
  EXPECT_TRUE(host->calls.empty());
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(ZozurTest, InitializeBuildsToolBarMenuAndRegistrations) {
  // A fresh start-up with templates, two of them GL lights.
  plugin().Shutdown();
  host->objectTemplates().clear();
  for (const char* className :
       {"GLLightEditorObject", "ZozurDynLightEditorObject", "GLLightEditorObjectX", "GLLightEditorObject"}) {
    SObjectTemplate entry = {};
    std::strcpy(entry.className, className);
    std::snprintf(entry.path, sizeof entry.path, "t%zu", host->objectTemplates().size());
    host->objectTemplates().push_back(entry);
  }
  host->ClearRecords();
  plugin().Initialize();
  CToolBar& bar = plugin().ToolBar();
  ASSERT_NE(bar.GetSafeHwnd(), nullptr);
  std::vector<unsigned> ids;
  for (int i = 0; i < bar.GetCount(); ++i) ids.push_back(bar.GetItemID(i));
  EXPECT_EQ(ids, (std::vector<unsigned>{0x4301, 0x4332, 0x4333, 0, 0x4334, 0x4335}));
  char title[32] = {};
  GetWindowTextA(bar.GetSafeHwnd(), title, sizeof title);
  EXPECT_STREQ(title, "Zozur");
  std::vector<std::string> order;
  for (const std::string& op : host->Ops())
    if (op == "IEditorApp::CreatePluginToolBar" || op == "IEditorApp::RegisterPlugin" ||
        op == "IEditorApp::RegisterPlugin2" || op == "IEditorApp::GetObjectTemplates")
      order.push_back(op);
  EXPECT_EQ(order, (std::vector<std::string>{"IEditorApp::CreatePluginToolBar", "IEditorApp::RegisterPlugin",
                                             "IEditorApp::RegisterPlugin2", "IEditorApp::GetObjectTemplates"}));
  ASSERT_NE(plugin().GLLightTemplate(), nullptr);
  EXPECT_STREQ(plugin().GLLightTemplate()->path, "t3");  // the last match
  ASSERT_NE(plugin().DynLightTemplate(), nullptr);
  EXPECT_STREQ(plugin().DynLightTemplate()->path, "t1");
  CMenu* popup = plugin().ViewMenu().GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->GetMenuItemCount(), 4);
  const struct {
    unsigned id;
    const char* text;
  } items[] = {{0x433E, "SET_OBJECT_MUST_B_1ST"},
               {0x433F, "Attach to MUST_B_2ND"},
               {0x433C, "Attach movie"},
               {0x433D, "Detach movie"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(popup->GetMenuItemID(i), items[i].id);
    EXPECT_EQ(popup->GetMenuString(static_cast<UINT>(i), MF_BYPOSITION), items[i].text);
  }
  EXPECT_EQ(host->Registry1().size(), 1u);
  EXPECT_EQ(host->Registry2().size(), 1u);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(ZozurTest, ShortcutRegisteredAndToggledOnlyWithFlagZeroAndAFilm) {
  ASSERT_EQ(host->Shortcuts().size(), 1u);
  const ShortcutDesc& desc = host->Shortcuts()[0].desc;
  EXPECT_EQ(desc.ownerType, 6);
  EXPECT_EQ(desc.reserved, 0);
  EXPECT_EQ(desc.text, "Start / stop playing movie");
  EXPECT_EQ(desc.key, 13);
  EXPECT_EQ(desc.flags, 8);
  host->ClearRecords();
  plugin().OnShortcut(0, 0, 0);  // no film
  plugin().OnShortcut(0, 1, 0);
  EXPECT_TRUE(host->calls.empty());
}

TEST_F(ZozurTest, ViewSettingsDefaultsMasksAndLevelLoad) {
  FilmViewSettings source = {};
  source.mask = 0x73;
  source.axisBegin = 1;
  source.axisEnd = 2;
  source.visibleBegin = 3;
  source.visibleEnd = 4;
  source.nameColumnWidth = 5;
  source.rowHeight = 6;
  source.ticStep = 7;
  source.bigTicEvery = 8;
  source.labelEvery = 9;
  source.timeCursor = 10;
  plugin().SetFilmViewSettings(5, &source);
  const FilmViewSettings& s = plugin().GetFilmViewSettings(5);
  EXPECT_EQ(s.mask, 0xFFFFFFFFu);
  EXPECT_EQ(s.axisBegin, 1.0f);
  EXPECT_EQ(s.axisEnd, 2.0f);
  EXPECT_EQ(s.visibleBegin, 3.0f);
  EXPECT_EQ(s.visibleEnd, 4.0f);
  EXPECT_EQ(s.nameColumnWidth, 150);
  EXPECT_EQ(s.rowHeight, 20);
  EXPECT_EQ(s.ticStep, 7.0f);
  EXPECT_EQ(s.bigTicEvery, 8);
  EXPECT_EQ(s.labelEvery, 9);
  EXPECT_EQ(s.timeCursor, 0.0f);
  source.mask = 0x80;
  plugin().SetFilmViewSettings(6, &source);
  FilmViewSettings expected = plugin().GetFilmViewSettings(7);
  expected.timeCursor = 10;
  EXPECT_EQ(std::memcmp(&plugin().GetFilmViewSettings(6), &expected, sizeof expected), 0);
  // Out of range or null: nothing.
  plugin().SetFilmViewSettings(200, &source);
  plugin().SetFilmViewSettings(-1, &source);
  plugin().SetFilmViewSettings(7, nullptr);
  plugin().InitFilmViewSettings(200);
  plugin().InitFilmViewSettings(-1);
  plugin().InitFilmViewSettings(6);
  EXPECT_EQ(plugin().GetFilmViewSettings(6).timeCursor, 10.0f);  // word 10 untouched
  EXPECT_EQ(plugin().GetFilmViewSettings(6).axisEnd, 10.0f);

  // A loaded level: each film's axis runs over its length.
  ASSERT_NE(films().MakeFilm(0), nullptr);
  ASSERT_NE(films().MakeFilm(7), nullptr);
  films().FilmAt(0)->length = 12;
  films().FilmAt(7)->length = 3;
  plugin().SetFilmViewSettings(0, &source);
  host->ClearRecords();
  plugin().OnEvent(PLUGIN_EVENT_LEVEL_LOADED, nullptr);
  EXPECT_EQ(plugin().GetFilmViewSettings(0).axisBegin, 0.0f);
  EXPECT_EQ(plugin().GetFilmViewSettings(0).axisEnd, 12.0f);
  EXPECT_EQ(plugin().GetFilmViewSettings(7).axisEnd, 3.0f);
  EXPECT_EQ(plugin().GetFilmViewSettings(0).timeCursor, 10.0f);
  EXPECT_EQ(plugin().GetFilmViewSettings(7).visibleEnd, 10.0f);
  EXPECT_EQ(plugin().GetFilmViewSettings(5).axisEnd, 2.0f);  // no film 5
  EXPECT_EQ(Calls({"IEngineFilm::OnLoaded", "IEngineFilmTable::SetFrameRate"}),
            (std::vector<std::string>{"IEngineFilm::OnLoaded(0)", "IEngineFilm::OnLoaded(7)",
                                      "IEngineFilmTable::SetFrameRate(30)"}));
  EXPECT_EQ(plugin().GetFrameRate(), 30);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(ZozurTest, ViewMenuOffersDetachOnlyInAnAttachedView) {
  for (bool attached : {false, true}) {
    if (attached) plugin().AttachMovie(0);
    CMenu menu;
    menu.CreatePopupMenu();
    EXPECT_TRUE(plugin().AddViewMenuItems(&menu));
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(0), 0u);
    EXPECT_EQ(menu.GetMenuString(1, MF_BYPOSITION), "Attach movie");
    EXPECT_EQ(menu.GetMenuItemID(1), 0x433Cu);
    EXPECT_EQ(menu.GetMenuString(2, MF_BYPOSITION), "Detach movie");
    EXPECT_EQ(menu.GetMenuState(0x433D, MF_BYCOMMAND) & MF_GRAYED, attached ? 0u : static_cast<UINT>(MF_GRAYED));
  }
  EXPECT_FALSE(plugin().AddViewMenuItems(nullptr));
  host->activeView = -1;
  CMenu menu;
  menu.CreatePopupMenu();
  EXPECT_FALSE(plugin().AddViewMenuItems(&menu));
  EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

TEST_F(ZozurTest, AfterHostShutdownEverySlotDoesNothing) {
  IEngineFilm* film = NewFilm(10);
  ASSERT_NE(film, nullptr);
  plugin().OnEvent(PLUGIN_EVENT_HOST_SHUTDOWN, nullptr);
  host->ClearRecords();
  char text[PLUGIN_COMMAND_TEXT_SIZE];
  CMenu menu;
  menu.CreatePopupMenu();
  int view = 0;
  bool answer = true;
  for (int local : {1, 50, 51, 52, 53, 60, 61, 62, 63}) plugin().OnCommand(3, local);
  plugin().OnShortcut(0, 0, 0);
  plugin().PlayMovie(0);
  plugin().StopMovie();
  plugin().Render();
  plugin().OnContextMenu(&menu, 0, nullptr, 1);
  EXPECT_FALSE(plugin().AddViewMenuItems(&menu));
  for (int code : {1, 2, 3, 4, 6, 7, 8, 10, 13, 14, 15, 19, 20}) plugin().OnEvent(code, nullptr);
  plugin().OnRequest(9, 0, &view, &answer);
  plugin().OnRequest(8, 0, &view, nullptr);
  plugin().AttachMovie(0);
  plugin().SetCurrentFilm(nullptr);
  plugin().SetFilmTime(1, 0);
  EXPECT_EQ(plugin().AddFilm(), -1);
  plugin().DeleteFilm(film);
  plugin().CreateCameraFrame(nullptr, 0, 0);
  plugin().GetCommandText(3, 1, text);
  plugin().Activate(true);
  plugin().RegisterShortcuts();
  plugin().Initialize();
  plugin().Shutdown();
  plugin().OnNew();
  EXPECT_TRUE(host->calls.empty());
  EXPECT_TRUE(host->failures.empty());
  // The fixture's tear-down runs with the pointers back.
  plugin().AttachHost(host.get(), 3, &host->scene());
  plugin().Initialize();
}

TEST_F(ZozurTest, TheModuleLoadsAndRunsInTheTestEditor) {
  plugin().Shutdown();
  EditorHost loadedHost;
  loadedHost.SetNextIndex(3);
  ASSERT_EQ(loadedHost.Load(ZOZUR_PLUGIN), editorhost::LoadResult::Ok);
  editorhost::LoadedPlugin* loaded = loadedHost.Plugins()[0];
  loadedHost.StartAll();
  loadedHost.NewLevel();
  EXPECT_EQ(loaded->type, 6);
  char text[PLUGIN_COMMAND_TEXT_SIZE] = {};
  loaded->plugin->GetCommandText(3, 50, text);
  EXPECT_STREQ(text, "Animate object");
  EXPECT_EQ(loadedHost.toolBars.size(), 1u);
  loadedHost.ShutdownAll();
  EXPECT_TRUE(loadedHost.failures.empty());
  loadedHost.UnloadAll();

  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, ZOZUR_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  for (const char* op : {"IEditorApp::RegisterShortcuts", "IEditorApp::CreatePluginToolBar",
                         "IEditorApp::RegisterPlugin", "IEditorApp::RegisterPlugin2", "IEditorApp::UnregisterPlugin",
                         "IEditorApp::UnregisterPlugin2"})
    EXPECT_NE(run.out.find(op), std::string::npos) << op;
  // The fixture's own start-up again.
  plugin().AttachHost(host.get(), 3, &host->scene());
  plugin().Initialize();
}

// The runner knows the film classes: a virtual object is saved by the
// plug-in alone and comes back once after each save and load.
TEST_F(ZozurTest, RunnerKeepsOneVirtualObjectOverSavesAndLoads) {
  std::filesystem::create_directories("runner");
  testkit::WriteFile("runner/run.script",
                     "start\n"
                     "object Model 0x4001 1 0 0 name V1\n"
                     "select V1\n"
                     "answer msgbox 6\n"
                     "command Zozur 52\n"
                     "save-level a.lvl\nload-level a.lvl\n"
                     "save-level b.lvl\nload-level b.lvl\n"
                     "dump objects\n");
  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, "--script", "run.script", ZOZUR_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  size_t copies = 0;
  for (size_t at = run.out.find("\"V1\""); at != std::string::npos; at = run.out.find("\"V1\"", at + 1)) ++copies;
  EXPECT_EQ(copies, 1u) << run.Report();
  EXPECT_NE(run.out.find(" VirtualObjEditorObject \"V1\"\n"), std::string::npos) << run.Report();
}

}  // namespace
