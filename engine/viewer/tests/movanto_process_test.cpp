// The Movanto program on the software device, run as a process in a copy of
// the sample data: the frames it leaves as PNG files without a display, and
// its window on an X server of the test's own (Xvfb).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/viewer/tests/viewer_child.h"
#include "testkit/d3d9_soft.h"
#include "testkit/testkit.h"
#include "testkit/xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "testkit/x_input.h"

namespace {

namespace fs = std::filesystem;

using viewer_testing::Pause;
using viewer_testing::ViewerChild;

class MovantoProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testkit::CopySampleData(dir_.path()));
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path()))
      if (entry.path().extension() == ".png") samplePngs_.insert(entry.path().filename().string());
  }

  // Ends a run still going before a derived fixture's X server goes.
  void TearDown() override { child_.Stop(); }

  // Starts Movanto on the animated sample in the data copy with `env` set
  // over a cleared environment; its standard error goes to stderr.txt.
  void Spawn(const std::map<std::string, std::string>& env) {
    child_.Start(dir_.path(), {MOVANTO_PROGRAM, "models/arm.3da"}, env, "", "stderr.txt");
    ASSERT_GT(child_.pid(), 0);
  }

  bool Running() { return child_.Running(); }
  // The exit status, or -1 when the program is still running after
  // `seconds` (the tear-down kills it) or did not exit normally.
  int Wait(int seconds) { return child_.Wait(seconds); }

  // PNG files in the data copy that the sample data did not bring.
  std::set<std::string> NewPngs() const {
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".png") != std::string::npos && !samplePngs_.count(name)) found.insert(name);
    }
    return found;
  }

  std::string Stderr() const { return testkit::ReadFile(dir_ / "stderr.txt"); }

  testkit::TempDir dir_;
  std::set<std::string> samplePngs_;
  ViewerChild child_;
};

// A whole viewer frame: 800 x 600, the clear colour in the corners, the red
// and green axes and the lit model. (The blue axis runs towards the camera
// and leaves the picture a few dozen pixels below the origin.)
::testing::AssertionResult IsViewerFrame(const d3d9record::Image& image) {
  if (image.width != 800 || image.height != 600)
    return ::testing::AssertionFailure() << image.width << " x " << image.height;
  for (const auto& corner : {std::make_pair(0u, 0u), {799u, 0u}, {0u, 599u}, {799u, 599u}})
    if ((image.At(corner.first, corner.second) & 0xFFFFFF) != 0x333A33)
      return ::testing::AssertionFailure() << "corner " << corner.first << "," << corner.second;
  size_t red = 0, green = 0, model = 0, bright = 0;
  for (const D3DCOLOR c : image.pixels) {
    const D3DCOLOR rgb = c & 0xFFFFFF;
    red += rgb == 0xFF0000;
    green += rgb == 0x00FF00;
    const bool drawn = rgb != 0xFF0000 && rgb != 0x00FF00 && rgb != 0x0000FF && rgb != 0x333A33;
    model += drawn;
    bright += drawn && ((rgb >> 16 & 0xFF) >= 0x80 || (rgb >> 8 & 0xFF) >= 0x80 || (rgb & 0xFF) >= 0x80);
  }
  // The model turns, so in some poses little of what the camera sees faces
  // the light; unlit, none of it would be bright.
  if (red < 100 || green < 100 || model < 5000 || bright < model / 20)
    return ::testing::AssertionFailure() << "axes " << red << " " << green << ", model " << model << " (" << bright
                                         << " lit)";
  return ::testing::AssertionSuccess();
}

