// The timeline's two text windows: the information window in the corner
// (film time with its camera, and the time under the mouse) and the pop-up
// describing the key under the mouse.
#pragma once

#include <string>

#include "platform/mfc/wnd.h"

class CZozurInfoWnd : public CWnd {
 public:
  // Nothing without a parent holding the timeline.
  void OnPaint();

  DECLARE_MESSAGE_MAP()
};

class CZozurKeyDescrWnd : public CWnd {
 public:
  void OnPaint();

  // Written by the timeline before it shows the window.
  std::string m_description;

  DECLARE_MESSAGE_MAP()
};
