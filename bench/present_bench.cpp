// The software device's present step into its X window, on an Xvfb the
// benchmark starts: an 800 x 600 frame shown in a window of its own size
// (the reference), of 3840 x 2160 and of 7680 x 4320. The frame goes to the
// server at its own size and the server scales it, so a larger window
// should cost a small multiple of the reference, not its area ratio (17 and
// 69 times).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/d3d9soft/soft.h"
#include "testkit/soft_device.h"
#include "testkit/xvfb.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <X11/Xlib.h>

#include "testkit/x_input.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

class Presenter {
 public:
  Presenter() {
    std::string error;
    if (!xvfb_.Start(&error, "7680x4320x24")) {
      std::fprintf(stderr, "present_bench: %s\n", error.c_str());
      return;
    }
    setenv("DISPLAY", xvfb_.name().c_str(), 1);
    d3d9soft::OutputOptions output;
    output.useDisplay = true;
    d3d9soft::Reset(d3d9soft::SoftConfig(), output);
    d3d9record::CurrentConfig().keepRecords = false;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.lpszClassName = "PresentBench";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "PresentBench", "present_bench", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                              nullptr, nullptr);
    if (testkit::CreateWindowedDevice(800, 600, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, window_, &d3d_, &device_) != S_OK)
      return;
    // A picture worth showing: bands of colour.
    for (int band = 0; band < 8; ++band) {
      const D3DRECT rect = {band * 100, 0, band * 100 + 100, 600};
      device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF000000u | (0x1F3F7Fu * (band + 1)), 1.f, 0);
    }
    device_->Present(nullptr, nullptr, nullptr, nullptr);  // makes the X window
    control_ = XOpenDisplay(xvfb_.name().c_str());
    target_ = control_ ? testkit::FindXWindow(control_, "present_bench") : 0;
  }
  ~Presenter() {
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (control_) XCloseDisplay(control_);
    d3d9soft::Reset(d3d9record::DefaultConfig());
  }

  bool Ready() const { return target_ != 0; }

  // Resizes the device's X window and lets the device read its new size.
  void Resize(unsigned width, unsigned height) {
    XResizeWindow(control_, target_, width, height);
    XSync(control_, False);
    for (int turn = 0; turn < 50; ++turn) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      pollfd none{-1, 0, 0};
      poll(&none, 0, 2);
    }
  }

  void Present() { device_->Present(nullptr, nullptr, nullptr, nullptr); }

 private:
  testkit::Xvfb xvfb_;
  HWND window_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  Display* control_ = nullptr;
  ::Window target_ = 0;
};

Presenter& Shared() {
  static Presenter presenter;
  return presenter;
}

void BM_PresentIntoWindow(benchmark::State& state) {
  Presenter& presenter = Shared();
  if (!presenter.Ready()) {
    state.SkipWithError("no Xvfb or no device window");
    return;
  }
  presenter.Resize(unsigned(state.range(0)), unsigned(state.range(1)));
  for (auto _ : state) presenter.Present();
  state.SetLabel(std::to_string(state.range(0)) + " x " + std::to_string(state.range(1)));
}
BENCHMARK(BM_PresentIntoWindow)->Args({800, 600})->Args({3840, 2160})->Args({7680, 4320})->Unit(benchmark::kMillisecond);

}  // namespace
