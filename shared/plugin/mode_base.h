// The common base of the plug-ins' editor modes: keyboard navigation of the
// view camera while the mode is active.
#pragma once

#include "shared/plugin/plugin_base.h"

class CModeBase : public IEditorMode {
 public:
  // `plugin` is the plug-in that owns the mode; its host pointers are read
  // at every call, so the mode does nothing once they are dropped.
  explicit CModeBase(CPluginBase& plugin) : m_plugin(plugin) {}
  ~CModeBase() override = default;

  // Key commands 108-121 pan, flag, move or dolly the view's camera; the
  // rotation keys held down turn it first, for every code. True when the
  // editor's key filter consumed the key; 0 otherwise.
  int OnKeyCommand(int view, unsigned code, unsigned count) override;
  int OnKeyCommand2(int, int, int) override { return 0; }

 protected:
  CPluginBase& Plugin() const { return m_plugin; }

 private:
  CPluginBase& m_plugin;
};
