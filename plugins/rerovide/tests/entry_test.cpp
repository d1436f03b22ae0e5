// The plug-in in the editor: start-up, commands, events, mode switches and
// the planting mode driven by the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editorhost/terrain.h"
#include "editorhost/tests/fakes.h"
#include "platform/win32/input.h"
#include "plugins/rerovide/modes/rerovide_modes.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "plugins/rerovide/ui/rerovide_view.h"
#include "shared/log/log.h"
#include "shared/log/log_testing.h"
#include "shared/plugin/pooled_list.h"

namespace {

using namespace testing_rerovide;
using Rerovide::CRerovideView;

// Counts how often an operation name appears in the host's log of operations.
int Count(const std::vector<std::string>& ops, const std::string& op) {
  return static_cast<int>(std::count(ops.begin(), ops.end(), op));
}

// Asks the toolbar itself whether the button is pressed.
bool Pressed(CToolBar& bar, unsigned id) { return bar.SendMessage(TB_ISBUTTONPRESSED, id, 0) != 0; }

TEST_F(RerovideTest, StartUpRegistersTheToolBarModesAndChannel) {
  CToolBarReg& bar = plugin().ToolBar();
  ASSERT_NE(bar.GetSafeHwnd(), nullptr);
  EXPECT_EQ(bar.GetWindowText(), "Rerovide");
  ASSERT_EQ(bar.GetCount(), 2);
  EXPECT_EQ(bar.GetItemID(0), 0x4301u);
  EXPECT_EQ(bar.GetItemID(1), 0x4303u);
  const std::vector<std::string> ops = host->Ops();
  // RegisterPlugin must come before RegisterPlugin2.
  EXPECT_LT(std::find(ops.begin(), ops.end(), "IEditorApp::RegisterPlugin") - ops.begin(),
            std::find(ops.begin(), ops.end(), "IEditorApp::RegisterPlugin2") - ops.begin());
  IPlugin* self = &plugin();
  EXPECT_EQ(std::count(host->Registry1().begin(), host->Registry1().end(), self), 1);
  EXPECT_EQ(std::count(host->Registry2().begin(), host->Registry2().end(), self), 1);
  std::vector<std::string> modes;
  // Only modes of owner type 12 count; they must be the two plug-in modes, in order.
  for (const auto& mode : host->modes().Modes())
    if (mode.ownerType == 12) modes.push_back(mode.mode->GetName());
  EXPECT_EQ(modes, (std::vector<std::string>{"ModePlanting", "ModeTreeEdit"}));
  ASSERT_FALSE(scene().debugChannels.empty());
  EXPECT_EQ(scene().debugChannels.back().name, "Rerovide:  calc lighting debug lines");
  EXPECT_TRUE(scene().debugChannels.back().enabled);
  EXPECT_EQ(plugin().GeneratorPath(), std::string(host->GetDataPath()) + "flatlux.exe");
  ASSERT_EQ(host->Shortcuts().size(), 1u);
  EXPECT_EQ(host->Shortcuts()[0].desc.text, "Set mode edit tree");
  EXPECT_EQ(host->Shortcuts()[0].desc.ownerType, 12);
  char text[PLUGIN_COMMAND_TEXT_SIZE] = "x";
  const struct {
    int index, local;
    const char* text;
  } cases[] = {{3, 1, "Rerovide"}, {3, 3, "Edit trees"}, {3, 2, ""}, {2, 1, "x"}};
  for (const auto& c : cases) {
    // The buffer is reset each time, so a text left untouched shows as "x".
    std::strcpy(text, "x");
    plugin().GetCommandText(c.index, c.local, text);
    EXPECT_STREQ(text, c.text) << c.index << "," << c.local;
  }
  plugin().Shutdown();
  // After Shutdown, neither registry holds the plug-in.
  EXPECT_EQ(std::count(host->Registry1().begin(), host->Registry1().end(), self), 0);
  EXPECT_EQ(std::count(host->Registry2().begin(), host->Registry2().end(), self), 0);
}

TEST_F(RerovideTest, PanelToggleAndToolBarButtons) {
  plugin().Activate(true);
  ASSERT_NE(CRerovideView::Live(), nullptr);
  EXPECT_EQ(host->PluginView(), CRerovideView::Live());
  EXPECT_TRUE(Pressed(plugin().ToolBar(), 0x4301));
  plugin().OnCommand(3, 1);
  // Command 3, 1 toggles the panel and its button together.
  EXPECT_EQ(CRerovideView::Live(), nullptr);
  EXPECT_FALSE(Pressed(plugin().ToolBar(), 0x4301));
  plugin().OnCommand(3, 1);
  ASSERT_NE(CRerovideView::Live(), nullptr);
  plugin().OnEvent(PLUGIN_EVENT_PANEL_SHOWN, nullptr);  // another plug-in showed its panel
  // Another panel's event releases the button while the view stays alive.
  EXPECT_FALSE(Pressed(plugin().ToolBar(), 0x4301));
  // Shortcut and command 3 enter the tree-edit mode, which presses button 3.
  plugin().OnShortcut(0, 1, 0);
  // A shortcut with 1 as its second argument does not enter the mode.
  EXPECT_NE(host->modes().GetActiveModeId(), plugin().TreeEditModeId());
  plugin().OnShortcut(0, 0, 0);
  EXPECT_EQ(host->modes().GetActiveModeId(), plugin().TreeEditModeId());
  EXPECT_EQ(host->modeText, "Edit trees");
  EXPECT_TRUE(Pressed(plugin().ToolBar(), 0x4303));
  plugin().SetMode(-1, 0);
  // Leaving the mode releases button 0x4303.
  EXPECT_FALSE(Pressed(plugin().ToolBar(), 0x4303));
  plugin().OnCommand(3, 3);
  EXPECT_EQ(host->modes().GetActiveModeId(), plugin().TreeEditModeId());
}

TEST_F(RerovideTest, RefusedModeSwitchesAreReported) {
  testkit::ClearDebugOutput();
  // Planting needs a current tool; without one the mode is refused with this message.
  plugin().SetMode(plugin().PlantingModeId(), 0);  // no current tool
  EXPECT_NE(testkit::DebugOutput().find("[Rerovide::IPluginImpl::SetMode] mode " +
                                        std::to_string(plugin().PlantingModeId()) + " not available\n"),
            std::string::npos);
  struct Stubborn : testfakes::Mode {
    using Mode::Mode;
    bool CanDeactivate() override { return false; }
  } stubborn(plugin());
  // A mode that refuses to be deactivated blocks any switch, so the active mode stays the stubborn
  // one.
  const int id = host->modes().RegisterMode(&stubborn, 99);
  ASSERT_TRUE(host->modes().ActivateMode(id, 0));
  plugin().EnterTreeEditMode();
  EXPECT_NE(testkit::DebugOutput().find("[Rerovide::IPluginImpl::SetMode] current mode cannot be deactivated\n"),
            std::string::npos);
  EXPECT_EQ(host->modes().GetActiveModeId(), id);
  // Removes the registered mode before stubborn, a local, goes out of scope.
  host->modes().DropModesOf(nullptr);
}

TEST_F(RerovideTest, HostEvents) {
  // 6 while the area tool's timer runs.
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  CRerovideTool* tool = AreaTool();
  tool->AddType(oak);
  StartPlanting(tool);
  plugin().allowOverwrite = 1;
  const Vector3 centre{500, 0, 500};
  tool->OnMouseDown(&centre);
  ASSERT_EQ(host->Timers().size(), 1u);
  // A level load stops the running timer and clears the current tool, the overwrite flag, the mode
  // and the type list.
  plugin().OnEvent(PLUGIN_EVENT_LEVEL_LOADED, nullptr);
  EXPECT_EQ(plugin().GetCurrentTool(), nullptr);
  EXPECT_EQ(plugin().allowOverwrite, 0);
  EXPECT_TRUE(host->Timers().empty());
  EXPECT_EQ(host->modes().GetActiveModeId(), -1);
  EXPECT_TRUE(plugin().Types().empty());

  // 22: mesh objects become trees; one whose mesh gets no type stays.
  for (int i = 1; i < 255; ++i) trees().FindTreeType(("m" + std::to_string(i) + ".3da").c_str(), true);
  auto* first = scene().AddSceneObject("a", "MeshObjectToTree", editorhost::KIND_MODEL);
  first->meshPath = "trees/m7.3da";
  first->flags = 1;
  // Elements 12 and 14 of the transform are set to 100.
  first->transform[12] = first->transform[14] = 100;
  auto* second = scene().AddSceneObject("b", "MeshObjectToTree", editorhost::KIND_MODEL);
  second->meshPath = "trees/new.3da";  // the table is full
  Log_Open(true);
  testing::internal::CaptureStdout();
  plugin().OnEvent(PLUGIN_EVENT_22, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "IEngineTreeManager::FindTreeType: the table holds 255 tree types; \"new.3da\" is not added\r\n"
            "Cannot create tree type for new.3da\n");
  Log_ResetForTest();
  const std::vector<EngineTreeInstance*> planted = Trees();
  ASSERT_EQ(planted.size(), 16u);  // the 15 of the press and the converted one
  EXPECT_EQ(std::count_if(planted.begin(), planted.end(), [](EngineTreeInstance* t) { return t->type == 7; }), 1);
  // The converted object is removed from the scene; the one that got no type stays.
  ASSERT_EQ(scene().Objects().size(), 1u);
  EXPECT_EQ(scene().Objects()[0].get(), second);
  size_t listed = 0;
  // Counts the engine's types in use without flag bit 2; the plug-in's list must match that count.
  for (int i = 0; i < trees().typesInUse; ++i) listed += trees().types[i].inUse && !(trees().types[i].flags & 2);
  EXPECT_EQ(plugin().Types().size(), listed);  // the engine's types come back as types
  EXPECT_GT(listed, 250u);

  // 11, then every slot: nothing reaches the host.
  host->ClearRecords();
  plugin().OnEvent(PLUGIN_EVENT_HOST_SHUTDOWN, nullptr);
  plugin().OnCommand(3, 1);
  plugin().OnMouseDown(0, 1, CPoint(1, 1), 0, 0);
  plugin().OnMouseMove(0, 1, CPoint(1, 1), CPoint(0, 0), CPoint(1, 1));
  plugin().OnMouseUp(0, 1, CPoint(1, 1), 0, 0);
  plugin().OnShortcut(0, 0, 0);
  plugin().Render();
  plugin().OnEvent(PLUGIN_EVENT_SELECTION_CHANGED, nullptr);
  plugin().OnEvent(PLUGIN_EVENT_BEFORE_SAVE, nullptr);
  plugin().OnEvent(PLUGIN_EVENT_22, nullptr);
  plugin().OnNew();
  plugin().Shutdown();
  // After the host-shutdown event, none of the calls above reaches the host.
  EXPECT_TRUE(host->calls.empty());
  Plugin_InitializeMe(plugin(), host.get(), 3, &host->scene());
}

// The tools' masks go back to the editor's image manager before the plug-in
// unloads.
TEST_F(RerovideTest, MasksGoBackBeforeTheSessionEnds) {
  WriteGreyTga("mask.tga", 2, 2, {255, 0, 255, 0});
  CRerovideTool* tool = AreaTool();
  tool->GetBrush()->LoadMaskBitmap("mask.tga");
  tool->GetBrush()->SetMaskEnabled(true);
  host->inputAnswers = {{true, "masked"}};
  // The preset copy loads its own mask image, so two images are out.
  ASSERT_TRUE(plugin().AskToolName(tool));  // a preset holding its own image
  IRerovideTool* preset = plugin().PredefinedTools().front();
  ASSERT_NE(preset->GetBrush()->MaskImage(), nullptr);
  ASSERT_NE(preset->GetBrush()->MaskImage(), tool->GetBrush()->MaskImage());
  host->ClearRecords();
  host->ShutdownAll();
  host->UnloadAll();
  EXPECT_EQ(host->failures, std::vector<std::string>{});
  // One release for each mask image, and both brushes drop their pointers.
  EXPECT_EQ(Count(host->Ops(), "IImageManager::Release"), 2);
  EXPECT_EQ(tool->GetBrush()->MaskImage(), nullptr);
  EXPECT_EQ(preset->GetBrush()->MaskImage(), nullptr);
}

TEST_F(RerovideTest, DraggingPlantsAndAMissStopsTheTool) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  CRerovideTool* tool = AreaTool();
  tool->AddType(oak);
  StartPlanting(tool);
  EXPECT_EQ(host->modeText, "Planting");
  // At 1.5 units per pixel, pixel 404 is x 606, which the mode's position must match.
  scene().Camera(0)->units = 1.5f;  // pixel (400, 400) is (600, 600); (790, 10) lies off the terrain
  plugin().OnMouseDown(0, MK_LBUTTON, CPoint(400, 400), 0, 0);
  EXPECT_TRUE(tool->IsActive());
  // The press plants 15 trees, and each of the four moves plants 15 more, making 75.
  EXPECT_EQ(Trees().size(), 15u);
  for (int i = 1; i <= 4; ++i) plugin().OnMouseMove(0, MK_LBUTTON, CPoint(400 + i, 400), CPoint(399 + i, 400), CPoint(1, 0));
  EXPECT_EQ(Trees().size(), 75u);
  auto* mode = plugin().PlantingMode();
  EXPECT_NEAR(mode->Position().x, 606, 1e-3);
  plugin().OnMouseMove(0, MK_LBUTTON, CPoint(790, 10), CPoint(404, 400), CPoint(386, -390));
  // A move off the terrain stops the tool, ends its timer and clears the position to -1.
  EXPECT_FALSE(tool->IsActive());
  EXPECT_TRUE(host->Timers().empty());
  EXPECT_EQ(mode->Position().x, -1.0f);
  EXPECT_EQ(Count(host->Ops(), "IEditorApp::RedrawViews"), 5);
  EXPECT_TRUE(host->RunFrame().textures.empty());  // no footprint without a position
  plugin().OnMouseUp(0, 0, CPoint(790, 10), 0, 0);
  // Releasing the button after the miss plants nothing.
  EXPECT_EQ(Trees().size(), 75u);
  // Leaving the mode while the button is held stops the tool and clears it.
  plugin().OnMouseDown(0, MK_LBUTTON, CPoint(400, 400), 0, 0);
  ASSERT_TRUE(tool->IsActive());
  plugin().SetMode(-1, 0);
  EXPECT_FALSE(tool->IsActive());
  EXPECT_EQ(plugin().GetCurrentTool(), nullptr);
  EXPECT_TRUE(host->Timers().empty());
}

