// The progress bar, and a progress dialog that starts its run from a timer
// and is cancelled by a second press while the run pumps messages.
#include "platform/mfc/progress_ctrl.h"

#include <gtest/gtest.h>

#include "platform/mfc/dialog.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/module_state.h"
#include "platform/win32/reset.h"

namespace {

enum { IDD_RUN = 300, IDC_GO = 1733, IDC_BAR = 1736 };

const AFX_DIALOG_CONTROL kRunControls[] = {
    {"Button", IDC_GO, "Cancel", {10, 10, 80, 30}, WS_VISIBLE},
    {"msctls_progress32", IDC_BAR, "", {10, 40, 210, 60}, WS_VISIBLE},
};
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_RUN, "Run", {0, 0, 220, 80}, WS_POPUP | WS_CAPTION, kRunControls, AfxCountOf(kRunControls)}};
const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), nullptr, 0, nullptr, 0};

// The first press of "Cancel" (posted by the timer) runs ten steps, pumping
// posted messages after each; a later press cancels the run.
class RunDialog : public CDialog {
 public:
  RunDialog() : CDialog(IDD_RUN, nullptr) {}
  BOOL OnInitDialog() override {
    m_bar.SubclassDlgItem(IDC_BAR, this);
    m_bar.SetRange32(0, 10);
    SetTimer(1, 500, nullptr);
    return TRUE;
  }
  void OnTimer(UINT_PTR) {
    KillTimer(1);
    PostMessageA(m_hWnd, WM_COMMAND, IDC_GO, 0);
  }
  void OnGo() {
    if (m_running) {
      m_cancelled = true;
      return;
    }
    m_running = true;
    for (int step = 1; step <= 10 && !m_cancelled; ++step) {
      m_bar.SetPos(step);
      m_steps = m_bar.GetPos();
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    m_running = false;
    EndDialog(m_cancelled ? IDCANCEL : IDOK);
  }
  CProgressCtrl m_bar;
  bool m_running = false;
  bool m_cancelled = false;
  int m_steps = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RunDialog, CDialog)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_GO, OnGo)
END_MESSAGE_MAP()

class ProgressCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::ResetModuleState();
    headless::ClearModalScripts();
    headless::SetAppModule(reinterpret_cast<HINSTANCE>(0x1000), &kResources);
  }
  void TearDown() override {
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
    headless::ResetModuleState();
  }
  ui::Driver driver;
};

TEST_F(ProgressCtrlTest, RangeAndPositionStayTogether) {
  CWnd parent;
  ASSERT_TRUE(parent.Create(nullptr, "parent", WS_VISIBLE, CRect(0, 0, 300, 100), nullptr, 0));
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 200, 20), &parent, 7));
  int low = -1, high = -1;
  bar.GetRange(low, high);
  EXPECT_EQ(low, 0);  // a new bar runs 0..100 at 0
  EXPECT_EQ(high, 100);
  EXPECT_EQ(bar.GetPos(), 0);

  struct Step {
    const char* what;
    int low, high;  // SetRange32 (16-bit SetRange when `wide` is false)
    bool wide;
    int position;  // SetPos
    int expectedPosition;
  };
  const Step steps[] = {
      {"inside", 0, 256 * 256, true, 40000, 40000},
      {"range shrinks under the position", 0, 16, true, -1, 16},
      {"above the range", 0, 16, true, 17, 16},
      {"below the range", 5, 10, false, 2, 5},
      {"16-bit ends above 32767", 0, 60000, false, 50000, 50000},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.wide)
      bar.SetRange32(step.low, step.high);
    else
      bar.SetRange(static_cast<short>(step.low), static_cast<short>(step.high));
    if (step.position >= 0) {
      const int before = bar.GetPos();
      EXPECT_EQ(bar.SetPos(step.position), before);
    }
    EXPECT_EQ(bar.GetPos(), step.expectedPosition);
    bar.GetRange(low, high);
    EXPECT_EQ(low, step.low);
    EXPECT_EQ(high, step.high);
  }
  bar.DestroyWindow();
  // A new bar in the old one's place starts afresh.
  ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 200, 20), &parent, 7));
  EXPECT_EQ(bar.GetPos(), 0);
  bar.DestroyWindow();
  parent.DestroyWindow();
}

TEST_F(ProgressCtrlTest, TimerStartsTheRunAndASecondPressCancelsIt) {
  RunDialog finished;
  driver.OnNextModal([&](CDialog&) { driver.Advance(500); });
  EXPECT_EQ(finished.DoModal(), IDOK);
  EXPECT_FALSE(finished.m_cancelled);
  EXPECT_EQ(finished.m_steps, 10);

  RunDialog cancelled;
  driver.OnNextModal([&](CDialog& shown) {
    driver.Advance(499);
    EXPECT_FALSE(cancelled.m_running);  // not yet due
    driver.Advance(1);
    PostMessageA(shown.m_hWnd, WM_COMMAND, IDC_GO, 0);
  });
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_TRUE(cancelled.m_cancelled);
  EXPECT_EQ(cancelled.m_steps, 1);  // cancelled by the pump after the first step
}

}  // namespace
