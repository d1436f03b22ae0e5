// The vegetation panel: first display, brush sliders and fields, tool
// choice and presets, the engine's switches, the jobs and scripts.
#include <filesystem>

#include "platform/host/vegetation.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/file_dialog.h"
#include "plugins/rerovide/actions/rerovide_actions.h"
#include "plugins/rerovide/tests/panel_fixture.h"
#include "plugins/rerovide/tools/rerovide_brush.h"
#include "plugins/rerovide/ui/property_dialogs.h"
#include "plugins/rerovide/ui/statistics_dlg.h"

namespace testing_rerovide {
namespace {

using Rerovide::CRerovideView;

// Checks the panel as it first appears, before any tool is chosen: every listed control exists
// with its caption, the three sliders sit at 0, the grid is empty and the brush controls are
// disabled. It ends by closing and reopening the panel through the plugin's command.
TEST_F(RerovidePanelTest, FirstDisplayFillsTheControls) {
  const struct {
    int id;
    const char* caption;
  } controls[] = {
      {Rerovide::IDC_BUTTON_NEW_TREE, "New tree"},   {Rerovide::IDC_BUTTON_NEW_GRASS, "New grass"},
      {Rerovide::IDC_BUTTON_DELETE, "Delete"},       {Rerovide::IDC_BUTTON_LIST_PROPERTIES, "List properties"},
      {Rerovide::IDC_CHECK_ADD, "Add"},              {Rerovide::IDC_CHECK_ADD_SINGLE, "Add single"},
      {Rerovide::IDC_CHECK_REMOVE, "Remove"},        {Rerovide::IDC_CHECK_ALLOW_OVERWRITE,
                                                      "allow overwrite (based on Priority)"},
      {Rerovide::IDC_BUTTON_AUTO_TOOL, "Run automatic tool"},
      {Rerovide::IDC_BUTTON_CALCULATE_LIGHTING, "Calculate lighting"},
      {Rerovide::IDC_BUTTON_UPDATE_TO_TERRAIN, "Update to terrain"},
      {Rerovide::IDC_BUTTON_STATISTICS, "Statistics"}, {Rerovide::IDC_CHECK_SORT_TREES, "sort trees"},
      {Rerovide::IDC_CHECK_SORT_GRASS, "sort grass"},  {Rerovide::IDC_BUTTON_GENERATE, "Generate"},
  };
  // ASSERT_NE stops the test at the first missing control, so Text is never read from a null
  // control; the id is streamed so the failure names it.
  for (const auto& c : controls) {
    ASSERT_NE(Control(c.id), nullptr) << c.id;
    EXPECT_EQ(Text(c.id), c.caption);
  }
  const struct {
    CSliderCtrl& slider;
    int max;
  } sliders[] = {{view->PowerSlider(), 100}, {view->ExtentsSlider(), 32000}, {view->HardnessSlider(), 100}};
  for (const auto& s : sliders) {
    EXPECT_EQ(s.slider.GetRangeMin(), 0);
    EXPECT_EQ(s.slider.GetRangeMax(), s.max);
    EXPECT_EQ(s.slider.GetPos(), 0);
  }
  // The path field is filled from the plugin on first display, so both read the same string.
  EXPECT_EQ(Text(Rerovide::IDC_EDIT_GENERATOR_PATH), plugin().GeneratorPath());
  EXPECT_EQ(Grid().GetItemCount(), 0);
  // Without a tool the brush controls are off.
  EXPECT_FALSE(::IsWindowEnabled(Control(Rerovide::IDC_SLIDER_EXTENTS)->m_hWnd));
  EXPECT_FALSE(::IsWindowEnabled(Control(Rerovide::IDC_BUTTON_BITMAP)->m_hWnd));

  // The live pointer follows the panel object.
  plugin().OnCommand(3, Rerovide::LOCAL_PANEL);
  // The same command with the same argument toggles the panel: the first call closes it and Live()
  // becomes null, the second opens a new panel object.
  EXPECT_EQ(CRerovideView::Live(), nullptr);
  plugin().OnCommand(3, Rerovide::LOCAL_PANEL);
  // The old view pointer refers to the closed panel, so view is repointed at the new live one.
  view = CRerovideView::Live();
  EXPECT_NE(view, nullptr);
}

// Shows how slider positions map onto brush values. With the 40000 terrain the extents slider
// covers 0..10000, a quarter of it: position 32000 gives 10000, and 8000 stands for 2500 (2500 /
// 10000 * 32000). Power and hardness use position / 100, so 40 gives 0.4 and 25 gives 0.25.
TEST_F(RerovidePanelTest, SlidersScaleToTheTerrainAndFieldsOnlyMoveThem) {
  scene().CreateTerrain(10, 10, 40000, 100, 40000, 0);
  CRerovideTool* tool = AreaTool();
  plugin().SetCurrentTool(tool);
  // The panel is refreshed by hand after the tool changes; the enabled check that follows relies
  // on it.
  view->UpdateControls();
  EXPECT_TRUE(::IsWindowEnabled(Control(Rerovide::IDC_SLIDER_EXTENTS)->m_hWnd));

  // DragSlider sends the scroll as a user would, so the handler writes the brush and also rewrites
  // the edit field with the new value.
  driver.DragSlider(&view->ExtentsSlider(), 32000);
  EXPECT_FLOAT_EQ(tool->GetBrush()->GetExtents(), 10000.0f);
  EXPECT_EQ(Text(Rerovide::IDC_EDIT_EXTENTS), "10000");
  driver.DragSlider(&view->PowerSlider(), 40);
  EXPECT_FLOAT_EQ(tool->GetBrush()->GetPower(), 0.4f);
  driver.DragSlider(&view->HardnessSlider(), 25);
  EXPECT_FLOAT_EQ(tool->GetBrush()->GetHardness(), 0.25f);

  // Typed values are clamped and move the slider, never the brush.
  const struct {
    int edit;
    const char* typed;
    const char* shown;
    CSliderCtrl& slider;
    int position;
  } fields[] = {
      {Rerovide::IDC_EDIT_EXTENTS, "20000", "10000", view->ExtentsSlider(), 32000},
      {Rerovide::IDC_EDIT_EXTENTS, "2500", "2500", view->ExtentsSlider(), 8000},
      {Rerovide::IDC_EDIT_POWER, "3", "1", view->PowerSlider(), 100},
      {Rerovide::IDC_EDIT_HARDNESS, "-2", "0", view->HardnessSlider(), 0},
  };
  // Each row gives what is typed, what the field shows after clamping and where the slider lands:
  // 20000 is clamped to the 10000 maximum, 3 to 1 for power and -2 to 0 for hardness. Rows run in
  // order, so each starts from the field the previous one left.
  for (const auto& f : fields) {
    Type(f.edit, f.typed);
    EXPECT_EQ(Text(f.edit), f.shown) << f.typed;
    EXPECT_EQ(f.slider.GetPos(), f.position) << f.typed;
  }
  // A text that is no number is refused; the slider stays.
  headless::ClearMessageBoxes();
  // The refused text raises one message box and leaves the power slider at 100, where the "3" row
  // put it.
  Type(Rerovide::IDC_EDIT_POWER, "nan");
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Please enter a number."});
  EXPECT_EQ(view->PowerSlider().GetPos(), 100);
  headless::ClearMessageBoxes();
  // The brush still holds the values set by the drags, so neither the clamped fields nor the
  // refused text changed it.
  EXPECT_FLOAT_EQ(tool->GetBrush()->GetExtents(), 10000.0f);
  EXPECT_FLOAT_EQ(tool->GetBrush()->GetPower(), 0.4f);
  EXPECT_FLOAT_EQ(tool->GetBrush()->GetHardness(), 0.25f);

  // Without a terrain a quarter width of 17500 places the slider.
  tool->GetBrush()->SetExtents(8750);
  // With hasLevel off the 17500 fallback applies: extents 8750 is half of it, so the slider lands
  // at 16000, half of 32000.
  scene().hasLevel = false;
  view->UpdateControls();
  EXPECT_EQ(view->ExtentsSlider().GetPos(), 16000);
  // The level is restored so the remaining steps run against the terrain again.
  scene().hasLevel = true;

  // Without a tool a slider only reports.
  plugin().SetCurrentTool(nullptr);
  // Console returns what the drag printed; with no current tool the scroll handler only logs this
  // line.
  const std::string console = Console([&] { driver.DragSlider(&view->PowerSlider(), 10); });
  EXPECT_NE(console.find("[CRerovideView::OnHScroll] no active tool or brush\n"), std::string::npos) << console;
}

// Covers the Add and Remove boxes and the presets list. Tool(0) goes with Add and Tool(2) with
// Remove; the boxes exclude each other, and pressing the ticked box again clears the tool and
// leaves planting mode.
TEST_F(RerovidePanelTest, ToolBoxesStartAndStopPlantingAndPresetsTickNone) {
  Press(Rerovide::IDC_CHECK_ADD);
  EXPECT_EQ(plugin().GetCurrentTool(), Tool(0));
  EXPECT_EQ(host->modes().GetActiveModeId(), plugin().PlantingModeId());
  EXPECT_TRUE(Checked(Rerovide::IDC_CHECK_ADD));
  EXPECT_FALSE(Checked(Rerovide::IDC_CHECK_REMOVE));
  // The same box again while planting: planting stops.
  Press(Rerovide::IDC_CHECK_ADD);
  EXPECT_EQ(plugin().GetCurrentTool(), nullptr);
  EXPECT_NE(host->modes().GetActiveModeId(), plugin().PlantingModeId());
  EXPECT_FALSE(Checked(Rerovide::IDC_CHECK_ADD));
  Press(Rerovide::IDC_CHECK_ADD);
  EXPECT_EQ(plugin().GetCurrentTool(), Tool(0));
  Press(Rerovide::IDC_CHECK_REMOVE);
  EXPECT_EQ(plugin().GetCurrentTool(), Tool(2));
  EXPECT_FALSE(Checked(Rerovide::IDC_CHECK_ADD));
  EXPECT_TRUE(Checked(Rerovide::IDC_CHECK_REMOVE));

  // A preset: named by the user, listed "label name", sorted.
  host->inputAnswers = {{true, "zeta"}, {true, "alpha"}};
  // Each prompt takes the next queued answer: this first preset is saved while Tool(2), the Remove
  // tool, is current and is named zeta; the second, with Tool(0), is named alpha.
  Press(Rerovide::IDC_BUTTON_ADD_TO_PREDEFINED);
  plugin().SetCurrentTool(Tool(0));
  Press(Rerovide::IDC_BUTTON_ADD_TO_PREDEFINED);
  CListBox& presets = view->ToolsList();
  // The list is sorted by its text, so alpha comes first though it was added second; the prefix
  // comes from the tool, [-] for the Remove tool and [+] for the Add tool.
  ASSERT_EQ(presets.GetCount(), 2);
  EXPECT_EQ(presets.GetText(0), "[+]alpha");
  EXPECT_EQ(presets.GetText(1), "[-]zeta");
  // Leaving planting mode first lets the next checks show that picking a preset enters it again.
  plugin().SetMode(-1, 0);
  // A click near the top left corner lands on the first row; Pump lets the queued list messages
  // reach the panel.
  driver.Click(&presets, 4, 4);
  driver.Pump();
  auto* alpha = static_cast<IRerovideTool*>(presets.GetItemDataPtr(0));
  EXPECT_EQ(plugin().GetCurrentTool(), alpha);
  EXPECT_EQ(host->modes().GetActiveModeId(), plugin().PlantingModeId());
  // A preset is not one of the standard tools, so none of the three boxes is ticked while it is
  // current.
  for (int id : {Rerovide::IDC_CHECK_ADD, Rerovide::IDC_CHECK_ADD_SINGLE, Rerovide::IDC_CHECK_REMOVE})
    EXPECT_FALSE(Checked(id)) << id;
  EXPECT_EQ(presets.GetCurSel(), 0);

  // Removing the current preset leaves no tool and the other preset.
  Press(Rerovide::IDC_BUTTON_REMOVE_PREDEFINED);
  // Removing the selected preset also drops it as the current tool; zeta, not selected, stays.
  EXPECT_EQ(plugin().GetCurrentTool(), nullptr);
  ASSERT_EQ(presets.GetCount(), 1);
  EXPECT_EQ(presets.GetText(0), "[-]zeta");
}

// Checks the two sort switches against the engine bytes sortTrees and sortGrass. Grass sorting is
// refused with an error while grass types use different materials; tree sorting warns and only
// turns on when the warning is answered OK. Each refusal leaves both the box and the byte at 0.
TEST_F(RerovidePanelTest, SortSwitchesAskAndKeepTheEngineByteOnRefusal) {
  GrassType("meadow", "grass.mat");
  GrassType("reeds", "reeds.mat");
  // Both switches start off here (the test editor's managers start with them on).
  trees().sortTrees = 0;
  grass().sortGrass = 0;
  // UpdateMiscControls copies the engine bytes into the boxes, so both start unticked here.
  view->UpdateMiscControls();
  Press(Rerovide::IDC_CHECK_SORT_GRASS);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Error\nAll types of grass must have the same material to use this option!"});
  EXPECT_FALSE(Checked(Rerovide::IDC_CHECK_SORT_GRASS));
  EXPECT_EQ(grass().sortGrass, 0);

  headless::ClearMessageBoxes();
  // The next message box is answered Cancel, which the tree switch treats as a refusal.
  headless::QueueMessageBoxAnswer(IDCANCEL);
  Press(Rerovide::IDC_CHECK_SORT_TREES);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "Warning\nAll meshes used as trees should have same material used for all transparent "
                                "faces"});
  EXPECT_FALSE(Checked(Rerovide::IDC_CHECK_SORT_TREES));
  EXPECT_EQ(trees().sortTrees, 0);
  headless::QueueMessageBoxAnswer(IDOK);
  Press(Rerovide::IDC_CHECK_SORT_TREES);
  EXPECT_EQ(trees().sortTrees, 1);
  // A second press turns sorting off again and writes 0 back.
  Press(Rerovide::IDC_CHECK_SORT_TREES);
  EXPECT_EQ(trees().sortTrees, 0);