// Without a display each frame goes to the PNG file the switch names.
TEST_F(MovantoProcess, HeadlessRunsLeaveTheirFramesAsPngFiles) {
  struct Case {
    const char* name;
    const char* png;  // null: the switch unset
    std::set<std::string> files;
  };
  std::set<std::string> numbered;
  for (int i = 1; i <= 10; ++i) numbered.insert("f" + std::to_string(i) + ".png");
  const Case cases[] = {
      {"default", nullptr, {"frame.png"}},
      {"numbered", "f%d.png", numbered},
      {"none", "none", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : NewPngs()) fs::remove(dir_ / name);
    std::map<std::string, std::string> env = {{"PLATFORM_AUTOCLOSE_FRAMES", "10"}};
    if (c.png) env["PLATFORM_PRESENT_PNG"] = c.png;
    Spawn(env);
    ASSERT_EQ(Wait(120), 0) << Stderr();
    EXPECT_EQ(NewPngs(), c.files);  // no temporary left beside them
    for (const std::string& name : c.files) {
      d3d9record::Image image;
      ASSERT_TRUE(testkit::ReadPngImage(dir_ / name, &image)) << name;
      EXPECT_TRUE(IsViewerFrame(image)) << name;
    }
    EXPECT_EQ(Stderr().find("soft device"), std::string::npos) << Stderr();
  }
}

// A headless run stopped by SIGTERM still leaves its newest frame whole, and
// ends by the signal.
TEST_F(MovantoProcess, AStoppedHeadlessRunLeavesItsNewestFrame) {
  const std::string trace = dir_ / "trace.txt";
  Spawn({{"PLATFORM_AUTOCLOSE_FRAMES", "1000000"}, {"PLATFORM_D3D9_TRACE", trace}});
  size_t presents = 0;
  for (int turn = 0; turn < 6000 && presents < 3 && Running(); ++turn) {
    Pause(10);
    std::ifstream lines(trace);
    presents = 0;
    for (std::string line; std::getline(lines, line);) presents += line.find(" Present(") != std::string::npos;
  }
  ASSERT_GE(presents, 3u) << Stderr();
  const pid_t pid = child_.pid();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(child_.WaitStatus(&status), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(NewPngs(), std::set<std::string>{"frame.png"});
  d3d9record::Image image;
  ASSERT_TRUE(testkit::ReadPngImage(dir_ / "frame.png", &image));
  EXPECT_TRUE(IsViewerFrame(image));
}

// The viewer's window on Xvfb: its title and size, the presented frame in
// it, keys reaching the viewer, and the close button ending the run.
class MovantoWindow : public MovantoProcess {
 protected:
  // The Xvfb's screen.
  virtual const char* Screen() const { return "1024x768x24"; }
  void SetUp() override {
    MovantoProcess::SetUp();
    std::string error;
    ASSERT_TRUE(xvfb_.Start(&error, Screen())) << error;
    display_ = XOpenDisplay(xvfb_.name().c_str());
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    MovantoProcess::TearDown();
    if (display_) XCloseDisplay(display_);
    xvfb_.Stop();
  }

  // The top-level window of `title`, waited for while the program runs.
  ::Window FindWindow(const std::string& title) {
    for (int turn = 0; turn < 6000 && Running(); ++turn) {
      if (const ::Window found = testkit::FindXWindow(display_, title)) return found;
      Pause(10);
    }
    return 0;
  }

  // Presents in the trace so far.
  size_t Presents() const {
    std::ifstream trace(dir_ / "trace.txt");
    size_t count = 0;
    for (std::string line; std::getline(trace, line);) count += line.find(" Present(") != std::string::npos;
    return count;
  }
  // Waits until `more` presents follow the `from`-th; false when the
  // program stops or takes over a minute.
  bool WaitPresents(size_t from, size_t more) {
    for (int turn = 0; turn < 6000 && Running(); ++turn) {
      if (Presents() >= from + more) return true;
      Pause(10);
    }
    return false;
  }


  // What the window shows (its top-left `width` x `height`).
  d3d9record::Image Capture(::Window window, unsigned width = 800, unsigned height = 600) {
    d3d9record::Image image;
    XImage* shown = XGetImage(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!shown) return image;
    image.width = width;
    image.height = height;
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x)
        image.pixels.push_back(0xFF000000u | (XGetPixel(shown, int(x), int(y)) & 0xFFFFFF));
    XDestroyImage(shown);
    return image;
  }

  // Indexed draws of each frame in the trace, frame by frame.
  std::vector<int> ModelDrawsPerFrame() const {
    std::ifstream trace(dir_ / "trace.txt");
    std::vector<int> frames;
    int draws = 0;
    for (std::string line; std::getline(trace, line);) {
      if (line.find(" DrawIndexedPrimitive(") != std::string::npos) ++draws;
      if (line.find(" Present(") != std::string::npos) {
        frames.push_back(draws);
        draws = 0;
      }
    }
    return frames;
  }

  testkit::Xvfb xvfb_;
  Display* display_ = nullptr;
};

