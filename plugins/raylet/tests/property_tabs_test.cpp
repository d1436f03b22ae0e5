// The light, terrain and object tabs in the test editor: merging the
// selection, committing, the buttons and the lighting-model list.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "platform/crt/disk_write.h"
#include "platform/filesystem/filesystem.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/color_dialog.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/file_dialog.h"
#include "platform/win32/msgbox.h"
#include "plugins/raylet/editor_actions.h"
#include "plugins/raylet/light_spec_tab.h"
#include "plugins/raylet/lighting_model.h"
#include "plugins/raylet/object_lightmap_dlg.h"
#include "plugins/raylet/resources.h"
#include "plugins/raylet/terrain_lightmap_dlg.h"
#include "plugins/raylet/tests/raylet_fixture.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/controls/color_button.h"
#include "shared/controls/dv_controls.h"
#include "shared/plugin/pooled_list.h"

using editorhost::SceneObject;
using Raylet::CLightEdObject;
using Raylet::CPluginLParams;
using namespace Raylet;

namespace {

// Fixture for the property-tab tests. It records every action the plug-in hands to the host in
// `actions` instead of running it, resets the headless dialog queues around each test, and offers
// helpers that reach a tab's controls by dialog id. Because actions are only recorded here, a
// "Generate" press in most tests proves which request was built, not that anything was baked. The
// terrain tests below still see files written, so the watcher evidently does not stop the run.
class PropertyTabsTest : public testing_raylet::RayletTest {
 protected:
  // The base setup runs first, so the host exists before the watcher is installed on it.
  void SetUp() override {
    RayletTest::SetUp();
    // The headless message-box, colour-dialog, file-dialog and modal-script queues are free
    // functions, so their state outlives a single test. Clearing them here keeps answers queued by
    // an earlier test from being consumed by this one.
    headless::ClearMessageBoxes();
    headless::ClearColorDialogs();
    headless::ClearFileDialogs();
    headless::ClearModalScripts();
    // Each action is flattened into an Action: the object list is copied cell by cell, and only
    // the first byte of the parameter block is kept. That byte is what the object-generation
    // request carries, as the raytrace test further down checks.
    host->actionWatcher = [this](const char* name, CPooledList* objects, void* parameters) {
      Action action{name, {}, 0, {}};
      if (parameters) action.byte = *static_cast<unsigned char*>(parameters);
      for (CPooledListCell* cell = objects ? objects->GetHead() : nullptr; cell; cell = cell->next)
        action.objects.push_back(static_cast<IEngineObject*>(cell->value));
      // Only the terrain action's parameter block is an STerrainLightmapParams, so the full record
      // is copied for that name alone. For any other action, `terrain` stays value-initialised.
      if (action.name == "Generate terrain lightmap" && parameters)
        action.terrain = *static_cast<STerrainLightmapParams*>(parameters);
      actions.push_back(action);
    };
  }
  void TearDown() override {
    // A script left in the queue means a dialog the test expected never opened, so each test fails
    // here rather than passing silently.
    EXPECT_EQ(headless::PendingModalScripts(), 0u);
    headless::ClearMessageBoxes();
    headless::ClearColorDialogs();
    headless::ClearModalScripts();
    RayletTest::TearDown();
  }
  // Selects the objects and lets the plug-in add its tabs.
  void Show(const std::vector<SceneObject*>& objects) {
    // The selection must be set before AddPropertyTabs, because the tabs fill themselves from the
    // current selection.
    host->UserSelect(objects);
    plugin().AddPropertyTabs();
  }
  CWnd* Control(CWnd* tab, int id) {
    // A missing tab gives a null control and a non-fatal failure that names the id. The other
    // helpers build on this one.
    CWnd* control = tab ? tab->GetDlgItem(id) : nullptr;
    EXPECT_NE(control, nullptr) << id;
    return control;
  }
  std::string Text(CWnd* tab, int id) { return Control(tab, id)->GetWindowText(); }
  void SetText(CWnd* tab, int id, const char* text) { Control(tab, id)->SetWindowText(text); }
  void Press(CWnd* tab, int id) { driver.Click(Control(tab, id), 2, 2); }
  // BM_GETCHECK returns 0 for unchecked, 1 for checked and 2 for the indeterminate state. The
  // tests use 2 to mean the selected objects disagree.
  int Check(CWnd* tab, int id) { return static_cast<int>(Control(tab, id)->SendMessage(BM_GETCHECK)); }
  bool Enabled(CWnd* tab, int id) { return IsWindowEnabled(Control(tab, id)->m_hWnd) != FALSE; }
  CColorButton* Colour(CWnd* tab, int id) { return dynamic_cast<CColorButton*>(Control(tab, id)); }
  SceneObject* Model(const char* name, SceneObject* parent = nullptr, const char* path = "models/box.3da") {
    SceneObject* object = Add(name, "Model", editorhost::KIND_MODEL, parent);
    object->model.path = path;
    return object;
  }
  // Passing true asks Get to create the parameter record when the object has none yet, so tests
  // can write fields straight away.
  CPluginLParams* Params(SceneObject* object) { return CPluginLParams::Get(object, true); }
  std::vector<SceneObject*> Lights(SceneObject* object) {
    std::vector<SceneObject*> lights;
    // Only children whose class name is "LightEditorObject" count, so models and groups nested
    // under the object are skipped.
    for (IEngineObject* child = object->GetFirstChild(); child; child = child->GetNextSibling())
      if (std::string(child->GetClassName()) == "LightEditorObject") lights.push_back(static_cast<SceneObject*>(child));
    return lights;
  }
  std::vector<std::string> MessageTexts() {
    // Collects the texts of every box shown since the last ClearMessageBoxes, in the order they
    // appeared.
    std::vector<std::string> texts;
    for (const auto& box : headless::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  // One recorded host action: its name, the objects it was given, the first byte of its
  // parameters, and a copy of the terrain parameters when it is the terrain action.
  struct Action {
    std::string name;
    std::vector<IEngineObject*> objects;
    unsigned char byte;
    STerrainLightmapParams terrain;
  };
  std::vector<Action> actions;
  ui::Driver driver;
};

// --- Light tab ------------------------------------------------------------------------

TEST_F(PropertyTabsTest, LightTabMergesAndKeepsMixedFields) {
  CLightEdObject* red = AddLight(nullptr, LIGHT_OMNI);
  CLightEdObject* green = AddLight(nullptr, LIGHT_OMNI);
  const float r[4] = {1, 0, 0, 1}, g[4] = {0, 1, 0, 1};
  red->SetColor(r);
  green->SetColor(g);
  red->range = 100;
  green->range = 200;
  green->enabled = 0;
  // Red and green differ in colour, range and enabled state but share the omni type and
  // attenuation. This lets one tab show both merged and mixed fields.
  Show({static_cast<SceneObject*>(red->object), static_cast<SceneObject*>(green->object)});
  CWnd* tab = plugin().LightTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_FALSE(host->propertyTabs.empty());
  EXPECT_EQ(host->propertyTabs.back().title, "Light");
  // A mixed colour leaves the colour button undefined, and a mixed range leaves the range text
  // empty.
  EXPECT_TRUE(Colour(tab, IDC_BUTTON_LIGHT_COLOR)->IsUndefined());
  EXPECT_EQ(Text(tab, IDC_EDIT_RANGE), "");
  EXPECT_EQ(Text(tab, IDC_EDIT_HOTSPOT), "");  // omni
  EXPECT_FALSE(Enabled(tab, IDC_EDIT_HOTSPOT));
  // The enabled check is indeterminate (2) because the two lights disagree. Attenuation is plainly
  // checked because they agree.
  EXPECT_EQ(Check(tab, IDC_CHECK_ENABLED), 2);
  EXPECT_EQ(Check(tab, IDC_CHECK_ATTENUATION), 1);
  EXPECT_FALSE(Enabled(tab, IDC_BUTTON_CLEAR_MODEL_FLAG));

  EXPECT_FALSE(plugin().UpdatePropertyTabs());  // no object tab for lights
  // A commit with mixed fields left untouched writes nothing: each light keeps its own colour,
  // range and enabled flag.
  EXPECT_EQ(red->colour[0], 1.0f);
  EXPECT_EQ(green->colour[1], 1.0f);
  EXPECT_EQ(red->range, 100.0f);
  EXPECT_EQ(green->range, 200.0f);
  EXPECT_EQ(red->enabled, 1);
  EXPECT_EQ(green->enabled, 0);

  // A chosen colour reaches both at the next commit.
  headless::QueueColorDialogAnswer(true, RGB(0, 0, 255));
  Press(tab, IDC_BUTTON_LIGHT_COLOR);
  ASSERT_EQ(headless::ColorDialogs().size(), 1u);
  EXPECT_TRUE(headless::ColorDialogs()[0].flags & CC_FULLOPEN);
  // The colour dialog alone does not change the lights; the new colour lands only when the tab is
  // committed.
  EXPECT_EQ(red->colour[2], 0.0f);
  plugin().UpdatePropertyTabs();
  // RGB(0,0,255) becomes {0, 0, 1} and alpha stays 1 on both lights, overwriting red's and green's
  // different colours alike.
  for (CLightEdObject* light : {red, green}) {
    EXPECT_EQ(light->colour[2], 1.0f);
    EXPECT_EQ(light->colour[0], 0.0f);
    EXPECT_EQ(light->colour[3], 1.0f);
  }

  // An empty selection shows the range "0.00".
  plugin().LightTab()->FillFromSelection(nullptr);
  EXPECT_EQ(Text(tab, IDC_EDIT_RANGE), "0.00");
}

TEST_F(PropertyTabsTest, LightTabClampsAnglesAndRefusesNonNumbers) {
  struct Case {
    const char* range;
    const char* hot;
    const char* fall;
    float lightFall;  // before the commit
    // Expected values after the commit. A trailing underscore keeps `range_` distinct from the
    // `range` text above.
    float range_, hotSpot, fallOff;
    bool refused;  // "Please enter a number." shown once
  };
  // A text that is not a finite number (or a negative range) leaves its value
  // as it was: range 7, hot spot 5, the light's fall off.
  const Case cases[] = {
      {"300", "10", "200", 90, 300, 10, 180, false},  // fall off at most 180
      {"300", "50", "40", 90, 300, 40, 40, false},    // hot spot at most the fall off
      {"300", "-5", "-1", 90, 300, 0, 0, false},
      {"nan", "nan", "nan", 90, 7, 5, 90, true},
      {"inf", "10", "-inf", 90, 7, 10, 90, true},
      {"1e39", "20", "12abc", 90, 7, 20, 90, true},
      {"-5", "", "", 30, 7, 5, 30, true},
      {"300", "50", "", 30, 300, 30, 30, false},  // mixed fall off: the light's own bounds the hot spot
      {"", "", "", 30, 7, 5, 30, false},          // empty texts change nothing
  };
  // Each case gets a fresh spot light with range 7 and hot spot 5, so no earlier case's values
  // carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.range) + "/" + c.hot + "/" + c.fall);
    CLightEdObject* light = AddLight(nullptr, LIGHT_SPOT);
    light->range = 7;
    light->hotSpot = 5;
    light->fallOff = c.lightFall;
    Show({static_cast<SceneObject*>(light->object)});
    CWnd* tab = plugin().LightTab();
    // A spot light's hot-spot field is enabled, unlike the omni case in the test above.
    EXPECT_TRUE(Enabled(tab, IDC_EDIT_HOTSPOT));
    SetText(tab, IDC_EDIT_RANGE, c.range);
    SetText(tab, IDC_EDIT_HOTSPOT, c.hot);
    SetText(tab, IDC_EDIT_FALLOFF, c.fall);
    // Cleared after the texts are set so that only boxes raised by this commit are counted.
    headless::ClearMessageBoxes();
    plugin().UpdatePropertyTabs();
    EXPECT_EQ(light->range, c.range_);
    EXPECT_EQ(light->hotSpot, c.hotSpot);
    EXPECT_EQ(light->fallOff, c.fallOff);
    // At most one box appears per commit, even when all three texts are refused, as in the "nan"
    // case.
    ASSERT_EQ(headless::MessageBoxes().size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(headless::MessageBoxes()[0].text, "Please enter a number.");
    }
  }
}

// Texels accepts a fraction, while samples must be a whole count. A refused field keeps its old
// value without blocking the other field: {"2", "-3"} ends with texels 2 and samples 2, and
// {"nan", "4"} ends with texels 3 and samples 4.
TEST_F(PropertyTabsTest, ObjectTabRefusesTypedValuesThatAreNotCounts) {
  struct Case {
    const char* texels;
    const char* samples;
    float texels_;
    int samples_;
    bool refused;
  };
  // Before each commit: texels 3, samples 2.
  const Case cases[] = {
      {"2.5", "6", 2.5f, 6, false}, {"nan", "4", 3, 4, true},         {"inf", "4", 3, 4, true},
      {"1e39", "4", 3, 4, true},    {"-1", "4", 3, 4, true},          {"2", "-3", 2, 2, true},
      {"2", "99999999999", 2, 2, true}, {"2", "4x", 2, 2, true},      {"", "", 3, 2, false},
  };
  SceneObject* model = Model("m");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.texels) + "/" + c.samples);
    // The values are reset before every case, because the previous case's commit may have changed
    // them.
    Params(model)->texels = 3;
    Params(model)->samples = 2;
    Show({model});
    CWnd* tab = plugin().ObjectTab();
    SetText(tab, IDC_EDIT_TEXELS, c.texels);
    SetText(tab, IDC_EDIT_SAMPLES, c.samples);
    headless::ClearMessageBoxes();
    plugin().UpdatePropertyTabs();
    EXPECT_EQ(Params(model)->texels, c.texels_);
    EXPECT_EQ(Params(model)->samples, c.samples_);
    ASSERT_EQ(headless::MessageBoxes().size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(headless::MessageBoxes()[0].text, "Please enter a number.");
    }
  }
}

