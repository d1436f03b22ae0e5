// Scope guard: makes the plug-in module MFC's current resource module and
// puts the previous one back on leaving the scope (also when unwinding).
#pragma once

#include "platform/mfc/module_state.h"
#include "shared/plugin/plugin_module.h"

class CResourceSwitch {
 public:
  CResourceSwitch() : m_saved(AfxGetResourceHandle()) { AfxSetResourceHandle(Plugin_GetModuleHandle()); }
  ~CResourceSwitch() { AfxSetResourceHandle(m_saved); }
  CResourceSwitch(const CResourceSwitch&) = delete;
  CResourceSwitch& operator=(const CResourceSwitch&) = delete;

 private:
  HINSTANCE m_saved;
};