  // One material: the grass byte follows the box.
  plugin().DeleteVegetationTypes(plugin().Types().back(), nullptr);
  // With reeds, the last type added, deleted, only grass.mat remains, so the grass switch is
  // accepted and writes 1.
  Press(Rerovide::IDC_CHECK_SORT_GRASS);
  EXPECT_EQ(grass().sortGrass, 1);

  // The switches and the factor come back from the engine.
  trees().lodFactor = 2.5f;
  // The lod factor is read back from the engine on refresh and shown as "2.5".
  view->UpdateMiscControls();
  EXPECT_EQ(Text(Rerovide::IDC_EDIT_LOD), "2.5");
  // Typing alone does not reach the engine; Apply writes the field's 0.75 into lodFactor.
  Type(Rerovide::IDC_EDIT_LOD, "0.75");
  Press(Rerovide::IDC_BUTTON_LOD_APPLY);
  EXPECT_FLOAT_EQ(trees().lodFactor, 0.75f);
}

// Checks that each job button runs its editor action with a parameter block. The automatic tool
// receives SAutoToolParams naming the current tool, a work time of 2 and autoStart 0; every other
// action watched here receives a single byte 0. The watcher records action names in call order.
TEST_F(RerovidePanelTest, JobButtonsRunTheActionsWithTheirBlocks) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seen;
  host->actionWatcher = [&](const char* name, CPooledList*, void* parameters) {
    const std::string action = name;
    if (action == "Rerovide automatic tool") {
      const auto* block = static_cast<const Rerovide::SAutoToolParams*>(parameters);
      EXPECT_EQ(block->autoStart, 0u);
      EXPECT_FLOAT_EQ(block->workTime, 2.0f);
      EXPECT_EQ(block->tool, Tool(0));
    } else {
      EXPECT_EQ(*static_cast<const uint8_t*>(parameters), 0);
    }
    seen.push_back({action, {}});
  };
  plugin().SetCurrentTool(Tool(0));
  // Both dialogs are closed at once by their scripts.
  driver.OnNextModal([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
  // OnNextModal handles only the next modal dialog, so one handler is queued before each press
  // that opens one.
  Press(Rerovide::IDC_BUTTON_AUTO_TOOL);
  driver.OnNextModal([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
  // The count is taken after the automatic tool ran, so only the lighting press is measured: it
  // adds one update, and Update to terrain adds another without any dialog.
  const int updates = host->updates;
  Press(Rerovide::IDC_BUTTON_CALCULATE_LIGHTING);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "Rerovide automatic tool");
  EXPECT_EQ(seen[1].first, "Calculate plants lighting");
  EXPECT_EQ(host->updates, updates + 1);

  Press(Rerovide::IDC_BUTTON_UPDATE_TO_TERRAIN);
  EXPECT_EQ(host->updates, updates + 2);

  bool statisticsShown = false;
  // The handler records whether the dialog that opened holds the statistics list, then closes it
  // with OK so Press returns.
  driver.OnNextModal([&](CDialog& dialog) {
    statisticsShown = dialog.GetDlgItem(Rerovide::IDC_LIST_STATISTICS) != nullptr;
    dialog.EndDialog(IDOK);
  });
  Press(Rerovide::IDC_BUTTON_STATISTICS);
  EXPECT_TRUE(statisticsShown);
}

// Import with the program folder apart from the data folder: the chosen
// script is found and read at one place, relative to the program folder.
TEST_F(RerovidePanelTest, ImportFindsAndReadsTheChosenScriptAtOnePlace) {
  // The data folder and the program folder are siblings under the working directory; the script is
  // first saved with dataPath "data/".
  std::filesystem::create_directories("data");
  std::filesystem::create_directories("program");
  host->dataPath = "data/";
  IRerovideObject* oak = TreeType("oak", "trees\\oak.3da");
  SetMember(oak, "priority", 7);
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(oak));
  ASSERT_TRUE(plugin().SaveObjectsScript("types.fscr"));
  SetMember(oak, "priority", 1);  // the script puts 7 back
  // After the program folder changes, dataPath "../data/" names the same data folder, seen from
  // program, that "data/" named before.
  ASSERT_TRUE(host->SetProgramFolder("program"));
  host->MountFolders();
  host->dataPath = "../data/";
  // The queued answer is the path as the dialog would return it, relative to the program folder.
  headless::QueueFileDialogScript({{}, "../data/types.fscr", true});
  Press(Rerovide::IDC_BUTTON_IMPORT);
  EXPECT_TRUE(MessageTexts().empty());
  ASSERT_EQ(plugin().Types().size(), 1u);
  EXPECT_STREQ(plugin().Types().front()->GetName(), "oak");
  // A priority of 7 proves the script's values replaced the 1 set after saving.
  EXPECT_EQ(plugin().Types().front()->FindMember("priority")->GetValue().GetInt(), 7);
}

// A script that is missing, or cut short inside a type's block, is refused
// with the path; the grid keeps the types in force.
TEST_F(RerovidePanelTest, ScriptFailuresAreReportedWithThePath) {
  // Saves oak and pine, then makes a copy of the script cut inside pine's block; pine is then
  // deleted, so oak alone is in force before either import.
  std::filesystem::create_directories("data");
  host->dataPath = "data/";
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  SetMember(TreeType("pine", "pine.3da"), "priority", 600);
  ASSERT_TRUE(plugin().SaveObjectsScript("types.fscr"));
  const std::string text = testkit::ReadFile("data/types.fscr");
  // The inner find starts the search at "pine", so the cut falls at pine's priority member and
  // oak's block stays whole.
  testkit::WriteFile(Path("cut.fscr"), text.substr(0, text.find("member_name( \"priority\" )", text.find("\"pine\""))));
  plugin().DeleteVegetationTypes(plugin().Types().back(), nullptr);
  // missing.fscr is never written, so its import fails at opening; cut.fscr fails while being
  // read.
  for (const char* name : {"missing.fscr", "cut.fscr"}) {
    SCOPED_TRACE(name);
    headless::ClearMessageBoxes();
    headless::QueueFileDialogScript({{}, Path(name), true});
    Press(Rerovide::IDC_BUTTON_IMPORT);
    const auto& shown = headless::FileDialogs().back();
    EXPECT_TRUE(shown.open);
    EXPECT_NE(shown.flags & OFN_FILEMUSTEXIST, 0u);
    EXPECT_EQ(shown.filter, "Rerovide script files (*.fscr)|*.fscr||");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Failed to import tools from file: " + std::string(name) + "\n"});
    // Comparing against the same oak pointer shows the failed import replaced nothing, even though
    // the cut file holds a complete oak block.
    EXPECT_EQ(plugin().Types(), std::list<IRerovideObject*>{oak});
    ASSERT_EQ(Grid().GetItemCount(), 1);
    EXPECT_EQ(RowOf(oak), 0);
  }
}

// Export writes the file the user chose, with the data folder elsewhere;
// Import reads it back into a new level. A file that cannot be written is
// reported with the chosen path.
TEST_F(RerovidePanelTest, ExportWritesTheChosenFileAndImportReadsItBack) {
  // Level data and the chosen folder are separate folders under Path.
  std::filesystem::create_directories(Path("level/data"));
  std::filesystem::create_directories(Path("chosen"));
  host->dataPath = Path("level/data") + "/";
  IRerovideObject* oak = TreeType("oak", "trees/oak.3da");
  SetMember(oak, "priority", 7);
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(oak));
  GrassType("meadow", "grass.mat");
  // The answer has no extension; the file is written as exported.fscr, as the read below shows.
  headless::QueueFileDialogScript({{}, Path("chosen/exported"), true});
  Press(Rerovide::IDC_BUTTON_EXPORT);
  const auto& shown = headless::FileDialogs().back();
  // Export uses a save dialog that prompts before overwriting.
  EXPECT_FALSE(shown.open);
  EXPECT_NE(shown.flags & OFN_OVERWRITEPROMPT, 0u);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  const std::string text = testkit::ReadFile(Path("chosen/exported.fscr"));
  EXPECT_NE(text.find("rerovide_object_name( \"oak\" )"), std::string::npos) << text;
  EXPECT_NE(text.find("rerovide_object_name( \"meadow\" )"), std::string::npos) << text;
  // The chosen path is not placed under the data folder.
  EXPECT_FALSE(testkit::PathExists(Path("level/data/chosen")));

  // NewLevel empties the type list, so the import below must rebuild both types.
  host->NewLevel();
  ASSERT_TRUE(plugin().Types().empty());
  headless::QueueFileDialogScript({{}, Path("chosen/exported.fscr"), true});
  Press(Rerovide::IDC_BUTTON_IMPORT);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  ASSERT_EQ(plugin().Types().size(), 2u);
  IRerovideObject* back = plugin().Types().front();
  EXPECT_STREQ(back->GetName(), "oak");
  EXPECT_EQ(back->FindMember("priority")->GetValue().GetInt(), 7);
  // An imported type gets an engine index, so importing also registers it with the engine.
  EXPECT_NE(back->GetEngineIndex(), Rerovide::kNoEngineIndex);
  EXPECT_EQ(Grid().GetItemCount(), 2);

  // The folder missing is never created, so writing fails and the message repeats the chosen path.
  headless::QueueFileDialogScript({{}, Path("missing/types.fscr"), true});
  Press(Rerovide::IDC_BUTTON_EXPORT);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Failed to export tools to file: " + Path("missing/types.fscr") + "\n"});
}