TEST_F(PropertyTabsTest, LightTabTypeChangeAndModelFlag) {
  CLightEdObject* light = AddLight(nullptr, LIGHT_OMNI);
  CLightEdObject* model = AddLight(nullptr, LIGHT_OMNI);
  // Only the second light carries LIGHTING_MODEL_FLAG. It is left out of the first selection so
  // that the clear button starts out disabled.
  static_cast<SceneObject*>(model->object)->editorFlags |= LIGHTING_MODEL_FLAG;
  Show({static_cast<SceneObject*>(light->object)});
  CWnd* tab = plugin().LightTab();
  CWnd* combo = Control(tab, IDC_COMBO_TYPE);
  EXPECT_EQ(static_cast<CComboBox*>(combo)->GetCount(), 3);
  driver.ChooseComboItem(combo, 1);  // "Spot"
  // Switching an omni light to spot fills the two angle fields with "0.0" in the tab, before
  // anything is committed.
  EXPECT_EQ(Text(tab, IDC_EDIT_HOTSPOT), "0.0");
  EXPECT_EQ(Text(tab, IDC_EDIT_FALLOFF), "0.0");
  EXPECT_TRUE(Enabled(tab, IDC_EDIT_FALLOFF));
  SetText(tab, IDC_EDIT_FALLOFF, "60");
  plugin().UpdatePropertyTabs();
  EXPECT_EQ(light->type, LIGHT_SPOT);
  EXPECT_EQ(light->fallOff, 60.0f);
  Show({static_cast<SceneObject*>(light->object)});
  EXPECT_EQ(Text(tab, IDC_EDIT_FALLOFF), "60.0");
  driver.ChooseComboItem(combo, 0);  // "Omni"
  // Switching back to omni blanks and disables the fall-off field. The commit then keeps the
  // stored 60, because an empty text leaves a value alone.
  EXPECT_EQ(Text(tab, IDC_EDIT_FALLOFF), "");
  EXPECT_FALSE(Enabled(tab, IDC_EDIT_FALLOFF));
  plugin().UpdatePropertyTabs();
  EXPECT_EQ(light->type, LIGHT_OMNI);
  EXPECT_EQ(light->fallOff, 60.0f);

  // The clear button only with a model light; its request clears every selected light's flag.
  Show({static_cast<SceneObject*>(light->object), static_cast<SceneObject*>(model->object)});
  // The clear button becomes enabled as soon as any selected light carries the model flag.
  EXPECT_TRUE(Enabled(tab, IDC_BUTTON_CLEAR_MODEL_FLAG));
  EXPECT_EQ(Text(tab, IDC_COMBO_TYPE), "");
  plugin().UpdatePropertyTabs();
  // A commit by itself leaves the flag in place; only the button's request clears it.
  EXPECT_TRUE(static_cast<SceneObject*>(model->object)->editorFlags & LIGHTING_MODEL_FLAG);
  Press(tab, IDC_BUTTON_CLEAR_MODEL_FLAG);
  plugin().UpdatePropertyTabs();
  EXPECT_FALSE(static_cast<SceneObject*>(model->object)->editorFlags & LIGHTING_MODEL_FLAG);
}

