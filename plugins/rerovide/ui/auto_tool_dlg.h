// The automatic tool's dialog: one planting tool applied over the terrain
// cell by cell, a fixed time per cell, with progress and "Cancel".
#pragma once

#include <cstdint>

#include "platform/mfc/dialog.h"
#include "platform/mfc/progress_ctrl.h"

namespace Rerovide {

class IRerovideTool;

enum {
  IDD_AUTO_TOOL = 2247,
  IDC_STATIC_AUTO_STATUS = 2265,
  IDC_PROGRESS_AUTO = 2266,
  IDC_EDIT_WORK_TIME = 2267,
};

class CAutoToolDlg : public CDialog {
 public:
  explicit CAutoToolDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnTimer(UINT_PTR id);
  void OnStartNow();
  void OnButtonCancel();
  void OnAddToJobList();
  // Esc asks the running sweep to stop, else closes.
  void OnCancel() override;

  void UpdateControls();
  // Applies the tool in each of 10 x 10 cells for the work time each; ends
  // the dialog unless something needed is missing (result 0 then).
  void RunAutomaticTool();

  uint8_t running = 0;
  uint8_t cancelRequested = 0;
  IRerovideTool* tool = nullptr;
  int result = -1;  // 0 nothing done, 1 completed, 2 cancelled
  uint8_t autoStart = 0;
  float workTime = 0;
  DECLARE_MESSAGE_MAP()

 private:
  void ShowEstimate(float seconds);

  CProgressCtrl m_progress;
  CWnd* m_status = nullptr;
  bool m_ended = false;
};

// Milliseconds a cell takes: |work time| x 1000, NaN as 0, within 0 .. 2^31 - 1.
uint32_t CellBudgetMilliseconds(float workTime);

}  // namespace Rerovide
