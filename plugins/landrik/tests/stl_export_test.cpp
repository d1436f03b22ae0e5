// "Export terrain to STL format" that cannot write its file: the user is
// told which file and why, the action answers 0 and the old file stays; in
// process and in the runner.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/crt/disk_write.h"
#include "testkit/child_run.h"
#include "plugins/landrik/tests/plugin_fixture.h"

namespace testing_landrik {
namespace {

const char kAction[] = "Export terrain to STL format";

std::string Told(const std::string& path, const char* why) {
  return "Failed to export the terrain to " + path + ": " + why + ".\nThe file is unchanged.";
}

class StlExportTest : public LandrikPluginTest {
 protected:
  void SetUp() override {
    LandrikPluginTest::SetUp();
    host->dataPath = dir();
    scene().CreateTerrain(8, 8, 64, 1000, 64, 100);
  }
  // Runs the action with `file` (under the test's folder) chosen.
  int Export(const std::string& file) {
    headless::QueueFileDialogScript({{}, Path(file), true});
    host->RunEditorAction(kAction, nullptr, nullptr);
    return host->lastActionResult;
  }
};

TEST_F(StlExportTest, FailedExportIsToldAndKeepsTheOldFile) {
  std::filesystem::create_directories(Path("locked"));
  std::filesystem::create_directories(Path("folder.stl"));
  ASSERT_EQ(symlink("/dev/full", Path("full.stl").c_str()), 0);
  struct Case {
    const char* name;
    const char* file;
    const char* why;
    bool fullDisk;
    bool readOnly;  // the folder and its file
  } cases[] = {
      {"full disk", "old.stl", "the disk may be full, or the folder may not be written", true, false},
      {"link to /dev/full", "full.stl", "it names a device, not a file", false, false},
      // The folder's mode does not stop root: its file may not be written either.
      {"read-only folder", "locked/old.stl", "the file is read-only", false, true},
      {"folder in the file's place", "folder.stl", "a folder of that name is in the way", false, false},
      {"missing folder", "nowhere/new.stl", "its folder does not exist", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool old = std::string(c.file).find("old.stl") != std::string::npos;
    if (old) testkit::WriteFile(Path(c.file), "old");
    if (c.readOnly) {
      ASSERT_EQ(chmod(c.file, 0444), 0);
      ASSERT_EQ(chmod("locked", 0555), 0);
    }
    if (c.fullDisk) headless::FailWritesAfter(10);
    headless::ClearMessageBoxes();
    host->failures.clear();
    EXPECT_EQ(Export(c.file), 0);
    headless::FailWritesAfter(-1);
    ASSERT_EQ(chmod("locked", 0755), 0);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, Told(Path(c.file), c.why));
    EXPECT_EQ(host->failures.size(), 1u);  // the terrain's own complaint
    if (old) {
      EXPECT_EQ(testkit::ReadFile(Path(c.file)), "old");
    }
  }
  EXPECT_TRUE(std::filesystem::is_symlink(Path("full.stl")));
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder.stl")));
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
  for (const char* file : {"full.stl.tmp", "old.stl.tmp", "locked/old.stl.tmp"})
    EXPECT_FALSE(std::filesystem::exists(Path(file))) << file;
  // With room the same file is written, and nothing is told.
  headless::ClearMessageBoxes();
  EXPECT_EQ(Export("old.stl"), 1);
  EXPECT_NE(testkit::ReadFile(Path("old.stl")), "old");
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

// The runner: an export to a link to /dev/full (the terrain does not put a
// file in a device's place) is told on its message box, and the link stays.
TEST_F(StlExportTest, RunnerTellsALinkToADevice) {
  std::filesystem::create_directories(Path("program"));
  ASSERT_EQ(symlink("/dev/full", Path("program/full.stl").c_str()), 0);
  testkit::WriteFile(Path("program/run.script"),
                     "terrain 64 1000 64 8 8 100\n"
                     "start\n"
                     "answer file full.stl\n"
                     "action \"Export terrain to STL format\"\n");
  const testkit::ChildRun run =
      testkit::RunChild(Path("program"), {EDITORHOST_RUN, "--script", "run.script", LANDRIK_PLUGIN});
  EXPECT_NE(run.err.find(Told("full.stl", "it names a device, not a file")),
            std::string::npos)
      << run.Report();
  // The terrain's own complaint is the run's one failure.
  EXPECT_EQ(run.status, 1) << run.Report();
  EXPECT_NE(run.err.find("FAILED: IEngineTerrain::ExportSTL: "), std::string::npos) << run.Report();
  EXPECT_EQ(run.err.find("FAILED:"), run.err.rfind("FAILED:")) << run.Report();
  EXPECT_TRUE(std::filesystem::is_symlink(Path("program/full.stl")));
}

}  // namespace
}  // namespace testing_landrik