// --- Object tab -----------------------------------------------------------------------

TEST_F(PropertyTabsTest, ObjectTabMergesAGroupThroughItsModels) {
  // The tab should merge the models inside the group, including those in a nested group, rather
  // than the group object itself.
  SceneObject* group = Add("group", "Group", editorhost::KIND_GROUP);
  SceneObject* a = Model("a", group);
  SceneObject* b = Model("b", group);
  SceneObject* nested = Add("nested", "Group", editorhost::KIND_GROUP, group);
  SceneObject* c = Model("c", nested);
  Params(a)->texels = 1.0f;
  // b's texels differ from a's and c's by 0.0000005, and b's ambient red is 0.0000004 against 0.
  // The tab still shows "1.00" and a defined colour, so differences this small count as agreement.
  Params(b)->texels = 1.0000005f;
  Params(c)->texels = 1.0f;
  for (SceneObject* m : {a, b, c}) Params(m)->samples = 2;
  Params(b)->useLightmaps = 0;
  Params(c)->castShadows = 0;  // only the nested model differs
  Params(b)->ambient[0] = 0.0000004f;

  Show({group});
  CWnd* tab = plugin().ObjectTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(host->propertyTabs.back().title, "Lighting");
  EXPECT_EQ(Text(tab, IDC_EDIT_TEXELS), "1.00");
  EXPECT_EQ(Text(tab, IDC_EDIT_SAMPLES), "2");
  EXPECT_EQ(Check(tab, IDC_CHECK_CAST_SHADOWS), 2);
  EXPECT_EQ(Check(tab, IDC_CHECK_USE_LIGHTMAPS), 2);
  // All three models share the same receive-shadows value, so the box shows a plain 0 rather than
  // the indeterminate 2.
  EXPECT_EQ(Check(tab, IDC_CHECK_RECEIVE_SHADOWS), 0);
  EXPECT_FALSE(Colour(tab, IDC_BUTTON_AMBIENT)->IsUndefined());
  EXPECT_TRUE(Enabled(tab, IDC_BUTTON_SAVE_MODEL));
  EXPECT_TRUE(Enabled(tab, IDC_BUTTON_LOAD_MODEL));
  EXPECT_TRUE(Enabled(tab, IDC_BUTTON_DELETE_LIGHTMAPS));

  SetText(tab, IDC_EDIT_SAMPLES, "4");
  // Clicking the unchecked box checks it. The commit then writes that value to every model, as
  // well as the new sample count.
  Press(tab, IDC_CHECK_RECEIVE_SHADOWS);
  EXPECT_TRUE(plugin().UpdatePropertyTabs());
  // The mixed fields, left as indeterminate, keep each model's own value: b keeps useLightmaps 0,
  // and c keeps castShadows 0.
  const int useLightmaps[] = {1, 0, 1}, castShadows[] = {1, 1, 0};
  int i = 0;
  for (SceneObject* m : {a, b, c}) {
    EXPECT_EQ(Params(m)->samples, 4);
    EXPECT_EQ(Params(m)->useLightmaps, useLightmaps[i]);
    EXPECT_EQ(Params(m)->castShadows, castShadows[i]);
    EXPECT_TRUE(m->flags & 0x1000);
    ++i;
  }
  // Nested was only created as a group and given no record, and the commit did not create one for
  // it.
  EXPECT_EQ(CPluginLParams::Get(nested, false), nullptr);  // groups themselves are not stored

  // A chosen ambient colour reaches every model at the commit.
  headless::QueueColorDialogAnswer(true, RGB(255, 0, 0));
  Press(tab, IDC_BUTTON_AMBIENT);
  plugin().UpdatePropertyTabs();
  for (SceneObject* m : {a, b, c}) EXPECT_EQ(Params(m)->ambient[0], 1.0f);

  // Two objects: no "Save"; none: no "Load" either.
  Show({a, b});
  EXPECT_FALSE(Enabled(tab, IDC_BUTTON_SAVE_MODEL));
  EXPECT_TRUE(Enabled(tab, IDC_BUTTON_LOAD_MODEL));
  // The two models selected here both had receive shadows switched on by the earlier commit, so
  // the box reads 1.
  EXPECT_EQ(Check(tab, IDC_CHECK_RECEIVE_SHADOWS), 1);
  Show({});
  EXPECT_FALSE(Enabled(tab, IDC_BUTTON_LOAD_MODEL));
}

