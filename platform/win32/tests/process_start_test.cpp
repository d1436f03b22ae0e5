// Starting programs: the command-line split, start failures and their error
// codes, exit codes of ended and killed children, handles and reaping, and
// the thread-local last error. The child is the stand-in generator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"
#include "platform/win32/reset.h"
#include "platform/win32/tests/child_process.h"
#include "platform/win32/windows.h"

namespace {

using testchild::Close;
using testchild::Start;
using testchild::Wait;

class ProcessStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    handlesBefore = win32::Handle_Count();
    unsetenv("FLATLUX_STANDIN_LOG");
    unsetenv("FLATLUX_STANDIN_EXITS");
    unsetenv("FLATLUX_STANDIN_SLEEP_MS");
  }
  void TearDown() override {
    unsetenv("FLATLUX_STANDIN_EXITS");
    unsetenv("FLATLUX_STANDIN_SLEEP_MS");
  }
  // Whether a process with this id still exists (a zombie counts).
  static bool Exists(DWORD pid) {
    struct stat info;
    return stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0;
  }
  size_t handlesBefore = 0;
};

TEST(CommandLineSplit, FollowsTheRunTimeRules) {
  const struct {
    const char* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"", {}},
      {"prog", {"prog"}},
      {"\"C:\\Program Files\\g.exe\" 256 1.5", {"C:\\Program Files\\g.exe", "256", "1.5"}},
      {"a\\\"b \"c\"", {"a\\b c"}},  // the program name escapes nothing
      {"p  one\ttwo   ", {"p", "one", "two"}},
      {"p \"a b\" \"\" c", {"p", "a b", "", "c"}},
      {"p a\\\\b a\\\\\\\"b a\\\\\\\\\"b c\"", {"p", "a\\\\b", "a\\\"b", "a\\\\b c"}},
      {"p \\\"x\\\"", {"p", "\"x\""}},
      {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
      {"p \"x y;touch pwned $(touch pwned2) `id` *\"", {"p", "x y;touch pwned $(touch pwned2) `id` *"}},
      {"p \"-rf\" trailing\\", {"p", "-rf", "trailing\\"}},
  };
  for (const auto& c : cases) EXPECT_EQ(win32::SplitCommandLine(c.line), c.arguments) << c.line;
  EXPECT_TRUE(win32::SplitCommandLine(nullptr).empty());
}

TEST_F(ProcessStartTest, TheChildGetsTheSplitArgumentsAndTheStartIsRecorded) {
  testkit::TempDir scratch;
  const std::string log = scratch / "args.log";
  setenv("FLATLUX_STANDIN_LOG", log.c_str(), 1);
  PROCESS_INFORMATION info = {};
  const std::string line = "\"gen\" 256 2.5 0 0 0 \"a b;$(touch pwned)\"";
  ASSERT_TRUE(Start(FLATLUX_STANDIN, line, &info, HIGH_PRIORITY_CLASS));
  EXPECT_EQ(Wait(info.hProcess), 4u) << "the mesh does not exist";
  Close(info);
  unsetenv("FLATLUX_STANDIN_LOG");
  std::ifstream in(log);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(logged, "3:gen\n3:256\n3:2.5\n1:0\n1:0\n1:0\n18:a b;$(touch pwned)\nEND\n");
  EXPECT_FALSE(std::ifstream("pwned").good());

  ASSERT_EQ(headless::ProcessStarts().size(), 1u);
  const headless::ProcessStart& start = headless::ProcessStarts()[0];
  EXPECT_TRUE(start.started);
  EXPECT_EQ(start.application, FLATLUX_STANDIN);
  EXPECT_EQ(start.commandLine, line);
  EXPECT_EQ(start.creationFlags, static_cast<DWORD>(HIGH_PRIORITY_CLASS));
  EXPECT_EQ(start.arguments.size(), 7u);
  EXPECT_EQ(win32::Handle_Count(), handlesBefore);
}