TEST_F(RerovideTest, FootprintTextureFollowsTheBrush) {
  CRerovideTool* tool = AreaTool();
  StartPlanting(tool);
  plugin().OnMouseMove(0, 0, CPoint(500, 500), CPoint(0, 0), CPoint(0, 0));
  editorhost::FrameRecord frame = host->RunFrame();
  ASSERT_EQ(frame.textures.size(), 1u);
  const unsigned first = plugin().PlantingMode()->Texture();
  EXPECT_NE(first, 0u);
  EXPECT_FALSE(tool->GetBrush()->IsBitmapChanged());
  // The footprint covers the brush's 100 units around the cursor at 500: 450 to 550.
  EXPECT_EQ(frame.textures[0].box.min.x, 450.0f);
  EXPECT_EQ(frame.textures[0].box.max.z, 550.0f);
  host->RunFrame();
  // While the bitmap is unchanged, each frame reuses the same texture.
  EXPECT_EQ(plugin().PlantingMode()->Texture(), first);
  EXPECT_EQ(scene().liveTextures.size(), 1u);
  ASSERT_TRUE(tool->GetBrush()->LoadBitmap("white.tga"));
  host->RunFrame();
  // Loading a bitmap gives a new texture, and only one stays live, so the old one is gone.
  EXPECT_NE(plugin().PlantingMode()->Texture(), first);
  EXPECT_EQ(scene().liveTextures.size(), 1u);
  // Drawing the footprint clears the changed flag.
  EXPECT_FALSE(tool->GetBrush()->IsBitmapChanged());
  plugin().SetMode(-1, 0);
  StartPlanting(Tool(1));
  plugin().OnMouseMove(0, 0, CPoint(500, 500), CPoint(0, 0), CPoint(0, 0));
  // Tool(1) draws no footprint.
  EXPECT_TRUE(host->RunFrame().textures.empty());
}

