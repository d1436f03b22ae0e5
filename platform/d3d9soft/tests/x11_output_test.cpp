// The software device's window on a real X server (an Xvfb the fixture
// starts): the window, its picture, and input coming back as the headless
// window's messages.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d9soft/soft.h"
#include "testkit/d3d9_record.h"
#include "testkit/soft_device.h"
#include "testkit/testkit.h"
#include "testkit/xvfb.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/reset.h"
#include "platform/win32/window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "testkit/x_input.h"

namespace {

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

class SoftWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::ResetPlatformState();
    headless::ResetWin32();
    const char* outer = std::getenv("DISPLAY");
    hadDisplay_ = outer != nullptr;
    if (outer) outerDisplay_ = outer;
    std::string error;
    ASSERT_TRUE(xvfb_.Start(&error)) << error;
    setenv("DISPLAY", xvfb_.name().c_str(), 1);
  }

  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    if (viewer_) XCloseDisplay(viewer_);
    d3d9record::Reset();
    d3d9soft::Reset(d3d9record::DefaultConfig());  // closes the device's display
    d3d9record::Reset();
    headless::ResetWin32();
    xvfb_.Stop();
    if (hadDisplay_) {
      setenv("DISPLAY", outerDisplay_.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }

  // A device window titled as the viewer's and a device of `width` x
  // `height` showing its frames on the display (and writing them to `png`
  // when one is named).
  void StartDevice(UINT width, UINT height, const std::string& png = "") {
    d3d9soft::OutputOptions output;
    output.useDisplay = true;
    output.pngPath = png;
    testkit::UseSoftD3D9(d3d9soft::SoftConfig(), output);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &ViewerProc;
    windowClass.lpszClassName = "SoftViewer";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    window = CreateWindowExA(0, "SoftViewer", "Movanto 2.0 dx9", WS_VISIBLE, 0, 0, static_cast<int>(width),
                             static_cast<int>(height), nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetFocus(window);
    ASSERT_EQ(testkit::CreateWindowedDevice(width, height, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, window, &d3d, &device),
              S_OK);
    viewer_ = XOpenDisplay(xvfb_.name().c_str());
    ASSERT_NE(viewer_, nullptr);
  }

  // Draws a quarter-screen coloured rectangle over a grey clear and presents.
  void PresentPicture() {
    const D3DRECT corner = {0, 0, 16, 8};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF333A33, 1.f, 0);
    device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF8000, 1.f, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  }

  // The device's X window, found by its title.
  ::Window FindWindow() { return testkit::FindXWindow(viewer_, "Movanto 2.0 dx9"); }

  // Runs the message loop's idle step until `want` arrives (bounded: the
  // event comes from the X server, another process).
  std::vector<MSG> MessagesUntil(UINT want) {
    std::vector<MSG> seen;
    for (int turn = 0; turn < 400; ++turn) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        seen.push_back(msg);
        if (msg.message == want) return seen;
      }
      pollfd none{-1, 0, 0};
      poll(&none, 0, 5);
    }
    return seen;
  }


  // Shows a frame, kills the X server and goes on presenting and pumping:
  // the device must end the process.
  void LoseTheServer() {
    StartDevice(16, 16);
    PresentPicture();
    kill(xvfb_.pid(), SIGKILL);
    for (int turn = 0; turn < 2000; ++turn) {
      MSG msg;
      PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
      device->Present(nullptr, nullptr, nullptr, nullptr);
      pollfd none{-1, 0, 0};
      poll(&none, 0, 5);
    }
    std::exit(7);
  }

  testkit::Xvfb xvfb_;
  Display* viewer_ = nullptr;
  bool hadDisplay_ = false;
  std::string outerDisplay_;
  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

TEST_F(SoftWindow, PresentShowsTheFrameInAWindowOfTheViewersTitle) {
  StartDevice(64, 48);
  PresentPicture();
  const ::Window target = FindWindow();
  ASSERT_NE(target, 0u);
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(viewer_, target, &attributes));
  EXPECT_EQ(attributes.width, 64);
  EXPECT_EQ(attributes.height, 48);
  XImage* image = XGetImage(viewer_, target, 0, 0, 64, 48, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  const d3d9record::Image& frame = d3d9record::FrontImage();
  size_t differ = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      differ += (XGetPixel(image, x, y) & 0xFFFFFF) != (frame.At(x, y) & 0xFFFFFF);
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, 0xFF8000u);
  EXPECT_EQ(XGetPixel(image, 63, 47) & 0xFFFFFF, 0x333A33u);
  XDestroyImage(image);
}

