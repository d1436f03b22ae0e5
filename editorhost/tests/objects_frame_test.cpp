// Scene object services, the level's names, the main frame, plug-in tool
// bars, the plug-in panel and the runner's control verbs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/script.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/toolbar.h"
#include "testkit/testkit.h"
#include "platform/win32/combo_box.h"
#include "shared/math/matrix4.h"
#include "shared/plugin/editor_action.h"
#include "shared/props/class_definition.h"
#include "shared/props/class_registry.h"
#include "shared/plugin/pooled_list.h"
#include "shared/math/vector3.h"

using editorhost::EditorHost;
using editorhost::SceneObject;

namespace {

class ObjectsFrameTest : public testkit::DataDirTest {};

TEST_F(ObjectsFrameTest, NamesBecomeUniqueAndPlacementReadsBack) {
  EditorHost host;
  editorhost::Scene& scene = host.scene();
  SceneObject* a = scene.AddSceneObject("a", "LightEditorObject", editorhost::KIND_LIGHT);
  SceneObject* b = scene.AddSceneObject("b", "LightEditorObject", editorhost::KIND_LIGHT);
  SceneObject* c = scene.AddSceneObject("c", "LightEditorObject", editorhost::KIND_LIGHT);
  // The first object to take a name keeps it; each later object asking for it gets the next free
  // suffix, _2 then _3.
  scene.AddObject("SunHelper", a, 0);
  scene.AddObject("SunHelper", b, 0);
  scene.AddObject("SunHelper", c, 0);
  // Giving an object the name it already holds leaves it unchanged instead of adding a suffix.
  scene.AddObject(a->name.c_str(), a, 0);  // its own name stays
  EXPECT_EQ(a->name, "SunHelper");
  EXPECT_EQ(b->name, "SunHelper_2");
  EXPECT_EQ(c->name, "SunHelper_3");
  int local = 0;
  // The address of a local int is not an object of the scene, so one failure is recorded; clearing
  // it lets the later empty checks cover only what follows.
  scene.AddObject("x", reinterpret_cast<IEngineObject*>(&local), 0);
  EXPECT_EQ(host.failures.size(), 1u);
  host.failures.clear();

  // A child's world matrix carries its parent's placement.
  SceneObject* parent = scene.AddSceneObject("parent", "Model", editorhost::KIND_MODEL);
  SceneObject* child = scene.AddSceneObject("child", "Model", editorhost::KIND_MODEL, parent);
  // Row 3 of the matrix holds the translation: the local transform (0) has x 1, the world one (1)
  // adds the parent's 10 to give 11, and z keeps its 3 because the parent has none.
  parent->SetPosition({10, 0, 0});
  Matrix4 matrix;
  const Vector3 at = {1, 2, 3};
  matrix.SetTranslation(&at);
  child->SetMatrix(matrix, 0);
  EXPECT_EQ(child->GetTransform(0).m[3][0], 1.0f);
  EXPECT_EQ(child->GetTransform(1).m[3][0], 11.0f);
  EXPECT_EQ(child->GetTransform(1).m[3][2], 3.0f);
  EXPECT_TRUE(host.failures.empty());

  // Animations and mesh elements of the mesh.
  child->meshPath = "models/hero.3da";
  child->animations = {"walk", "run"};
  const EngineMeshElement* body = child->AddMeshElement("Body", 1, nullptr);
  child->AddMeshElement("Hand", 1, body);
  EXPECT_STREQ(child->GetMeshName(), "models/hero.3da");
  // The model path comes from the model record, not from meshPath, so it stays empty until
  // model.path is set.
  EXPECT_STREQ(child->GetModelPath(), "");
  child->model.path = "models/hero_body.3da";
  EXPECT_STREQ(child->GetModelPath(), "models/hero_body.3da");
  // Animations are found by index with a case-sensitive match: "run" is 1, while "Run" is not
  // found and gives -1.
  EXPECT_EQ(child->FindAnimation("run"), 1);
  EXPECT_EQ(child->FindAnimation("Run"), -1);
  const EngineMeshElement* hand = child->FindMeshElement("Hand");
  ASSERT_NE(hand, nullptr);
  // The element keeps the parent pointer it was added under.
  EXPECT_EQ(hand->parent, body);
  EXPECT_EQ(child->FindMeshElement("Foot"), nullptr);
  EXPECT_EQ(child->FindMeshElement(nullptr), nullptr);

  // Replacing a plug-in's record is noted in the calls.
  int first = 0, second = 0;
  // Setting the same pointer again is not counted; only the switch to a different pointer adds a
  // "replaces" record, giving 1.
  child->GetEditorInfo()->SetPluginData(3, &first);
  child->GetEditorInfo()->SetPluginData(3, &first);
  child->GetEditorInfo()->SetPluginData(3, &second);
  int replacements = 0;
  for (const std::string& op : host.Ops()) replacements += op == "IEngineObjectInfo::SetPluginData replaces";
  EXPECT_EQ(replacements, 1);
  child->GetEditorInfo()->SetPluginData(3, nullptr);
}

TEST_F(ObjectsFrameTest, EditorInformationTellsTheHiddenState) {
  EditorHost host;
  SceneObject* a = host.scene().AddSceneObject("a", "MeshObject", editorhost::KIND_MODEL);
  SceneObject* b = host.scene().AddSceneObject("b", "MeshObject", editorhost::KIND_MODEL);
  CPooledList list;
  list.AddTail(a);
  for (bool hide : {true, false}) {
    // Only objects in the list change state; b is left out and stays visible in both rounds.
    host.HideObjects(&list, hide);
    EXPECT_EQ(a->GetEditorInfo()->IsHidden(), hide);
    EXPECT_FALSE(b->GetEditorInfo()->IsHidden());
  }
  // The hidden-state query is itself recorded, so it is the last op.
  EXPECT_EQ(host.Ops().back(), "IEngineObjectInfo::IsHidden");
  EXPECT_TRUE(host.failures.empty());
}

// The film plug-in's object services: host and visible bytes, class name,
// operation 2, the group of an object, a user's move, and light helper
// classes kept out of the level's own records.
TEST_F(ObjectsFrameTest, FilmObjectServicesAndLightHelperRecords) {
  EditorHost host;
  editorhost::Scene& scene = host.scene();
  SceneObject* level = host.NewLevel();
  // Objects of these two classes, and of any class based on them, are the light helpers left out
  // of the saved level.
  for (const char* name : {"GLLightEditorObject", "ZozurDynLightEditorObject"}) {
    auto* definition = new CClassDefinition;
    definition->SetName(name);
    host.classRegistry().Register(definition);
  }
  auto* derived = new CClassDefinition;
  derived->SetName("SpotGLLight");
  // Based on a helper class, so its objects are left out as well, though its own name is neither
  // of the two.
  derived->AddBaseClass("GLLightEditorObject");
  host.classRegistry().Register(derived);
  SceneObject* group = scene.AddSceneObject("g", "Group", editorhost::KIND_GROUP, level);
  SceneObject* member = scene.AddSceneObject("m", "Model", editorhost::KIND_MODEL, group);
  SceneObject* loose = scene.AddSceneObject("l", "Model", editorhost::KIND_MODEL, level);
  // Only an object whose parent is a group yields that group; a child of the level and the group
  // itself give nullptr.
  EXPECT_EQ(scene.GetObjectGroup(member), group);
  EXPECT_EQ(scene.GetObjectGroup(loose), nullptr);
  EXPECT_EQ(scene.GetObjectGroup(group), nullptr);

  loose->ClearHostByte();
  loose->SetHostByte();
  EXPECT_TRUE(loose->hostByte);
  // The visible byte drives the hidden state: false hides the object and true clears it again.
  loose->SetVisibleByte(false);
  EXPECT_TRUE(loose->GetEditorInfo()->IsHidden());
  loose->SetVisibleByte(true);
  EXPECT_FALSE(loose->hidden);
  loose->GetEditorInfo()->Operation2(0);
  loose->GetEditorInfo()->Operation2(5);
  // Each call's argument is kept, in call order.
  EXPECT_EQ(loose->operation2Values, (std::vector<int>{0, 5}));
  loose->SetClassName("VirtualObjEditorObject");
  EXPECT_STREQ(loose->GetClassName(), "VirtualObjEditorObject");

  // A user move makes the moved objects the affected set, here two of them.
  host.UserMove({member, loose});
  ASSERT_NE(scene.GetAffectedObjects(), nullptr);
  EXPECT_EQ(scene.GetAffectedObjects()->GetCount(), 2);

  for (const char* name : {"GLLightEditorObject", "ZozurDynLightEditorObject", "SpotGLLight"})
    scene.AddSceneObject(std::string("light ") + name, name, editorhost::KIND_MODEL, level);
  // After the round trip through the test's data directory the three light objects are gone,
  // leaving the four listed, and loose keeps the class name set above.
  ASSERT_TRUE(host.SaveLevel("film_objects.bin"));
  ASSERT_TRUE(host.LoadLevel("film_objects.bin"));
  ASSERT_EQ(scene.Objects().size(), 4u);  // level, group, member, loose
  EXPECT_EQ(scene.Objects()[3]->className, "VirtualObjEditorObject");
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(ObjectsFrameTest, LevelNamesFollowTheFileName) {
  EditorHost host;
  struct Case {
    const char* file;
    const char* name;
  } cases[] = {{"", ""}, {"maps/forest.map", "forest"}, {"C:\\levels\\cave.map", "cave"}, {"plain", "plain"}};
  for (const Case& c : cases) {
    // The name is the file name without folder or extension, for either kind of slash; a name with
    // neither is returned as is, and in each case GetFileName gives back the text that was set.
    host.levelFileName = c.file;
    EXPECT_STREQ(host.scene().GetName(), c.name) << c.file;
    EXPECT_STREQ(host.scene().GetFileName(), c.file);
  }
}

class FlaggedAction : public CEditorAction {
 public:
  // The given flags are switched on; the name pointer is stored, not copied, so the callers here
  // pass string literals.
  FlaggedAction(const char* name, int flags) : m_name(name) { SetFlags(flags, true); }
  IEditorAction* Clone() const override { return new FlaggedAction(*this); }
  const char* GetName() const override { return m_name; }
  int Process(void*, void*) override { return 1; }

 private:
  const char* m_name;
};

TEST_F(ObjectsFrameTest, ActionListShowsFlagTwoBesideFlagFour) {
  EditorHost host;
  host.RegisterEditorAction(new FlaggedAction("Export STL", 2));
  host.RegisterEditorAction(new FlaggedAction("Hidden", 0));
  host.RegisterEditorAction(new FlaggedAction("Light", 4));
  // Actions with flag 2 or flag 4 are listed in registration order; the one with no flags is left
  // out.
  EXPECT_EQ(host.ActionList(), (std::vector<std::string>{"Export STL", "Light"}));
}

// --- Frame, tool bars, panel -----------------------------------------------------

enum { IDD_PANEL = 301, IDD_TOOL = 302, IDR_BAR = 303, IDC_APPLY = 3001, IDC_NAME = 3002, IDC_KIND = 3003, IDC_PICK = 3004 };

// Control rows for the dialog resources below, each giving class, id, text, rectangle and style.
const AFX_DIALOG_CONTROL kPanelControls[] = {
    {"Button", IDC_APPLY, "Apply", {0, 0, 60, 20}, WS_VISIBLE | BS_NOTIFY},
    {"Edit", IDC_NAME, "", {0, 30, 100, 50}, WS_VISIBLE},
};
const AFX_DIALOG_CONTROL kToolControls[] = {{"ComboBox", IDC_KIND, "", {0, 0, 100, 100}, WS_VISIBLE},
                                            {"ListBox", IDC_PICK, "", {100, 0, 200, 100}, WS_VISIBLE | LBS_NOTIFY}};
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_PANEL, "", {0, 0, 200, 200}, WS_CHILD, kPanelControls, AfxCountOf(kPanelControls)},
    {IDD_TOOL, "Tool", {0, 0, 200, 120}, WS_POPUP | WS_CAPTION, kToolControls, AfxCountOf(kToolControls)},
};
// Three entries, which is why the bar built from IDR_BAR reports a count of 3.
const int kButtons[] = {1, 0, 2};
const AFX_TOOLBAR_RESOURCE kBars[] = {{IDR_BAR, 16, 15, kButtons, AfxCountOf(kButtons)}};
// Bundles the dialogs and the bar; the unused middle table is passed as nullptr with a count of 0.
const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), nullptr, 0, kBars, AfxCountOf(kBars)};

