// Model files under names a Linux file system allows: each loads by the
// command line the program entry makes of its argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/model/file3da.h"
#include "engine/model/file3da_mgr.h"
#include "engine/viewer/tests/viewer_test.h"
#include "engine/viewer/viewer_frame.h"
#include "platform/win32/entry.h"

namespace {

namespace fs = std::filesystem;
using viewer_testing::ViewerAppTest;

// The command line of a program started with the one argument `argument`.
std::string CommandLineOf(const std::string& argument) {
  const char* argv[] = {"Movanto", argument.c_str()};
  return headless::JoinCommandLine(2, argv);
}

// Each row: a copy of the animated sample under an odd name (in an odd
// folder where one is given), named relative to the data folder or by its
// absolute path; the viewer shows it, not the default model. (A run of
// backslashes is one separator to GetFullPathNameA, as on Windows.)
TEST_F(ViewerAppTest, AModelUnderAnyNameTheFileSystemAllowsLoads) {
  const char* const names[] = {
      "models/quo\"te.3da",     "models/it's.3da",
      "models/back\\slash.3da", "models/per%cent%s%n%d.3da",
      "models/\"lead.3da",      "models/trail\".3da",
      "models/a\\.3da",         "models/x\\\"y\\\"z.3da",
      "models/sp ace.3da",      "models/tab\there.3da",
      "models/new\nline.3da",   "models/\xC3\xBCml\xC3\xA4ut.3da",
      "models/$HOME;*?[a].3da", "models/-dash.3da",
      "odd \"dir\\%/m.3da",     "odd \"dir\\%/sub\\x/m.3da",
  };
  for (const char* name : names) {
    for (const bool absolute : {false, true}) {
      SCOPED_TRACE(std::string(name) + (absolute ? " (absolute)" : ""));
      Close();
      Arrange();
      fs::create_directories(fs::path(Path(name)).parent_path());
      fs::copy_file(Path("models/arm.3da"), Path(name), fs::copy_options::overwrite_existing);
      const std::string commandLine = CommandLineOf(absolute ? Path(name) : name);
      testing::internal::CaptureStderr();
      ViewerFrame_c* frame = Start(commandLine.c_str());
      const std::string errors = testing::internal::GetCapturedStderr();
      ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
      EXPECT_EQ(ViewerModelArgument(commandLine.c_str()), absolute ? Path(name) : name);
      ASSERT_NE(frame->m_pModel, nullptr);
      EXPECT_NE(frame->m_pModel, g_File3DAMgr.DefaultModel()) << errors;
      EXPECT_EQ(frame->m_pModel->Entities().size(), 4u);
      EXPECT_EQ(errors.find("cannot load"), std::string::npos) << errors;
      frame->OnPain();
      EXPECT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
    }
  }
}

// A missing model under such a name is named on standard error as it was
// given, without the quoting of the command line.
TEST_F(ViewerAppTest, AMissingModelIsNamedAsGiven) {
  const char* const names[] = {"models/gone\".3da", "models/\"gone\\\" 100%.3da", "models/gone\\.3da"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Close();
    Arrange();
    const std::string commandLine = CommandLineOf(name);
    testing::internal::CaptureStderr();
    ViewerFrame_c* frame = Start(commandLine.c_str());
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
    EXPECT_EQ(frame->m_pModel, g_File3DAMgr.DefaultModel());
    EXPECT_EQ(
        errors.rfind("Movanto: cannot load " + std::string(name) + ", showing models/cube.3da (see ", 0), 0u)
        << errors;
  }
}

// The whole line, unless it starts with a quote: then its first argument
// by the run-time's rules.
TEST(ViewerModelArgument, ReadsAQuotedLineByTheRunTimeRules) {
  const struct {
    const char* line;
    const char* model;
  } cases[] = {
      {"models/arm.3da", "models/arm.3da"},
      {"my model.3da", "my model.3da"},
      {"back\\slash\\\".3da", "back\\slash\\\".3da"},
      {"\"a b.3da\"", "a b.3da"},
      {"\"quo\\\"te.3da\"", "quo\"te.3da"},
      {"\"a\\\\\\\"b\\\\\"", "a\\\"b\\"},
      {"\"open quote.3da", "open quote.3da"},
      {"\"a.3da\" b.3da", "a.3da"},
      {"\"", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewerModelArgument(c.line), c.model) << c.line;
  EXPECT_EQ(ViewerModelArgument(nullptr), "");
}

}  // namespace