TEST_F(RerovideTest, DebugLinesDrawWhileTheChannelIsOn) {
  plugin().DebugLines() = {{{1, 2, 3}, {4, 5, 6}}, {{0, 0, 0}, {1, 1, 1}}};
  editorhost::FrameRecord frame = host->RunFrame();
  ASSERT_EQ(frame.lines.size(), 2u);
  EXPECT_EQ(frame.lines[0].to[2], 6.0f);
  EXPECT_EQ(frame.lines[1].rgba[0], 1.0f);
  EXPECT_EQ(frame.lines[1].rgba[1], 0.0f);
  EXPECT_EQ(frame.lines[1].rgba[3], 1.0f);
  scene().debugChannels.back().enabled = false;
  // Turning the debug channel off stops the lines being drawn.
  EXPECT_TRUE(host->RunFrame().lines.empty());
  plugin().DebugLines().clear();
}

TEST_F(RerovideTest, ControlSeesTreeEditClicksFirst) {
  plugin().EnterTreeEditMode();
  // "Control" switches to a mode of its own: the click goes no further.
  host->controlReaction = [&](int code, void* in, void*) {
    const int* words = static_cast<const int*>(in);
    EXPECT_EQ(code, 20);
    EXPECT_EQ(words[1], 7);
    EXPECT_EQ(words[2], 9);
    host->modes().DeactivateMode(0);
  };
  host->ClearRecords();
  plugin().OnMouseDown(0, MK_LBUTTON, CPoint(7, 9), 0, 0);
  EXPECT_EQ(Count(host->Ops(), "IEditorApp::RayCast"), 0);
  // Not in a mode of the plug-in: nothing is sent.
  plugin().OnMouseDown(0, MK_LBUTTON, CPoint(7, 9), 0, 0);
  // The second click is outside any plug-in mode and sends no request, so the only one counted is
  // from the first click.
  EXPECT_EQ(Count(host->Ops(), "IEditorApp::SendPluginRequest"), 1);
}