TEST_F(PropertyTabsTest, ObjectTabGenerationRequestsAndJobList) {
  SceneObject* a = Model("a");
  SceneObject* b = Model("b");
  Params(b)->useLightmaps = 0;
  // The object tab's raytrace box starts from the terrain's value 0, not from objectRaytraceBoth.
  plugin().terrainRaytraceBoth = 0;  // the box shows the terrain's setting
  Show({a});
  CWnd* tab = plugin().ObjectTab();
  EXPECT_EQ(Check(tab, IDC_CHECK_RAYTRACE_BOTH), 0);
  // After this click, the box reads 1. The Generate press copies that into the request's parameter
  // byte and into objectRaytraceBoth.
  Press(tab, IDC_CHECK_RAYTRACE_BOTH);
  const int updates = host->updates;
  Press(tab, IDC_BUTTON_GENERATE);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].name, "Generate lightmaps for objects");
  EXPECT_EQ(actions[0].objects, std::vector<IEngineObject*>{a});
  EXPECT_EQ(actions[0].byte, 1);
  // One Generate press gives one views update.
  EXPECT_EQ(host->updates, updates + 1);
  EXPECT_EQ(plugin().objectRaytraceBoth, 1);

  // Answering No to the confirmation adds no action, so the count stays at 1.
  driver.AnswerMessageBox(IDNO);
  Press(tab, IDC_BUTTON_GENERATE_ALL);
  EXPECT_EQ(actions.size(), 1u);
  driver.AnswerMessageBox(IDYES);
  Press(tab, IDC_BUTTON_GENERATE_ALL);
  ASSERT_EQ(actions.size(), 2u);
  // The all-objects request leaves out b, whose useLightmaps is 0, and includes a.
  for (IEngineObject* object : actions[1].objects) EXPECT_NE(object, b);
  EXPECT_NE(std::find(actions[1].objects.begin(), actions[1].objects.end(), a), actions[1].objects.end());
  EXPECT_EQ(MessageTexts()[0], "Are You sure You want to generate lightmaps for all objects?");

  headless::ClearMessageBoxes();
  Press(tab, IDC_BUTTON_JOB_SELECTED);
  Press(tab, IDC_BUTTON_JOB_ALL);
  // Both job-list buttons show the same information box and send no action.
  ASSERT_EQ(headless::MessageBoxes().size(), 2u);
  for (const auto& box : headless::MessageBoxes()) {
    EXPECT_EQ(box.text, "Job list is not accessible");
    EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  }
}

TEST_F(PropertyTabsTest, ModelListAndSaveNumber) {
  // In this folder, only box_0 and box_2 are readable models of box.3da. box_x has no number,
  // boxy_9 belongs to another model, and box_5 is not a valid model file.
  ASSERT_EQ(_mkdir("models"), 0);
  SceneObject* box = Model("box");
  AddLight(box, LIGHT_OMNI);
  CLightingModel writer;
  ASSERT_TRUE(writer.Save("models/box_0.lmf", "zero", box));
  ASSERT_TRUE(writer.Save("models/box_2.lmf", "two", box));
  ASSERT_TRUE(writer.Save("models/box_x.lmf", "ex", box));
  ASSERT_TRUE(writer.Save("models/boxy_9.lmf", "other model", box));
  testkit::WriteFile(Path("models/box_5.lmf"), "corrupt");
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);

  Show({box});
  auto* list = static_cast<CListBox*>(Control(plugin().ObjectTab(), IDC_LIST_MODELS));
  // The list holds the two readable models in the order zero, two. Each item's data is the model's
  // file path.
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetText(0), "zero");
  EXPECT_EQ(list->GetText(1), "two");
  EXPECT_EQ(*static_cast<std::string*>(list->GetItemDataPtr(1)), "models/box_2.lmf");
  EXPECT_TRUE(headless::ListBoxRedraws(list->m_hWnd));

  host->inputAnswers.push_back({true, "six"});
  Press(plugin().ObjectTab(), IDC_BUTTON_SAVE_MODEL);
  // The new number is one above the highest number on disk, and the unreadable box_5 still counts.
  // With 0, 2 and 5 present, the save writes box_6.
  EXPECT_EQ(CLightingModel::GetLightingModelName("models/box_6.lmf"), "six");
  EXPECT_EQ(list->GetCount(), 3);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  // The save must leave the process's current folder as it found it.
  EXPECT_STREQ(after, before);
  const std::vector<std::string> ops = host->Ops();
  EXPECT_NE(std::find(ops.begin(), ops.end(), "IEditorApp::InputString"), ops.end());

  // A cancelled name writes nothing.
  Press(plugin().ObjectTab(), IDC_BUTTON_SAVE_MODEL);
  EXPECT_FALSE(testkit::PathExists(Path("models/box_7.lmf")));

  // Models of different 3DA files list nothing.
  SceneObject* cone = Model("cone", nullptr, "models/cone.3da");
  Show({box, cone});
  EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(PropertyTabsTest, SaveWithoutLightsAndTheFirstNumber) {
  ASSERT_EQ(_mkdir("models"), 0);
  SceneObject* bare = Model("bare");
  Show({bare});
  // With no lights attached, the save stops with a message before asking for a name; no input
  // answer was queued for it.
  Press(plugin().ObjectTab(), IDC_BUTTON_SAVE_MODEL);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No lights are attached to this object."});
  EXPECT_FALSE(testkit::PathExists(Path("models/box_0.lmf")));

  AddLight(bare, LIGHT_SPOT);
  host->inputAnswers.push_back({true, "first"});
  Press(plugin().ObjectTab(), IDC_BUTTON_SAVE_MODEL);
  // With no box_*.lmf files on disk, numbering starts at 0.
  EXPECT_EQ(CLightingModel::GetLightingModelName("models/box_0.lmf"), "first");
  // Saving marks each of the object's lights as a lighting-model light.
  for (SceneObject* light : Lights(bare)) EXPECT_TRUE(light->editorFlags & LIGHTING_MODEL_FLAG);
}

