// The billboard generator run from the panel: one run per tree mesh, the
// command line, the exit codes, the start failures and the process table.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "testkit/child_run.h"
#include "platform/win32/clock.h"
#include "platform/win32/handles.h"
#include "platform/win32/process.h"
#include "plugins/rerovide/generator/command_line.h"
#include "plugins/rerovide/tests/panel_fixture.h"

namespace testing_rerovide {
namespace {

// The stand-in's log: each run's arguments.
std::vector<std::vector<std::string>> ReadRuns(const std::string& path) {
  std::vector<std::vector<std::string>> runs(1);
  const std::string text = testkit::PathExists(path) ? testkit::ReadFile(path) : "";
  size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 4, "END\n") == 0) {
      runs.emplace_back();
      at += 4;
      continue;
    }
    const size_t colon = text.find(':', at);
    if (colon == std::string::npos) break;
    const size_t length = std::stoul(text.substr(at, colon - at));
    runs.back().push_back(text.substr(colon + 1, length));
    at = colon + 1 + length + 1;
  }
  runs.pop_back();
  return runs;
}

class GeneratorTest : public RerovidePanelTest {
 protected:
  void SetUp() override {
    RerovidePanelTest::SetUp();
    data = Path("data") + "/";
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    host->dataPath = data;
    program = data + "flatlux.exe";
    ASSERT_EQ(symlink(FLATLUX_STANDIN, program.c_str()), 0);
    log = Path("runs.log");
    setenv("FLATLUX_STANDIN_LOG", log.c_str(), 1);
    UsePath(program);
    handles = win32::Handle_Count();
    startsBefore = headless::ProcessStarts().size();
  }
  void TearDown() override {
    unsetenv("FLATLUX_STANDIN_LOG");
    unsetenv("FLATLUX_STANDIN_EXITS");
    unsetenv("FLATLUX_STANDIN_SLEEP_MS");
    // Every process and thread handle was closed (the log may hold its file).
    EXPECT_EQ(win32::Handle_Count(), handles);
    RerovidePanelTest::TearDown();
  }
  // The path field (read-only for the user) names the program.
  void UsePath(const std::string& path) { Control(Rerovide::IDC_EDIT_GENERATOR_PATH)->SetWindowText(path.c_str()); }
  // A mesh file under the data path, so the stand-in finds it.
  void Mesh(const std::string& name) { testkit::WriteFile(data + name, "3da"); }
  void Generate() { Press(Rerovide::IDC_BUTTON_GENERATE); }

  std::string data, program, log;
  size_t handles = 0;
  size_t startsBefore = 0;  // the record is kept across tests
};

TEST_F(GeneratorTest, OneRunPerMeshInListOrderDroppingOnlyRepeatsInARow) {
  for (const char* mesh : {"a.3da", "b.3da"}) Mesh(mesh);
  TreeType("a1", "a.3da");
  TreeType("a2", "a.3da", false);
  GrassType("meadow", "grass.mat");
  TreeType("b", "b.3da");
  TreeType("a3", "a.3da", false);
  Generate();
  const auto runs = ReadRuns(log);
  ASSERT_EQ(runs.size(), 3u);
  const char* order[] = {"a.3da", "b.3da", "a.3da"};
  for (size_t i = 0; i < runs.size(); ++i)
    EXPECT_EQ(runs[i], (std::vector<std::string>{program, "256", "22000.000000", "0", "0", "0", data + order[i]}));
  EXPECT_TRUE(headless::MessageBoxes().empty());
  const auto& starts = headless::ProcessStarts();
  ASSERT_EQ(starts.size(), startsBefore + 3);
  EXPECT_EQ(starts[startsBefore].creationFlags, static_cast<DWORD>(HIGH_PRIORITY_CLASS));
  EXPECT_EQ(starts[startsBefore].commandLine, "\"" + program + "\" 256 22000.000000 0 0 0 " + data + "a.3da");
  // The runs stand inside one long operation of the editor.
  std::vector<std::string> operations;
  for (const editorhost::HostCall& call : host->calls)
    if (call.op.find("LongOperation") != std::string::npos) operations.push_back(call.op);
  EXPECT_EQ(operations,
            (std::vector<std::string>{"IEditorApp::BeginLongOperation", "IEditorApp::EndLongOperation"}));
  EXPECT_EQ(host->longOperationDepth, 0);
}

TEST_F(GeneratorTest, AMeshPathTooLongIsSkippedAndTheNextRuns) {
  Mesh("b.3da");
  const std::string longName(300, 'm');
  TreeType("long", longName.c_str(), false);
  TreeType("b", "b.3da");
  size_t before = 0, after = 0;
  const std::string console = Console([&] {
    before = win32::Handle_Count();
    Generate();
    after = win32::Handle_Count();
  });
  // The console sink keeps its standard-output handle: count the run's own.
  EXPECT_EQ(after, before);
  handles = win32::Handle_Count();
  EXPECT_EQ(console, "[CRerovideView::OnBnClickedButtonGenerate] path too long: " + longName +
                         "\n[CRerovideView::OnBnClickedButtonGenerate] 2 / 2: " + data + "b.3da\n");
  const auto runs = ReadRuns(log);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].back(), data + "b.3da");
}

