// A time grid that ignores the mouse, for drawing it alone.
#pragma once

#include "plugins/zozur/controls/grid_ctrl.h"

namespace controls_test {

class PlainGrid : public CGridCtrl {
 public:
  void OnLButtonDown(UINT, CPoint) override {}
  void OnLButtonUp(UINT, CPoint) override {}
  void OnLButtonDblClk(UINT, CPoint) override {}
  void OnMouseMove(UINT, CPoint) override {}
  void OnRButtonDown(UINT, CPoint) override {}
};

}  // namespace controls_test
