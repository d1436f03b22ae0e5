// Dialogs and form views built from dialog templates (platform/mfc/
// resources.h), looked up in the current resource module first.
#pragma once

#include <functional>

#include "platform/mfc/resources.h"
#include "platform/mfc/wnd.h"

#define WM_INITDIALOG 0x0110
// Dialog template style: a dialog frame; kept in the window's style.
#define DS_MODALFRAME 0x80L

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr)
      : m_templateId(templateId), m_pParentWnd(parent) {}

  // Modeless: creates the dialog and its controls; false when the template
  // is missing or the creation fails.
  using CWnd::Create;  // the window-class form stays callable
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  // Modal: disables the parent, creates the dialog, runs the next modal
  // script a test queued (headless::PushModalScript), then the posted
  // messages, until EndDialog. A dialog still open when the queue runs dry
  // is cancelled (IDCANCEL, with a line on standard error), so nothing
  // hangs. -1 when the template is missing.
  virtual INT_PTR DoModal();
  // Ends the modal loop with `result`; a modeless dialog is hidden.
  void EndDialog(int result);

  // Writes the dialog data into the controls.
  virtual BOOL OnInitDialog();
  // Ends the dialog only when the dialog data read back.
  virtual void OnOK();
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // Enter sends IDOK, Esc IDCANCEL.
  BOOL PreTranslateMessage(MSG* message) override;

  UINT m_templateId = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // A dialog's default processing: WM_CLOSE cancels (OnCancel) instead of
  // destroying, also when a WM_CLOSE handler passes it on (OnClose).
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int m_nModalResult = -1;
  bool m_modal = false;
};

class CFormView : public CWnd {
  DECLARE_DYNAMIC(CFormView)

 public:
  explicit CFormView(UINT templateId) : m_templateId(templateId) {}
  // A child window holding the template's controls.
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
              UINT id) override;
  // Called by whoever shows the view, after Create: writes the dialog data
  // into the controls, then OnUpdate(nullptr, 0, nullptr).
  virtual void OnInitialUpdate();
  // The view is to show its document again (this layer has no document).
  virtual void OnUpdate(CWnd* sender, LPARAM hint, CObject* hintObject);

  UINT m_templateId;
};

namespace headless {

// Scripts run by the next DoModal calls, in order, with the dialog.
void PushModalScript(std::function<void(CDialog& dialog)> script);
size_t PendingModalScripts();
void ClearModalScripts();

}  // namespace headless

namespace afx {

// Creates the template's controls as children of `parent`.
bool CreateTemplateControls(HWND parent, const AFX_DIALOG_RESOURCE& resource);
// Dispatches one posted message: PreTranslateMessage of the target and its
// parents first.
void DispatchPosted(MSG& message);

}  // namespace afx
