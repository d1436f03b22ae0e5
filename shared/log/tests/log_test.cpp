/*
 * Tests the log through its files, the captured debugger output and standard error. It covers
 * line-end conversion and cutting, truncation on each run, the dated name and its fallback, and
 * write failures reported once. It also covers a log file held by another opener or by a second
 * deliverable, the lighter sinks, the shared format buffer and the console result.
 */
#include "shared/log/log.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/crt/crt.h"
#include "platform/crt/disk_write.h"
#include "platform/filesystem/filesystem.h"
#include "testkit/testkit.h"
#include "platform/win32/windows.h"

namespace {

using LogTest = testkit::DataDirTest;

// Writes bytes as space-separated pairs of upper-case hex digits, e.g. "a\n" gives "61 0A", so
// control characters are readable in failure messages.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST_F(LogTest, ConvertsLineEndsAndCutsLongMessages) {
  struct Case {
    std::string message;
    std::string expected;
  };
  // Worked limits: "\n\n" keeps the leading line feed bare and adds CR before the second. 3000 'a'
  // are cut to 2047 by formatting and to 2046 by the output limit. After 2046 'a' the limit is
  // reached before the line feed, which is dropped.
  const Case cases[] = {
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"\nab", "\nab"},
      {"\n\n", "\n\r\n"},
      {std::string(2045, 'a') + "\n", std::string(2045, 'a') + "\r\n"},
      {std::string(3000, 'a'), std::string(2046, 'a')},
      {std::string(2046, 'a') + "\n", std::string(2046, 'a')},
  };
  for (const Case& c : cases) {
    // Each case starts as a new run, so crash.log holds only that case's text.
    testkit::ResetPlatformState();
    // The result is 0 because no console sink was asked for.
    EXPECT_EQ(Log_Printf("%s", c.message.c_str()), 0);
    std::string written = testkit::ReadFile(Path("crash.log"));
    EXPECT_EQ(written.size(), c.expected.size()) << Hex(c.message.substr(0, 8));
    EXPECT_EQ(written, c.expected) << Hex(written.substr(0, 16));
    EXPECT_EQ(testkit::DebugOutput(), c.expected);
  }
}

TEST_F(LogTest, MessagesAppendAndEachRunTruncates) {
  Log_Printf("first %d\n", 1);
  Log_Printf("second\n");
  EXPECT_EQ(testkit::ReadFile(Path("crash.log")), "first 1\r\nsecond\r\n");
  testkit::ResetPlatformState();  // the next run of the deliverable
  Log_Printf("third\n");
  EXPECT_EQ(testkit::ReadFile(Path("crash.log")), "third\r\n");
}

TEST_F(LogTest, DatedNameWhenDebugFontIsInTheFileSystem) {
  ASSERT_EQ(_mkdir("data"), 0);
  testkit::WriteFile(Path("data/debug.fnt"), "");
  ASSERT_TRUE(FS_add_source("data", 1, 1, 1));

  SYSTEMTIME before;
  GetLocalTime(&before);
  Log_Printf("dated\n");
  SYSTEMTIME after;
  GetLocalTime(&after);

  auto name = [](const SYSTEMTIME& t) {
    char text[64];
    std::snprintf(text, sizeof text, "logs/crash_%04d-%02d-%02d_%02d%02d.log", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute);
    return std::string(text);
  };
  std::string expected = name(before);
  // If the minute changed during the call, the file carries the later time.
  if (!testkit::PathExists(Path(expected))) expected = name(after);
  EXPECT_EQ(testkit::ReadFile(Path(expected)), "dated\r\n");
  // With the dated name in use, crash.log is never created.
  EXPECT_FALSE(testkit::PathExists(Path("crash.log")));
  // rfind from position 0 returns 0 only when the name starts with the prefix.
  EXPECT_EQ(std::string(Log_GetCrashLogName()).rfind("logs/crash_", 0), 0u);
}

TEST_F(LogTest, FallsBackToCrashLogWhenTheDatedNameCannotBeCreated) {
  testkit::WriteFile(Path("debug.fnt"), "");
  // A plain file named logs keeps the folder from being made, so the dated file cannot be created.
  testkit::WriteFile(Path("logs"), "a file where the folder should be");
  Log_Printf("fallback\n");
  EXPECT_EQ(testkit::ReadFile(Path("crash.log")), "fallback\r\n");
}

