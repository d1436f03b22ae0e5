// The terrain plug-in object: the host pointers, the function prototypes
// brushes clone from, and the IPlugin slots.
#pragma once

#include "plugins/landrik/brush/function_container.h"
#include "plugins/landrik/plugin/resources.h"
#include "shared/plugin/plugin_base.h"

class IEngineTerrain;

namespace Landrik {

class IPluginImpl : public CPluginBase {
 public:
  IPluginImpl();
  ~IPluginImpl() override;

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
  int* GetID(int* out) override;
  int GetType() override { return PLUGIN_TYPE_LANDRIK; }
  bool OnContextMenu(CMenu*, int, const CPoint*, int) override { return false; }
  bool AddViewMenuItems(CMenu*) override { return false; }
  void OnEvent(int, void*) override {}
  void OnRequest(int, int, void*, void*) override {}
  bool OwnsObjectClass(const char*) override { return false; }
  void SaveObject(fs::file*, IEngineObject*) override {}
  IEngineObject* CreateObject(fs::file*, const char*, IEngineObject*, int) override { return nullptr; }

  // The level's terrain, or null.
  IEngineTerrain* GetTerrain();
  // The function prototypes brushes clone from.
  CFunctionContainer& Functions() { return m_functions; }
  // Has an open panel show the current brush's attributes again.
  void RefreshAttributeList() {}

 private:
  CFunctionContainer m_functions;
};

// The module's one plug-in object.
IPluginImpl& Plugin();

}  // namespace Landrik