TEST_F(MovantoWindow, ShowsTheFramesTakesKeysAndClosesWithZero) {
  const std::string trace = dir_ / "trace.txt";
  Spawn({{"DISPLAY", xvfb_.name()}, {"PLATFORM_D3D9_TRACE", trace}, {"PLATFORM_PRESENT_PNG", "frame.png"}});
  const ::Window window = FindWindow("Movanto 2.0 dx9");
  ASSERT_NE(window, 0u) << Stderr();
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display_, window, &attributes));
  EXPECT_EQ(attributes.width, 800);
  EXPECT_EQ(attributes.height, 600);

  // Paused, every frame is the same: the window shows what the PNG holds.
  ASSERT_TRUE(WaitPresents(0, 1)) << Stderr();
  testkit::SendXKey(display_, window, XK_p);
  ASSERT_TRUE(WaitPresents(Presents(), 3)) << Stderr();
  const d3d9record::Image paused = Capture(window);
  EXPECT_TRUE(IsViewerFrame(paused));
  EXPECT_TRUE(testkit::MatchesGolden(paused, dir_ / "frame.png"));

  // Resized, the window shows the whole frame stretched over it (nearest
  // texel), not its top-left corner; back at 800 x 600 it is as before.
  XResizeWindow(display_, window, 400, 450);
  XSync(display_, False);
  ASSERT_TRUE(WaitPresents(Presents(), 3)) << Stderr();
  const d3d9record::Image small = Capture(window, 400, 450);
  ASSERT_EQ(small.pixels.size(), 400u * 450u);
  size_t differ = 0;
  for (unsigned y = 0; y < 450; ++y)
    for (unsigned x = 0; x < 400; ++x) differ += small.At(x, y) != paused.At(x * 800 / 400, y * 600 / 450);
  EXPECT_EQ(differ, 0u);
  XResizeWindow(display_, window, 800, 600);
  XSync(display_, False);
  ASSERT_TRUE(WaitPresents(Presents(), 3)) << Stderr();
  EXPECT_TRUE(testkit::MatchesGolden(Capture(window), dir_ / "frame.png"));

  // The wheel moves the camera forward: the model grows.
  testkit::SendXWheelUp(display_, window, 400, 300);
  ASSERT_TRUE(WaitPresents(Presents(), 3)) << Stderr();
  const d3d9record::Image nearer = Capture(window);
  ASSERT_EQ(nearer.pixels.size(), paused.pixels.size());
  size_t clearBefore = 0, clearAfter = 0;
  for (size_t i = 0; i < paused.pixels.size(); ++i) {
    clearBefore += paused.pixels[i] == 0xFF333A33u;
    clearAfter += nearer.pixels[i] == 0xFF333A33u;
  }
  EXPECT_LT(clearAfter, clearBefore);

  // 'b' shows the meshes' bounding boxes: the box model's draws join the
  // model's three from the next frame on.
  testkit::SendXKey(display_, window, XK_b);
  ASSERT_TRUE(WaitPresents(Presents(), 3)) << Stderr();

  testkit::SendXClose(display_, window);
  EXPECT_EQ(Wait(60), 0) << Stderr();

  const std::vector<int> frames = ModelDrawsPerFrame();
  ASSERT_GE(frames.size(), 7u);
  EXPECT_EQ(frames.front(), 3);
  EXPECT_GT(frames.back(), 3);
  size_t switched = 0;
  while (switched < frames.size() && frames[switched] == 3) ++switched;
  for (size_t i = switched; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames.back()) << "frame " << i;
}

