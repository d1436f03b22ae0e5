// The terrain panel: showing and hiding, the brush values through edits,
// sliders and up-downs, tools, predefined brushes, saving brushes, the
// resolution list, undo and redo.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/crt/disk_write.h"
#include "editorhost/tests/fakes.h"
#include "testkit/child_run.h"
#include "platform/win32/msgbox.h"
#include "plugins/landrik/tests/panel_fixture.h"

namespace testing_landrik {
namespace {

TEST_F(LandrikPanelTest, CommandOneShowsAndHidesThePanel) {
  // Only the host calls with this prefix are kept. The position is taken from the first matching
  // op, so a missing op counts as ops.size().
  const std::vector<std::string> ops = OpsFrom(0, "IEditorApp::");
  auto at = [&](const std::string& op) { return std::find(ops.begin(), ops.end(), op) - ops.begin(); };
  EXPECT_LT(at("IEditorApp::BroadcastEvent"), at("IEditorApp::ShowPluginView"));
  EXPECT_EQ(host->PluginView(), view);
  // Filled once: two columns, the resolutions, every brush control off.
  view->OnUpdate(nullptr, 0, nullptr);
  view->OnUpdate(nullptr, 0, nullptr);
  EXPECT_GT(view->Attributes().GetColumnWidth(1), 0);
  // Column 2 stays hidden with width 0, while column 1 is visible.
  EXPECT_EQ(view->Attributes().GetColumnWidth(2), 0);
  EXPECT_EQ(view->ResolutionCombo().GetCount(), 8);
  // Before any brush the brush edits and the attribute list are disabled. Undo is already enabled.
  EXPECT_FALSE(::IsWindowEnabled(Control(IDC_EDIT_POWER)->m_hWnd));
  EXPECT_FALSE(::IsWindowEnabled(view->Attributes().m_hWnd));
  EXPECT_TRUE(::IsWindowEnabled(Control(IDC_UNDO)->m_hWnd));

  // Making a brush current enables every brush control and the attribute list.
  UseBrush("BlurFunction");
  for (int id : {IDC_BITMAP, IDC_EDIT_POWER, IDC_SPIN_HARDNESS, IDC_SLIDER_EXTENT, IDC_MASK, IDC_MASK_BROWSE})
    EXPECT_TRUE(::IsWindowEnabled(Control(id)->m_hWnd)) << id;
  EXPECT_TRUE(::IsWindowEnabled(view->Attributes().m_hWnd));
  struct Tool {
    int id;
    int checked;
  } tools[] = {{IDC_TOOL_BLUR, 1},     {IDC_TOOL_POINT_HEIGHT, 0}, {IDC_TOOL_RELATIVE_HEIGHT, 0},
               {IDC_TOOL_SET_HEIGHT, 0}, {IDC_TOOL_POSTERIZE, 0},  {IDC_TOOL_RAMP, 0}};
  // Only the tool button matching the current brush's function is checked.
  for (const Tool& t : tools) EXPECT_EQ(Control(t.id)->SendMessage(BM_GETCHECK), t.checked) << t.id;

  // The same command issued a second time hides the panel. The plug-in forgets it, and the host
  // hides the view exactly once.
  plugin().OnCommand(3, CMD_TERRAIN_PANEL);
  EXPECT_EQ(plugin().Panel(), nullptr);
  EXPECT_EQ(host->PluginView(), nullptr);
  EXPECT_EQ(Count("IEditorApp::HidePluginView"), 1u);
  UseBrush("RampFunction");  // no panel: nothing to refresh
  // These calls carry no expectation. With the panel gone they only have to return.
  plugin().OnEvent(PLUGIN_EVENT_LEVEL_LOADED, nullptr);
  plugin().OnCommand(3, CMD_APPLY_PICKED_HEIGHT);
}

TEST_F(LandrikPanelTest, EditsClampTheirValueIntoTheBrushAndSlider) {
  ILandrikBrush* brush = UseBrush("RelativeHeightFunction");
  struct Case {
    int edit;
    const char* typed;
    const char* shown;
    // A member pointer to the getter lets one table check every field; it is called as
    // (brush->*get)().
    float (ILandrikBrush::*get)();
    float value;
    CSliderCtrl* slider;
    int position;
  } cases[] = {
      {IDC_EDIT_POWER, "1.7", "1", &ILandrikBrush::GetPower, 1.0f, &view->PowerSlider(), 100},
      {IDC_EDIT_POWER, "0.25", "0.25", &ILandrikBrush::GetPower, 0.25f, &view->PowerSlider(), 25},
      {IDC_EDIT_DENSITY, "250", "100", &ILandrikBrush::GetUsageDensity, 100.0f, &view->DensitySlider(), 100},
      {IDC_EDIT_HARDNESS, "-3", "0", &ILandrikBrush::GetHardness, 0.0f, &view->HardnessSlider(), 0},
      {IDC_EDIT_HARDNESS, "0.5", "0.5", &ILandrikBrush::GetHardness, 0.5f, &view->HardnessSlider(), 50},
      {IDC_EDIT_FADE, "2e6", "1e+06", &ILandrikBrush::GetFadeFactor, 1e6f, &view->FadeSlider(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.edit, c.typed);
    EXPECT_EQ(Text(c.edit), c.shown);
    EXPECT_FLOAT_EQ((brush->*c.get)(), c.value);
    EXPECT_EQ(c.slider->GetPos(), c.position);
  }
  // Valid numbers raise no message box, even when they are clamped.
  EXPECT_TRUE(headless::MessageBoxes().empty());

  // A text that is no number: the prompt, nothing changed.
  Type(IDC_EDIT_POWER, "abc");
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Please enter a number.");
  EXPECT_FLOAT_EQ(brush->GetPower(), 0.25f);
  EXPECT_EQ(view->PowerSlider().GetPos(), 25);

  // Without a brush: the log line, nothing stored.
  plugin().SetCurrentBrush(nullptr);
  testkit::ClearDebugOutput();
  Type(IDC_EDIT_POWER, "0.75");
  Type(IDC_EDIT_HARDNESS, "0.75");
  EXPECT_EQ(testkit::DebugOutput(),
            "[CLandrikView::OnChangeEditPower] no current brush\r\n"
            "[CLandrikView::OnEnChangeEditHardness] no current brush\r\n");
  EXPECT_FLOAT_EQ(brush->GetPower(), 0.25f);
}

// A typed value that is no finite number never reaches the brush: each
// field keeps the brush's value.
TEST_F(LandrikPanelTest, NonFiniteTypedValuesAreRefused) {
  ILandrikBrush* brush = UseBrush("RelativeHeightFunction");
  // The values are set on the brush directly and not through the edits. EXPECT_EQ below is exact
  // because a refused value must leave these bits unchanged.
  brush->SetPower(0.5f);
  brush->SetUsageDensity(2.0f);
  brush->SetFadeFactor(30.0f);
  brush->SetHardness(0.25f);
  brush->SetExtent(400.0f);
  plugin().SetCurrentBrush(brush);
  struct Case {
    int edit;
    const char* typed;
    float (ILandrikBrush::*get)();
    float kept;
  } cases[] = {
      {IDC_EDIT_EXTENT, "1e39", &ILandrikBrush::GetExtent, 400.0f},
      {IDC_EDIT_POWER, "nan", &ILandrikBrush::GetPower, 0.5f},
      {IDC_EDIT_HARDNESS, "inf", &ILandrikBrush::GetHardness, 0.25f},
      {IDC_EDIT_DENSITY, "-inf", &ILandrikBrush::GetUsageDensity, 2.0f},
      {IDC_EDIT_FADE, "1e40", &ILandrikBrush::GetFadeFactor, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.edit, c.typed);
    EXPECT_EQ((brush->*c.get)(), c.kept);
  }
}

TEST_F(LandrikPanelTest, FadeAndExtentSlidersSpanAQuarterOfTheTerrain) {
  ILandrikBrush* brush = UseBrush("RelativeHeightFunction");
  // No terrain: positions 0, moving stores 0.
  Type(IDC_EDIT_FADE, "100");
  EXPECT_EQ(view->FadeSlider().GetPos(), 0);
  driver.DragSlider(&view->FadeSlider(), 500);
  EXPECT_EQ(brush->GetFadeFactor(), 0.0f);
  EXPECT_EQ(Text(IDC_EDIT_FADE), "0");

  // A size of -1000 spans 1000, so both sliders cover 0 to 250 over positions 0 to 32000. Fade 100
  // maps to 100 / 250 x 32000 = 12800.
  MakeTerrain(-1000);  // |x| counts
  Type(IDC_EDIT_FADE, "100");
  EXPECT_EQ(view->FadeSlider().GetPos(), 12800);
  // Position 32000 is the slider's end, which maps to a fade factor of 250.
  driver.DragSlider(&view->FadeSlider(), 32000);
  EXPECT_FLOAT_EQ(brush->GetFadeFactor(), 250.0f);
  EXPECT_EQ(Text(IDC_EDIT_FADE), "250");
  // The position clamps to 32000 while the brush keeps 1e30 unchanged.
  Type(IDC_EDIT_EXTENT, "1e30");  // far past the slider: its end, no overflow
  EXPECT_EQ(view->ExtentSlider().GetPos(), 32000);
  EXPECT_FLOAT_EQ(brush->GetExtent(), 1e30f);
  // Position 1280 maps to 1280 / 32000 x 250 = 10.
  driver.DragSlider(&view->ExtentSlider(), 1280);
  EXPECT_FLOAT_EQ(brush->GetExtent(), 10.0f);
}

TEST_F(LandrikPanelTest, UpDownsAndSliderKeysStepTheValues) {
  ILandrikBrush* brush = UseBrush("RelativeHeightFunction");
  struct Spin {
    int edit, spin;
    const char* start;
    bool up;
    float (ILandrikBrush::*get)();
    float value;
  } spins[] = {
      {IDC_EDIT_POWER, IDC_SPIN_POWER, "0.5", true, &ILandrikBrush::GetPower, 0.51f},
      {IDC_EDIT_HARDNESS, IDC_SPIN_HARDNESS, "0.5", true, &ILandrikBrush::GetHardness, 0.51f},
      {IDC_EDIT_HARDNESS, IDC_SPIN_HARDNESS, "0.5", false, &ILandrikBrush::GetHardness, 0.49f},
      {IDC_EDIT_DENSITY, IDC_SPIN_DENSITY, "3", false, &ILandrikBrush::GetUsageDensity, 2.0f},
      {IDC_EDIT_FADE, IDC_SPIN_FADE, "0", true, &ILandrikBrush::GetFadeFactor, 1.0f},
      {IDC_EDIT_POWER, IDC_SPIN_POWER, "1", true, &ILandrikBrush::GetPower, 1.0f},  // clamped
  };
  for (const Spin& s : spins) {
    SCOPED_TRACE(s.spin);
    Type(s.edit, s.start);
    // With the up flag, y 2 clicks the upper arrow and y 16 the lower one.
    driver.Click(Control(s.spin), 4, s.up ? 2 : 16);
    EXPECT_FLOAT_EQ((brush->*s.get)(), s.value);
  }

  // The slider has moved already when the panel applies the code again.
  struct Key {
    const char* power;
    int page, key;
    float value;
  } keys[] = {
      {"0.1", 20, VK_RIGHT, 0.12f}, {"0.1", 20, VK_LEFT, 0.08f}, {"0.03", 5, VK_PRIOR, 0.0f},
      {"0.9", 5, VK_NEXT, 1.0f},    {"0.5", 20, VK_HOME, 0.0f},  {"0.5", 20, VK_END, 1.0f},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(k.key);
    Type(IDC_EDIT_POWER, k.power);
    // The page size is set on the slider itself, so only Page Up and Page Down use it.
    view->PowerSlider().SetPageSize(k.page);
    driver.SetFocus(&view->PowerSlider());
    driver.KeyDown(k.key);
    driver.Pump();
    EXPECT_FLOAT_EQ(brush->GetPower(), k.value);
    // The panel's own power value must follow the brush.
    EXPECT_FLOAT_EQ(view->Power(), k.value);
  }
  // Position 77 stores 0.77 and echoes it into the edit.
  driver.DragSlider(&view->PowerSlider(), 77);
  EXPECT_FLOAT_EQ(brush->GetPower(), 0.77f);
  EXPECT_EQ(Text(IDC_EDIT_POWER), "0.77");

  plugin().SetCurrentBrush(nullptr);
  testkit::ClearDebugOutput();
  driver.DragSlider(&view->PowerSlider(), 10);
  // With no current brush, one drag reaches OnHScroll three times, and each call logs its line.
  EXPECT_EQ(testkit::DebugOutput(), "[CLandrikView::OnHScroll] no current brush\r\n"
                                    "[CLandrikView::OnHScroll] no current brush\r\n"
                                    "[CLandrikView::OnHScroll] no current brush\r\n");
}

TEST_F(LandrikPanelTest, ToolButtonsStartAndStopTools) {
  MakeTerrain(64);
  testfakes::Owner owner;
  // A mode owned by another owner type is registered so the last case can activate it.
  owner.type = 99;
  testfakes::Mode other(owner);
  const int otherId = host->modes().RegisterMode(&other, 99);
  struct Case {
    int button;
    const char* current;  // null: none
    // When set, the flag means the plug-in's terraforming mode is active.
    bool terraforming;
  } cases[] = {
      {IDC_TOOL_RELATIVE_HEIGHT, "RelativeHeightFunction", true},
      {IDC_TOOL_RELATIVE_HEIGHT, nullptr, false},  // the pressed tool again: stopped
      {IDC_TOOL_BLUR, "BlurFunction", true},
      {IDC_TOOL_RAMP, "RampFunction", true},  // another tool while active
      {-1, "SetHeightFunction", true},         // another plug-in's mode active: restarted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current ? c.current : "none");
    // The -1 row first activates the other mode, so the press must switch back to terraforming.
    if (c.button == -1) {
      UseBrush("SetHeightFunction");
      ASSERT_TRUE(host->modes().ActivateMode(otherId, 0));
      Press(IDC_TOOL_SET_HEIGHT);
    } else {
      Press(c.button);
    }
    ILandrikBrush* current = plugin().CurrentBrush();
    EXPECT_EQ(current ? std::string(current->GetFunctionName()) : "none", c.current ? c.current : "none");
    EXPECT_EQ(plugin().IsTerraforming(), c.terraforming);
    // After each press only the button of the current brush is checked. With no brush, none is.
    const std::pair<int, const char*> buttons[] = {{IDC_TOOL_BLUR, "BlurFunction"},
                                                   {IDC_TOOL_RAMP, "RampFunction"},
                                                   {IDC_TOOL_RELATIVE_HEIGHT, "RelativeHeightFunction"},
                                                   {IDC_TOOL_SET_HEIGHT, "SetHeightFunction"}};
    for (const auto& b : buttons)
      EXPECT_EQ(Control(b.first)->SendMessage(BM_GETCHECK) == BST_CHECKED,
                c.current && std::string(c.current) == b.second)
          << b.second;
  }
  testkit::ClearDebugOutput();
  // Calls with no expectation: a null sender and switching off with the other mode active must
  // both return.
  view->ToolClicked(nullptr);
  plugin().EnableTerraforming(false);
  host->modes().DeactivateMode(0);
}

TEST_F(LandrikPanelTest, ChosenPresetIsCopiedIntoTheWorkingBrush) {
  MakeTerrain(64);
  ILandrikBrush* working = UseBrush("SetHeightFunction");
  Type(IDC_EDIT_POWER, "0.4");
  // The queued answer accepts the name prompt with "mine" when the add button asks for it.
  host->inputAnswers.push_back({true, "mine"});
  Press(IDC_ADD_TO_DEFINED);
  ASSERT_EQ(view->PresetList().GetCount(), 1);
  EXPECT_EQ(view->PresetList().GetText(0), "mine");
  // The list row's data is the library's brush object itself, the first in Predefined().
  auto* preset = static_cast<ILandrikBrush*>(view->PresetList().GetItemDataPtr(0));
  ASSERT_EQ(preset, plugin().Brushes().Predefined().front());

  UseBrush("BlurFunction");
  // A click at (4, 4) selects the first row and copies that preset into a new working brush.
  driver.Click(&view->PresetList(), 4, 4);
  ILandrikBrush* current = plugin().CurrentBrush();
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current, preset);
  // The current brush is neither the preset nor the earlier working brush, so later edits cannot
  // reach the library entry.
  EXPECT_NE(current, working);  // the working brush was replaced by a copy
  EXPECT_STREQ(current->GetFunctionName(), "SetHeightFunction");
  EXPECT_TRUE(plugin().IsTerraforming());
  EXPECT_EQ(Text(IDC_EDIT_POWER), "0.4");
  // Editing changes the copy only: the preset keeps 0.4.
  Type(IDC_EDIT_POWER, "0.9");
  EXPECT_FLOAT_EQ(current->GetPower(), 0.9f);
  EXPECT_FLOAT_EQ(preset->GetPower(), 0.4f);

  // SetCurSel sends no notification, so LBN_SELCHANGE is sent by hand. With no row selected the
  // brush is cleared and the mode stops.
  view->PresetList().SetCurSel(-1);
  view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIST_BRUSHES, LBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(view->PresetList().m_hWnd));
  EXPECT_EQ(plugin().CurrentBrush(), nullptr);
  EXPECT_FALSE(plugin().IsTerraforming());
}

TEST_F(LandrikPanelTest, SavingBrushesKeepsTheOldFileUntilTheNewOneIsWritten) {
  UseBrush("SetHeightFunction");
  host->inputAnswers.push_back({true, "mine"});
  Press(IDC_ADD_TO_DEFINED);
  const std::string file = Path("PredefinedBrushes.ini"), backup = Path("PredefinedBrushes__Copy.ini");
  struct Case {
    const char* old;  // null: no file
    int64_t failAfter;
    bool failCommit;  // the final sync fails
    // Failing rows are an injected write failure after 10 bytes, or a failing final sync, with or
    // without an old file.
    bool failed;
  } cases[] = {{nullptr, -1, false, false},
               {"old presets\n", -1, false, false},
               {"old presets\n", 10, false, true},
               {"old presets\n", -1, true, true},
               {nullptr, -1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.old ? c.old : "no file") + (c.failCommit ? " commit fails" : ""));
    std::remove(file.c_str());
    if (c.old) testkit::WriteFile(file, c.old);
    headless::ClearMessageBoxes();
    // Failures are injected only around the press and reset right after, so the file checks and
    // later cases run normally.
    headless::FailWritesAfter(c.failAfter);
    headless::FailCommits(c.failCommit);
    Press(IDC_SAVE_BRUSHES);
    headless::FailWritesAfter(-1);
    headless::FailCommits(false);
    // In every outcome no __Copy file is left behind.
    EXPECT_NE(access(backup.c_str(), F_OK), 0);
    if (c.failed) {
      ASSERT_EQ(headless::MessageBoxes().size(), 1u);
      EXPECT_EQ(headless::MessageBoxes()[0].text, "Failed to save brushes");
      // On failure the old content is intact, and when there was none, no file is created.
      if (c.old)
        EXPECT_EQ(testkit::ReadFile(file), c.old);
      else
        EXPECT_NE(access(file.c_str(), F_OK), 0);
    } else {
      EXPECT_TRUE(headless::MessageBoxes().empty());
      EXPECT_NE(testkit::ReadFile(file).find("\"mine\""), std::string::npos) << testkit::ReadFile(file);
    }
  }
}

