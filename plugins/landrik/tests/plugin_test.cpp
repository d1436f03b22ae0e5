// The plug-in object: start-up, the loaded module, options, shortcut, modes,
// commands and events.
#include <cstring>
#include <filesystem>

#include "platform/mfc/driver.h"
#include "testkit/child_run.h"
#include "platform/win32/toolbar.h"
#include "plugins/landrik/modes/mode_edit_terrain_type.h"
#include "plugins/landrik/tests/plugin_fixture.h"
#include "shared/file/file.h"
#include "shared/parser/parser.h"

namespace testing_landrik {
namespace {

// The fixture's in-process plug-in is shut down and loses its host pointers first, so the module
// loaded below starts against a fresh host of its own.
TEST_F(LandrikPluginTest, LoadedModuleStartsUpInOrder) {
  plugin().Shutdown();
  plugin().DropHostPointers();
  host.reset(new EditorHost);
  // Index 3 matches the index the fixture passes; the command-text cases below treat 3 as this
  // module's index and 2 as another plug-in's.
  host->SetNextIndex(3);
  ASSERT_EQ(host->Load(LANDRIK_PLUGIN), editorhost::LoadResult::Ok);
  editorhost::LoadedPlugin* loaded = host->Plugins()[0];
  // Only the calls recorded by StartAll are examined.
  const size_t before = host->calls.size();
  host->StartAll();
  int id = 0;
  EXPECT_EQ(*loaded->plugin->GetID(&id), 0x4300);
  EXPECT_EQ(loaded->plugin->GetType(), 11);
  std::vector<std::string> order;
  // Only the registration calls are kept, so other recorded calls cannot disturb the order check:
  // shortcuts first, then the tool bar, both plug-in registrations, two mode registrations, the
  // debug channel, and the editor action last.
  for (const std::string& op : OpsFrom(before))
    if (op == "IEditorApp::CreatePluginToolBar" || op == "IEditorApp::RegisterPlugin" ||
        op == "IEditorApp::RegisterPlugin2" || op == "IEditorModeManager::RegisterMode" ||
        op == "IEngineScene::RegisterDebugChannel" || op == "IEditorApp::RegisterEditorAction" ||
        op == "IEditorApp::RegisterShortcuts")
      order.push_back(op);
  EXPECT_EQ(order, (std::vector<std::string>{"IEditorApp::RegisterShortcuts", "IEditorApp::CreatePluginToolBar",
                                             "IEditorApp::RegisterPlugin", "IEditorApp::RegisterPlugin2",
                                             "IEditorModeManager::RegisterMode", "IEditorModeManager::RegisterMode",
                                             "IEngineScene::RegisterDebugChannel",
                                             "IEditorApp::RegisterEditorAction"}));
  ASSERT_EQ(host->toolBars.size(), 1u);
  CToolBar* bar = host->toolBars[0];
  std::vector<unsigned> ids;
  for (int i = 0; i < bar->GetCount(); ++i) ids.push_back(bar->GetItemID(i));
  // The item IDs run upwards from the plug-in ID 0x4300, with a 0 entry after the first item.
  EXPECT_EQ(ids, (std::vector<unsigned>{0x4301, 0, 0x4302, 0x4303, 0x4304, 0x4305}));
  EXPECT_EQ(bar->GetWindowText(), "Terrain");
  ASSERT_EQ(scene().debugChannels.size(), 1u);
  EXPECT_EQ(scene().debugChannels[0].name, "Landrik: debug lines");
  ASSERT_NE(host->FindAction("Export terrain to STL format"), nullptr);
  // For index 3, commands 1, 2 and 5 have texts and command 4 writes an empty string; for index 2
  // nothing is written, so the buffer keeps "untouched".
  struct Text {
    int index, command;
    const char* text;
  } texts[] = {{3, 1, "Terrain"}, {3, 2, "Save height map"}, {3, 5, "Edit bitmap on terrain"}, {3, 4, ""},
               {2, 1, "untouched"}};
  for (const Text& t : texts) {
    // The buffer is pre-filled so that a call that writes nothing can be told apart from one that
    // writes "".
    char out[PLUGIN_COMMAND_TEXT_SIZE] = "untouched";
    loaded->plugin->GetCommandText(t.index, t.command, out);
    EXPECT_STREQ(out, t.text) << t.index << " " << t.command;
  }
  host->ShutdownAll();
  host->UnloadAll();
  // The streamed front() is only evaluated when the expectation fails, that is, when the list is
  // not empty.
  EXPECT_TRUE(host->failures.empty()) << host->failures.front();
}

// Load, a stroke, unload, over and over: nothing leaks (LSan), nothing is
// called after the shut-down event.
TEST_F(LandrikPluginTest, ModuleSurvivesLoadStrokeUnloadCycles) {
  plugin().Shutdown();
  plugin().DropHostPointers();
  // Fifty cycles make a leak per cycle add up under LSan.
  for (int cycle = 0; cycle < 50; ++cycle) {
    host.reset(new EditorHost);
    // The terrain is 8 by 8 cells over 64 by 64 units, with heights up to 1000 and all starting at
    // 100, so point 32,32 lies on vertex 4,4; it exists before the load.
    editorhost::Terrain* terrain = host->scene().CreateTerrain(8, 8, 64, 1000, 64, 100);
    ASSERT_EQ(host->Load(LANDRIK_PLUGIN), editorhost::LoadResult::Ok);
    host->StartAll();
    editorhost::LoadedPlugin* loaded = host->Plugins()[0];
    // No brush is current yet, so the shortcut finds the mode not available and must change
    // nothing.
    loaded->plugin->OnShortcut(0, 0, 0);  // no brush: not available
    // The panel's "R" tool makes its brush current and the mode active.
    loaded->plugin->OnCommand(static_cast<int>(loaded->index), CMD_TERRAIN_PANEL);
    ASSERT_NE(host->PluginView(), nullptr);
    ui::Driver driver;
    driver.Click(host->PluginView()->GetDlgItem(IDC_TOOL_RELATIVE_HEIGHT), 2, 2);
    IEditorModeManager* modes = host->GetModeManager();
    const POINT p{32, 32};
    // Down, move and up at one point make a single stroke, which must raise vertex 4,4 off 100 in
    // every cycle.
    modes->OnMouseDown(0, 1, &p);
    modes->OnMouseMove(0, 1, &p, &p, &p);
    modes->OnMouseUp(0, 1, &p);
    EXPECT_NE(terrain->At(4, 4), 100.0f) << "cycle " << cycle;
    host->ShutdownAll();
    // Any call into IEngine made during the unload would be a call after the shut-down.
    const size_t after = host->calls.size();
    host->UnloadAll();
    for (size_t i = after; i < host->calls.size(); ++i)
      EXPECT_EQ(host->calls[i].op.find("IEngine"), std::string::npos) << host->calls[i].op;
    // ASSERT stops the loop at the first failing cycle.
    ASSERT_TRUE(host->failures.empty()) << host->failures.front();
  }
}

TEST_F(LandrikPluginTest, OptionSavesAndLoads) {
  {
    // The block ends the file object's life before the file is read back.
    fs::file out;
    out.Open("options.txt", 1);
    plugin().SaveOptions(&out);
  }
  EXPECT_EQ(testkit::ReadFile(Path("options.txt")),
            "\n!Landrik2DDrawUndoMgrStackSize( i )\n\nLandrik2DDrawUndoMgrStackSize( 10 )\n");
  // value is what the option reports and capacity is what the undo manager gets. 2147483647 is cut
  // to 64 with a log line; a string value reports 0 but still gives a capacity of 1; names match
  // without regard to case, so the later 5 wins over 3.
  struct Case {
    const char* text;
    int value, capacity;
    const char* log = "";
  } cases[] = {
      {"!Landrik2DDrawUndoMgrStackSize( i )\nLandrik2DDrawUndoMgrStackSize( 7 )\n", 7, 7},
      {"!Landrik2DDrawUndoMgrStackSize( i )\nLandrik2DDrawUndoMgrStackSize( 64 )\n", 64, 64},
      {"!Landrik2DDrawUndoMgrStackSize( i )\nLandrik2DDrawUndoMgrStackSize( 2147483647 )\n", 64, 64,
       "[IPluginImpl::LoadOptions] Landrik2DDrawUndoMgrStackSize( 2147483647 ) is more than 64 steps: 64 taken\r\n"},
      {"!Landrik2DDrawUndoMgrStackSize( s )\nLandrik2DDrawUndoMgrStackSize( \"abc\" )\n", 0, 1},
      {"!landrik2ddrawundomgrstacksize( i )\nlandrik2ddrawundomgrstacksize( 3 )\n"
       "LANDRIK2DDRAWUNDOMGRSTACKSIZE( 5 )\n",
       5, 5},
  };
  for (const Case& c : cases) {
    CTCPARSE_KEYWORD* root = Parser_GetTreeFromMemory(c.text, static_cast<unsigned>(std::strlen(c.text)), "o");
    ASSERT_NE(root, nullptr) << c.text;
    testkit::ClearDebugOutput();
    plugin().LoadOptions(root);
    // The tree is deleted right after LoadOptions, so nothing taken from it may be kept.
    delete root;
    const std::string debug = testkit::DebugOutput();
    // Cases without an expected log must not report clamping.
    if (*c.log)
      EXPECT_NE(debug.find(c.log), std::string::npos) << debug;
    else
      EXPECT_EQ(debug.find("is more than"), std::string::npos) << debug;
    std::list<CMember*> options;
    plugin().GetOptions(&options);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options.front()->GetName(), "2D draw undo manager stack size");
    EXPECT_EQ(options.front()->GetValue().GetInt(), c.value);
    EXPECT_EQ(plugin().TwoDUndoCapacity(), c.capacity);
    // The loaded capacity also reaches the undo manager of the terrain type mode.
    EXPECT_EQ(plugin().TerrainTypeMode()->UndoManager().GetCapacity(), unsigned(c.capacity));
  }
  // Defaults bring the capacity back to 10, the value saved above.
  EXPECT_TRUE(plugin().SetDefaultOptions());
  EXPECT_EQ(plugin().TwoDUndoCapacity(), 10);
}

TEST_F(LandrikPluginTest, ShortcutTogglesTerraforming) {
  scene().CreateTerrain(8, 8, 64, 1000, 64, 100);
  testkit::ClearDebugOutput();
  // Without a current brush, SetMode logs the terraforming mode's ID as not available.
  plugin().OnShortcut(1, 0, 0);  // no brush: the mode is not available
  EXPECT_FALSE(plugin().IsTerraforming());
  EXPECT_EQ(testkit::DebugOutput(),
            "[IPluginImpl::SetMode] mode " + std::to_string(plugin().TerraformingModeId()) + " not available\n");
  UseBrush("RelativeHeightFunction");
  // With a brush current, the shortcut turns terraforming on, and the host's active view is 2
  // afterwards.
  plugin().OnShortcut(2, 0, 0);
  EXPECT_TRUE(plugin().IsTerraforming());
  EXPECT_EQ(host->modeText, "Terraforming");
  EXPECT_EQ(host->GetActiveView(), 2);
  plugin().OnShortcut(2, 1, 0);  // another flag: ignored
  EXPECT_TRUE(plugin().IsTerraforming());
  testkit::ClearDebugOutput();
  // Enabling while already on only logs the message.
  plugin().EnableTerraforming(true);
  EXPECT_EQ(testkit::DebugOutput(), "[IPluginImpl::EnableTerraforming] bAlreadyTerraforming == bEnable\n");
  // The same shortcut now turns terraforming off, which also clears the current brush and the
  // terrain's brush material.
  plugin().OnShortcut(2, 0, 0);
  EXPECT_FALSE(plugin().IsTerraforming());
  EXPECT_EQ(plugin().CurrentBrush(), nullptr);  // deactivating clears the brush
  EXPECT_EQ(scene().terrain()->brushMaterial, "");
}

TEST_F(LandrikPluginTest, CommandsEventsAndMouseForwarding) {
  // The button ID is built from the plug-in's ID word and the command.
  const unsigned button = PluginCommandId(plugin().GetIdWord(), CMD_TERRAIN_PANEL);
  auto state = [&] { return plugin().ToolBar().SendMessage(TB_ISBUTTONCHECKED, button, 0) != 0; };
  // Index 2 is not this plug-in's, so the button stays unchecked.
  plugin().OnCommand(2, CMD_TERRAIN_PANEL);  // another plug-in's index
  EXPECT_FALSE(state());
  // Index 3 checks the button and broadcasts exactly one event.
  plugin().OnCommand(3, CMD_TERRAIN_PANEL);
  EXPECT_TRUE(state());
  EXPECT_EQ(Count("IEditorApp::BroadcastEvent"), 1u);
  // A panel-shown event with no panel counts as another panel, and the button is unchecked.
  plugin().OnEvent(PLUGIN_EVENT_PANEL_SHOWN, nullptr);  // another panel
  EXPECT_FALSE(state());
  plugin().Activate(true);
  EXPECT_TRUE(state());

  // Mouse input reaches the mode manager only while one of our modes is active.
  const size_t before = Count("IEditorModeManager::OnMouseDown");
  // No mode of ours is active, so the press is not forwarded.
  plugin().OnMouseDown(0, 1, CPoint(5, 5), 0, 0);
  EXPECT_EQ(Count("IEditorModeManager::OnMouseDown"), before);
  scene().CreateTerrain(8, 8, 64, 1000, 64, 100);
  UseBrush("RelativeHeightFunction");
  // With terraforming on, each of the three mouse calls reaches the mode manager once.
  plugin().EnableTerraforming(true);
  plugin().OnMouseDown(0, 1, CPoint(5, 5), 0, 0);
  plugin().OnMouseMove(0, 1, CPoint(6, 5), CPoint(5, 5), CPoint(1, 0));
  plugin().OnMouseUp(0, 1, CPoint(6, 5), 0, 0);
  EXPECT_EQ(Count("IEditorModeManager::OnMouseDown"), before + 1);
  EXPECT_EQ(Count("IEditorModeManager::OnMouseMove"), 1u);
  EXPECT_EQ(Count("IEditorModeManager::OnMouseUp"), 1u);

  // Event 11: every slot does nothing afterwards.
  plugin().OnEvent(PLUGIN_EVENT_HOST_SHUTDOWN, nullptr);
  // After the shut-down event the app pointer is null, and every entry point below must record no
  // host call.
  EXPECT_EQ(plugin().GetApp(), nullptr);
  const size_t calls = host->calls.size();
  plugin().OnCommand(3, CMD_TERRAIN_PANEL);
  plugin().OnShortcut(0, 0, 0);
  plugin().OnMouseDown(0, 1, CPoint(5, 5), 0, 0);
  plugin().Render();
  EXPECT_EQ(host->calls.size(), calls);
}

}  // namespace
}  // namespace testing_landrik

