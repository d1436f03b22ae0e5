#include <cstdlib>
#include <string>

#include "platform/crt/crt.h"
#include "testkit/testkit.h"
#include "platform/win32/windows.h"

namespace {

using Win32FilesTest = testkit::DataDirTest;

HANDLE OpenLog(const char* name) {
  return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH,
                     nullptr);
}

TEST_F(Win32FilesTest, CreateAlwaysTruncatesAndWrites) {
  testkit::WriteFile(Path("out.log"), "previous run");
  HANDLE file = OpenLog("OUT.log");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
  EXPECT_EQ(written, 3u);
  // Written through: visible before the handle is closed.
  EXPECT_EQ(testkit::ReadFile(Path("out.log")), "abc");
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
  EXPECT_EQ(written, 0u);
}

TEST_F(Win32FilesTest, SecondWriterWithoutWriteSharingFailsAndTruncatesNothing) {
  HANDLE first = OpenLog("crash.log");
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(first, "first", 5, &written, nullptr));

  EXPECT_EQ(OpenLog("crash.log"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(testkit::ReadFile(Path("crash.log")), "first");

  // Once the owner closes, the file can be taken over.
  CloseHandle(first);
  HANDLE second = OpenLog("crash.log");
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(testkit::ReadFile(Path("crash.log")), "");
  CloseHandle(second);
}

TEST_F(Win32FilesTest, DispositionsAndBadArguments) {
  EXPECT_EQ(CreateFileA("missing.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA("no/folder/x", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  testkit::WriteFile(Path("keep.txt"), "kept");
  EXPECT_EQ(CreateFileA("keep.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  HANDLE open = CreateFileA("keep.txt", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  CloseHandle(open);
  EXPECT_EQ(testkit::ReadFile(Path("keep.txt")), "kept");
  ASSERT_EQ(_mkdir("folder"), 0);
  EXPECT_EQ(OpenLog("folder"), INVALID_HANDLE_VALUE);
}

TEST_F(Win32FilesTest, FileAttributes) {
  testkit::WriteFile(Path("File.txt"), "x");
  ASSERT_EQ(_mkdir("Sub"), 0);
  EXPECT_EQ(GetFileAttributesA("file.TXT"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA("sub"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("nothing"), INVALID_FILE_ATTRIBUTES);
  // Read-only by the mode bits alone, also for root.
  for (mode_t mode : {0444, 0400, 0644, 0222}) {
    ASSERT_EQ(chmod(Path("File.txt").c_str(), mode), 0);
    EXPECT_EQ(GetFileAttributesA("file.TXT"), (mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY) << mode;
  }
  ASSERT_EQ(chmod(Path("File.txt").c_str(), 0644), 0);
  EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32ConsoleTest, StandardHandlesAreStable) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  EXPECT_NE(out, INVALID_HANDLE_VALUE);
  EXPECT_EQ(out, GetStdHandle(STD_OUTPUT_HANDLE));
  EXPECT_NE(out, GetStdHandle(STD_ERROR_HANDLE));
  EXPECT_EQ(GetStdHandle(7), INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteConsoleA(out, "console line\n", 13, &written, nullptr));
  EXPECT_EQ(written, 13u);
  EXPECT_FALSE(WriteConsoleA(nullptr, "x", 1, &written, nullptr));
}

TEST(Win32DebugOutputTest, GoesToTheSink) {
  testkit::ClearDebugOutput();
  OutputDebugStringA("one\n");
  OutputDebugStringA(nullptr);
  OutputDebugStringA("two");
  EXPECT_EQ(testkit::DebugOutput(), "one\ntwo");
  testkit::ClearDebugOutput();
  EXPECT_EQ(testkit::DebugOutput(), "");
}

}  // namespace

namespace {

TEST_F(Win32FilesTest, CurrentDirectoryFollowsEveryChanger) {
  ASSERT_EQ(_mkdir("Sub"), 0);
  const DWORD size = GetCurrentDirectoryA(0, nullptr);
  EXPECT_EQ(size, dir().size() + 1);  // the size needed, terminator included
  std::string current(size, '\0');
  ASSERT_EQ(GetCurrentDirectoryA(size, &current[0]), dir().size());
  current.resize(dir().size());
  EXPECT_EQ(current, dir());
  char small[4] = "abc";
  EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), size);
  EXPECT_STREQ(small, "abc");  // untouched

  EXPECT_TRUE(SetCurrentDirectoryA("sub"));  // through the path translator
  char* here = _getcwd(nullptr, 0);
  ASSERT_NE(here, nullptr);
  EXPECT_EQ(std::string(here), dir() + "/Sub");
  free(here);
  EXPECT_FALSE(SetCurrentDirectoryA("missing"));
  EXPECT_FALSE(SetCurrentDirectoryA(""));

  EXPECT_EQ(_chdir(dir().c_str()), 0);
  char buffer[4096];
  ASSERT_EQ(_getcwd(buffer, sizeof buffer), buffer);
  EXPECT_EQ(std::string(buffer), dir());
  EXPECT_EQ(_getcwd(buffer, 2), nullptr);  // too small
  EXPECT_EQ(_chdir("missing"), -1);
  EXPECT_EQ(_chdir(nullptr), -1);
}

}  // namespace

namespace {

TEST_F(Win32FilesTest, FullPathNamesResolveAgainstTheCurrentDirectory) {
  ASSERT_EQ(_mkdir("Sub"), 0);
  // The working folder as a full path name: root "C:\\", '\\' between names.
  std::string here = "C:";
  for (char c : dir()) here += c == '/' ? '\\' : c;
  struct Case {
    const char* name;
    std::string full;
    const char* filePart;  // null: none
  };
  const Case cases[] = {
      {"model.3da", here + "\\model.3da", "model.3da"},
      {"Sub\\..\\.\\a\\\\b.3da", here + "\\a\\b.3da", "b.3da"},
      {"/abs/./x/../m.3da", "C:\\abs\\m.3da", "m.3da"},
      {"D:/models\\m.3da", "D:\\models\\m.3da", "m.3da"},
      {"/../..", "C:\\", nullptr},
      {"dir/", here + "\\dir\\", nullptr},
  };
  for (const Case& c : cases) {
    char buffer[MAX_PATH];
    char* filePart = buffer;
    EXPECT_EQ(GetFullPathNameA(c.name, sizeof buffer, buffer, &filePart), c.full.size()) << c.name;
    EXPECT_EQ(std::string(buffer), c.full) << c.name;
    if (c.filePart)
      EXPECT_STREQ(filePart, c.filePart) << c.name;
    else
      EXPECT_EQ(filePart, nullptr) << c.name;
  }

  // The directory at the time of the call counts, and the result opens.
  ASSERT_TRUE(SetCurrentDirectoryA("Sub"));
  testkit::WriteFile(Path("Sub/M.3da"), "model");
  char buffer[MAX_PATH];
  ASSERT_GT(GetFullPathNameA("m.3da", sizeof buffer, buffer, nullptr), 0u);
  EXPECT_EQ(std::string(buffer), here + "\\Sub\\m.3da");
  EXPECT_EQ(GetFileAttributesA(buffer), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(SetCurrentDirectoryA(dir().c_str()));

  // Too small: the size needed with the terminator, the buffer untouched.
  char small[8] = "keep";
  EXPECT_EQ(GetFullPathNameA("/abcdef", sizeof small, small, nullptr), 10u);
  EXPECT_STREQ(small, "keep");
  EXPECT_EQ(GetFullPathNameA("/abcd", sizeof small, small, nullptr), 7u);
  EXPECT_STREQ(small, "C:\\abcd");
  EXPECT_EQ(GetFullPathNameA("", sizeof buffer, buffer, nullptr), 0u);
  EXPECT_EQ(GetFullPathNameA(nullptr, sizeof buffer, buffer, nullptr), 0u);
}

}  // namespace
