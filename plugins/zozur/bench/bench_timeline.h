// A timeline control without an editor for the benchmarks: a top-level
// frame of the given client size holding it, and `rows` rows, every third
// hidden when asked.
#pragma once

#include <memory>

#include "platform/win32/msgbox.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"

struct BenchTimeline {
  BenchTimeline(int width, int height, int rows, bool hideThirds) {
    frame.Create(nullptr, "scenario", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0);
    ctrl = std::make_unique<Zozur::CZozurMainCtrl>();  // no editor: the default records
    headless::ClearMessageBoxes();
    ctrl->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &frame, 1);
    for (int i = 0; i < rows; ++i)
      if (Zozur::CTrackCtrl* row = ctrl->AddRow(false)) row->SetShown(!hideThirds || i % 3 != 0);
  }
  ~BenchTimeline() {
    ctrl.reset();
    frame.DestroyWindow();
  }
  CWnd frame;
  std::unique_ptr<Zozur::CZozurMainCtrl> ctrl;
};