namespace testing_landrik {
namespace {

// The module in the editor runner, started in a folder of its own: command 4
// fits the terrain under the selected model, the action exports it as STL
// under the data path.
TEST_F(LandrikPluginTest, RunnerFitsAndExports) {
  std::filesystem::create_directories(Path("runner"));
  // The data path is the test folder; the box model spans x 20 to 44, y 150 to 160 and z 20 to 44
  // and is selected before command 4 runs; the dialog is answered with t.stl.
  testkit::WriteFile(Path("runner/run.script"),
                     "data " + dir() +
                         "\n"
                         "terrain 64 1000 64 8 8 100\n"
                         "start\n"
                         "object Model 0x4001 32 155 32 box 20 150 20 44 160 44 name model\n"
                         "select model\n"
                         "command Landrik 4\n"
                         "write-heights heights.txt\n"
                         "answer file t.stl\n"
                         "action \"Export terrain to STL format\"\n");
  const testkit::ChildRun run = testkit::RunChild(Path("runner"), {EDITORHOST_RUN, "--script", "run.script", LANDRIK_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  const std::string heights = testkit::ReadFile(Path("runner/heights.txt"));
  // The vertices at x 24, 32 and 40 lie inside the box's 20 to 44 span and become 145, while their
  // neighbours stay at 100.
  EXPECT_NE(heights.find("100 100 100 145 145 145 100 100 100"), std::string::npos) << heights;
  struct stat st;
  // The export lands under the data path, not in the runner folder.
  ASSERT_EQ(stat(Path("t.stl").c_str(), &st), 0) << run.Report();
  // Binary STL is an 80-byte header plus a 4-byte count, then 50 bytes per triangle; 8 by 8 cells
  // at 2 triangles each gives 128.
  EXPECT_EQ(st.st_size, 84 + 50 * 128);
}

}  // namespace
}  // namespace testing_landrik