// Log shared by the panel and tool dialog handlers, compared in order at the end of the frame
// test.
std::vector<std::string> g_events;

class PanelView : public CFormView {
  DECLARE_DYNCREATE(PanelView)

 public:
  PanelView() : CFormView(IDD_PANEL) {}
  // Logged when the host destroys the panel, which shows when a panel is replaced or hidden.
  ~PanelView() override { g_events.push_back("panel gone"); }
  void OnInitialUpdate() override { g_events.push_back("initial update"); }
  void OnApply() { g_events.push_back("apply"); }
  void OnApplyTwice() { g_events.push_back("apply twice"); }
  // Logs the edit's current text, so setting it to "Ridge" appears as "name Ridge".
  void OnName() { g_events.push_back("name " + GetDlgItem(IDC_NAME)->GetWindowText()); }
  DECLARE_MESSAGE_MAP()
};
// Lets RUNTIME_CLASS(PanelView) hand the host a class it can create when showing the plug-in view.
IMPLEMENT_DYNCREATE(PanelView, CFormView)
BEGIN_MESSAGE_MAP(PanelView, CFormView)
ON_BN_CLICKED(IDC_APPLY, OnApply)
{WM_COMMAND, BN_DOUBLECLICKED, IDC_APPLY, &afx::Void<&ThisClass::OnApplyTwice>},
ON_EN_CHANGE(IDC_NAME, OnName)
END_MESSAGE_MAP()

