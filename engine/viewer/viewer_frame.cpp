#include "engine/viewer/viewer_frame.h"

#include <cstdio>

#include "engine/base/var_mgr.h"
#include "engine/renderer/renderer_d3d.h"
#include "platform/filesystem/filesystem.h"
#include "shared/log/engine_exception.h"

void CreateMainFrame() {
  ViewerFrame_c* frame = new ViewerFrame_c();
  g_pMainFrame = frame;
  std::snprintf(frame->m_szTitle, sizeof frame->m_szTitle, "%s", "Movanto 2.0 dx9");
  frame->m_iWidth = 800;
  frame->m_iHeight = 600;
}

bool ViewerFrame_c::OnCreate() {
  // The data directory, the model and the cursor come with the rest of the
  // viewer; the data directory is the working directory until then.
  try {
    FS_init();
    FS_add_source("", 1, 1, 1);
    FS_add_source("test.pak", 1, 1, 1);
    if (!r_Initialize(false)) return false;
    g_pVarMgr->LoadScripted("data/varlist.scr");
    if (!g_pRenderer->Initialize(GetWindow(), 800, 600, 32, 0, 0)) return false;
  } catch (const CEngineException& e) {
    SetError("%s", e.text);
    return false;
  }
  m_bReady = 1;
  return true;
}

bool ViewerFrame_c::OnFrame() { return true; }

bool ViewerFrame_c::OnDestroy() {
  if (g_pRenderer) g_pRenderer->Shutdown();
  r_Shutdown();
  return true;
}

LRESULT ViewerFrame_c::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR && wParam == 0x1B) {  // Esc
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  return MainFrame_c::WindowProc(window, message, wParam, lParam);
}
