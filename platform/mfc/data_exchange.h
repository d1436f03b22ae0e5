// Dialog data exchange: a window's DoDataExchange lists its controls and
// values with the DDX_ calls; UpdateData runs it in one direction. A value
// that does not read shows the framework's message, gets the focus and ends
// the exchange (UpdateData answers FALSE, nothing after it is read).
#pragma once

#include <string>

#include "platform/mfc/wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* window, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(window) {}

  // The control `id` of the window (remembered for Fail); null when missing.
  HWND PrepareCtrl(int id);
  // Gives the last prepared control the focus and ends the exchange.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;  // TRUE: controls to values
  CWnd* m_pDlgWnd;
  HWND m_lastControl = nullptr;
};

// Binds `control` to the window's control `id` on the first exchange.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
void DDX_Text(CDataExchange* exchange, int id, std::string& value);
// "%d"; read with strtol, only white space after the number.
void DDX_Text(CDataExchange* exchange, int id, int& value);
// "%.6g" and "%.15g"; read with strtof/strtod, only white space after the
// number; "nan", "inf" and a number past the type's range do not read.
void DDX_Text(CDataExchange* exchange, int id, float& value);
void DDX_Text(CDataExchange* exchange, int id, double& value);
// A text longer than `count` characters is refused when reading.
void DDV_MaxChars(CDataExchange* exchange, const std::string& value, int count);
// BM_GETCHECK / BM_SETCHECK.
void DDX_Check(CDataExchange* exchange, int id, int& value);
