/*
 * Hosts the timeline control in a modeless dialog below a tool bar, and passes the plug-in's link
 * calls on to that control. OnInitDialog builds the bar first, then builds the control in the area
 * the bar leaves free. RecalcLayout refits the control on each restore or maximize, keeping its
 * time scale. Every forwarding method checks m_mainCtrl first, because it stays null when the
 * control's window fails and is set to null in OnDestroy. Tool bar commands reach
 * OnScenarioCommand from OnWndMsg before the base routing, and ANSI tool tip requests are answered
 * from string resources.
 */
#include "plugins/zozur/timeline/scenario_dlg.h"

#include <cstdio>
#include <cstring>

#include "platform/host/film.h"
#include "shared/plugin/resource_switch.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/dialogs/attach_dialog.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/timeline/main_ctrl.h"

namespace Zozur {

BOOL CScenarioDlgToolbar::Create(CWnd* parent, DWORD style, UINT id) {
  if (!CToolBarReg::Create(parent, style | 0x10, id)) return FALSE;
  LoadToolBar(IDR_SCENARIO_TOOLBAR);
  EnableToolTips();
  return TRUE;
}

BEGIN_MESSAGE_MAP(CScenarioDlg, CDialog)
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CScenarioDlg::CScenarioDlg(CWnd* parent) : CDialog(IDD_SCENARIO, parent) {
  // Create runs OnInitDialog, so the timeline already exists when SetWindowPos resizes the window.
  // That resize arrives in OnSize as SIZE_RESTORED and refits the timeline through RecalcLayout.
  if (Create(IDD_SCENARIO, parent))
    SetWindowPos(m_hWnd, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CScenarioDlg::~CScenarioDlg() {
  // DestroyWindow runs OnDestroy, which deletes the timeline and sets the pointer to null.
  if (GetSafeHwnd()) DestroyWindow();
  delete m_mainCtrl;  // only when the window never was
}

BOOL CScenarioDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Set first because RecalcLayout returns early until this is true, both for the call at the end
  // and for later size messages.
  m_initialised = true;
  if (m_toolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR)) {
    m_toolBar.ShowWindow(SW_SHOW);
    m_toolBar.SetBarStyle(0x3000);
    m_toolBar.ModifyStyle(0, TBSTYLE_FLAT);
    m_toolBar.EnableToolTips();
  }
  // The first call places the bars. The second, with reposQuery, moves nothing and only reports in
  // `free` the client area the bars leave.
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
  RECT free;
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0, reposQuery, &free);
  m_mainCtrl = new CZozurMainCtrl();
  if (m_mainCtrl->Create(nullptr, "", WS_CHILD | WS_VISIBLE, free, this, IDC_SCENARIO_MAIN_CTRL)) {
    m_mainCtrl->SetFlickerFree(TRUE);
    SetFilm(true);
  } else {
    // On failure the object is dropped and the pointer set to null, so HasTimeline reports false
    // and every forwarding method does nothing.
    delete m_mainCtrl;
    m_mainCtrl = nullptr;
  }
  RecalcLayout();
  UpdateAttachMovieButton();
  return TRUE;
}

void CScenarioDlg::RecalcLayout() {
  if (!m_initialised) return;
  RECT free;
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0, reposQuery, &free);
  if (!m_mainCtrl || !m_mainCtrl->GetSafeHwnd()) return;
  CRect before;
  m_mainCtrl->GetClientRect(&before);
  // The time scale as it was: the move recomputes it for the new width.
  const float secondsPerPixel = m_mainCtrl->GetSecondsPerPixel();
  const float visibleBegin = m_mainCtrl->GetVisibleBegin();
  const float visibleEnd = m_mainCtrl->GetVisibleEnd();
  m_mainCtrl->MoveWindow(0, free.top, free.right - free.left, free.bottom - free.top);
  CRect after;
  m_mainCtrl->GetClientRect(&after);
  // Example: at 0.01 seconds per pixel, widening from 400 to 600 pixels moves the visible end 2
  // seconds later, and narrowing back moves it 2 seconds earlier.
  const float newEnd = visibleEnd + static_cast<float>(after.Width() - before.Width()) * secondsPerPixel;
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  const float floor = film ? film->length : m_mainCtrl->GetTimeAxisEnd();
  // The axis end is pulled in only when the window narrows. It also has to stay past the film
  // length, or past the axis end itself when there is no film. Widening leaves the axis as it is.
  if (newEnd < visibleEnd && newEnd > floor) m_mainCtrl->SetTimeAxis(m_mainCtrl->GetTimeAxisBegin(), newEnd);
  // The visible start is kept, so any extra width becomes extra time on the right.
  m_mainCtrl->SetVisibleSpan(visibleBegin, newEnd, false);
  m_mainCtrl->RecalcLayout();
}