class ToolDialog : public CDialog {
 public:
  ToolDialog() : CDialog(IDD_TOOL) {}
  BOOL OnInitDialog() override {
    for (const char* kind : {"rock", "grass", "sand"}) {
      // Both controls get the same three entries, so indexes 0 to 2 are valid and choices of 3 or
      // 7 fail.
      GetDlgItem(IDC_KIND)->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
      GetDlgItem(IDC_PICK)->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    }
    return TRUE;
  }
  void OnKind() {
    // Logs the index the combo box reports as selected.
    g_events.push_back("kind " + std::to_string(GetDlgItem(IDC_KIND)->SendMessage(CB_GETCURSEL)));
  }
  void OnPick() {
    g_events.push_back("pick " + std::to_string(GetDlgItem(IDC_PICK)->SendMessage(LB_GETCURSEL)));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ToolDialog, CDialog)
{WM_COMMAND, CBN_SELCHANGE, IDC_KIND, &afx::Void<&ThisClass::OnKind>},
ON_LBN_SELCHANGE(IDC_PICK, OnPick)
END_MESSAGE_MAP()

// The test's resources answer first, as a plug-in's do while it runs.
class ResourceModule {
 public:
  // Registers kResources under a module handle and makes that handle the resource handle, so the
  // host finds IDR_BAR and the dialog ids in these tables.
  ResourceModule() {
    m_module.resources = &kResources;
    AfxInitExtensionModule(m_module, reinterpret_cast<HMODULE>(0x7000));
    new CDynLinkLibrary(m_module);
    AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(0x7000));
  }
  // Ends the extension module set up in the constructor.
  ~ResourceModule() { AfxTermExtensionModule(m_module, TRUE); }