// The window killed by the window manager (XKillClient ends the viewer's
// connection): the log ends with the lost connection, and the run ends with
// status 1.
TEST_F(MovantoWindow, ALostConnectionEndsTheLogAndTheRunWithOne) {
  Spawn({{"DISPLAY", xvfb_.name()}});
  const ::Window window = FindWindow("Movanto 2.0 dx9");
  ASSERT_NE(window, 0u) << Stderr();
  XKillClient(display_, window);
  XSync(display_, False);
  EXPECT_EQ(Wait(60), 1) << Stderr();
  EXPECT_NE(Stderr().find("soft device: the X connection is lost\n"), std::string::npos) << Stderr();
  const std::string log = testkit::ReadFile(dir_ / "crash.log");
  const std::string last = "soft device: the X connection is lost\r\n";
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

// Resident memory of a process, in kB (VmRSS).
long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// A window of 8K on a screen that holds it.
class MovantoLargeWindow : public MovantoWindow {
 protected:
  const char* Screen() const override { return "7680x4320x24"; }
};

// Resized to 7680 x 4320 the viewer shows the whole frame stretched over the
// window (the server scales it) and keeps its memory; back at 800 x 600 the
// picture is whole again within a few presents. What a present costs at this
// size is measured in bench/present_bench.cpp.
TEST_F(MovantoLargeWindow, AWindowOfAnySizeStaysLive) {
  const std::string trace = dir_ / "trace.txt";
  Spawn({{"DISPLAY", xvfb_.name()}, {"PLATFORM_D3D9_TRACE", trace}});
  const ::Window window = FindWindow("Movanto 2.0 dx9");
  ASSERT_NE(window, 0u) << Stderr();
  ASSERT_TRUE(WaitPresents(0, 1)) << Stderr();
  testkit::SendXKey(display_, window, XK_p);
  ASSERT_TRUE(WaitPresents(Presents(), 5)) << Stderr();
  const d3d9record::Image paused = Capture(window);
  ASSERT_TRUE(IsViewerFrame(paused));
  const long smallKb = ResidentKb(child_.pid());

  XResizeWindow(display_, window, 7680, 4320);
  XSync(display_, False);
  ASSERT_TRUE(WaitPresents(Presents(), 3)) << Stderr();
  const long largeKb = ResidentKb(child_.pid());
  // The whole frame stretched over the window: its corners and centre.
  XImage* shown = XGetImage(display_, window, 0, 0, 7680, 4320, AllPlanes, ZPixmap);
  ASSERT_NE(shown, nullptr);
  for (const auto& p : {std::make_pair(0, 0), {7679, 4319}, {3840, 2160}, {1234, 3210}})
    EXPECT_EQ(XGetPixel(shown, p.first, p.second) & 0xFFFFFF,
              paused.At(unsigned(p.first) * 800 / 7680, unsigned(p.second) * 600 / 4320) & 0xFFFFFF)
        << p.first << "," << p.second;
  XDestroyImage(shown);
  // No window-sized buffer (132 MB at this size) joins the process.
  std::printf("resident %ld kB at 800 x 600, %ld kB at 7680 x 4320\n", smallKb, largeKb);
  EXPECT_LT(largeKb - smallKb, 50 * 1024);

  // Back at 800 x 600: the paused frame again, looked at after each present
  // (the viewer reads the new size between two presents).
  XResizeWindow(display_, window, 800, 600);
  XSync(display_, False);
  bool back = false;
  for (int present = 0; present < 10 && !back; ++present) {
    ASSERT_TRUE(WaitPresents(Presents(), 1)) << Stderr();
    back = Capture(window).pixels == paused.pixels;
  }
  EXPECT_TRUE(back) << "not back within 10 presents";

  testkit::SendXClose(display_, window);
  EXPECT_EQ(Wait(60), 0) << Stderr();
}

}  // namespace
