// A push button that reports a click through a virtual operation.
#pragma once

#include "platform/mfc/controls.h"

class CSimpleButton : public CButton {
 public:
  // A release inside the button and a double click call it.
  virtual void OnClick() {}

  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
