#include "platform/mfc/driver.h"

#include "platform/gdi/gdi.h"
#include "platform/win32/trackbar.h"

namespace ui {

namespace {

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

}  // namespace

void Driver::Click(CWnd* window, int x, int y) {
  const HWND handle = window->m_hWnd;
  SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
  SendMessageA(handle, WM_LBUTTONUP, 0, Point(x, y));
}

void Driver::DragSlider(CWnd* slider, int position) { headless::DragTrackBar(slider->m_hWnd, position); }

void Driver::DoubleClick(CWnd* window, int x, int y) {
  const HWND handle = window->m_hWnd;
  Click(window, x, y);
  SendMessageA(handle, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(x, y));
  SendMessageA(handle, WM_LBUTTONUP, 0, Point(x, y));
}

void Driver::MouseDown(CWnd* window, int x, int y, UINT flags) {
  SendMessageA(window->m_hWnd, WM_LBUTTONDOWN, flags, Point(x, y));
}

void Driver::MouseMove(CWnd* window, int x, int y, UINT flags) {
  SendMessageA(window->m_hWnd, WM_MOUSEMOVE, flags, Point(x, y));
}

void Driver::MouseUp(CWnd* window, int x, int y, UINT flags) {
  SendMessageA(window->m_hWnd, WM_LBUTTONUP, flags, Point(x, y));
}

void Driver::KeyDown(int key) {
  headless::InjectKey(key, true);
  Pump();
}

void Driver::KeyUp(int key) {
  headless::InjectKey(key, false);
  Pump();
}

void Driver::Type(const std::string& text) {
  for (char c : text) {
    headless::InjectChar(c);
    Pump();
  }
}

void Driver::Paste(const std::string& text) {
  headless::SetClipboardText(text);
  if (HWND focus = ::GetFocus()) SendMessageA(focus, WM_PASTE, 0, 0);
}

void Driver::ChooseComboItem(CWnd* combo, int index) {
  const HWND handle = combo->m_hWnd;
  SendMessageA(handle, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (HWND parent = GetParent(handle))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowLongPtrA(handle, GWLP_ID), CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(handle));
  if (!IsWindow(handle)) return;
  if (SendMessageA(handle, CB_GETDROPPEDSTATE, 0, 0)) {
    SendMessageA(handle, CB_SHOWDROPDOWN, FALSE, 0);  // sends CBN_CLOSEUP
  } else if (HWND parent = GetParent(handle)) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowLongPtrA(handle, GWLP_ID), CBN_CLOSEUP),
                 reinterpret_cast<LPARAM>(handle));
  }
}

std::string Driver::Hover(CWnd* window, int x, int y, bool wide) {
  const HWND tip = headless::ToolTipWindow();
  headless::SetToolTipUnicode(tip, wide);
  MouseMove(window, x, y);
  if (!IsWindow(tip) || !IsWindowVisible(tip)) return std::string();
  std::string text(static_cast<size_t>(GetWindowTextLengthA(tip)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(tip, &text[0], static_cast<int>(text.size()))));
  return text;
}

void Driver::SetFocus(CWnd* window) { ::SetFocus(window ? window->m_hWnd : nullptr); }

std::vector<std::string> Driver::Paint(CWnd* window) {
  headless::BeginDcCapture();
  SendMessageA(window->m_hWnd, WM_PAINT, 0, 0);
  return headless::EndDcCapture();
}

int Driver::Pump(int limit) {
  int count = 0;
  MSG message;
  while (count < limit && headless::PendingMessages() > 0 &&
         PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    ++count;
    afx::DispatchPosted(message);
  }
  return count;
}

void Driver::Advance(int milliseconds) {
  headless::SetClockMode(headless::ClockMode::Manual);
  headless::AdvanceClock(static_cast<int64_t>(milliseconds) * 1000000);
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageA(&message);
}

void Driver::OnNextModal(std::function<void(CDialog& dialog)> script) {
  headless::PushModalScript(std::move(script));
}

void Driver::AnswerMessageBox(int answer) { headless::QueueMessageBoxAnswer(answer); }

}  // namespace ui
