// The vegetation plug-in object: vegetation types, planting tools, the
// planting grid and the engine's tree and grass managers it works on.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/mfc/resources.h"
#include "plugins/rerovide/tools/rerovide_grid.h"
#include "shared/plugin/plugin_base.h"

namespace Rerovide {

class IRerovideObject;
class IRerovideTool;

// One column of the objects list: a generation attribute and whether it shows.
struct GenerationAttribute {
  std::string name;
  bool enabled;
};

class IPluginImpl : public CPluginBase {
 public:
  IPluginImpl();
  ~IPluginImpl() override;
  IPluginImpl(const IPluginImpl&) = delete;
  IPluginImpl& operator=(const IPluginImpl&) = delete;

  // IPlugin
  void GetOptions(std::list<CMember*>*) override {}
  bool SetDefaultOptions() override { return false; }
  void SaveOptions(fs::file*) override {}
  void LoadOptions(const CTCPARSE_KEYWORD*) override {}
  bool CanDeleteObjects(CPooledList*, std::list<DeleteObjectReason>*) override { return true; }
  void DeleteObjectParams(IEngineObject*) override {}
  void AddPropertyTabs() override {}
  bool UpdatePropertyTabs() override { return false; }
  void RegisterShortcuts() override {}
  void GetCommandText(int, int, char*) override {}
  void Initialize() override {}
  void Activate(bool) override {}
  void Shutdown() override {}
  void OnCommand(int, int) override {}
  void OnNew() override;
  int* GetID(int* out) override;
  int GetType() override { return PLUGIN_TYPE_REROVIDE; }
  bool OnContextMenu(CMenu*, int, const CPoint*, int) override { return false; }
  bool AddViewMenuItems(CMenu*) override { return false; }
  void OnEvent(int, void*) override {}
  void OnRequest(int, int, void*, void*) override {}
  bool OwnsObjectClass(const char*) override { return false; }
  void SaveObject(fs::file*, IEngineObject*) override {}
  IEngineObject* CreateObject(fs::file*, const char*, IEngineObject*, int) override { return nullptr; }

  // The engine's objects the plug-in works on; each may be null.
  IEngineTerrain* Terrain();
  IEngineTreeManager* TreeManager();
  IEngineGrassManager* GrassManager();

  // Tools.
  void SetCurrentTool(IRerovideTool* tool) { m_currentTool = tool; }
  IRerovideTool* GetCurrentTool() const { return m_currentTool; }
  const std::list<IRerovideTool*>& StandardTools() const { return m_standardTools; }
  std::list<IRerovideTool*>& PredefinedTools() { return m_predefinedTools; }
  // Deletes the types and every tool, makes the three standard tools (add,
  // add single, remove) and clears the current tool and both flags.
  void ResetTools();

  // Vegetation types; the list owns them.
  std::list<IRerovideObject*>& Types() { return m_types; }
  // Writes the type's values into its engine record, linking it first when
  // it has no engine index; false when it cannot be linked.
  bool UpdateTreeTypeInEngine(IRerovideObject* type);
  bool UpdateGrassTypeInEngine(IRerovideObject* type);
  // The engine grass type with the type's material and coordinates, or 255.
  uint8_t FindGrassType(IRerovideObject* type);
  void BuildGenerationAttributeList();
  const std::vector<GenerationAttribute>& GenerationAttributes() const { return m_generationAttributes; }

  const CRerovideGrid& Grid() const { return m_grid; }

  uint8_t allowOverwrite = 0;
  uint8_t busy = 0;

 private:
  void DeleteTypesAndTools();

  std::list<IRerovideObject*> m_types;
  IRerovideTool* m_currentTool = nullptr;
  std::list<IRerovideTool*> m_standardTools;
  std::list<IRerovideTool*> m_predefinedTools;
  std::vector<GenerationAttribute> m_generationAttributes;
  CRerovideGrid m_grid;
};

// The plug-in's one object.
IPluginImpl& Plugin();

// The module's resources.
extern const AFX_RESOURCE_TABLE kResources;

}  // namespace Rerovide
