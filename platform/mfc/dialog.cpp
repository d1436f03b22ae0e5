#include "platform/mfc/dialog.h"

#include <cstdio>
#include <deque>

#include "platform/mfc/module_state.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CFormView, CWnd)

namespace {

std::deque<std::function<void(CDialog&)>>& Scripts() {
  static std::deque<std::function<void(CDialog&)>> scripts;
  return scripts;
}

}  // namespace

namespace afx {

bool CreateTemplateControls(HWND parent, const AFX_DIALOG_RESOURCE& resource) {
  headless::RegisterControlClasses();
  for (size_t i = 0; i < resource.controlCount; ++i) {
    const AFX_DIALOG_CONTROL& control = resource.controls[i];
    const RECT& r = control.rect;
    HWND child = CreateWindowExA(0, control.className, control.text ? control.text : "",
                                 control.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(control.id)),
                                 AfxGetResourceHandle(), nullptr);
    if (!child) {
      std::fprintf(stderr, "dialog %d: control %d of class %s cannot be created\n", resource.id, control.id,
                   control.className ? control.className : "(null)");
      return false;
    }
  }
  return true;
}

void DispatchPosted(MSG& message) {
  for (CWnd* window = CWnd::FromHandle(message.hwnd); window; window = window->GetParent())
    if (window->PreTranslateMessage(&message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

}  // namespace afx

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  headless::CheckUiThread("CDialog::Create");
  m_templateId = templateId;
  m_pParentWnd = parent;
  const AFX_DIALOG_RESOURCE* resource = AfxFindDialogResource(static_cast<int>(templateId));
  if (!resource) {
    std::fprintf(stderr, "CDialog::Create: no dialog template %u\n", templateId);
    return FALSE;
  }
  if (!CreateEx(0, nullptr, resource->caption, resource->style, resource->rect, parent, 0)) return FALSE;
  if (!afx::CreateTemplateControls(m_hWnd, *resource)) {
    DestroyWindow();
    return FALSE;
  }
  SendMessage(WM_INITDIALOG, 0, 0);
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  headless::CheckUiThread("CDialog::DoModal");
  HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  const bool reenable = parent && ::IsWindowEnabled(parent);
  if (reenable) ::EnableWindow(parent, FALSE);
  m_nModalResult = -1;
  m_modal = true;
  if (!Create(m_templateId, m_pParentWnd)) {
    m_modal = false;
    if (reenable) ::EnableWindow(parent, TRUE);
    return -1;
  }
  ShowWindow(SW_SHOW);
  if (!Scripts().empty()) {
    auto script = std::move(Scripts().front());
    Scripts().pop_front();
    script(*this);
  }
  MSG message;
  bool quit = false;
  while (m_nModalResult == -1) {
    // With nothing queued only a quit can still end the loop.
    const UINT only = headless::PendingMessages() > 0 ? 0 : WM_QUIT;
    if (!PeekMessageA(&message, nullptr, only, only, PM_REMOVE)) break;
    if (message.message == WM_QUIT) {  // the dialog ends with -1; the quit goes on to the outer loop
      PostQuitMessage(static_cast<int>(message.wParam));
      quit = true;
      break;
    }
    afx::DispatchPosted(message);
  }
  if (m_nModalResult == -1 && !quit) {
    std::fprintf(stderr, "CDialog::DoModal: dialog %u left open with nothing more to do; cancelled\n",
                 m_templateId);
    m_nModalResult = IDCANCEL;
  }
  m_modal = false;
  if (reenable) ::EnableWindow(parent, TRUE);
  DestroyWindow();
  return m_nModalResult;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  if (!m_modal && m_hWnd) ShowWindow(SW_HIDE);
}

BOOL CDialog::PreTranslateMessage(MSG* message) {
  if (message->message != WM_KEYDOWN || (message->wParam != VK_RETURN && message->wParam != VK_ESCAPE))
    return FALSE;
  SendMessage(WM_COMMAND, message->wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
  return TRUE;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
    *result = OnInitDialog();
    return TRUE;
  }
  if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    OnOK();
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CLOSE) return CWnd::DefWindowProc(message, wParam, lParam);
  OnCancel();
  return 0;
}

BOOL CFormView::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id) {
  const AFX_DIALOG_RESOURCE* resource = AfxFindDialogResource(static_cast<int>(m_templateId));
  if (!resource) {
    std::fprintf(stderr, "CFormView::Create: no dialog template %u\n", m_templateId);
    return FALSE;
  }
  if (!CWnd::Create(className, windowName, style | WS_CHILD, rect, parent, id)) return FALSE;
  if (!afx::CreateTemplateControls(m_hWnd, *resource)) {
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

void CFormView::OnInitialUpdate() {
  UpdateData(FALSE);
  OnUpdate(nullptr, 0, nullptr);
}

void CFormView::OnUpdate(CWnd*, LPARAM, CObject*) {}

namespace headless {

void PushModalScript(std::function<void(CDialog& dialog)> script) { Scripts().push_back(std::move(script)); }
size_t PendingModalScripts() { return Scripts().size(); }
void ClearModalScripts() { Scripts().clear(); }

}  // namespace headless