// With the data folder apart from the current folder, the models are listed,
// numbered, written and read under the data folder; a save that writes
// nothing tells the user.
TEST_F(PropertyTabsTest, ModelsLiveUnderTheDataFolderApart) {
  ASSERT_EQ(_mkdir("data"), 0);
  ASSERT_EQ(_mkdir("data/models"), 0);
  ASSERT_EQ(_mkdir("current"), 0);
  host->dataPath = Path("data");
  host->MountFolders();  // as the runner: the program folder, then the editor data
  // From here on, relative paths name the "current" folder, not the data folder. Each path a save
  // or load uses must therefore be built from the data folder.
  ASSERT_EQ(_chdir("current"), 0);
  SceneObject* box = Model("box");
  AddLight(box, LIGHT_OMNI);
  AddLight(box, LIGHT_SPOT);
  Show({box});
  auto* list = static_cast<CListBox*>(Control(plugin().ObjectTab(), IDC_LIST_MODELS));
  for (const char* name : {"first", "second"}) {
    host->inputAnswers.push_back({true, name});
    Press(plugin().ObjectTab(), IDC_BUTTON_SAVE_MODEL);
  }
  // Both saves succeeded and raised no box. Numbering went 0, then 1.
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(CLightingModel::GetLightingModelName(Path("data/models/box_0.lmf").c_str()), "first");
  EXPECT_EQ(CLightingModel::GetLightingModelName(Path("data/models/box_1.lmf").c_str()), "second");
  // Nothing is written relative to the current folder.
  EXPECT_FALSE(testkit::PathExists(Path("current/models")));
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetText(1), "second");
  EXPECT_EQ(*static_cast<std::string*>(list->GetItemDataPtr(1)), Path("data/models/box_1.lmf"));

  // A full disk and a model whose folder is missing: nothing is written and the user is told.
  struct Case {
    const char* model;
    int64_t failAfter;
    const char* path;
  };
  // failAfter 0 makes the first write fail, as a full disk would; -1 leaves writes working, as the
  // reset after the press shows. The second case instead fails because data/gone does not exist.
  for (const Case& c : {Case{"models/box.3da", 0, "data/models/box_2.lmf"},
                        Case{"gone/box.3da", -1, "data/gone/box_0.lmf"}}) {
    SCOPED_TRACE(c.model);
    box->model.path = c.model;
    Show({box});
    headless::ClearMessageBoxes();
    host->inputAnswers.push_back({true, "lost"});
    headless::FailWritesAfter(c.failAfter);
    Press(plugin().ObjectTab(), IDC_BUTTON_SAVE_MODEL);
    // The failure is switched off right after the press, so later steps and the teardown can
    // write.
    headless::FailWritesAfter(-1);
    EXPECT_FALSE(testkit::PathExists(Path(c.path)));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The lighting model could not be saved to " + Path(c.path) +
                                                       " (the log says why)."});
  }

  // No model file, and no number left: nothing is asked or written, the user is told.
  box->model.path = "";
  Show({box});
  headless::ClearMessageBoxes();
  Press(plugin().ObjectTab(), IDC_BUTTON_SAVE_MODEL);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "The lighting model could not be saved: the object has no model file."});
  box->model.path = "models/box.3da";
  // With a file numbered 2147483646 present, the save finds no number it can use, reports that and
  // writes nothing.
  testkit::WriteFile(Path("data/models/box_2147483646.lmf"), "");
  Show({box});
  headless::ClearMessageBoxes();
  Press(plugin().ObjectTab(), IDC_BUTTON_SAVE_MODEL);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The lighting model could not be saved: no model number is "
                                                     "left for " + Path("data/models/box") + "."});
  EXPECT_FALSE(testkit::PathExists(Path("data/models/box_2147483647.lmf")));
  // The placeholder is removed so that later loads see only box_0 and box_1.
  std::remove(Path("data/models/box_2147483646.lmf").c_str());

  // Loading reads them from there: the chosen entry and each object's own first model.
  SceneObject* chosen = Model("chosen");
  Show({chosen});
  ASSERT_EQ(list->GetCount(), 2);
  // One row down from the top selects the second entry, "second". Its two lights are then loaded
  // onto chosen.
  driver.Click(list, 2, headless::kListBoxItemHeight + 2);  // "second"
  Press(plugin().ObjectTab(), IDC_BUTTON_LOAD_MODEL);
  EXPECT_EQ(Lights(chosen).size(), 2u);
  SceneObject* own = Model("own");
  SceneObject* cone = Model("cone", nullptr, "models/cone.3da");
  // Own and cone use different model files, so the list is empty and each object loads its own
  // model_0 file. Own gets data/models/box_0.lmf; cone has no cone_0.lmf and is named in the
  // message.
  Show({own, cone});
  headless::ClearMessageBoxes();
  Press(plugin().ObjectTab(), IDC_BUTTON_LOAD_MODEL);
  EXPECT_EQ(Lights(own).size(), 2u);
  EXPECT_TRUE(Lights(cone).empty());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No lighting model was loaded onto:\ncone(" +
                                                     std::to_string(cone->id) + "): " +
                                                     Path("data/models/cone_0.lmf") + " does not exist\n"});
  // Restores the fixture's folder, which was changed by the earlier _chdir.
  ASSERT_EQ(_chdir(dir().c_str()), 0);
}

TEST_F(PropertyTabsTest, LoadChosenModelAndTheQuestion) {
  ASSERT_EQ(_mkdir("models"), 0);
  SceneObject* source = Model("source");
  AddLight(source, LIGHT_OMNI);
  AddLight(source, LIGHT_SPOT);
  CLightingModel writer;
  ASSERT_TRUE(writer.Save("models/box_0.lmf", "one", source));
  // The return value is not checked here. The list count of 2 below shows that the second save
  // succeeded.
  writer.Save("models/box_1.lmf", "two", source);
  SceneObject* first = Model("first");
  SceneObject* second = Model("second");

  Show({first, second});
  auto* list = static_cast<CListBox*>(Control(plugin().ObjectTab(), IDC_LIST_MODELS));
  ASSERT_EQ(list->GetCount(), 2);
  driver.Click(list, 2, headless::kListBoxItemHeight + 2);  // "two"
  EXPECT_EQ(list->GetCurSel(), 1);
  // The load keeps the selection it started with, and with no model lights on the targets yet, it
  // asks no question.
  Press(plugin().ObjectTab(), IDC_BUTTON_LOAD_MODEL);
  EXPECT_TRUE(headless::MessageBoxes().empty());
  ASSERT_EQ(Lights(first).size(), 2u);
  ASSERT_EQ(Lights(second).size(), 2u);
  EXPECT_TRUE(first->selected);  // the selection of before the load
  EXPECT_TRUE(second->selected);

  // Both have model lights now: the question, answered No, changes nothing.
  driver.AnswerMessageBox(IDNO);
  Press(plugin().ObjectTab(), IDC_BUTTON_LOAD_MODEL);
  const std::string question = "Several objects already have lighting models loaded,\nwhich will be lost:\nfirst(" +
                               std::to_string(first->id) + ")\nsecond(" + std::to_string(second->id) +
                               ")\nDo you wish to continue?";
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{question});
  EXPECT_EQ(Lights(first).size(), 2u);
  EXPECT_EQ(Lights(second).size(), 2u);

  // Answered Yes, each further Load replaces the model's lights: one model's
  // lights, their records with them, the lights of the objects' own kept.
  CLightEdObject* own = AddLight(first, LIGHT_OMNI);
  // Two reloads in a row show that each load removes the previous model's lights rather than
  // adding to them.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    std::vector<int> replaced;
    for (SceneObject* light : Lights(first))
      if (light != own->object) replaced.push_back(light->id);
    ASSERT_EQ(replaced.size(), 2u);
    headless::ClearMessageBoxes();
    driver.AnswerMessageBox(IDYES);
    Press(plugin().ObjectTab(), IDC_BUTTON_LOAD_MODEL);
    EXPECT_EQ(MessageTexts().size(), 1u);  // the question only
    ASSERT_EQ(Lights(first).size(), 3u);
    ASSERT_EQ(Lights(second).size(), 2u);
    EXPECT_EQ(Lights(first)[0], static_cast<SceneObject*>(own->object));
    for (const auto& object : scene().Objects())
      EXPECT_EQ(std::count(replaced.begin(), replaced.end(), object->id), 0) << object->id;
    // The plug-in's light records follow the scene: 2 on source, 3 on first (its own light plus 2
    // loaded) and 2 on second, giving 7.
    EXPECT_EQ(plugin().EditorLights().GetCount(), 2 + 3 + 2);  // the source's, first's and second's
    for (SceneObject* light : Lights(first)) EXPECT_NE(plugin().EditorLights().FindByObject(light), nullptr);
  }
  EXPECT_TRUE(first->selected);
  EXPECT_TRUE(second->selected);

  // Different models, no entry chosen: each object's own model_0.lmf.
  writer.Save("models/cone_0.lmf", "cone", source);
  SceneObject* cone = Model("cone", nullptr, "models/cone.3da");
  SceneObject* box = Model("box");
  Show({cone, box});
  // Cone and box use different files, so nothing can be chosen from the list.
  EXPECT_EQ(list->GetCount(), 0);
  // Each object falls back to its own number-0 file: models/cone_0.lmf and models/box_0.lmf.
  Press(plugin().ObjectTab(), IDC_BUTTON_LOAD_MODEL);
  EXPECT_EQ(Lights(cone).size(), 2u);
  EXPECT_EQ(Lights(box).size(), 2u);
}