// A tool whose bitmap did not load says so once, when it is made, and the
// panel shows no preview for it; applying it says nothing more.
TEST_F(RerovidePanelTest, AToolWithoutItsBitmapSaysSoOnceAndShowsNoPreview) {
  // The brush bitmap round.png must be absent from the working directory for this test to mean
  // anything.
  ASSERT_FALSE(testkit::PathExists("round.png"));
  const std::string made = Console([&] { plugin().OnNew(); });
  // Each find resumes one character past the previous match, so every occurrence in the captured
  // output is counted.
  size_t lines = 0;
  for (size_t at = made.find("cannot load brush bitmap round.png"); at != std::string::npos;
       at = made.find("cannot load brush bitmap round.png", at + 1))
    ++lines;
  EXPECT_EQ(lines, 3u) << made;  // one for each standard tool
  // Tool(0) is one of the standard tools made by OnNew, so its brush has no bitmap.
  CRerovideTool* tool = Tool(0);
  EXPECT_EQ(tool->GetBrush()->GetBitmap(), nullptr);
  plugin().SetCurrentTool(tool);
  view->UpdateControls();
  // Paint draws the button; with no bitmap the preview buffer stays empty.
  driver.Paint(&view->BitmapButton());
  EXPECT_TRUE(view->BitmapButton().GetPreviewBuffer().empty());
  const Vector3 centre{500, 0, 500};
  // The inner EXPECT runs inside the capture; the outer check shows the failing operation printed
  // nothing, the message having come only at creation.
  EXPECT_EQ(Console([&] { EXPECT_FALSE(tool->DoOperation(&centre)); }), "");

  // With a bitmap the preview shows it.
  ASSERT_TRUE(tool->GetBrush()->LoadBitmap("white.tga"));
  // After a bitmap loads, the panel must refresh before the next paint shows a preview.
  view->UpdateControls();
  driver.Paint(&view->BitmapButton());
  EXPECT_FALSE(view->BitmapButton().GetPreviewBuffer().empty());
}

}  // namespace
}  // namespace testing_rerovide

