// A window class whose procedure records every message, for the Win32 core
// tests. Behaviour per message can be overridden with `RecordingWindow::hook`.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/win32/reset.h"
#include "platform/win32/windows.h"

struct Delivered {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingWindow : public ::testing::Test {
 protected:
  static std::vector<Delivered>& log() {
    static std::vector<Delivered> entries;
    return entries;
  }
  // Return true from the hook to answer with `*result` instead of the default.
  static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& hook() {
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> h;
    return h;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    log().push_back({window, message, wParam, lParam});
    LRESULT result = 0;
    if (hook() && hook()(window, message, wParam, lParam, &result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
  }

  void SetUp() override {
    headless::ResetWin32();
    log().clear();
    hook() = nullptr;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Procedure;
    wc.lpszClassName = "Recording";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override { hook() = nullptr; }

  HWND Create(DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = nullptr, int x = 0, int y = 0, int w = 100,
              int h = 80, DWORD exStyle = 0) {
    return CreateWindowExA(exStyle, "Recording", "title", style, x, y, w, h, parent, nullptr, nullptr,
                           nullptr);
  }

  // Messages of one kind delivered so far, in order.
  static std::vector<Delivered> Of(UINT message) {
    std::vector<Delivered> out;
    for (const Delivered& d : log())
      if (d.message == message) out.push_back(d);
    return out;
  }
  static std::vector<UINT> Messages(HWND window) {
    std::vector<UINT> out;
    for (const Delivered& d : log())
      if (d.window == window) out.push_back(d.message);
    return out;
  }

  // Runs a bounded message loop until WM_QUIT; returns the turns taken or -1.
  static int Pump(int maxTurns = 1000) {
    MSG msg;
    for (int turn = 0; turn < maxTurns; ++turn) {
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
      if (msg.message == WM_QUIT) return turn;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return -1;
  }
};
