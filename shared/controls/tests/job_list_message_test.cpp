/*
 * Checks that ShowJobListNotAccessible raises exactly one information-icon message box with the
 * expected text, starting from a reset headless Win32 state.
 */
#include "shared/controls/job_list_message.h"

#include <gtest/gtest.h>

#include "platform/win32/reset.h"
#include "platform/win32/windows.h"

namespace {

TEST(JobListMessageTest, ShowsTheInformationBox) {
  headless::ResetWin32();
  ShowJobListNotAccessible();
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Job list is not accessible");
  EXPECT_EQ(headless::MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
}

}  // namespace