// A Load that loads nothing says why, and the lights of the model loaded
// before stay.
TEST_F(PropertyTabsTest, ALoadThatLoadsNothingSaysWhy) {
  ASSERT_EQ(_mkdir("models"), 0);
  SceneObject* box = Model("box");
  SceneObject* bare = Model("bare", nullptr, "");
  AddLight(box, LIGHT_OMNI);
  CLightingModel writer;
  ASSERT_TRUE(writer.Save("models/box_0.lmf", "lamps", box));
  SceneObject* target = Model("target");
  Show({target});
  // This first load gives target one model light. Every failed load below must leave that light in
  // place.
  Press(plugin().ObjectTab(), IDC_BUTTON_LOAD_MODEL);
  ASSERT_EQ(Lights(target).size(), 1u);
  const std::string id = "(" + std::to_string(target->id) + "): ";
  const std::string nothing = "No lighting model was loaded onto:\n";
  struct Case {
    const char* what;
    std::string file;  // the bytes of models/box_0.lmf; empty: no file
    bool control;
    std::vector<SceneObject*> selection;
    std::string message;
    const char* log;  // a line the log must hold, or null
  };
  const Case cases[] = {
      {"missing", "", true, {target}, nothing + "target" + id + "models/box_0.lmf does not exist\n",
       "[CLightingModel::Load] cannot load model models/box_0.lmf\r\n"},
      {"damaged", "\x05\x00\x02\x00\x00\x00xy", true, {target},
       nothing + "target" + id + "models/box_0.lmf holds no light\n",
       "[CLightingModel::LoadModel] models/box_0.lmf holds no light\r\n"},
      {"no Control", "keep", false, {target}, nothing + "target" + id + "the \"Control\" plug-in is not loaded\n",
       nullptr},
      {"no model file", "keep", true, {bare},
       nothing + "bare(" + std::to_string(bare->id) + "): the object has no model file\n", nullptr},
  };
  // The bytes of the valid file, so that "keep" cases can restore it after earlier cases damaged
  // or removed it.
  const std::string good = testkit::ReadFile(Path("models/box_0.lmf"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed first, so an empty `file` really means the file does not exist.
    std::remove("models/box_0.lmf");
    if (!c.file.empty()) testkit::WriteFile(Path("models/box_0.lmf"), c.file == "keep" ? good : c.file);
    host->controlLoaded = c.control;
    Show(c.selection);
    headless::ClearMessageBoxes();
    testkit::ClearDebugOutput();
    // Target already has model lights, so the question comes first. Bare has none and is not
    // asked.
    if (c.selection[0] == target) driver.AnswerMessageBox(IDYES);  // the question about its lights
    Press(plugin().ObjectTab(), IDC_BUTTON_LOAD_MODEL);
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_EQ(MessageTexts().back(), c.message);
    if (c.log) {
      EXPECT_NE(testkit::DebugOutput().find(c.log), std::string::npos) << testkit::DebugOutput();
    }
    // Whatever failed, target still has only the one light from the first load.
    EXPECT_EQ(Lights(target).size(), 1u);
  }
  host->controlLoaded = true;
  // A group alone: no model object to load onto.
  Show({Add("group", "Group", editorhost::KIND_GROUP)});
  headless::ClearMessageBoxes();
  Press(plugin().ObjectTab(), IDC_BUTTON_LOAD_MODEL);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"No lighting model was loaded: no model object is selected."});
}

// --- Terrain tab ------------------------------------------------------------------------

TEST_F(PropertyTabsTest, TerrainTabSettingsAndGenerate) {
  SceneObject* level = host->NewLevel();
  plugin().terrainFileName = "maps/terrain.tga";
  plugin().useExtents = 0;
  plugin().terrainRaytraceBoth = 1;
  // The sun switch is set before Show, so the tab's check box reads 1.
  plugin().useSun = 1;  // OnNew keeps the sun switch of the test before
  plugin().extents[4] = 50;
  // The plug-in object lives for the process: what other tests changed goes back.
  plugin().useSun = 1;
  plugin().terrainWidth = plugin().terrainHeight = 512;
  Show({level});
  CWnd* tab = plugin().TerrainTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(host->propertyTabs.back().title, "Lighting");
  EXPECT_EQ(Text(tab, IDC_EDIT_FILE), "maps/terrain.tga");
  // The tab shows the stored width and height as integers.
  EXPECT_EQ(Text(tab, IDC_EDIT_WIDTH), "512");
  EXPECT_EQ(Check(tab, IDC_CHECK_RAYTRACE_BOTH), 1);
  EXPECT_EQ(Check(tab, IDC_CHECK_USE_SUN), 1);

  SetText(tab, IDC_EDIT_WIDTH, "256");
  // Unchecking the sun and typing a width are both committed by the Generate press, as the plug-in
  // fields below show.
  Press(tab, IDC_CHECK_USE_SUN);
  driver.OnNextModal([&](CDialog&) { driver.Advance(500); });  // the run's progress dialog
  Press(tab, IDC_BUTTON_GENERATE);
  EXPECT_EQ(plugin().terrainWidth, 256);
  EXPECT_EQ(plugin().useSun, 0);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].name, "Generate terrain lightmap");
  EXPECT_TRUE(actions[0].objects.empty());
  const STerrainLightmapParams& record = actions[0].terrain;
  EXPECT_EQ(record.fileName, "maps/terrain.tga");
  EXPECT_EQ(record.width, 256);
  EXPECT_EQ(record.height, 512);
  EXPECT_EQ(record.useSun, 0);
  // useExtents 0 asks for the whole terrain, so the extents are still passed along but not
  // applied.
  EXPECT_EQ(record.wholeTerrain, 1);
  EXPECT_EQ(record.raytraceBoth, 1);
  EXPECT_EQ(record.extents[4], 50.0f);

  // "...": a save dialog whose answer comes back relative to the program directory.
  headless::QueueFileDialogScript({{}, host->ProgramFolder() + "/lightmaps/t.tga", true});
  Press(tab, IDC_BUTTON_BROWSE);
  ASSERT_EQ(headless::FileDialogs().size(), 1u);
  EXPECT_FALSE(headless::FileDialogs()[0].open);
  EXPECT_EQ(headless::FileDialogs()[0].filter, "Lightmap files (*.tga)|*.tga||");
  EXPECT_TRUE(headless::FileDialogs()[0].flags & OFN_OVERWRITEPROMPT);
  EXPECT_EQ(Text(tab, IDC_EDIT_FILE), "lightmaps/t.tga");
  plugin().UpdatePropertyTabs();
  EXPECT_EQ(plugin().terrainFileName, "lightmaps/t.tga");

  // The sun colour goes to the level too.
  host->scene().levelEnvironment = SLevelEnvironment{{0, -1, 0}, {1, 1, 1}};
  headless::QueueColorDialogAnswer(true, RGB(255, 0, 51));
  Press(tab, IDC_BUTTON_SUN);
  // RGB(255, 0, 51) becomes {1, 0, 0.2}; the blue part is 51/255. The level environment receives
  // the same value.
  EXPECT_EQ(plugin().sunColour[2], 51 / 255.0f);
  EXPECT_EQ(host->scene().levelEnvironment->sunColour[2], 51 / 255.0f);
}

