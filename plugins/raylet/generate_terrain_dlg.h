// The progress dialog of a terrain lightmap run: its timer starts the run,
// "Cancel" stops it.
#pragma once

#include <cstddef>

#include "platform/mfc/dialog.h"
#include "platform/mfc/progress_ctrl.h"

namespace Raylet {

struct STerrainLightmapParams;
class CLightMapTerrGen;

class CGenerateTerrainLightmapDlg : public CDialog {
 public:
  CGenerateTerrainLightmapDlg(const STerrainLightmapParams& params, CLightMapTerrGen& generator,
                              CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  // The first press runs, later presses cancel.
  void OnButtonCancel();
  // Ends the dialog with 1 (written), 2 (cancelled or an exception) or 0
  // (the generator refused or failed).
  void Generate();
  // Called by the run every 256 texels: pumps the pending messages; false
  // once cancelled (a quit cancels), else the bar shows `done`.
  bool OnTexels(size_t done);

  int result = -1;  // -1 before, 0 while running, then as ended
  unsigned char firstPress = 1;
  unsigned char cancelled = 0;
  DECLARE_MESSAGE_MAP()

 private:
  const STerrainLightmapParams& m_params;
  CLightMapTerrGen& m_generator;
  CProgressCtrl m_progress;
};

}  // namespace Raylet
