#include "engine/viewer/viewer_frame.h"

#include <cstdio>

#include "engine/base/cpu.h"

void CreateMainFrame() {
  ViewerFrame_c* frame = new ViewerFrame_c();
  g_pMainFrame = frame;
  std::snprintf(frame->m_szTitle, sizeof frame->m_szTitle, "%s", "Movanto 2.0 dx9");
  frame->m_iWidth = 800;
  frame->m_iHeight = 600;
}

bool ViewerFrame_c::OnCreate() {
  // The processor measurement that renderer start-up begins with; the rest
  // of the start-up (data directory, file system, renderer, model) comes
  // with the renderer.
  DetectCPU();
  m_bReady = 1;
  return true;
}

bool ViewerFrame_c::OnFrame() { return true; }

bool ViewerFrame_c::OnDestroy() { return true; }

LRESULT ViewerFrame_c::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR && wParam == 0x1B) {  // Esc
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  return MainFrame_c::WindowProc(window, message, wParam, lParam);
}
