// The plug-in's panel: a form view on form 2201 that the editor makes from
// its run-time class. One panel lives at a time.
#pragma once

#include "platform/mfc/dialog.h"

namespace Rerovide {

class IRerovideTool;

enum { IDD_REROVIDE_VIEW = 2201 };

class CRerovideView : public CFormView {
  DECLARE_DYNCREATE(CRerovideView)

 public:
  CRerovideView();
  ~CRerovideView() override;
  CRerovideView(const CRerovideView&) = delete;
  CRerovideView& operator=(const CRerovideView&) = delete;

  // The panel while it exists, else null.
  static CRerovideView* Live() { return s_live; }

  void OnInitialUpdate() override;
  // Refreshes the panel from the plug-in's types and tools.
  void UpdateControls();
  // Shows the plug-in's current tool, or no tool.
  void ShowCurrentTool(bool show);
  // Refreshes the controls of the plug-in's flags.
  void UpdateMiscControls();

  IRerovideTool* ShownTool() const { return m_shownTool; }
  bool AllowOverwriteShown() const { return m_allowOverwrite; }

 private:
  static CRerovideView* s_live;
  IRerovideTool* m_shownTool = nullptr;
  bool m_allowOverwrite = false;
};

}  // namespace Rerovide