TEST_F(RerovideTest, PredefinedToolsAreNamedCopies) {
  // An empty name or a cancelled prompt makes no preset.
  host->inputAnswers = {{true, "thin planter"}, {true, ""}, {false, "cancelled"}};
  EXPECT_TRUE(plugin().AskToolName(Tool(0)));
  EXPECT_FALSE(plugin().AskToolName(Tool(0)));  // empty
  EXPECT_FALSE(plugin().AskToolName(Tool(0)));  // cancelled
  ASSERT_EQ(plugin().PredefinedTools().size(), 1u);
  IRerovideTool* named = plugin().PredefinedTools().front();
  EXPECT_STREQ(named->GetName(), "thin planter");
  EXPECT_STREQ(named->GetClassName(), "RerovideToolAdd");
  // Removing the current, active one stops it and leaves the planting mode.
  ASSERT_TRUE(named->GetBrush()->LoadBitmap("white.tga"));
  StartPlanting(named);
  const Vector3 centre{500, 0, 500};
  named->OnMouseDown(&centre);
  ASSERT_EQ(host->Timers().size(), 1u);
  // Removing a tool that is not a preset, or null, fails.
  EXPECT_FALSE(plugin().RemovePredefinedTool(Tool(0)));
  EXPECT_FALSE(plugin().RemovePredefinedTool(nullptr));
  // Removing the current, active preset stops its timer, clears the current tool and leaves the
  // mode.
  EXPECT_TRUE(plugin().RemovePredefinedTool(named));
  EXPECT_TRUE(plugin().PredefinedTools().empty());
  EXPECT_EQ(plugin().GetCurrentTool(), nullptr);
  EXPECT_EQ(host->modes().GetActiveModeId(), -1);
  EXPECT_TRUE(host->Timers().empty());
}

}  // namespace
