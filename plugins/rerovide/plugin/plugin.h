// The vegetation plug-in object: vegetation types, planting tools, the
// planting grid and the engine's tree and grass managers it works on.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/resources.h"
#include "plugins/rerovide/plugin/plugin_links.h"
#include "plugins/rerovide/tools/rerovide_grid.h"
#include "shared/controls/toolbar_reg.h"
#include "shared/plugin/plugin_base.h"

class CTCPARSE_KEYWORD;

namespace Rerovide {

class CModePlanting;
class CModeTreeEdit;
class CRerovideObjectPropertiesDlg;
class CRerovideToolPropertiesDlg;
class IRerovideObject;
class IRerovideTool;

// Local command numbers and the resources of the tool bar and panel.
enum { LOCAL_PANEL = 1, LOCAL_PICKED_VALUE = 2, LOCAL_TREE_EDIT = 3 };
enum { IDR_REROVIDE_TOOLBAR = 2200, IDS_REROVIDE = 2202, IDS_PICKED_VALUE = 32796, IDS_EDIT_TREES = 32797 };
// Requests to the editor's "Control" plug-in.
enum { CONTROL_CREATE_OBJECT = 2, CONTROL_VIEW_CLICK = 20 };
// The editor-object class of a tree being edited.
inline constexpr const char* kEditTreeClass = "EditTreeEditorObject";

// Sets a flag byte for its scope, also when an exception passes.
class BusyGuard {
 public:
  explicit BusyGuard(uint8_t& flag) : m_flag(flag), m_saved(flag) { m_flag = 1; }
  ~BusyGuard() { m_flag = m_saved; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  uint8_t& m_flag;
  uint8_t m_saved;
};

// One column of the objects list: a generation attribute and whether it shows.
struct GenerationAttribute {
  std::string name;
  bool enabled;
};

class IPluginImpl : public CPluginBase, public IPlantingLink {
 public:
  IPluginImpl();
  ~IPluginImpl() override;
  IPluginImpl(const IPluginImpl&) = delete;
  IPluginImpl& operator=(const IPluginImpl&) = delete;

  // IPlugin
  void RegisterShortcuts() override;
  void GetCommandText(int index, int localCommand, char* out) override;
  void Initialize() override;
  void Activate(bool on) override;
  void Shutdown() override;
  void OnCommand(int index, int localCommand) override;
  void OnNew() override;
  int* GetID(int* out) override;
  int GetType() override { return PLUGIN_TYPE_REROVIDE; }
  void OnMouseDown(int view, unsigned flags, CPoint point, int, int) override;
  void OnMouseUp(int view, unsigned flags, CPoint point, int, int) override;
  void OnMouseMove(int view, unsigned flags, CPoint point, CPoint last, CPoint movement) override;
  void OnShortcut(int view, int flag, int word) override;
  void Render() override;
  // An item that sets the object properties dialog's selected altitude or
  // slope row to the terrain under the click.
  bool OnContextMenu(CMenu* menu, int view, const CPoint* point, int word) override;
  void OnEvent(int code, void* param) override;

  // Modes, panel and tool bar.
  // -1 deactivates the active mode; a refused switch is reported and changes nothing.
  void SetMode(int mode, int argument);
  void EnterTreeEditMode();
  void ShowView(bool show);
  void SetToolbarButtonState(int localCommand, bool on);
  int PlantingModeId() const { return m_plantingModeId; }
  int TreeEditModeId() const { return m_treeEditModeId; }
  CModePlanting* PlantingMode() const { return m_plantingMode.get(); }
  CToolBarReg& ToolBar() { return m_toolBar; }
  const std::string& GeneratorPath() const { return m_generatorPath; }
  void SetGeneratorPath(const std::string& path) { m_generatorPath = path; }
  int DebugChannel() const { return m_debugChannel; }
  std::vector<DebugLine>& DebugLines() override { return m_debugLines; }

  // The engine's objects the plug-in works on; each may be null.
  IEngineTerrain* Terrain() override;
  IEngineTreeManager* TreeManager() override;
  IEngineGrassManager* GrassManager() override;

  // Tools.
  // The tool properties dialog (when it exists) shows it too.
  void SetCurrentTool(IRerovideTool* tool);
  IRerovideTool* GetCurrentTool() const override { return m_currentTool; }
  const std::list<IRerovideTool*>& StandardTools() const { return m_standardTools; }
  std::list<IRerovideTool*>& PredefinedTools() { return m_predefinedTools; }
  // Deletes the types and every tool, makes the three standard tools (add,
  // add single, remove), clears the current tool, both flags and the edited
  // trees, and leaves a mode of the plug-in.
  void ResetTools();
  // A copy of the tool, named by the user, joins the predefined tools.
  bool AskToolName(IRerovideTool* tool);
  bool RemovePredefinedTool(IRerovideTool* tool);
  // Every tool's mask image goes back to the editor's image manager, which
  // does not outlive the host.
  void ReleaseToolMasks();

