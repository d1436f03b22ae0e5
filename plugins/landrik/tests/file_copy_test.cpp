// The backup copy made before a file is replaced: a regular file only, read
// no further than its size; a copy that cannot be made writes nothing.
#include "plugins/landrik/plugin/file_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/crt/disk_write.h"
#include "testkit/testkit.h"

namespace {

using FileCopyTest = testkit::DataDirTest;

TEST_F(FileCopyTest, OnlyARegularFileIsCopiedAndAFailedCopyWritesNothing) {
  const std::string big(200000, 'b');  // more than one read
  testkit::WriteFile(Path("source.ini"), big);
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
  std::filesystem::create_directory(Path("folder"));
  std::filesystem::create_symlink("/dev/zero", Path("zero"));
  std::filesystem::create_symlink("source.ini", Path("link"));
  const struct {
    const char* from;
    int error;  // 0: copied
  } cases[] = {{"source.ini", 0}, {"link", 0},       {"zero", EPERM},
               {"pipe", EPERM},   {"folder", EPERM}, {"missing", ENOENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    testkit::WriteFile(Path("copy.ini"), "an earlier copy");
    // A copy that runs on would stop here at 1 MB rather than fill the disk.
    headless::FailWritesAfter(1 << 20);
    errno = 0;
    EXPECT_EQ(Landrik::CopyWholeFile(c.from, "copy.ini"), c.error == 0);
    if (c.error) {
      EXPECT_EQ(errno, c.error);
    }
    headless::FailWritesAfter(-1);
    EXPECT_EQ(testkit::ReadFile(Path("copy.ini")), c.error ? "an earlier copy" : big);
    EXPECT_FALSE(testkit::PathExists(Path("copy.ini.~saving")));
  }
  // A pipe is found readable without waiting for a writer.
  EXPECT_TRUE(Landrik::FileReadable("pipe"));
  EXPECT_FALSE(Landrik::FileReadable("missing"));
}

// Copies made before a save (the height map's ".bak", the library kept
// aside) keep the source's permission bits, whatever an older copy had, and
// never its set-user-ID, set-group-ID or sticky bits.
TEST_F(FileCopyTest, CopyKeepsTheSourcesPermissionBitsOnly) {
  testkit::WriteFile(Path("copy.txt"), "an older copy");
  ASSERT_EQ(chmod(Path("copy.txt").c_str(), 0644), 0);
  const struct {
    mode_t source, copy;
  } cases[] = {{0600, 0600}, {0640, 0640}, {0755, 0755}, {06750, 0750}, {04755, 0755}, {01644, 0644}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.source);
    testkit::WriteFile(Path("source.txt"), "source\n");
    ASSERT_EQ(chmod(Path("source.txt").c_str(), c.source), 0);
    struct stat st;
    ASSERT_EQ(stat(Path("source.txt").c_str(), &st), 0);
    ASSERT_EQ(st.st_mode, S_IFREG | c.source);  // the source really has them
    ASSERT_TRUE(Landrik::CopyWholeFile("source.txt", "copy.txt"));
    ASSERT_EQ(stat(Path("copy.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode, S_IFREG | c.copy) << std::oct << st.st_mode;
    EXPECT_EQ(testkit::ReadFile(Path("copy.txt")), "source\n");
  }
}

}  // namespace
