// The modeless "Scenario" window (template 1748): a tool bar of playback
// and navigation commands (1757) over the timeline control, which fills the
// rest. One per plug-in; the panel makes it on its first update.
#pragma once

#include "platform/mfc/dialog.h"
#include "plugins/zozur/plugin/links.h"
#include "shared/controls/toolbar_reg.h"

namespace Zozur {

class CTrackCtrl;
class CTrackKey;
class CZozurMainCtrl;

enum { IDD_SCENARIO = 1748, IDR_SCENARIO_TOOLBAR = 1757, IDC_SCENARIO_MAIN_CTRL = 1234 };

class CScenarioDlgToolbar : public CToolBarReg {
 public:
  // The bar with 0x10 added to the style, its buttons from 1757 and its tool
  // tips on; FALSE when the window cannot be made.
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
};

class CScenarioDlg : public CDialog, public IScenarioLink {
 public:
  // Makes the window (modeless) and sizes it to 500 x 300 where it stands.
  explicit CScenarioDlg(CWnd* parent = nullptr);
  ~CScenarioDlg() override;

  // The tool bar, then the timeline in the area it leaves free showing the
  // current film.
  BOOL OnInitDialog() override;
  // The timeline fills the free area and keeps its seconds per pixel: a
  // wider window shows more time. Nothing before OnInitDialog.
  void RecalcLayout();
  void SetButtonChecked(int command, bool checked);
  // Checked while the editor's active view is attached to the film camera.
  void UpdateAttachMovieButton();
  // One frame of the plug-in's frame rate back or forward, within the film.
  void StepFrame(bool forward);
  // To the nearest key before or after the film time, looked for first in
  // the rows of selected objects and of the selected camera track.
  void StepToKey(bool forward);
  // The tool bar's commands; false for those the base handles (too).
  bool OnScenarioCommand(UINT id);

  // Space plays the current film before the message goes on.
  BOOL PreTranslateMessage(MSG* message) override;

  CZozurMainCtrl* GetMainCtrl() const { return m_mainCtrl; }
  CScenarioDlgToolbar& ToolBar() { return m_toolBar; }

  // The plug-in's link.
  bool IsEnabled() override;
  void ShowTime(float time) override;
  void RefreshFilm() override;
  void RefreshViewState() override { UpdateAttachMovieButton(); }
  void CheckAnimateButton(bool on) override;
  void CheckSelectKeyButton(bool on) override;
  void PressToolbarButton(int id, bool pressed) override;
  bool HasTimeline() override { return m_mainCtrl != nullptr; }
  void ResetUndo() override;
  void ReloadDefaultKeyParams() override;
  void SetFilm(bool keep) override;
  // The timeline's actor change.
  bool IsChangeActorPending() override;
  void ChangeActor() override;
  void Repaint() override;
  // The timeline's attach dialog, when it exists.
  bool IsAttachDialogVisible() override;
  IEngineObject* AttachDialogObject() override;
  void SetParentObject(IEngineObject* object) override;
  // The timeline keys the actor's move.
  void SetObjectTransformKey(IEngineObject* object, float time, const Matrix4& moved, const Matrix4& held) override;

  void OnSize(UINT type, int cx, int cy);
  // Keeps at least 500 x 100 by moving the dragged edge.
  void OnSizing(UINT edge, LPRECT rect);
  // Hides the key attributes window, then closes as a dialog does.
  void OnClose();
  // The timeline goes with the window.
  void OnDestroy();
  // One row up (away from the user) or down.
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  // The tip of a child asking by window handle, or of a button of the tool
  // bar asking by command id: the id's string resource.
  bool AnswerToolTip(NMHDR* header);
  CTrackCtrl* RowOfKey(const CTrackKey* key) const;

  CScenarioDlgToolbar m_toolBar;
  CZozurMainCtrl* m_mainCtrl = nullptr;  // owned
  bool m_initialised = false;
  // Outlives the tip request it answers.
  char m_toolTipText[256] = {};

  DECLARE_MESSAGE_MAP()
};

}  // namespace Zozur
