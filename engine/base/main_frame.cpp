/*
 * Runs a single-window Win32 application around one global frame object. RunMainFrame calls the
 * factory, which must set g_pMainFrame. It then checks for a constructor error, creates the window
 * and pumps messages, calling OnPain whenever the queue is empty, until WM_QUIT arrives.
 * StaticWindowProc forwards every message to g_pMainFrame. SetError and m_uErrorFlag carry a
 * failure from any step to a WM_CLOSE and, in the destructor, to an error box.
 */
#include "engine/base/main_frame.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

MainFrame_c* g_pMainFrame = nullptr;

namespace {

const char kClassName[] = "MainFrame_c";
const char kErrorCaption[] = "Error...";

}  // namespace

MainFrame_c::MainFrame_c() {
  m_pTimer = new (std::nothrow) PerfTimer_c();
  // A timer that cannot be allocated or started is recorded as an error, which RunMainFrame
  // reports before any window exists.
  if (!m_pTimer || !m_pTimer->Start()) SetError("MainFrame_c::MainFrame_c: Can't init default timer!");
}

MainFrame_c::~MainFrame_c() {
  delete m_pTimer;
  m_pTimer = nullptr;
  // A pending error is shown here, because the frame is deleted only after the message loop ends.
  if (m_uErrorFlag) MessageBoxA(nullptr, m_szError, kErrorCaption, MB_ICONERROR);
}

// The three defaults share one body.
static bool DefaultStep() { return false; }
bool MainFrame_c::OnCreate() { return DefaultStep(); }
bool MainFrame_c::OnFrame() { return DefaultStep(); }
bool MainFrame_c::OnDestroy() { return DefaultStep(); }

void MainFrame_c::SetError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf cuts longer messages to 511 characters plus the terminator.
  std::vsnprintf(m_szError, sizeof m_szError, format, args);
  va_end(args);
  m_uErrorFlag = 1;
}

bool MainFrame_c::Create(HINSTANCE instance) {
  m_hInstance = instance;
  WNDCLASSA windowClass{};
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = StaticWindowProc;
  windowClass.hInstance = instance;
  // Icon id 0 means the class has no icon.
  windowClass.hIcon = m_uIconId ? LoadIconA(instance, MAKEINTRESOURCEA(m_uIconId)) : nullptr;
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassA(&windowClass)) return false;

  const DWORD style = m_uExtraStyle | WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  HWND window;
  if (m_bFullScreen) {
    ShowCursor(FALSE);
    // Full screen gives a topmost window without frame at the origin, sized exactly to the
    // requested client area.
    window = CreateWindowExA(WS_EX_TOPMOST, kClassName, m_szTitle, style, 0, 0, m_iWidth, m_iHeight, nullptr,
                             nullptr, instance, nullptr);
  } else {
    DEVMODEA display{};
    display.dmSize = sizeof display;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &display);
    // The outer size adds the fixed frame on both sides, and the caption for height: with a
    // 3-pixel frame, 640 becomes 640 + 6 − 2 = 644.
    const int outerWidth = m_iWidth + 2 * GetSystemMetrics(SM_CXFIXEDFRAME) - 2;
    const int outerHeight =
        m_iHeight + 2 * GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) - 2;
    // Signed halving: a display smaller than the client area puts the window
    // at the edge instead of far off-screen.
    const int x = std::max(0, (static_cast<int>(display.dmPelsWidth) - m_iWidth) / 2);
    const int y = std::max(0, (static_cast<int>(display.dmPelsHeight) - m_iHeight) / 2);
    window = CreateWindowExA(WS_EX_CLIENTEDGE, kClassName, m_szTitle, style | WS_CAPTION | WS_SYSMENU, x, y,
                             outerWidth, outerHeight, nullptr, nullptr, instance, nullptr);
  }
  m_hWnd = window;
  if (!window) return false;
  SetFocus(window);

  // A repeated Create makes a new window but does not run OnCreate again.
  if (m_bCreated) return true;
  // OnCreate can fail by returning false or by setting an error itself. Either way the window is
  // asked to close, and Create still returns true so that the loop runs and teardown shows the
  // error.
  if (!OnCreate() || m_uErrorFlag) {
    if (!m_uErrorFlag) SetError("MainFrame_c::WindowProc::OnCreate: Unknown error!");
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
  }
  m_bCreated = true;
  return true;
}

LRESULT MainFrame_c::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // WM_CREATE arrives inside CreateWindowExA, so m_hWnd is set before that call returns.
      m_hWnd = window;
      return 0;
    case WM_DESTROY:
      // An error is set only when none is pending, so the first error text is the one shown.
      if (!OnDestroy() && !m_uErrorFlag) SetError("MainFrame_c::WindowProc::OnDestroy: Unknown error!");
      PostQuitMessage(0);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void MainFrame_c::OnPain() {
  if (m_pTimer) m_pTimer->Update();
  if (!OnFrame()) {
    if (!m_uErrorFlag) SetError("MainFrame_c::WindowProc::OnPain: Unknown error!");
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
  }
  // An error set while OnFrame still succeeded also closes the window; when OnFrame fails with an
  // error, two WM_CLOSE messages are posted.
  if (m_uErrorFlag) PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK MainFrame_c::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive while no frame is set go to the default procedure.
  if (!g_pMainFrame) return DefWindowProcA(window, message, wParam, lParam);
  return g_pMainFrame->WindowProc(window, message, wParam, lParam);
}

int RunMainFrame(void (*factory)(), HINSTANCE instance, LPSTR commandLine) {
  if (factory) factory();
  if (!g_pMainFrame) {
    MessageBoxA(nullptr, "WinMain: Can't create MainFramce_c", kErrorCaption, MB_ICONERROR);
    return -1;
  }
  if (g_pMainFrame->m_uErrorFlag) {
    MessageBoxA(nullptr, g_pMainFrame->m_szError, kErrorCaption, MB_ICONERROR);
    return -1;
  }
  g_pMainFrame->m_szCommandLine = commandLine;
  if (!g_pMainFrame->Create(instance)) {
    MessageBoxA(nullptr, "WinMain: Can't create window", kErrorCaption, MB_ICONERROR);
    return -1;
  }
  MSG message;
  for (;;) {
    // PeekMessageA does not block, so frames run continuously whenever the queue is idle.
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) break;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (g_pMainFrame) {
      g_pMainFrame->OnPain();
    }
  }
  // Deleting the frame runs its destructor, which shows any pending error.
  delete g_pMainFrame;
  g_pMainFrame = nullptr;
  return 0;
}