void CScenarioDlg::SetButtonChecked(int command, bool checked) {
  // Does nothing until the bar's window exists. The button is found by its command id, not by its
  // index.
  if (m_toolBar.GetSafeHwnd()) m_toolBar.SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(command), checked);
}

void CScenarioDlg::UpdateAttachMovieButton() {
  IEditorApp* app = HostLink().GetApp();
  SetButtonChecked(ID_ZOZUR_ATTACH_MOVIE, app && FilmLink().IsViewAttached(app->GetActiveView()));
}

BOOL CScenarioDlg::PreTranslateMessage(MSG* message) {
  // Only with a current film. The key still reaches the base afterwards.
  if (message->message == WM_KEYDOWN && message->wParam == VK_SPACE && FilmLink().GetCurrentFilm())
    FilmLink().PlayMovie(FilmLink().GetFilmTime());
  return CDialog::PreTranslateMessage(message);
}

bool CScenarioDlg::IsEnabled() { return GetSafeHwnd() && ::IsWindowEnabled(m_hWnd); }

void CScenarioDlg::ShowTime(float time) {
  if (m_mainCtrl) m_mainCtrl->ShowTime(time, true);
}

void CScenarioDlg::RefreshFilm() { SetFilm(true); }

void CScenarioDlg::CheckAnimateButton(bool on) { SetButtonChecked(ID_ZOZUR_ANIMATE_OBJECT, on); }

void CScenarioDlg::CheckSelectKeyButton(bool on) { SetButtonChecked(ID_SCENARIO_SELECT_KEY, on); }

void CScenarioDlg::PressToolbarButton(int id, bool pressed) {
  if (m_toolBar.GetSafeHwnd()) m_toolBar.SendMessage(TB_PRESSBUTTON, static_cast<WPARAM>(id), pressed);
}

void CScenarioDlg::ResetUndo() {
  if (m_mainCtrl) m_mainCtrl->GetUndoMgr()->Reset();
}

void CScenarioDlg::ReloadDefaultKeyParams() {
  if (m_mainCtrl) m_mainCtrl->LoadDefaultKeysParams(m_mainCtrl->GetKeyDisplayParams(0));
}

void CScenarioDlg::SetFilm(bool keep) {
  if (m_mainCtrl) m_mainCtrl->SetFilm(FilmLink().GetCurrentFilm(), keep);
}

bool CScenarioDlg::IsChangeActorPending() { return m_mainCtrl && m_mainCtrl->IsChangeActorPending(); }

void CScenarioDlg::ChangeActor() {
  if (m_mainCtrl) m_mainCtrl->ChangeActor();
}

void CScenarioDlg::Repaint() {
  if (m_mainCtrl && m_mainCtrl->GetSafeHwnd()) m_mainCtrl->Invalidate(TRUE);
}

void CScenarioDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // Only restore and maximize refit the timeline; minimize and the other types leave it as it was.
  if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) RecalcLayout();
}

void CScenarioDlg::OnSizing(UINT edge, LPRECT rect) {
  CDialog::OnSizing(edge, rect);
  const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  // Example: dragging the left edge until the window is 420 wide, with the right edge at 900, puts
  // the left edge back at 400. For any other edge, the right edge moves instead.
  if (rect->right - rect->left < 500) {
    if (left)
      rect->left = rect->right - 500;
    else
      rect->right = rect->left + 500;
  }
  if (rect->bottom - rect->top < 100) {
    if (top)
      rect->top = rect->bottom - 100;
    else
      rect->bottom = rect->top + 100;
  }
}

