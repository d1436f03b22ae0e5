// The application skeleton: one top-level window, one error text, one timer
// and the message loop that runs a frame whenever the queue is empty.
#pragma once

#include "engine/base/timer.h"
#include "platform/win32/windows.h"

class MainFrame_c {
 public:
  MainFrame_c();
  virtual ~MainFrame_c();

  // Application steps; the defaults fail, so an application that does not
  // override them closes with an "Unknown error!" text.
  virtual bool OnCreate();
  virtual bool OnFrame();
  virtual bool OnDestroy();
  virtual void SetWindow(HWND window) { m_hWnd = window; }
  virtual HWND GetWindow() { return m_hWnd; }
  // Registers the class "MainFrame_c", creates the window and runs OnCreate
  // once. False only when the class or the window cannot be made.
  virtual bool Create(HINSTANCE instance);
  virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // Formats into the error text (cut to its 512 characters) and sets the flag.
  void SetError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The idle step: timer update, then OnFrame; WM_CLOSE while an error is pending.
  void OnPain();

  // The class's window procedure: forwards to the current frame.
  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE m_hInstance = nullptr;
  HWND m_hWnd = nullptr;
  bool m_bFullScreen = false;
  uint32_t m_uIconId = 0;
  uint32_t m_uExtraStyle = 0;
  char m_szError[512] = "";
  uint32_t m_uErrorFlag = 0;
  bool m_bCreated = false;
  const char* m_szCommandLine = nullptr;
  int m_iWidth = 640;
  int m_iHeight = 480;
  int m_iBpp = 16;
  char m_szTitle[64] = "default name";
  Timer_c* m_pTimer = nullptr;
};

// The current frame: set by the application's factory, cleared by WinMain.
extern MainFrame_c* g_pMainFrame;

// Supplied by the application: allocates its frame, stores it in
// g_pMainFrame and sets its title and client size.
void CreateMainFrame();

// WinMain's body with the factory as a parameter: creates the frame, runs the
// message loop until WM_QUIT and deletes the frame. 0, or -1 after a start-up
// failure shown in an "Error..." box.
int RunMainFrame(void (*factory)(), HINSTANCE instance, LPSTR commandLine);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
