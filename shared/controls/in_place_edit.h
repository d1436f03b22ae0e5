// One shared edit box for editing a list cell in place, with an optional
// set of valid characters. When it loses the focus it sends the list an
// end-of-label-edit notification and closes.
#pragma once

#include <string>

#include "platform/mfc/controls.h"

class CInPlaceEdit : public CEdit {
 public:
  // The single instance, created on first use.
  static CInPlaceEdit* GetInstance();
  static void DeleteInstance();

  // Shows the box over `rect` of `parent` with `initialText` selected and
  // the focus. `validChars` empty: any character may be typed, nothing
  // pasted. A box still open is reused for the new cell.
  BOOL ShowEditCtrl(DWORD style, const RECT& rect, CWnd* parent, UINT id, int item, int subItem,
                    const std::string& validChars, const std::string& initialText);

  // Escape cancels, Enter accepts; both give the focus back to the list.
  BOOL PreTranslateMessage(MSG* message) override;

  void OnChar(UINT character, UINT repeat, UINT flags);
  LRESULT OnPaste(WPARAM wParam, LPARAM lParam);
  void OnKillFocus(CWnd* next);
  LRESULT OnClose(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CInPlaceEdit() = default;
  ~CInPlaceEdit() override = default;
  // Text, font, selection and focus of a newly shown box.
  void Prepare();

  int m_item = -1;
  int m_subItem = -1;
  BOOL m_bCancelled = FALSE;
  std::string m_validChars;
  std::string m_initialText;
  bool m_closePending = false;  // WM_CLOSE posted by the last focus loss

  static CInPlaceEdit* s_instance;
};