TEST_F(PropertyTabsTest, TerrainTabGenerateWritesTheWholeTerrain) {
  ASSERT_TRUE(FS_add_source("", 0, 0, 0));
  SceneObject* level = host->NewLevel();
  host->scene().CreateTerrain(4, 4, 100, 10, 100, 0);
  host->scene().levelEnvironment = SLevelEnvironment{{0, 1, 0}, {0.5f, 0.25f, 0.125f}};
  plugin().terrainFileName = "lit.tga";
  plugin().useExtents = 0;
  plugin().useSun = 1;
  // These extents would cover only a small corner; useExtents 0 means they must be ignored.
  const float corner[6] = {0, 0, 0, 10, 0, 10};  // not used: the whole terrain is asked for
  std::copy(corner, corner + 6, plugin().extents);
  Show({level});
  CWnd* tab = plugin().TerrainTab();
  ASSERT_NE(tab, nullptr);
  SetText(tab, IDC_EDIT_WIDTH, "256");
  // A 256 by 2 image keeps the check cheap while still covering every texel.
  SetText(tab, IDC_EDIT_HEIGHT, "2");
  driver.OnNextModal([&](CDialog&) { driver.Advance(500); });
  Press(tab, IDC_BUTTON_GENERATE);
  EXPECT_EQ(host->lastActionResult, 1);

  std::unique_ptr<CRawImage> image(CImageLib::Load("lit.tga"));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->format, IMG_R8G8B8);
  EXPECT_EQ(image->width, 256u);
  EXPECT_EQ(image->height, 2u);
  const uint8_t* texel = image->levels[0][0];
  int lit = 0;
  // Every texel must read 31, 63, 127. These are 0.125, 0.25 and 0.5 times 255, rounded down, in
  // reverse order of the sun colour's components.
  for (unsigned i = 0; i < 256 * 2; ++i) lit += texel[3 * i] == 31 && texel[3 * i + 1] == 63 && texel[3 * i + 2] == 127;
  EXPECT_EQ(lit, 256 * 2) << int(texel[0]) << "," << int(texel[1]) << "," << int(texel[2]);
  EXPECT_TRUE(host->failures.empty());
}