// The saved file keeps the old one's permission bits.
TEST_F(LandrikPanelTest, SavingBrushesKeepsTheFilesMode) {
  UseBrush("SetHeightFunction");
  host->inputAnswers.push_back({true, "mine"});
  Press(IDC_ADD_TO_DEFINED);
  const std::string file = Path("PredefinedBrushes.ini");
  // These are octal permission values. st_mode & 0777 below keeps only the permission bits.
  for (mode_t mode : {0600, 0640, 0644}) {
    testkit::WriteFile(file, "old presets\n");
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    Press(IDC_SAVE_BRUSHES);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
    EXPECT_NE(testkit::ReadFile(file).find("\"mine\""), std::string::npos);
  }
}

// A library kept aside before a save keeps its permission bits.
TEST_F(LandrikPanelTest, LibraryKeptAsideKeepsItsMode) {
  const std::string file = Path("PredefinedBrushes.ini"), kept = Path("PredefinedBrushes__Unread.ini");
  // The file does not parse, so the library marks it unread, and the save first keeps it aside as
  // __Unread.
  testkit::WriteFile(file, "brush()\n{\n  brush_nme( \"hill\")\n}\n");
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  plugin().Brushes().ExtractPredefinedBrushesFromFile(".\\PredefinedBrushes.ini");
  ASSERT_TRUE(plugin().Brushes().PresetsFileUnread());
  Press(IDC_SAVE_BRUSHES);
  struct stat st;
  // The kept file carries the original's 0600 and not some default mode.
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A presets file kept as a link into another folder is saved there and
// stays a link. One that is no regular file (an endless device, a pipe, a
// folder) cannot be copied first: the save is refused before anything is
// written, and a copy left by an earlier save stays as it was.
TEST_F(LandrikPanelTest, SavingBrushesThroughLinksAndOverDevices) {
  UseBrush("SetHeightFunction");
  host->inputAnswers.push_back({true, "mine"});
  Press(IDC_ADD_TO_DEFINED);
  const std::string file = Path("PredefinedBrushes.ini"), backup = Path("PredefinedBrushes__Copy.ini");
  const std::string kept = Path("PredefinedBrushes__Unread.ini"), shared = Path("shared/brushes.ini");
  std::filesystem::create_directory(Path("shared"));
  // The brush's misspelled key makes the whole file fail to parse.
  const std::string broken = std::string(kBrushFileDeclarations) + "brush()\n{\n  brush_nme( \"hill\")\n}\n";
  struct Case {
    const char* name;
    std::function<void()> make;
    bool unread;  // the file did not parse at start-up
    bool saved;
  } cases[] = {
      {"link into another folder", [&] { std::filesystem::create_symlink("shared/brushes.ini", file); },
       false, true},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }, false, false},
      {"link to /dev/zero, unread", [&] { std::filesystem::create_symlink("/dev/zero", file); }, true, false},
      {"link to /dev/full", [&] { std::filesystem::create_symlink("/dev/full", file); }, false, false},
      {"pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }, false, false},
      {"folder", [&] { std::filesystem::create_directory(file); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again: the shared target holds old text with mode 0640, a stale backup
    // exists, and nothing is kept aside.
    testkit::WriteFile(shared, "old presets\n");
    ASSERT_EQ(chmod(shared.c_str(), 0640), 0);
    testkit::WriteFile(backup, "a copy an earlier save left");
    std::remove(kept.c_str());
    // In the unread case the file is parsed while still broken, so the save would try to keep it
    // aside. It is then replaced by the device link.
    if (c.unread) {
      testkit::WriteFile(file, broken);
      plugin().Brushes().ExtractPredefinedBrushesFromFile(".\\PredefinedBrushes.ini");
      ASSERT_TRUE(plugin().Brushes().PresetsFileUnread());
    }
    std::filesystem::remove_all(file);
    c.make();
    struct stat before;
    // lstat describes the link, pipe or folder itself, so comparing st_mode shows that its kind
    // survived the save.
    ASSERT_EQ(lstat(file.c_str(), &before), 0);
    headless::ClearMessageBoxes();
    headless::FailWritesAfter(1 << 20);  // a copy that runs on stops here, not at a full disk
    Press(IDC_SAVE_BRUSHES);
    headless::FailWritesAfter(-1);
    struct stat after;
    ASSERT_EQ(lstat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);  // the link, pipe or folder stays
    // Even in the unread case nothing is kept aside when the file is no regular file.
    EXPECT_NE(access(kept.c_str(), F_OK), 0);
    if (c.saved) {
      EXPECT_TRUE(headless::MessageBoxes().empty());
      EXPECT_NE(testkit::ReadFile(shared).find("\"mine\""), std::string::npos);
      struct stat st;
      ASSERT_EQ(stat(shared.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0640u);
      // A successful save also removes the stale backup from the earlier save.
      EXPECT_NE(access(backup.c_str(), F_OK), 0);
    } else {
      ASSERT_EQ(headless::MessageBoxes().size(), 1u);
      EXPECT_EQ(headless::MessageBoxes()[0].text, "Failed to save brushes");
      EXPECT_EQ(testkit::ReadFile(shared), "old presets\n");
      EXPECT_EQ(testkit::ReadFile(backup), "a copy an earlier save left");
    }
    // The shared folder holds only brushes.ini, so no temporary file is left next to the link
    // target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("shared")), {}), 1);
    // The unread mark is cleared so it cannot carry over into the next case.
    plugin().Brushes().ForgetUnreadPresetsFile();
  }
  std::filesystem::remove_all(file);
}

// A presets file that did not parse at start-up (its brushes never reached
// the library) is kept aside before the library is written; the next save
// writes as usual.
TEST_F(LandrikPanelTest, UnreadPresetsFileIsKeptAside) {
  const std::string file = Path("PredefinedBrushes.ini"), kept = Path("PredefinedBrushes__Unread.ini");
  // A hand edit's typo: a key nothing declares.
  const std::string broken =
      std::string(kBrushFileDeclarations) + "brush()\n{\n  brush_nme( \"hill\")\n  extent( 10.0 )\n}\n";
  testkit::WriteFile(file, broken);
  plugin().Brushes().ExtractPredefinedBrushesFromFile(".\\PredefinedBrushes.ini");
  // The broken file gives an empty library but is still marked unread.
  ASSERT_TRUE(plugin().Brushes().PresetsFileUnread());
  ASSERT_TRUE(plugin().Brushes().Predefined().empty());
  testkit::ClearDebugOutput();
  Press(IDC_SAVE_BRUSHES);
  EXPECT_TRUE(headless::MessageBoxes().empty());
  // The kept copy matches the broken file byte for byte, and the log names it.
  EXPECT_EQ(testkit::ReadFile(kept), broken);
  EXPECT_NE(testkit::DebugOutput().find("did not parse; kept as .\\PredefinedBrushes__Unread.ini"),
            std::string::npos)
      << testkit::DebugOutput();
  EXPECT_NE(testkit::ReadFile(file), broken);
  UseBrush("SetHeightFunction");
  host->inputAnswers.push_back({true, "mine"});
  Press(IDC_ADD_TO_DEFINED);
  Press(IDC_SAVE_BRUSHES);
  // The second save does not touch the kept copy; only the library file is rewritten.
  EXPECT_EQ(testkit::ReadFile(kept), broken);
  EXPECT_NE(testkit::ReadFile(file).find("\"mine\""), std::string::npos);
  // A library saved empty reads back as no brushes, not as a file that did not parse.
  testkit::WriteFile(file, kBrushFileDeclarations);
  plugin().Brushes().ExtractPredefinedBrushesFromFile(".\\PredefinedBrushes.ini");
  EXPECT_FALSE(plugin().Brushes().PresetsFileUnread());
}

TEST_F(LandrikPanelTest, ResolutionListOffersEightSizesAndSelectsTheTerrains) {
  struct Case {
    unsigned cells;
    int selected;
  } cases[] = {{256, 3}, {100, -1}, {32, 0}, {4096, 7}};
  for (const Case& c : cases) {
    MakeTerrain(64, c.cells);
    // The level-loaded event makes the panel read the new terrain's size again.
    plugin().OnEvent(PLUGIN_EVENT_LEVEL_LOADED, nullptr);
    CComboBox& combo = view->ResolutionCombo();
    ASSERT_EQ(combo.GetCount(), 8);
    const char* texts[] = {"33x33", "65x65", "129x129", "257x257", "513x513", "1025x1025", "2049x2049", "4097x4097"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(combo.GetLBText(i), texts[i]);
    EXPECT_EQ(combo.GetCurSel(), c.selected) << c.cells;
  }
  // A choice (as the runner's "choose" makes it) asks for that resolution.
  CComboBox& combo = view->ResolutionCombo();
  // The change is expected to ask the host once whether a plug-in is loaded.
  const size_t asked = Count("IEditorApp::IsPluginLoaded");
  combo.SetCurSel(1);
  view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COMBO_RESOLUTION, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(combo.m_hWnd));
  EXPECT_EQ(Count("IEditorApp::IsPluginLoaded"), asked + 1);
  // Refused (no "Environment" here): the list shows the size in force again.
  EXPECT_EQ(combo.GetCurSel(), 7);
  ASSERT_FALSE(headless::MessageBoxes().empty());
  EXPECT_EQ(headless::MessageBoxes().back().text,
            "The height map cannot be changed to 65x65: the plug-in Environment is necessary.");
}

// Choosing a preset first thing after start-up (no brush current yet)
// makes its brush current and the mode active, so the next stroke works.
TEST_F(LandrikPanelTest, FirstChoiceOfAPresetStartsTerraforming) {
  editorhost::Terrain* terrain = MakeTerrain(64);
  UseBrush("RelativeHeightFunction");
  host->inputAnswers.push_back({true, "raise"});
  Press(IDC_ADD_TO_DEFINED);
  ASSERT_EQ(view->PresetList().GetCount(), 1);
  // Back to the state after start-up: no brush, the mode off.
  plugin().SetCurrentBrush(nullptr);
  ASSERT_FALSE(plugin().IsTerraforming());
  driver.Click(&view->PresetList(), 4, 4);
  ASSERT_NE(plugin().CurrentBrush(), nullptr);
  EXPECT_STREQ(plugin().CurrentBrush()->GetFunctionName(), "RelativeHeightFunction");
  EXPECT_TRUE(plugin().IsTerraforming());
  IEditorModeManager* modes = host->GetModeManager();
  // A stroke at (32, 32) on the 64-wide terrain must change the height near the middle cell, which
  // starts at 100.
  const POINT p{32, 32};
  modes->OnMouseDown(0, 1, &p);
  modes->OnMouseMove(0, 1, &p, &p, &p);
  modes->OnMouseUp(0, 1, &p);
  EXPECT_NE(terrain->At(4, 4), 100.0f);
}

TEST_F(LandrikPanelTest, UndoRedoAndNormalsNeedATerrain) {
  testkit::ClearDebugOutput();
  // Without a terrain, Undo and Redo only log.
  Press(IDC_UNDO);
  Press(IDC_REDO);
  EXPECT_EQ(testkit::DebugOutput(),
            "[CLandrikView::OnButtonUndo] no terrain interface\r\n"
            "[CLandrikView::OnButtonRedo] no terrain interface\r\n");
  MakeTerrain(64);
  Press(IDC_AUTO_UPDATE);
  EXPECT_TRUE(plugin().NormalsAutoUpdate());
  // With auto update on, Undo and the update-normals button each add one UpdateNormals call.
  const size_t normals = Count("IEngineTerrain::UpdateNormals");
  Press(IDC_UNDO);
  Press(IDC_UPDATE_NORMALS);
  EXPECT_EQ(Count("IEngineTerrain::UpdateNormals"), normals + 2);
  Press(IDC_AUTO_UPDATE);
  EXPECT_FALSE(plugin().NormalsAutoUpdate());
}

}  // namespace
}  // namespace testing_landrik

namespace testing_landrik {
namespace {

// The module in the editor runner: the panel chooses the tool, a stroke
// raises the whole terrain, the panel's Undo and Redo take it back and again.
TEST_F(LandrikPluginTest, RunnerSculptsThroughThePanel) {
  // The script builds a terrain, opens the panel and clicks three panel controls by id. After the
  // stroke, the undo and the redo it writes the heights to files.
  std::string script = "data " + dir() +
                       "\n"
                       "terrain 64 1000 64 8 8 100\n"
                       "start\n"
                       "command Landrik 1\n"
                       "click panel 2132\n"
                       "mouse down 0 32 32\n"
                       "mouse move 0 32 32\n"
                       "mouse up 0 32 32\n"
                       "write-heights stroke.txt\n"
                       "click panel 2117\n"
                       "write-heights undone.txt\n"
                       "click panel 2118\n"
                       "write-heights redone.txt\n";
  std::filesystem::create_directories(Path("runner"));
  testkit::WriteFile(Path("runner/run.script"), script);
  // The child runs in the runner folder, so the script and the output files are relative to it.
  const testkit::ChildRun run = testkit::RunChild(Path("runner"), {EDITORHOST_RUN, "--script", "run.script", LANDRIK_PLUGIN});
  EXPECT_EQ(run.status, 0) << run.Report();
  // Builds 9 rows of 9 equal values separated by spaces, one more than the 8 cells each way.
  auto all = [](const std::string& value) {
    std::string row;
    for (int i = 0; i < 9; ++i) row += (i ? " " : "") + value;
    std::string rows;
    for (int i = 0; i < 9; ++i) rows += row + "\n";
    return rows;
  };
  // The stroke lifts every height from 100 to 600, Undo returns them to 100 and Redo restores 600.
  EXPECT_EQ(testkit::ReadFile(Path("runner/stroke.txt")), all("600")) << run.Report();
  EXPECT_EQ(testkit::ReadFile(Path("runner/undone.txt")), all("100"));
  EXPECT_EQ(testkit::ReadFile(Path("runner/redone.txt")), all("600"));
  // The attribute list found its state images in the shipped editor data.
  EXPECT_EQ(run.log.find("unable to load bitmap file state.png"), std::string::npos) << run.Report();
}

// "Save brushes" in the editor runner: through a link into another folder
// the file there is saved and the link stays; a link to an endless device
// is refused with the message, and nothing is written.
TEST_F(LandrikPluginTest, RunnerSavesBrushesThroughALinkAndRefusesAnEndlessOne) {
  const std::string script =
      "start\n"
      "command Landrik 1\n"
      "click panel 2120\n";
  std::filesystem::create_directories(Path("runner"));
  std::filesystem::create_directories(Path("shared"));
  testkit::WriteFile(Path("runner/run.script"), script);
  const std::string file = Path("runner/PredefinedBrushes.ini"), shared = Path("shared/brushes.ini");
  const struct {
    const char* to;
    bool saved;
  } cases[] = {{"../shared/brushes.ini", true}, {"/dev/zero", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    testkit::WriteFile(shared, "old presets\n");
    std::filesystem::remove(file);
    std::filesystem::create_symlink(c.to, file);
    // Files of at most 2 MB (ulimit counts 512-byte blocks): a copy that runs
    // on ends the run rather than filling the disk.
    const testkit::ChildRun run =
        testkit::RunChild(Path("runner"), {"/bin/sh", "-c", "ulimit -f 4096 && exec \"$0\" \"$@\"",
                                           EDITORHOST_RUN, "--script", "run.script", LANDRIK_PLUGIN});
    EXPECT_EQ(run.status, 0) << run.Report();
    // In both cases the link still points where it did.
    EXPECT_EQ(std::filesystem::read_symlink(file), c.to);
    EXPECT_EQ(run.err.find("Failed to save brushes") != std::string::npos, !c.saved) << run.Report();
    if (c.saved)
      EXPECT_EQ(testkit::ReadFile(shared).rfind(kBrushFileDeclarations, 0), 0u) << testkit::ReadFile(shared);
    else
      EXPECT_EQ(testkit::ReadFile(shared), "old presets\n");
    EXPECT_FALSE(testkit::PathExists(Path("runner/PredefinedBrushes__Copy.ini")));
    // Only brushes.ini exists in the shared folder, so nothing temporary was left there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("shared")), {}), 1);
  }
}

}  // namespace
}  // namespace testing_landrik
