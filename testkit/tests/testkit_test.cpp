#include "testkit/testkit.h"

#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <filesystem>

#include "platform/filesystem/filesystem.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/tooltip_probe.h"
#include "platform/mfc/wnd.h"
#include "testkit/grey_png.h"
#include "platform/win32/windows.h"
#include "shared/ImageLib/png_reader.h"

namespace {

using TestKitTest = testkit::DataDirTest;

TEST_F(TestKitTest, WriteZipReplacesAnExistingArchive) {
  testkit::WriteZip(Path("p.pak"), {{"old.txt", "old"}});
  testkit::WriteZip(Path("p.pak"), {{"new.txt", "new"}});
  ASSERT_TRUE(FS_add_source("p.pak", 1, 1, 1));
  EXPECT_TRUE(FS_exists("new.txt"));
  EXPECT_FALSE(FS_exists("old.txt"));
}

// The stand-in generator as the program: its own exit codes come back, the
// added variables reach it, its streams land in the files.
TEST_F(TestKitTest, RunProgramWaitsAndGivesTheExitStatus) {
  const struct {
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    int status;
  } cases[] = {
      {{FLATLUX_STANDIN, "256", "1", "0", "0", "0", "missing.3da"}, {}, 4},
      {{FLATLUX_STANDIN}, {}, 1},
      {{FLATLUX_STANDIN}, {"FLATLUX_STANDIN_EXITS=7"}, 7},
      {{Path("no such program")}, {}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testkit::RunProgram(c.argv, Path("out.txt"), Path("err.txt"), c.environment), c.status)
        << c.argv[0] << " " << c.argv.size();
  }
  EXPECT_TRUE(testkit::PathExists(Path("out.txt")));
  EXPECT_EQ(testkit::ReadFile(Path("err.txt")), "");
}

// The sample data as shipped: what a viewer run left in data/ (its log, its
// logs folder, its last frame) stays behind, a file already in the target is
// replaced; without the source folder's variable the test fails.
TEST_F(TestKitTest, CopySampleDataLeavesOutWhatAViewerRunWrote) {
  namespace fs = std::filesystem;
  fs::create_directories(Path("root/data/models"));
  fs::create_directories(Path("root/data/logs"));
  fs::create_directories(Path("to"));
  testkit::WriteFile(Path("root/data/r_init.scr"), "new");
  testkit::WriteFile(Path("root/data/models/m.3da"), "m");
  testkit::WriteFile(Path("root/data/crash.log"), "log");
  testkit::WriteFile(Path("root/data/logs/crash_1.log"), "log");
  testkit::WriteFile(Path("root/data/frame.png"), "png");
  testkit::WriteFile(Path("to/r_init.scr"), "old");
  const char* set = std::getenv("TAVISK_SOURCE_DIR");
  const std::string saved = set ? set : "";
  setenv("TAVISK_SOURCE_DIR", Path("root").c_str(), 1);
  EXPECT_TRUE(testkit::CopySampleData(Path("to")));
  unsetenv("TAVISK_SOURCE_DIR");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(testkit::CopySampleData(Path("none"))), "TAVISK_SOURCE_DIR");
  if (set) setenv("TAVISK_SOURCE_DIR", saved.c_str(), 1);
  EXPECT_EQ(testkit::ReadFile(Path("to/r_init.scr")), "new");
  EXPECT_EQ(testkit::ReadFile(Path("to/models/m.3da")), "m");
  for (const char* left : {"to/crash.log", "to/logs", "to/frame.png"})
    EXPECT_FALSE(testkit::PathExists(Path(left))) << left;
}

// The image library's reader gives back the bytes as written, one grey
// channel; a byte count that does not fit the size fails the test.
TEST_F(TestKitTest, GreyPngReadsBackAsWritten) {
  const std::vector<uint8_t> grey = {0, 50, 100, 150, 200, 255};
  const std::string png = testkit::GreyPng(3, 2, grey);
  CPngReader reader(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  reader.ReadInfo();
  reader.SetEightBitTransforms();
  ASSERT_EQ(reader.Width(), 3u);
  ASSERT_EQ(reader.Height(), 2u);
  ASSERT_EQ(reader.Channels(), 1u);
  std::vector<uint8_t> pixels(6);
  reader.ReadImage(pixels.data(), 3);
  EXPECT_EQ(pixels, grey);
  testkit::WriteGreyPng(Path("white.png"), 2, 2, 255);
  EXPECT_EQ(testkit::ReadFile(Path("white.png")), testkit::GreyPng(2, 2, {255, 255, 255, 255}));
  EXPECT_NONFATAL_FAILURE(testkit::GreyPng(2, 2, std::vector<uint8_t>(3)), "3 bytes for 2 x 2");
}

// What a test leaves behind is reported when its fixture goes, each kind
// with its count; what the fixture's members release, what was there before
// and the layer's one tooltip window are not.
TEST(DataDirTeardownTest, LeftWindowsGdiObjectsAndContextsAreReported) {
  struct Made {
    std::vector<HWND> windows;
    std::vector<HGDIOBJ> objects;
    std::vector<HDC> contexts;
    void Release() {
      for (HWND w : windows) DestroyWindow(w);
      for (HGDIOBJ o : objects) DeleteObject(o);
      for (HDC dc : contexts) DeleteDC(dc);
      *this = Made();
    }
  };
  // A fixture whose destructor stands for its members': it releases what
  // the test made when `releases` is set.
  class Probe : public testkit::DataDirTest {
   public:
    Probe(Made* made, bool releases) : made_(made), releases_(releases) {}
    ~Probe() override {
      if (releases_) made_->Release();
    }
    void TestBody() override {}
    void Make(int windows, int objects, int contexts) {
      SetUp();
      for (int i = 0; i < windows; ++i)
        made_->windows.push_back(
            CreateWindowExA(0, "TeardownProbe", "", WS_POPUP, 0, 0, 4, 4, nullptr, nullptr, nullptr, nullptr));
      for (int i = 0; i < objects; ++i) made_->objects.push_back(CreateSolidBrush(RGB(1, 2, 3)));
      for (int i = 0; i < contexts; ++i) made_->contexts.push_back(CreateCompatibleDC(nullptr));
      TearDown();
    }

   private:
    Made* made_;
    bool releases_;
  };
  const struct {
    int windows, objects, contexts;
    const char* report;
  } left[] = {
      {1, 0, 0, "the test left 1 window(s)"},
      {0, 2, 0, "the test left 2 GDI object(s)"},
      {0, 0, 1, "the test left 1 device context(s)"},
  };
  WNDCLASSA probeClass{};
  probeClass.lpfnWndProc = DefWindowProcA;
  probeClass.lpszClassName = "TeardownProbe";
  RegisterClassA(&probeClass);  // fails harmlessly when registered already
  Made made;
  for (const auto& c : left) {
    EXPECT_NONFATAL_FAILURE(Probe(&made, false).Make(c.windows, c.objects, c.contexts), c.report);
    made.Release();
  }
  const HBRUSH before = CreateSolidBrush(RGB(0, 0, 0));
  Probe(&made, true).Make(2, 2, 2);
  DeleteObject(before);
  if (headless::ToolTipWindowMade()) DestroyWindow(headless::ToolTipWindow());
  {
    Probe tip(&made, false);
    tip.Make(0, 0, 0);
    EXPECT_NE(headless::ToolTipWindow(), nullptr);
  }
  EXPECT_TRUE(headless::ToolTipWindowMade());
}

}  // namespace
