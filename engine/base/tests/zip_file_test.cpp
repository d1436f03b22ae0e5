/*
 * These tests check that the ZipFile calls act like stdio's open, read, seek, tell and close on a
 * plain file, including what they return for a null stream or path. They also check how
 * ExtractFileName takes the last path component, optionally strips its extension, and fails
 * without touching dst.
 */
#include "engine/base/zip_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Each test gets its own temporary directory from mkdtemp; TearDown deletes the only file the
// tests write and then the now empty directory.
class ZipFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/zipfile_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    std::remove(TempPath("data.bin").c_str());
    rmdir(dir_.c_str());
  }
  std::string TempPath(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(ZipFile, WriteThenSeekTellAndReadLikeStdio) {
  const std::string path = TempPath("data.bin");
  FILE* out = ZipFile_Open(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::fwrite("0123456789", 1, 10, out), 10u);
  EXPECT_EQ(ZipFile_Close(out), 0);

  FILE* in = ZipFile_Open(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  // Origin 2 counts from the end: 10 bytes minus 4 leaves position 6.
  EXPECT_EQ(ZipFile_Seek(in, -4, 2), 0);
  EXPECT_EQ(ZipFile_Tell(in), 6);
  char buffer[8] = {};
  EXPECT_EQ(ZipFile_Read(buffer, 1, 8, in), 4u);
  EXPECT_EQ(std::memcmp(buffer, "6789", 4), 0);
  EXPECT_EQ(ZipFile_Seek(in, 2, 0), 0);
  // Origin 0 sets position 2 and origin 1 adds 3, giving 5.
  EXPECT_EQ(ZipFile_Seek(in, 3, 1), 0);
  EXPECT_EQ(ZipFile_Tell(in), 5);
  // From position 5 only five bytes remain, which is one whole four-byte element.
  EXPECT_EQ(ZipFile_Read(buffer, 4, 2, in), 1u);  // whole elements only
  EXPECT_NE(ZipFile_Seek(in, -20, 0), 0);
  EXPECT_EQ(ZipFile_Close(in), 0);
}

TEST_F(ZipFile, MissingFileAndNullStream) {
  EXPECT_EQ(ZipFile_Open(TempPath("missing.bin").c_str(), "rb"), nullptr);
  EXPECT_EQ(ZipFile_Open(nullptr, "rb"), nullptr);
  char buffer[4];
  EXPECT_EQ(ZipFile_Read(buffer, 1, 4, nullptr), 0u);
  EXPECT_NE(ZipFile_Seek(nullptr, 0, 0), 0);
  EXPECT_EQ(ZipFile_Tell(nullptr), -1);
  EXPECT_EQ(ZipFile_Close(nullptr), EOF);
}

TEST(ExtractFileName, Cases) {
  // A backslash wins over a slash, so "back\\slash/wins.txt" keeps "slash/wins.txt". Stripping
  // removes only the last extension. The size must exceed the name's length plus one: eight
  // characters fail at 9 and fit at 10.
  struct Case {
    const char* path;
    unsigned size;
    bool strip;
    bool result;
    const char* name;  // dst afterwards
  } cases[] = {
      {"a\\b\\room.3da", 20, true, true, "room"},
      {"a\\b\\room.3da", 20, false, true, "room.3da"},
      {"data/models/tree.v2.3da", 20, true, true, "tree.v2"},
      {"mixed/dir\\name.txt", 20, false, true, "name.txt"},
      {"back\\slash/wins.txt", 20, false, true, "slash/wins.txt"},
      {"12345678", 9, false, false, "untouched"},
      {"12345678", 10, false, true, "12345678"},
      {"plain", 20, false, true, "plain"},
      {"dir/", 20, false, true, ""},
      {"a\\", 20, true, true, ""},
      {"", 2, false, true, ""},
      {"", 1, false, false, "untouched"},
      {"noext", 20, true, true, "noext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char dst[32];
    std::strcpy(dst, "untouched");
    EXPECT_EQ(ExtractFileName(dst, c.size, c.path, c.strip), c.result);
    EXPECT_STREQ(dst, c.name);
  }
}

TEST(ExtractFileName, NullArgumentsAndZeroSize) {
  char dst[8] = "keep";
  EXPECT_FALSE(ExtractFileName(nullptr, 8, "a/b", false));
  EXPECT_FALSE(ExtractFileName(dst, 8, nullptr, false));
  EXPECT_FALSE(ExtractFileName(dst, 0, "a/b", false));
  EXPECT_STREQ(dst, "keep");
}

}  // namespace