void CScenarioDlg::OnClose() {
  IKeyAttributesLink* keyAttributes = WindowsLink().KeyAttributesLink();
  if (keyAttributes && keyAttributes->IsVisible()) keyAttributes->Hide();
  CDialog::OnClose();
}

void CScenarioDlg::OnDestroy() {
  CZozurMainCtrl* main = m_mainCtrl;
  m_mainCtrl = nullptr;  // a dialog running now finds no timeline
  if (main) {
    // The child window is destroyed before its object is deleted, and the base OnDestroy runs
    // last.
    if (main->GetSafeHwnd()) main->DestroyWindow();
    delete main;
  }
  CDialog::OnDestroy();
}

BOOL CScenarioDlg::OnMouseWheel(UINT, short delta, CPoint) {
  // Without a timeline the wheel is left unhandled. With one it is always consumed, even for a
  // zero delta.
  if (!m_mainCtrl) return FALSE;
  if (delta > 0)
    m_mainCtrl->OnScrollLineBack(m_mainCtrl->VerticalBar());
  else if (delta < 0)
    m_mainCtrl->OnScrollLineForward(m_mainCtrl->VerticalBar());
  return TRUE;
}

BOOL CScenarioDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A command that OnScenarioCommand reports as handled stops here; a false result sends it on to
  // the base as well.
  if (message == WM_COMMAND && OnScenarioCommand(LOWORD(wParam))) {
    *result = 0;
    return TRUE;
  }
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Only the ANSI request is answered here. The result is set to 0, and the base gets the request
  // when no text is found.
  if (message == WM_NOTIFY && header && header->code == TTN_NEEDTEXTA) {
    *result = 0;
    return AnswerToolTip(header) ? TRUE : CDialog::OnWndMsg(message, wParam, lParam, result);
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

bool CScenarioDlg::AnswerToolTip(NMHDR* header) {
  auto* request = reinterpret_cast<NMTTDISPINFOA*>(header);
  int id = 0;
  // With TTF_IDISHWND, idFrom holds the tool's window handle and the id becomes that child's
  // control id. Otherwise idFrom is taken as a command id, used only if it fits in 16 bits and
  // matches a button of the tool bar.
  if (request->uFlags & TTF_IDISHWND) {
    if (CWnd* child = CWnd::FromHandle(reinterpret_cast<HWND>(header->idFrom))) id = child->GetDlgCtrlID();
  } else if (m_toolBar.GetSafeHwnd() && header->idFrom <= 0xFFFF &&
           m_toolBar.CommandToIndex(static_cast<UINT>(header->idFrom)) >= 0)
    id = static_cast<int>(header->idFrom);
  if (id == 0) return false;
  const char* text = nullptr;
  {
    CResourceSwitch guard;
    // The lookup happens while the guard is in scope, and the guard ends right after it.
    text = AfxFindStringResource(id);
  }
  if (!text) return false;
  // Copied into the member because lpszText must stay valid after this returns. Longer strings are
  // cut to 255 characters.
  std::snprintf(m_toolTipText, sizeof m_toolTipText, "%s", text);
  request->lpszText = m_toolTipText;
  return true;
}

bool CScenarioDlg::IsAttachDialogVisible() {
  // The attach dialog is reached through the timeline. With no timeline, these methods report not
  // visible and no object, and SetParentObject does nothing.
  CAttachMovieObjectDlg* dialog = m_mainCtrl ? m_mainCtrl->AttachDialog() : nullptr;
  return dialog && dialog->IsWindowVisible();
}

IEngineObject* CScenarioDlg::AttachDialogObject() {
  CAttachMovieObjectDlg* dialog = m_mainCtrl ? m_mainCtrl->AttachDialog() : nullptr;
  return dialog ? dialog->GetTrackObject() : nullptr;
}

void CScenarioDlg::SetParentObject(IEngineObject* object) {
  if (CAttachMovieObjectDlg* dialog = m_mainCtrl ? m_mainCtrl->AttachDialog() : nullptr)
    dialog->SetParentObject(object);
}

void CScenarioDlg::SetObjectTransformKey(IEngineObject* object, float time, const Matrix4& moved,
                                         const Matrix4& held) {
  if (m_mainCtrl) m_mainCtrl->SetObjectTransformKey(object, time, moved, held);
}

}  // namespace Zozur
