/*
 * Checks how the CRT layer maps paths onto the disk. TranslatePath turns backslashes into
 * separators, folds repeated separators and gives each part that exists its on-disk spelling.
 * _mkdir, rename and fopen find their files without regard to case. In testkit::DataDirTest,
 * relative names given to these calls and names built with Path() refer to the same folder.
 * Text-mode line ends and number formatting under a comma-decimal locale are checked too.
 */
#include "platform/crt/paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/crt/crt.h"
#include "testkit/testkit.h"

namespace {

using PathsTest = testkit::DataDirTest;

TEST_F(PathsTest, TranslatesSeparatorsAndCase) {
  ASSERT_EQ(_mkdir("Data"), 0);
  ASSERT_EQ(_mkdir("Data/Models"), 0);
  testkit::WriteFile(Path("Data/Models/Box.3da"), "x");

  struct Case {
    const char* in;
    const char* out;
  };
  // Once a part is not on disk, it and every part after it keep the caller's spelling, as
  // "missing" and "Box.3da" show.
  const Case cases[] = {
      {"Data/Models/Box.3da", "Data/Models/Box.3da"},    // exact
      {"data\\models\\box.3DA", "Data/Models/Box.3da"},  // backslashes, other case
      {"DATA//MODELS/box.3da", "Data/Models/Box.3da"},   // repeated separators
      {"data/missing/Box.3da", "Data/missing/Box.3da"},  // unknown part keeps its spelling
      {"data/models/", "Data/Models/"},                  // trailing separator kept
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(crt::TranslatePath(c.in), c.out) << c.in;
  EXPECT_EQ(crt::TranslatePath(nullptr), "");
}

// With two names that differ only in case, an exact match wins. Otherwise the first in byte order
// wins, "AB.txt", since 'A' (0x41) sorts before 'a' (0x61).
TEST_F(PathsTest, ExactSpellingWinsAndFoldedMatchIsDeterministic) {
  testkit::WriteFile(Path("ab.txt"), "1");
  testkit::WriteFile(Path("AB.txt"), "2");
  EXPECT_EQ(crt::TranslatePath("AB.txt"), "AB.txt");
  EXPECT_EQ(crt::TranslatePath("ab.txt"), "ab.txt");
  EXPECT_EQ(crt::TranslatePath("Ab.TXT"), "AB.txt");  // first in byte order
}

// A name not found whole may hold backslashes itself: each row the files
// made and what a path spelt with backslashes finds.
TEST_F(PathsTest, NamesHoldingBackslashesAreFound) {
  // In the last two rows, a forward slash never matches a backslash inside a name. Where no such
  // file exists, each backslash becomes a separator.
  struct Case {
    std::vector<std::string> files;
    const char* in;
    const char* out;
  } cases[] = {
      {{"M/back\\slash.3da"}, "m\\back\\slash.3da", "M/back\\slash.3da"},
      {{"M/back\\slash.3da"}, "M/BACK\\SLASH.3DA", "M/back\\slash.3da"},
      {{"M/a\\\\b\\c/d.txt"}, "M\\a\\\\b\\c\\d.txt", "M/a\\\\b\\c/d.txt"},
      {{"M/tail\\"}, "M\\tail\\", "M/tail\\"},
      {{"M/x/y.txt", "M/x\\y.txt"}, "M\\x\\y.txt", "M/x/y.txt"},  // the folder first
      {{"M/back\\slash.3da"}, "M/back/slash.3da", "M/back/slash.3da"},  // only over backslashes
      {{"M/back\\slash.3da"}, "M\\back\\other.3da", "M/back/other.3da"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::filesystem::remove_all(Path("M"));
    for (const std::string& file : c.files) {
      // On POSIX, std::filesystem splits only on '/'. A backslash here therefore stays inside the
      // file name, and the parent folder of "M/back\slash.3da" is just M.
      std::filesystem::create_directories(std::filesystem::path(Path(file)).parent_path());
      testkit::WriteFile(Path(file), "x");
    }
    EXPECT_EQ(crt::TranslatePath(c.in), c.out);
  }
  std::filesystem::remove_all(Path("M"));
}

// The drive letter is dropped, whichever letter it is, and the rest is taken from the root. dir()
// starts with "/", which the second input replaces by the backslash after "d:".
TEST_F(PathsTest, DriveIsARootMarker) {
  std::string absolute = dir() + "/File.txt";
  testkit::WriteFile(absolute, "x");
  EXPECT_EQ(crt::TranslatePath(("C:" + dir() + "\\file.txt").c_str()), absolute);
  EXPECT_EQ(crt::TranslatePath(("d:\\" + dir().substr(1) + "/FILE.TXT").c_str()), absolute);
  EXPECT_TRUE(crt::IsAbsolutePath("C:\\x"));
  EXPECT_TRUE(crt::IsAbsolutePath("/x"));
  EXPECT_TRUE(crt::IsAbsolutePath("\\x"));
  EXPECT_FALSE(crt::IsAbsolutePath("x/y"));
}

// _mkdir returns 0 when the folder already exists under any case. It returns -1 when a file holds
// the name or the parent is missing.
TEST_F(PathsTest, MkdirAcceptsAnExistingFolder) {
  EXPECT_EQ(_mkdir("logs"), 0);
  EXPECT_EQ(_mkdir("LOGS"), 0);  // the same folder, found without regard to case
  EXPECT_EQ(_mkdir("logs"), 0);
  testkit::WriteFile(Path("plain"), "x");
  EXPECT_EQ(_mkdir("plain"), -1);
  EXPECT_EQ(_mkdir("no/such/parent"), -1);
}

TEST_F(PathsTest, RenameFailsOnAnExistingTarget) {
  testkit::WriteFile(Path("a.hm"), "old");
  testkit::WriteFile(Path("a.hm.bak"), "backup");
  // rename refuses to replace an existing target and sets EEXIST, leaving both files as they were.
  EXPECT_EQ(rename("a.hm", "a.hm.bak"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(testkit::ReadFile(Path("a.hm.bak")), "backup");
  EXPECT_EQ(testkit::ReadFile(Path("a.hm")), "old");

  EXPECT_EQ(rename("A.HM", "moved.hm"), 0);
  EXPECT_FALSE(testkit::PathExists(Path("a.hm")));
  EXPECT_EQ(testkit::ReadFile(Path("moved.hm")), "old");
  EXPECT_EQ(rename("missing", "other"), -1);
}

TEST_F(PathsTest, TextModeWritesCrLfAndReadsBothLineEnds) {
  FILE* out = fopen("Keys.fkd", "wt");
  ASSERT_NE(out, nullptr);
  fprintf(out, "line one\nline two\n");
  fclose(out);
  EXPECT_EQ(testkit::ReadFile(Path("Keys.fkd")), "line one\r\nline two\r\n");

  FILE* append = fopen("keys.FKD", "at+");
  ASSERT_NE(append, nullptr);
  fputs("three\n", append);
  fclose(append);
  EXPECT_EQ(testkit::ReadFile(Path("Keys.fkd")), "line one\r\nline two\r\nthree\r\n");

  testkit::WriteFile(Path("mixed.txt"), "a\r\nb\nc\rd\r\n");
  FILE* in = fopen("mixed.txt", "rt");
  ASSERT_NE(in, nullptr);
  char buffer[64] = {};
  size_t n = fread(buffer, 1, sizeof buffer - 1, in);
  fclose(in);
  // Reading in text mode turns each CR LF into LF but keeps a lone CR, so the 10 bytes read back
  // as 8.
  EXPECT_EQ(std::string(buffer, n), "a\nb\nc\rd\n");

  // Binary mode leaves the bytes alone.
  FILE* binary = fopen("bin.dat", "wb");
  ASSERT_NE(binary, nullptr);
  fputs("a\nb", binary);
  fclose(binary);
  EXPECT_EQ(testkit::ReadFile(Path("bin.dat")), "a\nb");
  EXPECT_EQ(fopen("missing/file.txt", "rt"), nullptr);
}

TEST(CrtNumbersTest, PointStaysUnderACommaProcessLocale) {
  testkit::TempDir scratch;
  if (!testkit::ProvideCommaLocale(scratch)) GTEST_SKIP() << "no comma-decimal locale available";
  {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler keep;  // glibc keeps the loaded locale for good
#endif
    ASSERT_NE(setlocale(LC_ALL, testkit::kCommaLocale), nullptr);
  }
  EXPECT_STREQ(localeconv()->decimal_point, ".");  // this thread keeps the C locale
  char text[32];
  // 1.5 with five decimals is "1.50000", seven characters long, so the width of 5 adds no padding
  // and 7 is returned.
  EXPECT_EQ(_snprintf(text, sizeof text, "%5.5f", 1.5), 7);
  EXPECT_STREQ(text, "1.50000");
  std::snprintf(text, sizeof text, "%.2f", 0.25);
  EXPECT_STREQ(text, "0.25");
  EXPECT_DOUBLE_EQ(atof("2.25"), 2.25);
  EXPECT_FLOAT_EQ(strtof("1,5", nullptr), 1.0f);
  // Back to the C locale, so later tests in the process do not inherit the comma locale.
  setlocale(LC_ALL, "C");
}

}  // namespace
