// The viewer's application object on the window framework.
#pragma once

#include "engine/base/main_frame.h"

class ViewerFrame_c : public MainFrame_c {
 public:
  bool OnCreate() override;
  bool OnFrame() override;
  bool OnDestroy() override;
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Set when OnCreate has finished; frames do nothing before.
  uint32_t m_bReady = 0;
};
