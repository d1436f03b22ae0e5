#include "shared/controls/in_place_edit.h"

#include <vector>

#include "shared/log/log.h"

CInPlaceEdit* CInPlaceEdit::s_instance = nullptr;

BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
ON_WM_CHAR()
ON_MESSAGE(WM_PASTE, OnPaste)
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_CLOSE, OnClose)
END_MESSAGE_MAP()

CInPlaceEdit* CInPlaceEdit::GetInstance() {
  if (!s_instance) s_instance = new CInPlaceEdit;
  return s_instance;
}

void CInPlaceEdit::DeleteInstance() {
  delete s_instance;
  s_instance = nullptr;
}

BOOL CInPlaceEdit::ShowEditCtrl(DWORD style, const RECT& rect, CWnd* parent, UINT id, int item, int subItem,
                                const std::string& validChars, const std::string& initialText) {
  // A box open over another list finishes its own edit first.
  if (m_hWnd && (!parent || ::GetParent(m_hWnd) != parent->m_hWnd)) DestroyWindow();
  m_item = item;
  m_subItem = subItem;
  m_validChars = validChars;
  m_initialText = initialText;
  m_bCancelled = FALSE;
  if (m_hWnd) {
    // Still open (its close may be queued): serve the new cell with it.
    m_closePending = false;
    ::SetWindowLongPtrA(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(id));
    MoveWindow(&rect);
  } else {
    m_closePending = false;
    if (!Create(style, rect, parent, id)) return FALSE;
  }
  Prepare();
  return TRUE;
}

void CInPlaceEdit::Prepare() {
  if (CWnd* parent = GetParent()) SetFont(parent->GetFont());
  ShowWindow(SW_SHOW);
  SetWindowText(m_initialText.c_str());
  SetSel(0, -1);
  SendMessage(EM_SCROLLCARET, 0, 0);
  SetFocus();
}

BOOL CInPlaceEdit::PreTranslateMessage(MSG* message) {
  if (message->message == WM_KEYDOWN && (message->wParam == VK_ESCAPE || message->wParam == VK_RETURN)) {
    if (message->wParam == VK_ESCAPE) m_bCancelled = TRUE;
    if (CWnd* parent = GetParent()) parent->SetFocus();
    return TRUE;
  }
  return CEdit::PreTranslateMessage(message);
}

void CInPlaceEdit::OnChar(UINT character, UINT repeat, UINT flags) {
  // Ctrl-C, backspace, Ctrl-V and Ctrl-X always pass.
  const bool editing = character == 3 || character == 8 || character == 22 || character == 24;
  if (!editing && !m_validChars.empty() && m_validChars.find(static_cast<char>(character)) == std::string::npos) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  CEdit::OnChar(character, repeat, flags);
}

LRESULT CInPlaceEdit::OnPaste(WPARAM, LPARAM) {
  if (m_validChars.empty()) return 0;
  for (char c : headless::ClipboardText())
    if (m_validChars.find(c) == std::string::npos) return 0;
  return Default();
}

void CInPlaceEdit::OnKillFocus(CWnd* next) {
  CEdit::OnKillFocus(next);
  Log_Printf("CInPlaceEdit::OnKillFocus\n");
  CWnd* parent = GetParent();
  if (parent && ::IsWindow(parent->m_hWnd)) {
    std::string text = m_bCancelled ? m_initialText : GetWindowText();
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    NMLVDISPINFO info = {};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = LVN_ENDLABELEDITA;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_item;
    info.item.iSubItem = m_subItem;
    info.item.pszText = buffer.data();
    info.item.cchTextMax = static_cast<int>(text.size());
    const HWND self = m_hWnd;
    parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(parent->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
    if (!::IsWindow(self) || FromHandlePermanent(self) != this) return;  // the list closed the box itself
  }
  m_closePending = true;
  PostMessage(WM_CLOSE, 0, 0);
}

LRESULT CInPlaceEdit::OnClose(WPARAM, LPARAM) {
  // A close queued before the box was shown again for another cell is stale.
  if (!m_closePending) return 0;
  m_closePending = false;
  DestroyWindow();
  return 0;
}