  // Tree editing: an instance handed to "Control" as an editor object, and back.
  IEngineObject* EditTreeInstance(EngineTreeInstance* instance);
  // 0 edit, 1 edit keeping the edit objects selected, 2 deselect and convert
  // back, 3 clear the selection and convert back.
  void SelectTreeOperation(EngineTreeInstance* instance, IEngineObject* object, int operation);
  void ConvertEditedTreesBack();
  void AddEditedTreesBeforeSave();
  void RemoveEditedTreesAfterSave();
  const std::vector<EngineTreeInstance*>& EditedTrees() const { return m_editedTrees; }

  // The property dialogs, made (hidden, modeless) on first use.
  void ShowObjectProperties(bool show);
  void SetPropertiesObject(IRerovideObject* type, bool show);
  void ShowToolProperties(bool show);
  void SetPropertiesTool(IRerovideTool* tool, bool show);
  CRerovideObjectPropertiesDlg* ObjectPropertiesDlg() const { return m_objectDlg.get(); }
  CRerovideToolPropertiesDlg* ToolPropertiesDlg() const { return m_toolDlg.get(); }
  float PickedHeight() const { return m_pickedHeight; }
  float PickedSlope() const { return m_pickedSlope; }

  // Vegetation types; the list owns them.
  // A new type with the defaults (or a copy of `type`, not linked) in the
  // object properties dialog, its name ready to be typed.
  void AddVegetationType(bool tree);
  void CloneVegetationType(IRerovideObject* type);
  std::list<IRerovideObject*>& Types() override { return m_types; }
  // Writes the type's values into its engine record, linking it first when
  // it has no engine index; false when it cannot be linked (a tree type
  // without a mesh, a mesh or grass another type has).
  bool UpdateTreeTypeInEngine(IRerovideObject* type);
  bool UpdateGrassTypeInEngine(IRerovideObject* type) override;
  // The engine grass type with the type's material and coordinates, or 255.
  uint8_t FindGrassType(IRerovideObject* type) override;
  void BuildGenerationAttributeList();
  // Removes each type from the engine, the tools' selections and the list.
  void DeleteVegetationTypes(IRerovideObject* one, const std::list<IRerovideObject*>* many);
  void OnObjectChanged(IRerovideObject* type, bool refreshPanel);
  // Appends a type per listed engine tree type in use and per grass type.
  void LoadTypesFromEngine();
  // "MeshObjectToTree" objects become tree instances and are deleted; an
  // object whose tree the grid refuses stays.
  void ConvertMeshObjectsToTrees();
  // The objects script: saved under the data path, loaded from the path as given.
  bool SaveObjectsScript(const char* name);
  bool LoadObjectsScript(const char* path);
  bool ImportTreeType(const CTCPARSE_KEYWORD* keyword);
  bool ImportGrassType(const CTCPARSE_KEYWORD* keyword);
  const std::vector<GenerationAttribute>& GenerationAttributes() const { return m_generationAttributes; }
  std::vector<GenerationAttribute>& GenerationAttributes() { return m_generationAttributes; }

  const CRerovideGrid& Grid() const override { return m_grid; }

  bool AllowsOverwrite() const override { return allowOverwrite != 0; }
  uint8_t allowOverwrite = 0;
  uint8_t busy = 0;

 private:
  void DeleteTypesAndTools();
  void RefreshPanelAfterReset();
  CRerovideObjectPropertiesDlg* MakeObjectDlg();
  CRerovideToolPropertiesDlg* MakeToolDlg();
  void DestroyDialogs();
  // A new type in the list, shown in the dialog with the name focused.
  void AppendShownType(IRerovideObject* type);
  void MakeStandardTools();
  IEditorModeManager* Modes();
  bool OwnsActiveMode();
  // The object's tree into the grid; a refusal (a point off the grid's
  // cells) gives a log line naming the object and false.
  bool AddTreeOf(IEngineObject* object, const TreeInstanceDesc& desc, const char* caller);
  // One message for the objects an action had to leave as editor objects.
  void ReportObjectsKept(int count);

  std::list<IRerovideObject*> m_types;
  IRerovideTool* m_currentTool = nullptr;
  std::list<IRerovideTool*> m_standardTools;
  std::list<IRerovideTool*> m_predefinedTools;
  std::vector<GenerationAttribute> m_generationAttributes;
  CRerovideGrid m_grid;
  CToolBarReg m_toolBar;
  bool m_registered = false;
  std::unique_ptr<CModePlanting> m_plantingMode;
  std::unique_ptr<CModeTreeEdit> m_treeEditMode;
  int m_plantingModeId = -1;
  int m_treeEditModeId = -1;
  std::string m_generatorPath;
  int m_debugChannel = -1;
  std::vector<DebugLine> m_debugLines;
  std::vector<EngineTreeInstance*> m_editedTrees;
  std::unique_ptr<CRerovideObjectPropertiesDlg> m_objectDlg;
  std::unique_ptr<CRerovideToolPropertiesDlg> m_toolDlg;
  float m_pickedHeight = 0;
  float m_pickedSlope = 0;
};

// The plug-in's one object.
IPluginImpl& Plugin();

// The module's resources.
extern const AFX_RESOURCE_TABLE kResources;

}  // namespace Rerovide
