// Lexical path joining and relative paths.
#include "platform/win32/shlwapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/files.h"

namespace {

TEST(ShlwapiTest, PathCombineJoinsAndFoldsDots) {
  struct Case {
    const char* dir;
    const char* file;
    const char* out;
  };
  const Case cases[] = {
      {"/p/prog", "sub", "/p/prog/sub"},
      {"/p/prog/", "sub/x.tga", "/p/prog/sub/x.tga"},
      {"\\p\\prog", "a\\.\\b", "/p/prog/a/b"},           // both separators in, '/' out
      {"/p/prog", "../other/./x", "/p/other/x"},          // ".." and "."
      {"/p", "../../../x", "/x"},                         // no climbing above the root
      {"/p/prog", "/abs/y", "/abs/y"},                    // an absolute file stands alone
      {"/p/prog", "", "/p/prog"},                         // no trailing separator
      {"/", "", "/"},                                     // but the root keeps it
      {"C:\\Tools\\bin", "..\\data", "C:/Tools/data"},    // drive roots
      {"rel/dir", "../../../x", "../x"},                  // a relative path may climb
      {nullptr, "a/./b", "a/b"},
      {"a", "..", "."},
  };
  for (const Case& c : cases) {
    char out[MAX_PATH];
    ASSERT_EQ(PathCombineA(out, c.dir, c.file), out) << (c.dir ? c.dir : "null") << " + " << c.file;
    EXPECT_STREQ(out, c.out) << (c.dir ? c.dir : "null") << " + " << c.file;
  }
  char out[MAX_PATH] = "x";
  EXPECT_EQ(PathCombineA(out, nullptr, nullptr), nullptr);
  EXPECT_STREQ(out, "");
}

TEST(ShlwapiTest, PathRelativePathTo) {
  struct Case {
    const char* from;
    DWORD fromAttributes;
    const char* to;
    BOOL ok;
    const char* out;
  };
  const DWORD dir = FILE_ATTRIBUTE_DIRECTORY, file = FILE_ATTRIBUTE_NORMAL;
  const Case cases[] = {
      {"/p/prog", dir, "/p/prog/a/b.txt", TRUE, "a/b.txt"},       // no "./" prefix
      {"/p/prog", dir, "/p/s/c.txt", TRUE, "../s/c.txt"},
      {"/p/root", dir, "/p/root2", TRUE, "../root2"},             // a sibling sharing a prefix
      {"/p/root", dir, "/p/root/..x", TRUE, "..x"},
      {"/p/prog/main.exe", file, "/p/prog/x", TRUE, "x"},         // a file's folder is used
      {"\\p\\prog\\.\\a\\..", dir, "/p/prog/b", TRUE, "b"},        // folded before comparing
      {"/p/prog", dir, "/p/prog", TRUE, "."},
      {"/p/Prog", dir, "/p/prog/x", TRUE, "../prog/x"},           // case-sensitive
      {"/", dir, "/x", TRUE, "x"},
      {"relative", dir, "/p/x", FALSE, ""},
      {"/p", dir, "relative/x", FALSE, ""},
      {"C:/p", dir, "D:/p/x", FALSE, ""},                          // no common root
      {"C:/p", dir, "/p/x", FALSE, ""},
  };
  for (const Case& c : cases) {
    char out[MAX_PATH] = "garbage";
    EXPECT_EQ(PathRelativePathToA(out, c.from, c.fromAttributes, c.to, file), c.ok) << c.from << " -> " << c.to;
    EXPECT_STREQ(out, c.out) << c.from << " -> " << c.to;
  }
}

TEST(ShlwapiTest, ResultsLongerThanMaxPathFailWithoutOverrun) {
  const std::string dir = "/" + std::string(150, 'd');
  const std::string name = std::string(150, 'f');
  // Exactly-sized buffers: ASan catches a byte written past them.
  char* out = new char[MAX_PATH];
  std::memset(out, 'x', MAX_PATH);
  EXPECT_EQ(PathCombineA(out, dir.c_str(), name.c_str()), nullptr);
  EXPECT_STREQ(out, "");
  std::memset(out, 'x', MAX_PATH);
  EXPECT_FALSE(PathRelativePathToA(out, "/", FILE_ATTRIBUTE_DIRECTORY, (dir + "/" + name).c_str(), 0));
  EXPECT_STREQ(out, "");
  // 259 characters still fit.
  const std::string fits = "/" + std::string(258, 'a');
  EXPECT_EQ(PathCombineA(out, fits.c_str(), nullptr), out);
  EXPECT_EQ(std::strlen(out), 259u);
  delete[] out;
}

}  // namespace