// "..." then "Generate": the file lands where the user chose, with the
// program folder and the current folder at different depths.
TEST_F(PropertyTabsTest, TerrainFileLandsWhereChosen) {
  struct Case {
    const char* program;
    const char* current;
    const char* chosen;
    const char* shown;
  };
  // In the first case the chosen file sits beside program folder p, so the tab shows
  // "../maps/one.tga". In the third case it lies under a/b/c and shows as "lm/three.tga".
  for (const Case& c : {Case{"p", ".", "maps/one.tga", "../maps/one.tga"},
                        Case{".", "x/y/z", "maps/two.tga", "maps/two.tga"},
                        Case{"a/b/c", "d", "a/b/c/lm/three.tga", "lm/three.tga"}}) {
    SCOPED_TRACE(c.chosen);
    std::filesystem::create_directories(Path(c.program));
    std::filesystem::create_directories(Path(c.current));
    std::filesystem::create_directories(std::filesystem::path(Path(c.chosen)).parent_path());
    ASSERT_TRUE(host->SetProgramFolder(Path(c.program)));
    host->MountFolders();
    SceneObject* level = host->NewLevel();
    host->scene().CreateTerrain(4, 4, 100, 10, 100, 0);
    plugin().terrainWidth = plugin().terrainHeight = 4;
    plugin().useExtents = 0;
    Show({level});
    CWnd* tab = plugin().TerrainTab();
    ASSERT_NE(tab, nullptr);
    headless::QueueFileDialogScript({{}, Path(c.chosen), true});
    Press(tab, IDC_BUTTON_BROWSE);
    EXPECT_EQ(Text(tab, IDC_EDIT_FILE), c.shown);
    // Generating after changing the current folder shows that the relative text is resolved
    // against the program folder, not the current one.
    ASSERT_EQ(_chdir(Path(c.current).c_str()), 0);  // the user's current folder is elsewhere
    driver.OnNextModal([&](CDialog&) { driver.Advance(500); });
    Press(tab, IDC_BUTTON_GENERATE);
    EXPECT_EQ(host->lastActionResult, 1);
    std::unique_ptr<CRawImage> image(CImageLib::Load(Path(c.chosen).c_str()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 4u);
    // No temporary file is left next to the written image.
    EXPECT_FALSE(testkit::PathExists(Path(c.chosen) + ".tmp"));
    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_EQ(_chdir(dir().c_str()), 0);
  }
}

TEST_F(PropertyTabsTest, TerrainTabRefusesSizesAndReportsBakesThatWriteNothing) {
  ASSERT_TRUE(FS_add_source("", 0, 0, 0));
  SceneObject* level = host->NewLevel();
  host->scene().CreateTerrain(4, 4, 100, 10, 100, 0);
  plugin().terrainFileName = "lit.tga";
  plugin().useExtents = 0;
  plugin().terrainWidth = plugin().terrainHeight = 8;
  Show({level});
  CWnd* tab = plugin().TerrainTab();
  ASSERT_NE(tab, nullptr);
  // A size that is not a number of texels from 1 to 16384 bakes nothing.
  for (const char* size : {"nan", "0", "-5", "16385", "70000", "1e39", "99999999999", "12x"}) {
    SCOPED_TRACE(size);
    SetText(tab, IDC_EDIT_WIDTH, size);
    headless::ClearMessageBoxes();
    const size_t ran = actions.size();
    Press(tab, IDC_BUTTON_GENERATE);
    EXPECT_EQ(actions.size(), ran);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Please enter an integer between 1 and 16384."});
    EXPECT_EQ(plugin().terrainWidth, 8);
    EXPECT_EQ(Text(tab, IDC_EDIT_WIDTH), "8");
  }
  // A bake that cannot write says so.
  SetText(tab, IDC_EDIT_WIDTH, "8");
  // An empty name fails before any run starts, so no progress dialog is scripted for it. A path
  // into a missing folder runs the bake and then fails to write.
  for (const char* file : {"", "no/such/folder/lit.tga"}) {
    SCOPED_TRACE(file);
    SetText(tab, IDC_EDIT_FILE, file);
    headless::ClearMessageBoxes();
    if (*file) driver.OnNextModal([&](CDialog&) { driver.Advance(500); });  // the run's progress dialog
    Press(tab, IDC_BUTTON_GENERATE);
    // A failed write makes the action return 0 and raises the generic failure message.
    EXPECT_EQ(host->lastActionResult, 0);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Terrain lightmap was not generated (the log says why)."});
  }
}

// "Delete lightmaps" takes the selection, "... for all objects" every scene
// object, without a question; both update the views.
TEST_F(PropertyTabsTest, ObjectTabDeletesLightmapFiles) {
  ASSERT_EQ(mkdir("level", 0755), 0);
  ASSERT_EQ(mkdir("level/LMaps", 0755), 0);
  // Lightmap files are looked up under the level directory's LMaps folder.
  host->scene().levelDirectory = "level/";
  SceneObject* crate = Model("Crate12", nullptr, "models/Crate.3da");
  // Fixed ids make the file names predictable. The name comes from the model file's base, not the
  // object's name: models/Crate.3da with id 7 gives Crate_7.lmap.
  crate->id = 7;
  SceneObject* lamp = Model("Lamp3", nullptr, "models/lamp.3da");
  lamp->id = 9;
  auto touch = [](const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("lmap", file);
    std::fclose(file);
  };
  auto exists = [](const char* path) { return access(path, F_OK) == 0; };
  touch("level/LMaps/Crate_7.lmap");
  touch("level/LMaps/lamp_9.lmap");
  Show({crate});
  CWnd* tab = plugin().ObjectTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(Enabled(tab, IDC_BUTTON_DELETE_LIGHTMAPS));
  EXPECT_TRUE(Enabled(tab, IDC_BUTTON_DELETE_ALL_LIGHTMAPS));

  int updates = host->updates;
  Press(tab, IDC_BUTTON_DELETE_LIGHTMAPS);
  EXPECT_FALSE(exists("level/LMaps/Crate_7.lmap"));
  EXPECT_TRUE(exists("level/LMaps/lamp_9.lmap"));
  // Each deleted file asks its object to reload, given its id and the level directory.
  EXPECT_EQ(crate->lightmapReloads, (std::vector<std::pair<int, std::string>>{{7, "level/"}}));
  EXPECT_TRUE(lamp->lightmapReloads.empty());
  EXPECT_EQ(host->updates, updates + 1);

  touch("level/LMaps/Crate_7.lmap");
  updates = host->updates;
  Press(tab, IDC_BUTTON_DELETE_ALL_LIGHTMAPS);
  EXPECT_FALSE(exists("level/LMaps/Crate_7.lmap"));
  EXPECT_FALSE(exists("level/LMaps/lamp_9.lmap"));
  EXPECT_EQ(lamp->lightmapReloads, (std::vector<std::pair<int, std::string>>{{9, "level/"}}));
  // Crate's second reload comes from the delete-all press, although its file had only just been
  // recreated.
  EXPECT_EQ(crate->lightmapReloads.size(), 2u);
  // Neither delete asks a question.
  EXPECT_TRUE(headless::MessageBoxes().empty());
  EXPECT_EQ(host->updates, updates + 1);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(PropertyTabsTest, AmbientsPropagate) {
  SceneObject* level = host->NewLevel();
  SceneObject* group = Add("group", "Group", editorhost::KIND_GROUP);
  SceneObject* inside = Model("inside", group);
  // Group membership is signalled by this flag, not only by the parent link.
  inside->flags |= 0x10;  // in a group
  SceneObject* outside = Model("outside");
  // The group's and inside's ambients differ, so the propagation result can show where each value
  // came from.
  Params(group)->ambient[0] = 0.9f;
  Params(inside)->ambient[0] = 0.5f;
  Show({level});
  CWnd* tab = plugin().TerrainTab();

  // A new world ambient, then dialog 1616 with both boxes.
  headless::QueueColorDialogAnswer(true, RGB(51, 102, 153));
  std::vector<int> shown;
  driver.OnNextModal([&](CDialog& dialog) {
    // By default, the outside box starts checked and the inside box unchecked. Clicking inside
    // ticks both before OK.
    EXPECT_EQ(dialog.m_templateId, static_cast<UINT>(IDD_PROPAGATE_AMBIENTS));
    shown = {static_cast<int>(dialog.GetDlgItem(IDC_CHECK_OUTSIDE)->SendMessage(BM_GETCHECK)),
             static_cast<int>(dialog.GetDlgItem(IDC_CHECK_INSIDE)->SendMessage(BM_GETCHECK))};
    EXPECT_EQ(dialog.GetDlgItem(IDOK)->GetWindowText(), "Propagate");
    driver.Click(dialog.GetDlgItem(IDC_CHECK_INSIDE), 2, 2);
    driver.Click(dialog.GetDlgItem(IDOK), 2, 2);
  });
  Press(tab, IDC_BUTTON_AMBIENT);
  EXPECT_EQ(shown, (std::vector<int>{1, 0}));
  const float world[3] = {0.2f, 0.4f, 0.6f};
  // RGB(51, 102, 153) divided by 255 gives the world ambient {0.2, 0.4, 0.6}.
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(plugin().worldAmbient[c], world[c]);
  // With both boxes ticked, the new world ambient reaches the group, the model inside it and the
  // model outside.
  for (SceneObject* object : {group, inside, outside}) EXPECT_FLOAT_EQ(Params(object)->ambient[0], 0.2f);

  // "Propagate ambients": the world to outside objects, each group's own below it.
  Params(group)->ambient[0] = 0.9f;
  Params(outside)->ambient[0] = 0.7f;
  // No leaves every ambient as it is.
  driver.AnswerMessageBox(IDNO);
  Press(tab, IDC_BUTTON_PROPAGATE);
  EXPECT_EQ(Params(outside)->ambient[0], 0.7f);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Are you sure you want to copy ambients from groups and from "
                                                     "world to objects?\n This procedure is undoable."});
  driver.AnswerMessageBox(IDYES);
  Press(tab, IDC_BUTTON_PROPAGATE);
  EXPECT_FLOAT_EQ(Params(outside)->ambient[0], 0.2f);
  // The outside model takes the world's 0.2, while the model in the group takes its group's 0.9.
  EXPECT_EQ(Params(inside)->ambient[0], 0.9f);

  // A cancelled colour dialog shows no propagation dialog.
  Press(tab, IDC_BUTTON_AMBIENT);
  EXPECT_FLOAT_EQ(plugin().worldAmbient[0], 0.2f);
}

}  // namespace
