#include <gtest/gtest.h>

#include "platform/win32/reset.h"
#include "platform/win32/windows.h"

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::ResetWin32(); }
};

TEST_F(MessageBoxTest, PresetAnswersComeFirstAndEveryBoxIsRecordedAndEchoed) {
  headless::QueueMessageBoxAnswer(IDRETRY);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(GetDesktopWindow(), "text 1", "Caption", MB_ABORTRETRYIGNORE | MB_ICONERROR),
            IDRETRY);
  EXPECT_EQ(MessageBoxA(nullptr, "text 2", nullptr, MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: text 1\nError: text 2\n");
  const auto& boxes = headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].owner, GetDesktopWindow());
  EXPECT_EQ(boxes[0].text, "text 1");
  EXPECT_EQ(boxes[0].caption, "Caption");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ABORTRETRYIGNORE | MB_ICONERROR));
  EXPECT_EQ(boxes[0].answer, IDRETRY);
  EXPECT_EQ(boxes[1].caption, "Error");
  headless::ClearMessageBoxes();
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(MessageBoxTest, UnattendedAnswersNeverLoopOrBlock) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNOCANCEL, IDYES},
      {MB_RETRYCANCEL, IDCANCEL},
      {MB_CANCELTRYCONTINUE, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDIGNORE},
      {MB_YESNO | MB_ICONQUESTION, IDNO},  // the follow-up of an Ignore
      {MB_YESNO, IDYES},                   // only the one follow-up
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.type), c.answer) << c.type;
  testing::internal::GetCapturedStderr();
}

}  // namespace