TEST_F(GeneratorTest, ExitCodesAndStartFailuresShowTheirMessages) {
  Mesh("a.3da");
  Mesh("b.3da");
  TreeType("a", "a.3da");
  TreeType("b", "b.3da");
  setenv("FLATLUX_STANDIN_EXITS", "3,0", 1);
  Generate();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Bilboard size must be power of 2"});
  const struct {
    const char* exits;
    std::string path;
    const char* message;
  } cases[] = {
      {"7", "", "An error occured during generation."},
      {"255", "", "An error occured during generation."},
      {"137", "", "An error occured during generation."},
      {"0", "", ""},
      {"0", "missing/flatlux.exe", "Bilboard generator not found."},
      {"0", "folder", "Unkown error occured."},
  };
  ASSERT_EQ(mkdir((data + "folder").c_str(), 0755), 0);
  for (const auto& c : cases) {
    unsetenv("FLATLUX_STANDIN_LOG");
    setenv("FLATLUX_STANDIN_EXITS", c.exits, 1);
    UsePath(c.path.empty() ? program : data + c.path);
    headless::ClearMessageBoxes();
    Generate();
    // Both meshes are tried: two messages or none.
    const std::vector<std::string> expected =
        *c.message ? std::vector<std::string>{c.message, c.message} : std::vector<std::string>{};
    EXPECT_EQ(MessageTexts(), expected) << c.exits << " " << c.path;
  }
}

TEST_F(GeneratorTest, TheMeshIsOneLiteralArgumentAndNoShellRuns) {
  const std::string mesh = "x y;touch pwned $(touch pwned2)";
  Mesh(mesh);
  TreeType("odd", mesh.c_str(), false);
  Generate();
  const auto runs = ReadRuns(log);
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].size(), 7u);
  EXPECT_EQ(runs[0][6], data + mesh);
  EXPECT_FALSE(testkit::PathExists(data + "pwned"));
  EXPECT_FALSE(testkit::PathExists(data + "pwned2"));
  EXPECT_FALSE(testkit::PathExists(Path("pwned")));
  // Only the mesh is quoted.
  EXPECT_EQ(headless::ProcessStarts().back().commandLine,
            "\"" + program + "\" 256 22000.000000 0 0 0 \"" + data + mesh + "\"");
}

TEST_F(GeneratorTest, ASlowRunIsPolledUntilItEnds) {
  Mesh("a.3da");
  TreeType("a", "a.3da");
  setenv("FLATLUX_STANDIN_SLEEP_MS", "350", 1);
  headless::SetClockMode(headless::ClockMode::Real);
  const auto start = std::chrono::steady_clock::now();
  Generate();
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(elapsed, 350);
  EXPECT_LT(elapsed, 3000);
  EXPECT_EQ(ReadRuns(log).size(), 1u);
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

// Quoting then splitting by the run-time rules gives the text back.
TEST(GeneratorCommandLine, QuotedArgumentsSplitBackWhole) {
  std::mt19937 random(7);
  std::vector<std::string> samples = {"", " ", "\t", "\"", "\\", "\\\"", "a b\\", "a\\\\\"b", "plain"};
  for (int i = 0; i < 2000; ++i) {
    std::string s(random() % 12, 'x');
    for (char& c : s) c = static_cast<char>(1 + random() % 255);
    samples.push_back(s);
  }
  for (const std::string& s : samples) {
    const std::string line = "\"prog\" " + Rerovide::QuoteArgument(s);
    const std::vector<std::string> parts = win32::SplitCommandLine(line.c_str());
    ASSERT_EQ(parts.size(), 2u) << line;
    EXPECT_EQ(parts[1], s) << line;
  }
  EXPECT_EQ(Rerovide::QuoteArgument("data/a.3da"), "data/a.3da");
}

}  // namespace
}  // namespace testing_rerovide

namespace testing_rerovide {
namespace {

class GeneratorRunnerTest : public testkit::DataDirTest {};

// The runner shows the panel and presses "Generate": one run per tree mesh
// of the loaded types, and the run ends cleanly.
TEST_F(GeneratorRunnerTest, GenerateFromARunnerScript) {
  std::filesystem::create_directories("runner/data");
  ASSERT_EQ(symlink(FLATLUX_STANDIN, "runner/data/flatlux.exe"), 0);
  testkit::WriteFile("runner/data/a.3da", "3da");
  testkit::WriteFile("runner/data/b.3da", "3da");
  testkit::WriteFile("runner/script.txt", R"(data data
terrain 1000 100 1000 10 10
start
treetype a.3da
treetype b.3da
save-level level.map
load-level level.map
command Rerovide 1
click panel 2252
)");
  const testkit::ChildRun run = testkit::RunChild("runner", {EDITORHOST_RUN, "--script", "script.txt", REROVIDE_PLUGIN},
                                                  {"FLATLUX_STANDIN_LOG=runs.log"});
  EXPECT_EQ(run.status, 0) << run.Report();
  const auto runs = ReadRuns("runner/runs.log");
  ASSERT_EQ(runs.size(), 2u) << run.Report();
  EXPECT_EQ(runs[0], (std::vector<std::string>{"data/flatlux.exe", "256", "22000.000000", "0", "0", "0", "data/a.3da"}));
  EXPECT_EQ(runs[1].back(), "data/b.3da");
}

}  // namespace
}  // namespace testing_rerovide
