// The plant lighting dialog: tree and grass choices, the run with its
// progress, "Cancel" during the run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mfc/dialog.h"
#include "platform/mfc/progress_ctrl.h"
#include "plugins/rerovide/lighting/calculate_lighting.h"

namespace Rerovide {

enum {
  IDD_CALCULATE_LIGHTING = 2233,
  IDC_CHECK_TREES_LIGHTING = 2233,
  IDC_CHECK_GRASS_LIGHTING = 2234,
  IDC_EDIT_TREE_SAMPLES = 2235,
  IDC_EDIT_GRASS_SAMPLES = 2236,
  IDC_BUTTON_START_NOW = 2237,
  IDC_BUTTON_RUN_CANCEL = 2238,
  IDC_STATIC_LIGHTING_STATUS = 2239,
  IDC_PROGRESS_LIGHTING = 2240,
  IDC_CHECK_GRASS_ALPHA = 2241,
  IDC_CHECK_TREES_ALPHA = 2242,
  IDC_BUTTON_ADD_TO_JOB_LIST = 2274,
};

class CCalculateLightingDlg : public CDialog, private ILightingProgress {
 public:
  explicit CCalculateLightingDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  void OnStartNow();
  void OnButtonCancel();
  void OnCheckKind();
  void OnAddToJobList();
  // Esc acts as "Cancel".
  void OnCancel() override { OnButtonCancel(); }

  // Reads the controls into the fields, then enables the controls.
  void UpdateControls();
  // The run of CalculatePlantLighting with what the controls say.
  void CalculateLighting();

  int samplesPerTree = 0;
  std::string status;
  int alphaTrees = 0;
  uint8_t running = 0;
  uint8_t cancelRequested = 0;
  uint8_t autoStart = 0;
  int result = -1;
  int grassLighting = 1;
  int treesLighting = 1;
  int samplesPerGrass = 0;
  int alphaGrass = 0;
  DECLARE_MESSAGE_MAP()

 private:
  void ReadControls();
  void WriteControls();
  // ILightingProgress: the progress bar and the status line; "Cancel" and
  // the end of the program stop the run.
  void Begin(int64_t total) override;
  bool Step(int64_t done, int64_t total) override;
  bool Stopped() const override { return cancelRequested != 0; }

  CProgressCtrl m_progress;
  CWnd* m_status = nullptr;
};

}  // namespace Rerovide
