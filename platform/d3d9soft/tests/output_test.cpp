// Where presented frames go: PNG files (replaced whole, numbered, or none)
// and the program switches that choose them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/d3d9soft/png_output.h"
#include "platform/d3d9soft/soft.h"
#include "testkit/d3d9_record.h"
#include "testkit/d3d9_soft.h"
#include "testkit/soft_device.h"
#include "testkit/testkit.h"
#include "platform/win32/entry.h"
#include "platform/win32/reset.h"

namespace {

// True when stat finds the path, whatever kind of entry it is.
bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// This process's temporary beside `png`.
std::string Temporary(const std::string& png) { return png + "." + std::to_string(getpid()) + ".~png"; }

// A fixed non-null HWND value handed to device creation.
HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

class SoftOutput : public testkit::DataDirTest {
 protected:
  // Releases the device before its Direct3D object and clears both switches, so the next test's
  // ProgramOutput reads them as unset.
  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    d3d9record::Reset();
    unsetenv("PLATFORM_PRESENT_PNG");
    unsetenv("PLATFORM_D3D9");
    testkit::DataDirTest::TearDown();
  }

  // A 16 x 8 device writing to `png`; each frame is cleared to its number.
  void PresentFrames(const std::string& png, int frames, bool atEnd = false) {
    // The output options go straight into UseSoftD3D9 together with the default soft
    // configuration.
    d3d9soft::OutputOptions output;
    output.pngPath = png;
    output.pngAtEnd = atEnd;
    testkit::UseSoftD3D9(d3d9soft::SoftConfig(), output);
    ASSERT_EQ(testkit::CreateWindowedDevice(16, 8, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, FakeWindow(), &d3d, &device),
              S_OK);
    for (int i = 1; i <= frames; ++i) {
      // Frame i is cleared to (i, 2i, 3i), so a written file shows which frame it holds: frame 3
      // reads (3, 6, 9).
      device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(i, 2 * i, 3 * i), 1.f, 0);
      ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    }
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

TEST_F(SoftOutput, EachPresentReplacesThePngWithTheFrame) {
  PresentFrames(dir() + "/frame.png", 3);
  d3d9record::Image written;
  ASSERT_TRUE(testkit::ReadPngImage(dir() + "/frame.png", &written));
  EXPECT_EQ(written.width, 16u);
  EXPECT_EQ(written.height, 8u);
  // The file holds exactly the frame that was presented last.
  EXPECT_EQ(written.pixels, d3d9record::FrontImage().pixels);
  EXPECT_EQ(written.At(5, 5), D3DCOLOR_XRGB(3, 6, 9));
  // The per-process temporary is gone after the write, so each write leaves only the finished
  // file.
  EXPECT_FALSE(Exists(Temporary(dir() + "/frame.png")));
}

// Two processes writing one file (two viewers in one data folder): each has
// its own temporary, so neither fails and the file is always whole.
TEST_F(SoftOutput, TwoWritersOfOneFileBothSucceed) {
  const std::string png = dir() + "/frame.png";
  d3d9record::Image frame;
  frame.width = 64;
  frame.height = 64;
  frame.pixels.assign(64 * 64, 0xFF336699u);
  // After the fork, parent and child both run the same 100 writes to the same path.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  int failures = 0;
  std::string error;
  for (int i = 0; i < 100; ++i) failures += !d3d9soft::WritePngFile(png, frame, &error);
  // The child reports through its exit status whether any of its writes failed; _exit skips the
  // test framework's teardown in the child.
  if (child == 0) _exit(failures == 0 ? 0 : 1);
  int status = 0;
  // The parent waits for the child before checking, so the final read sees neither process
  // mid-write.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(failures, 0) << error;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  d3d9record::Image written;
  ASSERT_TRUE(testkit::ReadPngImage(png, &written));
  // The file decodes to the full frame, not a mix or a truncated file.
  EXPECT_EQ(written.pixels, frame.pixels);
}

// Held back, only the newest frame is written: when the output finishes or
// the device starts a new run, not at each Present.
TEST_F(SoftOutput, AFrameHeldBackIsWrittenWhenTheOutputFinishes) {
  // The held frame is flushed once by FinishOutput and once by Reset.
  for (const bool byReset : {false, true}) {
    SCOPED_TRACE(byReset);
    const std::string png = dir() + "/frame.png";
    // Removes any file from the previous round so the Exists check below sees only this round.
    std::remove(png.c_str());
    PresentFrames(png, 3, true);
    // With pngAtEnd set, three Presents leave no file yet.
    EXPECT_FALSE(Exists(png));
    // Released by hand and nulled so that TearDown does not release them a second time.
    device->Release();
    d3d->Release();
    device = nullptr;
    d3d = nullptr;
    if (byReset)
      d3d9soft::Reset(d3d9soft::SoftConfig());
    else
      d3d9soft::FinishOutput();
    d3d9record::Image written;
    ASSERT_TRUE(testkit::ReadPngImage(png, &written));
    EXPECT_EQ(written.At(5, 5), D3DCOLOR_XRGB(3, 6, 9));
    EXPECT_FALSE(Exists(Temporary(png)));
    std::remove(png.c_str());
    // The held frame was used up by the flush above, so a second FinishOutput has nothing to
    // write.
    d3d9soft::FinishOutput();  // nothing held any more
    EXPECT_FALSE(Exists(png));
  }
}

TEST_F(SoftOutput, NumberedNamesKeepEveryFrame) {
  // The %d field counts presented frames from 1.
  PresentFrames(dir() + "/f%d.png", 3);
  for (int i = 1; i <= 3; ++i) {
    d3d9record::Image written;
    ASSERT_TRUE(testkit::ReadPngImage(dir() + "/f" + std::to_string(i) + ".png", &written)) << i;
    EXPECT_EQ(written.At(0, 0), D3DCOLOR_XRGB(i, 2 * i, 3 * i));
  }
  // Only the three presented frames exist.
  EXPECT_FALSE(Exists(dir() + "/f4.png"));
}

TEST_F(SoftOutput, NoNameWritesNothing) {
  // An empty path turns PNG output off entirely.
  PresentFrames("", 2);
  EXPECT_FALSE(Exists(dir() + "/frame.png"));
}

TEST_F(SoftOutput, AnUnwritableFileIsReportedOnceAndPresentStillSucceeds) {
  testing::internal::CaptureStderr();
  // The directory does not exist, so every one of the three writes fails.
  PresentFrames(dir() + "/missing/frame.png", 3);
  const std::string err = testing::internal::GetCapturedStderr();
  // A single line for three failed writes: the error is reported once, with the system's message.
  EXPECT_EQ(err, "soft device: cannot write " + dir() + "/missing/frame.png: No such file or directory\n");
  // Drawing went on regardless, because the front image holds frame 3.
  EXPECT_EQ(d3d9record::FrontImage().At(0, 0), D3DCOLOR_XRGB(3, 6, 9));
}

TEST_F(SoftOutput, PngNamesMayHoldOneNumberField) {
  struct Case {
    std::string name;
    bool ok;
  };
  // At most one %d field is allowed. Two fields, %s, a stray % after the field, or a trailing %
  // are rejected. A 4096-character name is accepted and 4097 characters are refused.
  const Case cases[] = {{"frame.png", true},    {"f%d.png", true},         {"%d", true},
                        {"f%d%d.png", false},   {"f%s.png", false},        {"f%d-100%.png", false},
                        {"f%", false},          {std::string(4096, 'a'), true}, {std::string(4097, 'a'), false}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(d3d9soft::CheckPngName(c.name, &error), c.ok) << c.name.substr(0, 40);
    if (!c.ok) {
      // Each rejection names the switch, so the user knows which setting to fix.
      EXPECT_NE(error.find("PLATFORM_PRESENT_PNG"), std::string::npos);
    }
  }
}

TEST_F(SoftOutput, ProgramSwitchesChooseTheFile) {
  struct Case {
    const char* png;      // null: unset
    const char* display;  // null: unset
    std::string path;
    bool withWindow;
  };
  const std::string here = dir();
  // Saves the caller's DISPLAY so it can be restored after the cases change it.
  const char* outer = std::getenv("DISPLAY");
  const std::string outerDisplay = outer ? outer : "";
  // Unset PNG gives dir()/frame.png; "none" gives no file. A relative name is joined to the data
  // folder, and an absolute one is kept. DISPLAY alone does not put the window's PNG on.
  const Case cases[] = {
      {nullptr, nullptr, here + "/frame.png", false},
      {"none", nullptr, "", false},
      {"out%d.png", nullptr, here + "/out%d.png", true},
      {"/tmp/x.png", ":99", "/tmp/x.png", true},
      {nullptr, ":99", here + "/frame.png", false},
  };
  for (const Case& c : cases) {
    if (c.png) {
      setenv("PLATFORM_PRESENT_PNG", c.png, 1);
    } else {
      unsetenv("PLATFORM_PRESENT_PNG");
    }
    if (c.display) {
      setenv("DISPLAY", c.display, 1);
    } else {
      unsetenv("DISPLAY");
    }
    d3d9soft::OutputOptions options;
    std::string error;
    ASSERT_TRUE(d3d9soft::ProgramOutput(&options, &error)) << error;
    EXPECT_EQ(options.pngPath, c.path);
    // useDisplay follows exactly whether DISPLAY is set.
    EXPECT_EQ(options.useDisplay, c.display != nullptr);
    if (!c.path.empty()) {
      EXPECT_EQ(options.pngWithWindow, c.withWindow);
      // Frames are held back for the end exactly when the name has no %d field; numbered names are
      // written at each Present.
      EXPECT_EQ(options.pngAtEnd, c.path.find("%d") == std::string::npos);
    }
  }
  if (outer) {
    setenv("DISPLAY", outerDisplay.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

// Stands in the entry point only to fail the test if RunProgram ever calls it.
int WinMainNotCalled(HINSTANCE, HINSTANCE, LPSTR, int) {
  ADD_FAILURE() << "WinMain ran despite a bad switch";
  return 0;
}

TEST_F(SoftOutput, ProgramStopsOnABadPngName) {
  setenv("PLATFORM_PRESENT_PNG", "f%d%d.png", 1);
  const char* argv[] = {"Movanto"};
  testing::internal::CaptureStderr();
  // A bad PNG name stops the program with 255 before WinMain runs.
  EXPECT_EQ(headless::RunProgram(1, argv, WinMainNotCalled), 255);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("PLATFORM_PRESENT_PNG"), std::string::npos);
  // Restores the Win32 state that RunProgram set up, for later tests.
  headless::ResetWin32();
}

}  // namespace