namespace testing_rerovide {
namespace {

// The brush's bitmap and mask and the generator's path come from file
// dialogs with their filters; the mask box switches the mask.
TEST_F(RerovidePanelTest, BrushFilesAndTheGeneratorPathComeFromFileDialogs) {
  // Uses the area tool and refreshes the panel so the brush buttons are enabled before they are
  // clicked.
  CRerovideTool* tool = AreaTool();
  plugin().SetCurrentTool(tool);
  view->UpdateControls();
  // Writes a 2 by 2 grey image with four values; the queued answer picks it in the dialog the
  // bitmap button opens.
  WriteGreyTga(Path("grey.tga"), 2, 2, {10, 20, 30, 40});
  headless::QueueFileDialogScript({{}, Path("grey.tga"), true});
  driver.Click(&view->BitmapButton(), 4, 4);
  const auto& bitmapDialog = headless::FileDialogs().back();
  EXPECT_TRUE(bitmapDialog.open);
  EXPECT_NE(bitmapDialog.flags & OFN_FILEMUSTEXIST, 0u);
  EXPECT_EQ(bitmapDialog.filter, "Bitmap files (*.jpg;*.png;*.dat;*.mip)|*.jpg;*.png;*.dat;*.mip||");
  // The filter lists no .tga, yet the queued answer is loaded; the brush keeps the chosen file
  // name.
  EXPECT_NE(std::string(tool->GetBrush()->GetBitmap()->GetFileName()).find("grey.tga"), std::string::npos);

  // The mask image alternates 255 and 0.
  WriteGreyTga(Path("mask.tga"), 2, 2, {255, 0, 255, 0});
  headless::QueueFileDialogScript({{}, Path("mask.tga"), true});
  Press(Rerovide::IDC_BUTTON_MASK);
  // The mask filter also lists .dds, unlike the bitmap filter.
  EXPECT_EQ(headless::FileDialogs().back().filter,
            "Bitmap files (*.dds;*.jpg;*.png;*.dat;*.mip)|*.dds;*.jpg;*.png;*.dat;*.mip||");
  EXPECT_TRUE(tool->GetBrush()->IsMaskEnabled());
  EXPECT_TRUE(Checked(Rerovide::IDC_CHECK_MASK));
  // GetMaskTitle fills in the title the mask field is expected to show.
  std::string title;
  tool->GetBrush()->GetMaskTitle(&title);
  EXPECT_EQ(Text(Rerovide::IDC_EDIT_MASK), title);
  Press(Rerovide::IDC_CHECK_MASK);
  EXPECT_FALSE(tool->GetBrush()->IsMaskEnabled());

  // The chosen executable is not created beforehand; the plugin stores its path and the field
  // shows the same string.
  headless::QueueFileDialogScript({{}, Path("gen/flatlux.exe"), true});
  Press(Rerovide::IDC_BUTTON_GENERATOR_PATH);
  EXPECT_EQ(headless::FileDialogs().back().filter, "Executable files (*.exe)|*.exe|All files (*.*)|*.*||");
  EXPECT_EQ(Text(Rerovide::IDC_EDIT_GENERATOR_PATH), plugin().GeneratorPath());
  EXPECT_NE(plugin().GeneratorPath().find("gen/flatlux.exe"), std::string::npos);

  // "Properties" shows the current tool's filters.
  Press(Rerovide::IDC_BUTTON_TOOL_PROPERTIES);
  // The properties dialog is still open after Press returns, held by the plugin and bound to the
  // current tool.
  ASSERT_NE(plugin().ToolPropertiesDlg(), nullptr);
  EXPECT_EQ(plugin().ToolPropertiesDlg()->GetTool(), tool);
  EXPECT_TRUE(plugin().ToolPropertiesDlg()->IsWindowVisible());
}

}  // namespace
}  // namespace testing_rerovide
