// The "Adjust time" dialog: its texts, the End box, and what Insert asks of
// the timeline, opening after opening.
#include "plugins/zozur/dialogs/adjust_time_dlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/driver.h"
#include "plugins/zozur/tests/zozur_fixture.h"
#include "shared/plugin/resource_switch.h"

namespace {

using testing_zozur::ZozurTest;

class FakeTimeline : public Zozur::IAdjustTimeTarget {
 public:
  float now = 0.0f;
  float axisEnd = 10.0f;
  std::vector<std::string> calls;
  float CurrentTime() override { return now; }
  float TimeAxisEnd() override { return axisEnd; }
  void InsertTime(float at, float length) override { Record("InsertTime", at, length); }
  void AdjustTime(float at, float oldLength, float newLength) override {
    char text[96];
    std::snprintf(text, sizeof text, "AdjustTime(%g,%g,%g)", at, oldLength, newLength);
    calls.push_back(text);
  }
  // The calls each undo step held.
  void BeginTimeEdit() override { openedAt = calls.size(); }
  void EndTimeEdit() override { steps.push_back(calls.size() - openedAt); }
  std::vector<size_t> steps;

 private:
  size_t openedAt = 0;
  void Record(const char* op, float a, float b) {
    char text[96];
    std::snprintf(text, sizeof text, "%s(%g,%g)", op, a, b);
    calls.push_back(text);
  }
};

class AdjustTimeTest : public ZozurTest {
 protected:
  void SetUp() override {
    ZozurTest::SetUp();
    dialog.SetTarget(&timeline);
  }
  // One opening at `now`: `script` runs in the dialog; the result of DoModal.
  INT_PTR Open(float now, const std::function<void(CDialog&)>& script) {
    timeline.now = now;
    timeline.calls.clear();
    timeline.steps.clear();
    driver.OnNextModal(script);
    CResourceSwitch guard;
    return dialog.DoModal();
  }
  static std::string Text(CDialog& shown, int id) { return shown.GetDlgItem(id)->GetWindowText(); }
  static void Type(CDialog& shown, int id, const char* text) { shown.GetDlgItem(id)->SetWindowText(text); }
  void Click(CDialog& shown, int id) { driver.Click(shown.GetDlgItem(id), 1, 1); }
  static bool Enabled(CDialog& shown, int id) { return ::IsWindowEnabled(shown.GetDlgItem(id)->GetSafeHwnd()); }

  FakeTimeline timeline;
  Zozur::CAdjustTimeDlg dialog;
  ui::Driver driver;
};

TEST_F(AdjustTimeTest, InsertAndAdjustOpeningAfterOpening) {
  using namespace Zozur;
  // Open at 2.5: length 1, from and to 0: only the insertion.
  EXPECT_EQ(Open(2.5f,
                 [&](CDialog& shown) {
                   EXPECT_EQ(Text(shown, IDC_ADJUST_CURRENT), "2.500");
                   EXPECT_EQ(Text(shown, IDC_ADJUST_LENGTH), "0.000");
                   EXPECT_TRUE(Enabled(shown, IDC_ADJUST_FROM));
                   Type(shown, IDC_ADJUST_LENGTH, "1");
                   Type(shown, IDC_ADJUST_FROM, "0");
                   Type(shown, IDC_ADJUST_TO, "0");
                   Click(shown, IDC_ADJUST_INSERT);
                 }),
            IDOK);
  EXPECT_EQ(timeline.calls, std::vector<std::string>{"InsertTime(2.5,1)"});
  EXPECT_EQ(timeline.steps, std::vector<size_t>{1});

  // Again at 3.0: the length kept, the time anew; End takes From as the time
  // to the axis end, whatever the edit says.
  EXPECT_EQ(Open(3.0f,
                 [&](CDialog& shown) {
                   EXPECT_EQ(Text(shown, IDC_ADJUST_LENGTH), "1.000");
                   EXPECT_EQ(Text(shown, IDC_ADJUST_CURRENT), "3.000");
                   Click(shown, IDC_ADJUST_END);
                   EXPECT_FALSE(Enabled(shown, IDC_ADJUST_FROM));
                   Type(shown, IDC_ADJUST_FROM, "5");
                   Click(shown, IDC_ADJUST_INSERT);
                 }),
            IDOK);
  EXPECT_EQ(timeline.calls, (std::vector<std::string>{"AdjustTime(3,7,0)", "InsertTime(3,1)"}));
  EXPECT_EQ(dialog.end, 1);

  // End stays checked into the next opening; unchecked, From counts.
  EXPECT_EQ(Open(3.0f,
                 [&](CDialog& shown) {
                   EXPECT_FALSE(Enabled(shown, IDC_ADJUST_FROM));
                   Click(shown, IDC_ADJUST_END);
                   EXPECT_TRUE(Enabled(shown, IDC_ADJUST_FROM));
                   Type(shown, IDC_ADJUST_FROM, "2");
                   Type(shown, IDC_ADJUST_TO, "4");
                   Click(shown, IDC_ADJUST_INSERT);
                 }),
            IDOK);
  EXPECT_EQ(timeline.calls, (std::vector<std::string>{"AdjustTime(3,2,4)", "InsertTime(3,1)"}));
  EXPECT_EQ(timeline.steps, std::vector<size_t>{2}) << "one undo step";

  // A text that is no number counts as 0; Close asks nothing.
  EXPECT_EQ(Open(1.0f,
                 [&](CDialog& shown) {
                   Type(shown, IDC_ADJUST_LENGTH, "abc");
                   Type(shown, IDC_ADJUST_FROM, "0");
                   Type(shown, IDC_ADJUST_TO, "");
                   Click(shown, IDC_ADJUST_INSERT);
                 }),
            IDOK);
  EXPECT_EQ(timeline.calls, std::vector<std::string>{"InsertTime(1,0)"});
  EXPECT_EQ(Open(1.0f, [&](CDialog& shown) { Click(shown, IDCANCEL); }), IDCANCEL);
  EXPECT_TRUE(timeline.calls.empty());
  EXPECT_TRUE(timeline.steps.empty());
}

TEST_F(AdjustTimeTest, WithoutATimelineInsertAsksNothing) {
  dialog.SetTarget(nullptr);  // no scenario window: no timeline
  EXPECT_EQ(Open(0.0f, [&](CDialog& shown) { Click(shown, Zozur::IDC_ADJUST_INSERT); }), IDCANCEL);
  EXPECT_EQ(dialog.currentTime, 0.0f);
}

}  // namespace
