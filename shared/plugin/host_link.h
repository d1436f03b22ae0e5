// The editor's interfaces as a plug-in object holds them: what the plug-in's
// windows, tools and modes ask of it to reach the editor.
#pragma once

#include "platform/host/host_types.h"

class IHostLink {
 public:
  virtual IEditorApp* GetApp() const = 0;
  virtual IEngineCore* GetCore() const = 0;
  virtual IEngineScene* GetScene() const = 0;
  // The identifier word InitializeMe handed over.
  virtual unsigned GetIdWord() const = 0;
  // The plug-in's own index: bits 8-13 of the identifier word.
  virtual int GetOwnIndex() const = 0;

 protected:
  ~IHostLink() = default;
};