TEST_F(LogTest, ALogThatCannotBeWrittenSaysSoOnceOnStandardError) {
  struct Case {
    const char* name;
    void (*prepare)(const std::string& dir);
    const char* line;  // on standard error
    const char* kept;  // in crash.log afterwards
  } cases[] = {
      {"disk full from the start", [](const std::string&) { headless::FailWritesAfter(0); },
       "log: cannot write crash.log: No space left on device\n", ""},
      {"disk full in the middle", [](const std::string&) { headless::FailWritesAfter(5); },
       "log: cannot write crash.log: No space left on device\n", "one\r\n"},
      {"crash.log is a folder", [](const std::string& dir) { mkdir((dir + "/crash.log").c_str(), 0777); },
       "log: cannot write crash.log: Is a directory\n", nullptr},
  };
  // Each case runs in its own temporary folder as a new run, and three lines cause only one
  // standard-error line. When writes fail after 5 bytes, "one\r\n" (exactly 5 bytes) is kept and
  // the second write fails. When crash.log is a folder there is no file to read, so kept is null.
  for (const Case& c : cases) {
    testkit::TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    testkit::ResetPlatformState();
    c.prepare(dir.path());
    testing::internal::CaptureStderr();
    Log_Printf("one\n");
    Log_Printf("two\n");
    Log_Printf("three\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.name;
    // The debugger output gets every line whatever happens to the file.
    EXPECT_EQ(testkit::DebugOutput(), "one\r\ntwo\r\nthree\r\n") << c.name;
    if (c.kept) {
      EXPECT_EQ(testkit::ReadFile(dir / "crash.log"), c.kept) << c.name;
    }
    // State is reset and the folder restored before the temporary folder goes away.
    testkit::ResetPlatformState();
    ASSERT_EQ(chdir(Path("").c_str()), 0);
  }
}

TEST_F(LogTest, SecondOpenerOfTheSameLogFailsWithoutTruncating) {
  // Another deliverable of the process owns the log.
  HANDLE other = CreateFileA("crash.log", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_FLAG_WRITE_THROUGH, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(other, "owner\r\n", 7, &written, nullptr);

  // The log's own open of crash.log fails against the other handle, so the owner's text is neither
  // truncated nor added to.
  Log_Printf("mine\n");
  EXPECT_EQ(testkit::ReadFile(Path("crash.log")), "owner\r\n");
  EXPECT_EQ(testkit::DebugOutput(), "mine\r\n");  // the debugger still sees it
  CloseHandle(other);
}

TEST_F(LogTest, SecondDeliverableInTheProcessCannotTakeTheLog) {
  Log_Printf("first\n");
  void* plugin = dlopen(TAVISK_LOG_PROBE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(plugin, nullptr) << dlerror();
  auto probe = reinterpret_cast<int (*)(const char*)>(dlsym(plugin, "LogProbe_Printf"));
  ASSERT_NE(probe, nullptr);
  // The plug-in's own log opens "crash.log" too: its open fails, the first
  // deliverable's file is neither truncated nor written, the debugger still
  // gets the line.
  probe("second\n");
  Log_Printf("third\n");
  EXPECT_EQ(testkit::ReadFile(Path("crash.log")), "first\r\nthird\r\n");
  EXPECT_EQ(testkit::DebugOutput(), "first\r\nsecond\r\nthird\r\n");
  dlclose(plugin);
}

TEST_F(LogTest, LighterSinksWriteNoFile) {
  // An empty message opens the log and writes zero bytes.
  Log_Printf("%s", "");  // opens the log
  Debug_Printf("debug %d\n", 2);
  Console_Printf("console\n");
  EXPECT_EQ(testkit::ReadFile(Path("crash.log")), "");
  EXPECT_EQ(testkit::DebugOutput(), "debug 2\n");  // no line-end change
}

TEST_F(LogTest, FormatUsesTheSharedBuffer) {
  const char* text = Log_Format("%s:%d", "file.cpp", 12);
  EXPECT_STREQ(text, "file.cpp:12");
  std::string long_text(5000, 'x');
  // The 5000 characters are cut to 2047 by the format buffer.
  EXPECT_EQ(std::string(Log_Format("%s", long_text.c_str())).size(), 2047u);
  // The same pointer comes back each time, since the buffer is shared.
  EXPECT_EQ(Log_Format("again"), text);
}

TEST_F(LogTest, ConsoleSinkOnlyWhenAsked) {
  Log_Open(true);
  // With the console on, the result is WriteConsoleA's, which is nonzero on success.
  EXPECT_NE(Log_Printf("to the console\n"), 0);
  testkit::ResetPlatformState();
  Log_Open(false);
  EXPECT_EQ(Log_Printf("no console\n"), 0);
}

}  // namespace
