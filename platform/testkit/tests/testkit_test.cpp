#include "platform/testkit/testkit.h"

#include "platform/filesystem/filesystem.h"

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

}  // namespace