TEST_F(ProcessStartTest, FailedStartsAnswerTheirErrorCode) {
  testkit::TempDir scratch;
  const std::string text = scratch / "notes.txt";
  const std::string script = scratch / "garbage.exe";
  std::ofstream(text) << "text";
  std::ofstream(script) << "\x01\x02 not a program";
  chmod(script.c_str(), 0755);
  const struct {
    const char* name;
    std::string application;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {"missing program", scratch / "flatlux.exe", 0, ERROR_FILE_NOT_FOUND},
      {"through a file", text + "/x", 0, ERROR_FILE_NOT_FOUND},
      {"empty path", "", 0, ERROR_FILE_NOT_FOUND},
      {"control character", scratch / "gen\n.exe", 0, ERROR_FILE_NOT_FOUND},
      {"a folder", scratch.path(), 0, ERROR_ACCESS_DENIED},
      {"not executable", text, 0, ERROR_ACCESS_DENIED},
      {"not a program", script, 0, ERROR_BAD_EXE_FORMAT},
      {"two priority classes", FLATLUX_STANDIN, HIGH_PRIORITY_CLASS | IDLE_PRIORITY_CLASS,
       ERROR_INVALID_PARAMETER},
      {"another creation flag", FLATLUX_STANDIN, 0x4 /* suspended */, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    PROCESS_INFORMATION info = {};
    EXPECT_FALSE(Start(c.application.c_str(), "gen 1 1 0 0 0 m", &info, c.flags));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(info.hProcess, nullptr);
    ASSERT_FALSE(headless::ProcessStarts().empty());
    EXPECT_FALSE(headless::ProcessStarts().back().started);
    EXPECT_EQ(headless::ProcessStarts().back().error, c.error);
  }
  EXPECT_EQ(win32::Handle_Count(), handlesBefore);

  // An own environment, folder or inherited handles are refused too.
  STARTUPINFOA startup = {};
  PROCESS_INFORMATION info = {};
  char line[] = "gen";
  char environment[] = "A=1\0";
  EXPECT_FALSE(CreateProcessA(FLATLUX_STANDIN, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_FALSE(
      CreateProcessA(FLATLUX_STANDIN, line, nullptr, nullptr, FALSE, 0, environment, nullptr, &startup, &info));
  EXPECT_FALSE(CreateProcessA(FLATLUX_STANDIN, line, nullptr, nullptr, FALSE, 0, nullptr, "/", &startup, &info));
  EXPECT_FALSE(CreateProcessA(FLATLUX_STANDIN, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ProcessStartTest, ExitCodesOfEndedAndKilledChildren) {
  PROCESS_INFORMATION info = {};
  // No application: the command line's first argument, without a path search.
  ASSERT_TRUE(Start(nullptr, std::string("\"") + FLATLUX_STANDIN + "\" 3", &info));
  EXPECT_EQ(Wait(info.hProcess), 1u);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code)) << "the code stays after the child was reaped";
  EXPECT_EQ(code, 1u);
  Close(info);
  STARTUPINFOA startup = {};
  ASSERT_TRUE(CreateProcessA(FLATLUX_STANDIN, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(Wait(info.hProcess), 1u);
  Close(info);
  EXPECT_EQ(headless::ProcessStarts().back().arguments, std::vector<std::string>{FLATLUX_STANDIN})
      << "without a command line the program gets its name alone";
  EXPECT_FALSE(Start(nullptr, "flatlux_standin 1", &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  setenv("FLATLUX_STANDIN_SLEEP_MS", "20000", 1);
  ASSERT_TRUE(Start(FLATLUX_STANDIN, "gen", &info));
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  ASSERT_EQ(kill(static_cast<pid_t>(info.dwProcessId), SIGKILL), 0);
  EXPECT_EQ(Wait(info.hProcess), 137u);
  Close(info);

  EXPECT_FALSE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(win32::Handle_Count(), handlesBefore);
}

TEST_F(ProcessStartTest, AChildWhoseHandleWasClosedRunsOnAndIsReaped) {
  setenv("FLATLUX_STANDIN_SLEEP_MS", "200", 1);
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(Start(FLATLUX_STANDIN, "gen", &info));
  const DWORD pid = info.dwProcessId;
  Close(info);
  EXPECT_TRUE(Exists(pid)) << "closing the handle does not kill the child";
  bool gone = false;
  for (int i = 0; i < 2000 && !gone; ++i) {
    usleep(5000);
    gone = !Exists(pid);
  }
  EXPECT_TRUE(gone) << "no zombie left after the child ended";
  EXPECT_EQ(win32::Handle_Count(), handlesBefore);
}

TEST(LastError, BelongsToTheCallingThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD seen = 1;
  std::thread([&seen] {
    seen = GetLastError();
    SetLastError(ERROR_GEN_FAILURE);
  }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
