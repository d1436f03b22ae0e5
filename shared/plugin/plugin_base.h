// The common base of the plug-in objects: the three host interfaces and the
// identifier word that InitializeMe hands over.
#pragma once

#include "shared/plugin/editor_host.h"
#include "shared/plugin/host_link.h"

class CPluginBase : public IPlugin, public IHostLink {
 public:
  // IHostLink
  IEditorApp* GetApp() const override { return m_app; }
  IEngineCore* GetCore() const override { return m_core; }
  IEngineScene* GetScene() const override { return m_scene; }
  unsigned GetIdWord() const override { return m_idWord; }
  int GetOwnIndex() const override { return PluginIndexOfWord(m_idWord); }

  // Keeps the word and both pointers and asks the core for the scene once
  // (skipped, with a log line, without a core).
  void AttachHost(IEditorApp* app, unsigned index, IEngineCore* core);
  // After the host's shut-down event: no host pointer is kept.
  void DropHostPointers();

  // What a plug-in without options, property tabs, shortcuts, menus, requests
  // or object classes of its own answers; each plug-in overrides what it handles.
  void GetOptions(std::list<CMember*>*) override {}
  bool SetDefaultOptions() override { return false; }
  void SaveOptions(fs::file*) override {}
  void LoadOptions(const CTCPARSE_KEYWORD*) override {}
  bool CanDeleteObjects(CPooledList*, std::list<DeleteObjectReason>*) override { return true; }
  void DeleteObjectParams(IEngineObject*) override {}
  void AddPropertyTabs() override {}
  bool UpdatePropertyTabs() override { return false; }
  void RegisterShortcuts() override {}
  bool OnContextMenu(CMenu*, int, const CPoint*, int) override { return false; }
  bool AddViewMenuItems(CMenu*) override { return false; }
  void OnRequest(int, int, void*, void*) override {}
  bool OwnsObjectClass(const char*) override { return false; }
  void SaveObject(fs::file*, IEngineObject*) override {}
  IEngineObject* CreateObject(fs::file*, const char*, IEngineObject*, int) override { return nullptr; }

 protected:
  CPluginBase() = default;
  ~CPluginBase() override = default;

 private:
  IEditorApp* m_app = nullptr;
  IEngineCore* m_core = nullptr;
  IEngineScene* m_scene = nullptr;
  unsigned m_idWord = 0;
};

// Writes a command's text into the host's buffer of PLUGIN_COMMAND_TEXT_SIZE
// bytes, cut to fit and terminated; a null text writes "".
void Plugin_CopyCommandText(char* out, const char* text);
