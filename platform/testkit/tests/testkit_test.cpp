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

}  // namespace