 private:
  AFX_EXTENSION_MODULE m_module = {};
};

bool RunLine(EditorHost& host, const std::string& text, std::string* error) {
  std::istringstream in(text);
  // Splits the text on white space into the words of one script line numbered 1; the runner's
  // output goes to a local stream and is dropped.
  editorhost::ScriptLine line{1, {}};
  for (std::string word; in >> word;) line.words.push_back(word);
  std::ostringstream out;
  editorhost::ScriptRunner runner(host, out);
  return runner.Run(line, error);
}

TEST_F(ObjectsFrameTest, FramePanelToolBarAndControlVerbs) {
  // g_events is global, so it is cleared before this test logs into it.
  g_events.clear();
  EditorHost host;
  ResourceModule resources;
  host.SetMainTitle("forest.map - Vozura");
  CWnd* frame = host.MainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(AfxGetMainWnd(), frame);
  EXPECT_EQ(frame->GetWindowText(), "forest.map - Vozura");
  std::string error;
  // The title verb replaces the whole window text with its argument.
  ASSERT_TRUE(RunLine(host, "title cave.map", &error)) << error;
  EXPECT_EQ(frame->GetWindowText(), "cave.map");

  CToolBar bar, missing;
  EXPECT_TRUE(host.CreatePluginToolBar(&bar, IDR_BAR));
  EXPECT_EQ(bar.GetParent(), frame);
  EXPECT_EQ(bar.GetCount(), 3);
  // An id with no bar resource and a null bar each fail and each add a failure, hence two.
  EXPECT_FALSE(host.CreatePluginToolBar(&missing, 999));
  EXPECT_FALSE(host.CreatePluginToolBar(nullptr, IDR_BAR));
  EXPECT_EQ(host.failures.size(), 2u);
  host.failures.clear();

  ASSERT_TRUE(host.ShowPluginView(RUNTIME_CLASS(PanelView)));
  ASSERT_NE(host.PluginView(), nullptr);
  // Showing the panel runs its initial update once.
  EXPECT_EQ(g_events, std::vector<std::string>{"initial update"});
  // Each verb finds the control by id on the shown panel and sends its notification, so the
  // handlers log in the order checked at the end.
  ASSERT_TRUE(RunLine(host, "click panel 3001", &error)) << error;
  ASSERT_TRUE(RunLine(host, "dblclick panel 3001", &error)) << error;
  ASSERT_TRUE(RunLine(host, "text panel 3002 Ridge", &error)) << error;
  // 4000 is no control on the panel, so the verb fails.
  EXPECT_FALSE(RunLine(host, "click panel 4000", &error));
  EXPECT_FALSE(RunLine(host, "choose dialog 3003 1", &error));  // no dialog shown yet

  ToolDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_TOOL, frame));
  dialog.ShowWindow(SW_SHOW);
  // Selects entry 1 of the combo box, which fires its selection change and logs "kind 1".
  ASSERT_TRUE(RunLine(host, "choose dialog 3003 1", &error)) << error;
  EXPECT_FALSE(RunLine(host, "choose dialog 3003 7", &error));
  ASSERT_TRUE(RunLine(host, "choose dialog 3004 2", &error)) << error;  // a list box's entry
  EXPECT_FALSE(RunLine(host, "choose dialog 3004 3", &error));
  dialog.DestroyWindow();

  // Another panel replaces the first; hiding leaves none.
  ASSERT_TRUE(host.ShowPluginView(RUNTIME_CLASS(PanelView)));
  // The second show destroyed the first panel before its own initial update; hiding destroys this
  // one as well.
  host.HidePluginView();
  EXPECT_EQ(host.PluginView(), nullptr);
  // A plain window class is refused as a plug-in view and adds one failure.
  EXPECT_FALSE(host.ShowPluginView(RUNTIME_CLASS(CWnd)));
  EXPECT_EQ(host.failures.size(), 1u);
  // A double click starts with a click.
  const std::vector<std::string> expected = {"initial update", "apply",      "apply",          "apply twice", "name Ridge",
                                             "kind 1",         "pick 2",     "panel gone", "initial update", "panel gone"};
  EXPECT_EQ(g_events, expected);
}

}  // namespace
