// The scripted colour dialog: queued answers, the cancel without one and
// the record of each dialog.
#include "platform/mfc/color_dialog.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "testkit/testkit.h"
#include "platform/win32/reset.h"

namespace {

class ColorDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::ClearColorDialogs();
  }
  void TearDown() override { headless::ClearColorDialogs(); }
};

TEST_F(ColorDialogTest, AnswersInOrderThenCancelsWithALine) {
  headless::QueueColorDialogAnswer(true, RGB(10, 20, 30));
  headless::QueueColorDialogAnswer(false, RGB(1, 2, 3));

  CColorDialog first(RGB(255, 0, 0), CC_FULLOPEN);
  EXPECT_EQ(first.GetColor(), RGB(255, 0, 0));
  EXPECT_EQ(first.DoModal(), IDOK);
  EXPECT_EQ(first.GetColor(), RGB(10, 20, 30));

  CColorDialog second(RGB(4, 5, 6), CC_FULLOPEN);
  EXPECT_EQ(second.DoModal(), IDCANCEL);
  EXPECT_EQ(second.GetColor(), RGB(4, 5, 6));  // a cancel keeps the initial colour

  CColorDialog third;
  testing::internal::CaptureStderr();
  EXPECT_EQ(third.DoModal(), IDCANCEL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no colour dialog answer queued"), std::string::npos);
  EXPECT_EQ(headless::PendingColorDialogAnswers(), 0u);

  const auto& records = headless::ColorDialogs();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].initial, RGB(255, 0, 0));
  EXPECT_EQ(records[0].flags, static_cast<DWORD>(CC_FULLOPEN | CC_RGBINIT));
  EXPECT_EQ(records[1].initial, RGB(4, 5, 6));
  EXPECT_EQ(records[2].initial, 0u);
  EXPECT_EQ(records[2].flags, 0u);  // no initial colour: no CC_RGBINIT
}

}  // namespace
