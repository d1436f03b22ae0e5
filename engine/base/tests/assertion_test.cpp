/*
 * Tests the assertion box, its logging and the fatal exit against a headless Win32 layer that
 * records message boxes and replays queued answers. SetUp resets that layer before each test.
 * CASSERT keeps a static CAssert per call site, so a site silenced here stays silenced for the
 * rest of the process.
 */
#include "engine/base/assertion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/crash_exit.h"
#include "testkit/testkit.h"
#include "platform/win32/reset.h"
#include "platform/win32/windows.h"

namespace {

class AssertionTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    headless::ResetWin32();
  }
  static size_t Boxes() { return headless::MessageBoxes().size(); }
};

// One call site, failing whenever asked.
void FailingSite(bool fail) { CASSERT(!fail); }

TEST_F(AssertionTest, IgnoreWithYesSilencesTheSiteAndNoKeepsItActive) {
  struct Case {
    int followUp;
    size_t boxesAfterSecondFailure;
  } cases[] = {{IDYES, 2}, {IDNO, 3}};
  for (const Case& c : cases) {
    headless::ResetWin32();
    if (c.followUp == IDYES) {
      // A fresh site for each case: one file-level lambda per case.
      auto site = [](bool fail) { CASSERT(!fail); };
      headless::QueueMessageBoxAnswer(IDIGNORE);
      headless::QueueMessageBoxAnswer(IDYES);
      site(true);
      // The silenced site shows nothing the second time, so the box and the question make 2.
      site(true);
      EXPECT_EQ(Boxes(), c.boxesAfterSecondFailure);
    } else {
      headless::QueueMessageBoxAnswer(IDIGNORE);
      headless::QueueMessageBoxAnswer(IDNO);
      headless::QueueMessageBoxAnswer(IDIGNORE);
      headless::QueueMessageBoxAnswer(IDNO);
      FailingSite(true);
      FailingSite(true);
      // With No, each failure shows the box and the question: four boxes, written as 3 + 1.
      EXPECT_EQ(Boxes(), c.boxesAfterSecondFailure + 1);  // box, question, box again, question
    }
  }
  FailingSite(false);  // a holding condition shows nothing
}

TEST_F(AssertionTest, BoxShowsPositionConditionInfoAndTheThreeChoices) {
  headless::QueueMessageBoxAnswer(IDRETRY);
  CAssert site;
  site.Format(327, ".\\DXWrapper.cpp", "false");
  // The argument holds format specifiers, and they must appear verbatim, both in the box text and
  // in the log.
  site.Info("texture %s missing", "%s%n");
  EXPECT_TRUE(site.Show());
  ASSERT_EQ(Boxes(), 1u);
  const auto& box = headless::MessageBoxes()[0];
  EXPECT_EQ(box.caption, "Assertion message");
  EXPECT_EQ(box.owner, GetDesktopWindow());
  EXPECT_EQ(box.type, static_cast<UINT>(MB_ABORTRETRYIGNORE | MB_ICONERROR));
  EXPECT_EQ(box.text,
            "Assertion failed !!! =8-O\n"
            ".\\DXWrapper.cpp(327) : \n"
            "Condition: false\n"
            "Info: texture %s%n missing\n"
            "Press Abort to close the application\n"
            "Press Retry to debug the application\n"
            "Press Ignore to proceed with execution\n");
  // Info logged the text so far, as text.
  EXPECT_NE(testkit::DebugOutput().find("Info: texture %s%n missing"), std::string::npos);
  // The crash log stores each newline as \r\n.
  EXPECT_NE(testkit::ReadFile(Path("crash.log")).find("Condition: false\r\nInfo: texture"),
            std::string::npos);
}

TEST_F(AssertionTest, MacroNamesTheSourceLikeTheOriginalBuild) {
  headless::QueueMessageBoxAnswer(IDRETRY);
  // The macro sits on the next line, so its __LINE__ is this one plus one.
  const int line = __LINE__ + 1;
  CASSERT_INFO(1 == 2, "value %d", 7);
  ASSERT_EQ(Boxes(), 1u);
  const std::string expected =
      ".\\assertion_test.cpp(" + std::to_string(line) + ") : \nCondition: 1 == 2\nInfo: value 7\n";
  EXPECT_NE(headless::MessageBoxes()[0].text.find(expected), std::string::npos);
}

TEST_F(AssertionTest, LongTextIsCutAt1024) {
  const std::string condition(2000, 'c');
  CAssert site;
  site.Format(1, "f.cpp", condition.c_str());
  // 1023 characters plus the terminator fill the 1024-byte buffer, so the choices that Show
  // appends do not fit.
  EXPECT_EQ(std::strlen(CAssert::Text()), 1023u);
  headless::QueueMessageBoxAnswer(IDIGNORE);
  headless::QueueMessageBoxAnswer(IDNO);
  EXPECT_FALSE(site.Show());
  EXPECT_EQ(headless::MessageBoxes()[0].text.size(), 1023u);
  // Answering No to the follow-up question leaves the site active.
  EXPECT_FALSE(site.IsIgnored());
}

TEST_F(AssertionTest, AbortEndsTheProgramWith255) {
  EXPECT_EXIT(
      {
        headless::QueueMessageBoxAnswer(IDABORT);
        FailingSite(true);
      },
      testing::ExitedWithCode(255), "Assertion message: Assertion failed");
}

TEST_F(AssertionTest, CrashExitLogsShowsAndEndsWith255) {
  EXPECT_EXIT(Log_CrashExit("texture manager: %s (%d)", "out of slots", 7), testing::ExitedWithCode(255),
              "CrashExit...: texture manager: out of slots \\(7\\)");
  EXPECT_NE(testkit::ReadFile(Path("crash.log")).find("texture manager: out of slots (7)"),
            std::string::npos);
}

TEST_F(AssertionTest, CrashTextIsCutAt2048) {
  struct Exited {};
  // The hook turns the process exit into an exception, so the test can inspect the box after
  // Log_CrashExit.
  headless::SetExitHook([](int code) {
    EXPECT_EQ(code, -1);
    throw Exited{};
  });
  const std::string text(3000, 'x');
  EXPECT_THROW(Log_CrashExit("%s", text.c_str()), Exited);
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  // The 2048-byte buffer holds 2047 characters plus the terminator.
  EXPECT_EQ(headless::MessageBoxes()[0].text.size(), 2047u);
  EXPECT_EQ(headless::MessageBoxes()[0].caption, "CrashExit...");
  EXPECT_EQ(headless::MessageBoxes()[0].type & MB_SYSTEMMODAL, static_cast<UINT>(MB_SYSTEMMODAL));
}

}  // namespace
