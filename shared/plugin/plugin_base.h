// The common base of the plug-in objects: the three host interfaces and the
// identifier word that InitializeMe hands over.
#pragma once

#include "shared/plugin/editor_host.h"

class CPluginBase : public IPlugin {
 public:
  IEditorApp* GetApp() const { return m_app; }
  IEngineCore* GetCore() const { return m_core; }
  IEngineScene* GetScene() const { return m_scene; }
  unsigned GetIdWord() const { return m_idWord; }
  // The plug-in's own index: bits 8-13 of the identifier word.
  int GetOwnIndex() const { return PluginIndexOfWord(m_idWord); }

  // Keeps the word and both pointers and asks the core for the scene once
  // (skipped, with a log line, without a core).
  void AttachHost(IEditorApp* app, unsigned index, IEngineCore* core);
  // After the host's shut-down event: no host pointer is kept.
  void DropHostPointers();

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
