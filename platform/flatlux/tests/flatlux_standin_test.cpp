// The stand-in generator: the real program's exit codes, its argument log,
// scripted exit codes per run and the wait before it exits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "testkit/testkit.h"
#include "platform/win32/tests/child_process.h"

namespace {

using testchild::RunToEnd;

class FlatluxStandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(mesh) << "mesh";
    unsetenv("FLATLUX_STANDIN_EXITS");
    unsetenv("FLATLUX_STANDIN_SLEEP_MS");
    setenv("FLATLUX_STANDIN_LOG", log.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("FLATLUX_STANDIN_LOG");
    unsetenv("FLATLUX_STANDIN_EXITS");
    unsetenv("FLATLUX_STANDIN_SLEEP_MS");
  }
  std::string Logged() const {
    std::ifstream in(log);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The generator's command line for a size, a distance and a mesh.
  static std::string Line(const std::string& size, const std::string& distance, const std::string& mesh) {
    return "\"gen\" " + size + " " + distance + " 0 0 0 \"" + mesh + "\"";
  }
  testkit::TempDir scratch;
  const std::string log = scratch / "flatlux.log";
  const std::string mesh = scratch / "tree.3da";
};

TEST_F(FlatluxStandinTest, ExitsLikeTheRealProgram) {
  const struct {
    const char* name;
    std::string line;
    long code;
  } cases[] = {
      {"good", Line("256", "22000.000000", mesh), 0},
      {"size 1", Line("1", "5", mesh), 0},
      {"too few arguments", "gen 256 5 0 0 0", 1},
      {"too many arguments", Line("256", "5", mesh) + " extra", 1},
      {"zero distance", Line("256", "0", mesh), 2},
      {"negative distance", Line("256", "-1", mesh), 2},
      {"distance not a number", Line("256", "far", mesh), 2},
      {"size not a power of 2", Line("100", "5", mesh), 3},
      {"size 0", Line("0", "5", mesh), 3},
      {"missing mesh", Line("256", "5", scratch / "none.3da"), 4},
  };
  for (const auto& c : cases) EXPECT_EQ(RunToEnd(FLATLUX_STANDIN, c.line), c.code) << c.name;
}

TEST_F(FlatluxStandinTest, LogsEachArgumentWithItsLength) {
  ASSERT_EQ(RunToEnd(FLATLUX_STANDIN, "gen \"two words\" \"\" \"line\nEND\""), 1);
  ASSERT_EQ(RunToEnd(FLATLUX_STANDIN, "gen"), 1);
  EXPECT_EQ(Logged(), "3:gen\n9:two words\n0:\n8:line\nEND\nEND\n3:gen\nEND\n");
}

TEST_F(FlatluxStandinTest, ScriptedExitsFollowTheRunsInTheLog) {
  setenv("FLATLUX_STANDIN_EXITS", "3,0,7", 1);
  const std::string good = Line("256", "5", mesh);
  // An argument that looks like an end of run does not count as one.
  EXPECT_EQ(RunToEnd(FLATLUX_STANDIN, good + " \"x\nEND\""), 3);
  for (long expected : {0L, 7L, 7L}) EXPECT_EQ(RunToEnd(FLATLUX_STANDIN, good), expected);
  setenv("FLATLUX_STANDIN_EXITS", "0,x", 1);
  EXPECT_EQ(RunToEnd(FLATLUX_STANDIN, Line("100", "5", mesh)), 3) << "a list that does not read is ignored";
  unsetenv("FLATLUX_STANDIN_LOG");
  setenv("FLATLUX_STANDIN_EXITS", "5,6", 1);
  EXPECT_EQ(RunToEnd(FLATLUX_STANDIN, good), 5) << "without a log every run is the first";
}

TEST_F(FlatluxStandinTest, WaitsBeforeItExits) {
  setenv("FLATLUX_STANDIN_SLEEP_MS", "300", 1);
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(testchild::Start(FLATLUX_STANDIN, Line("256", "5", mesh), &info));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(testchild::Wait(info.hProcess), 0u);
  testchild::Close(info);
}

}  // namespace