// A PNG file that cannot be written costs one line for the run; the window
// still gets every frame.
TEST_F(SoftWindow, AnUnwritablePngLosesNothingFromTheWindow) {
  testkit::TempDir dir;
  testing::internal::CaptureStderr();
  StartDevice(64, 48, dir / "missing/frame.png");
  PresentPicture();
  PresentPicture();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "soft device: cannot write " + (dir / "missing/frame.png") + ": No such file or directory\n");
  const ::Window target = FindWindow();
  ASSERT_NE(target, 0u);
  XImage* image = XGetImage(viewer_, target, 0, 0, 64, 48, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(XGetPixel(image, 0, 0) & 0xFFFFFF, 0xFF8000u);
  EXPECT_EQ(XGetPixel(image, 63, 47) & 0xFFFFFF, 0x333A33u);
  XDestroyImage(image);
}

TEST_F(SoftWindow, KeysWheelAndCloseComeBackAsWindowMessages) {
  StartDevice(32, 32);
  PresentPicture();
  const ::Window target = FindWindow();
  ASSERT_NE(target, 0u);

  testkit::SendXKey(viewer_, target, XK_b);
  std::vector<MSG> seen = MessagesUntil(WM_CHAR);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().message, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(seen.back().wParam, static_cast<WPARAM>('b'));
  EXPECT_EQ(seen.back().hwnd, window);

  // Esc has no character of the key tables: one WM_CHAR all the same.
  testkit::SendXKey(viewer_, target, XK_Escape);
  seen = MessagesUntil(WM_CHAR);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().wParam, static_cast<WPARAM>(0x1B));
  size_t chars = 0;
  for (const MSG& msg : MessagesUntil(WM_NULL)) chars += msg.message == WM_CHAR;
  EXPECT_EQ(chars, 0u);

  testkit::SendXWheelUp(viewer_, target, 5, 6);
  seen = MessagesUntil(WM_MOUSEWHEEL);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().message, static_cast<UINT>(WM_MOUSEWHEEL));
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(seen.back().wParam), 120);

  testkit::SendXClose(viewer_, target);
  seen = MessagesUntil(WM_CLOSE);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(seen.back().hwnd, window);
}

// As a windowed Direct3D 9 device presents: the whole frame stretched over
// the client area, whatever its size (here half as wide, twice as high).
TEST_F(SoftWindow, AResizedWindowShowsTheWholeFrameStretched) {
  StartDevice(64, 48);
  PresentPicture();
  const ::Window target = FindWindow();
  ASSERT_NE(target, 0u);
  XResizeWindow(viewer_, target, 32, 96);
  XSync(viewer_, False);
  MessagesUntil(WM_NULL);  // the device reads the new size
  PresentPicture();
  XImage* image = XGetImage(viewer_, target, 0, 0, 32, 96, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  // The 16 x 8 corner rectangle shows as 8 x 16.
  struct Point {
    int x, y;
    unsigned long rgb;
  } points[] = {{0, 0, 0xFF8000}, {7, 15, 0xFF8000}, {8, 0, 0x333A33}, {0, 16, 0x333A33}, {31, 95, 0x333A33}};
  for (const Point& p : points)
    EXPECT_EQ(XGetPixel(image, p.x, p.y) & 0xFFFFFF, p.rgb) << p.x << "," << p.y;
  XDestroyImage(image);
}

// No X server at DISPLAY, or one without a 24- or 32-bit TrueColor visual:
// one line, and the frames go to the PNG file as without a display.
TEST_F(SoftWindow, WithoutAUsableXServerFramesGoToThePng) {
  // Without the composite extension a 16-bit screen has 16-bit visuals only.
  testkit::Xvfb shallow;
  std::string error;
  ASSERT_TRUE(shallow.Start(&error, "320x200x16", {"-extension", "Composite"})) << error;
  struct Case {
    std::string display;
    std::string line;
  } cases[] = {
      {":9997", "soft device: no X server answers at DISPLAY=:9997; frames go to the PNG file\n"},
      {shallow.name(), "soft device: the X server has no 24- or 32-bit TrueColor visual; frames go to the PNG file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    testkit::TempDir dir;
    setenv("DISPLAY", c.display.c_str(), 1);
    d3d9soft::OutputOptions output;
    output.useDisplay = true;
    output.pngPath = dir / "frame.png";
    output.pngWithWindow = false;
    testing::internal::CaptureStderr();
    testkit::UseSoftD3D9(d3d9soft::SoftConfig(), output);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.line);
    ASSERT_EQ(testkit::CreateWindowedDevice(8, 8, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, reinterpret_cast<HWND>(1), &d3d,
                                            &device),
              S_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(access((dir / "frame.png").c_str(), R_OK), 0);
    device->Release();
    d3d->Release();
    device = nullptr;
    d3d = nullptr;
    d3d9soft::Reset(d3d9record::DefaultConfig());  // done with this server
  }
}

TEST_F(SoftWindow, ALostConnectionEndsTheProcessWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LoseTheServer(), ::testing::ExitedWithCode(1), "soft device: the X connection is lost");
}

}  // namespace
