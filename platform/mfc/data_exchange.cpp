#include "platform/mfc/data_exchange.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/mfc/msgbox.h"

namespace afx {

// Thrown by CDataExchange::Fail, caught by CWnd::UpdateData.
struct DataExchangeFailure {};

}  // namespace afx

namespace {

std::string ControlText(HWND control) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(control, &text[0], static_cast<int>(text.size()))));
  return text;
}

bool OnlySpaceAfter(const char* end) {
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  return *end == '\0';
}

// The framework's refusal of a number that does not read.
[[noreturn]] void Refuse(CDataExchange* exchange, const char* message) {
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  exchange->Fail();
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = m_pDlgWnd ? GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  if (!control) std::fprintf(stderr, "DDX: no control %d\n", id);
  m_lastControl = control;
  return control;
}

void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_lastControl) ::SetFocus(m_lastControl);
  throw afx::DataExchangeFailure();
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL save) {
  CDataExchange exchange(this, save);
  try {
    DoDataExchange(&exchange);
  } catch (const afx::DataExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND window = exchange->PrepareCtrl(id);
  if (!window || !control.SubclassWindow(window)) {
    std::fprintf(stderr, "DDX_Control: control %d cannot be bound\n", id);
    exchange->Fail();
  }
}

void DDX_Text(CDataExchange* exchange, int id, std::string& value) {
  HWND control = exchange->PrepareCtrl(id);
  if (!control) return;
  if (exchange->m_bSaveAndValidate)
    value = ControlText(control);
  else
    SetWindowTextA(control, value.c_str());
}

void DDX_Text(CDataExchange* exchange, int id, int& value) {
  HWND control = exchange->PrepareCtrl(id);
  if (!control) return;
  if (!exchange->m_bSaveAndValidate) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    SetWindowTextA(control, text);
    return;
  }
  const std::string text = ControlText(control);
  char* end = nullptr;
  errno = 0;
  const long read = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || !OnlySpaceAfter(end) || errno == ERANGE || read < INT_MIN || read > INT_MAX)
    Refuse(exchange, "Please enter an integer.");
  value = static_cast<int>(read);
}

namespace {

float ReadReal(const char* text, char** end, float) { return std::strtof(text, end); }
double ReadReal(const char* text, char** end, double) { return std::strtod(text, end); }

// Shows `value` with the type's digits; takes back only a finite number in
// the type's range ("nan", "inf" and an overflow are refused).
template <typename Real>
void ExchangeReal(CDataExchange* exchange, int id, Real& value, int digits) {
  HWND control = exchange->PrepareCtrl(id);
  if (!control) return;
  if (!exchange->m_bSaveAndValidate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    SetWindowTextA(control, text);
    return;
  }
  const std::string text = ControlText(control);
  char* end = nullptr;
  // An overflow reads as an infinity.
  const Real read = ReadReal(text.c_str(), &end, Real());
  if (end == text.c_str() || !OnlySpaceAfter(end) || !std::isfinite(read))
    Refuse(exchange, "Please enter a number.");
  value = read;
}

}  // namespace

void DDX_Text(CDataExchange* exchange, int id, float& value) { ExchangeReal(exchange, id, value, FLT_DIG); }

void DDX_Text(CDataExchange* exchange, int id, double& value) { ExchangeReal(exchange, id, value, DBL_DIG); }

void DDV_MaxChars(CDataExchange* exchange, const std::string& value, int count) {
  if (!exchange->m_bSaveAndValidate || count < 0 || value.size() <= static_cast<size_t>(count)) return;
  char message[96];
  std::snprintf(message, sizeof message, "Enter no more than %d characters.", count);
  Refuse(exchange, message);
}

void DDX_Check(CDataExchange* exchange, int id, int& value) {
  HWND control = exchange->PrepareCtrl(id);
  if (!control) return;
  if (exchange->m_bSaveAndValidate)
    value = static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0));
  else
    SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}
