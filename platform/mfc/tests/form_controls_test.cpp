// Trackbars with CSliderCtrl and WM_HSCROLL, up-downs with CSpinButtonCtrl
// and UDN_DELTAPOS, push-like check buttons, the dialog data exchange and
// the form view's OnUpdate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/mfc/controls.h"
#include "platform/mfc/data_exchange.h"
#include "platform/mfc/dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/mfc/driver.h"
#include "platform/mfc/module_state.h"
#include "platform/win32/reset.h"

namespace {

enum { IDD_FORM = 310, IDC_SLIDER = 3101, IDC_SPIN, IDC_PUSH, IDC_FLOAT, IDC_INT, IDC_TEXT, IDC_CHECK, IDC_DOUBLE };

const AFX_DIALOG_CONTROL kControls[] = {
    {"msctls_trackbar32", IDC_SLIDER, "", {0, 0, 100, 20}, WS_VISIBLE},
    {"msctls_updown32", IDC_SPIN, "", {0, 20, 16, 40}, WS_VISIBLE},
    {"Button", IDC_PUSH, "B", {20, 20, 40, 40}, WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE},
    {"Edit", IDC_FLOAT, "", {0, 40, 60, 60}, WS_VISIBLE},
    {"Edit", IDC_INT, "", {0, 60, 60, 80}, WS_VISIBLE},
    {"Edit", IDC_TEXT, "", {0, 80, 60, 100}, WS_VISIBLE},
    {"Button", IDC_CHECK, "c", {0, 100, 60, 120}, WS_VISIBLE | BS_AUTOCHECKBOX},
    {"Edit", IDC_DOUBLE, "", {0, 120, 60, 140}, WS_VISIBLE},
};
const AFX_DIALOG_RESOURCE kDialogs[] = {
    {IDD_FORM, "", {0, 0, 200, 200}, WS_CHILD, kControls, AfxCountOf(kControls)}};
const AFX_RESOURCE_TABLE kResources = {kDialogs, AfxCountOf(kDialogs), nullptr, 0, nullptr, 0};

struct Scroll {
  UINT code, position;
  HWND bar;
  int posSeen;  // the slider's position when the message came
};

class Form : public CFormView {
 public:
  Form() : CFormView(IDD_FORM) {}
  void DoDataExchange(CDataExchange* exchange) override {
    DDX_Control(exchange, IDC_SLIDER, slider);
    DDX_Control(exchange, IDC_SPIN, spin);
    DDX_Text(exchange, IDC_FLOAT, number);
    DDX_Text(exchange, IDC_INT, count);
    DDX_Text(exchange, IDC_TEXT, text);
    DDV_MaxChars(exchange, text, 4);
    DDX_Check(exchange, IDC_CHECK, check);
    DDX_Text(exchange, IDC_DOUBLE, real);
  }
  void OnUpdate(CWnd*, LPARAM, CObject*) override { updates.push_back(slider.GetSafeHwnd() != nullptr); }
  void OnHScroll(UINT code, UINT position, CScrollBar* bar) {
    scrolls.push_back({code, position, reinterpret_cast<CWnd*>(bar)->m_hWnd, slider.GetPos()});
  }
  void OnDeltaPos(NMHDR* header, LRESULT* result) {
    deltas.push_back(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
    *result = refuse;
  }
  CSliderCtrl slider;
  CSpinButtonCtrl spin;
  float number = 0.5f;
  int count = 7;
  std::string text = "ab";
  int check = 1;
  double real = 0.25;
  std::vector<bool> updates;
  std::vector<Scroll> scrolls;
  std::vector<int> deltas;
  LRESULT refuse = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Form, CFormView)
ON_WM_HSCROLL()
ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN, OnDeltaPos)
END_MESSAGE_MAP()

class FormControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::ResetModuleState();
    headless::ClearMessageBoxes();
    headless::SetAppModule(reinterpret_cast<HINSTANCE>(0x1000), &kResources);
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
    ASSERT_TRUE(form.Create(nullptr, "form", WS_VISIBLE, CRect(0, 0, 200, 200), &frame, 1));
    form.OnInitialUpdate();
  }
  void TearDown() override {
    form.DestroyWindow();
    frame.DestroyWindow();
    headless::ClearMessageBoxes();
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
  }
  std::string Text(int id) { return form.GetDlgItem(id)->GetWindowText(); }
  CWnd frame;
  Form form;
  ui::Driver driver;
};

TEST_F(FormControlsTest, InitialUpdateWritesTheDataThenUpdatesOnce) {
  EXPECT_EQ(form.updates, std::vector<bool>{true});  // controls bound before OnUpdate
  EXPECT_EQ(Text(IDC_FLOAT), "0.5");
  EXPECT_EQ(Text(IDC_INT), "7");
  EXPECT_EQ(Text(IDC_TEXT), "ab");
  EXPECT_EQ(Text(IDC_DOUBLE), "0.25");
  EXPECT_EQ(form.GetDlgItem(IDC_CHECK)->SendMessage(BM_GETCHECK), BST_CHECKED);
}

TEST_F(FormControlsTest, ReadsNumbersAndRefusesWhatDoesNotRead) {
  struct Case {
    const char *floatText, *intText, *text, *doubleText;
    BOOL ok;
    float number;
    int count;
    double real;
    const char* message;  // "" for none
    int focus;
  } cases[] = {
      {"1.25", "-3", "abcd", "-0.125", TRUE, 1.25f, -3, -0.125, "", 0},
      {" 2e1 \t", "12  ", "", "1e300", TRUE, 20.0f, 12, 1e300, "", 0},
      {"-3.4e38", "0", "", "1e-320", TRUE, -3.4e38f, 0, 1e-320, "", 0},
      {"1e-50", "0", "", "0x1p3", TRUE, 0.0f, 0, 8.0, "", 0},
      {"abc", "5", "x", "1", FALSE, 0.5f, 7, 0.25, "Please enter a number.", IDC_FLOAT},
      {"1.5x", "5", "x", "1", FALSE, 0.5f, 7, 0.25, "Please enter a number.", IDC_FLOAT},
      {"", "5", "x", "1", FALSE, 0.5f, 7, 0.25, "Please enter a number.", IDC_FLOAT},
      {"nan", "5", "x", "1", FALSE, 0.5f, 7, 0.25, "Please enter a number.", IDC_FLOAT},
      {"NAN(1)", "5", "x", "1", FALSE, 0.5f, 7, 0.25, "Please enter a number.", IDC_FLOAT},
      {"inf", "5", "x", "1", FALSE, 0.5f, 7, 0.25, "Please enter a number.", IDC_FLOAT},
      {"-Infinity", "5", "x", "1", FALSE, 0.5f, 7, 0.25, "Please enter a number.", IDC_FLOAT},
      {"1e39", "5", "x", "1", FALSE, 0.5f, 7, 0.25, "Please enter a number.", IDC_FLOAT},
      {"-1e39", "5", "x", "1", FALSE, 0.5f, 7, 0.25, "Please enter a number.", IDC_FLOAT},
      {"3", "4.5", "x", "1", FALSE, 3.0f, 7, 0.25, "Please enter an integer.", IDC_INT},
      {"3", "99999999999", "x", "1", FALSE, 3.0f, 7, 0.25, "Please enter an integer.", IDC_INT},
      {"3", "4", "abcde", "1", FALSE, 3.0f, 4, 0.25, "Enter no more than 4 characters.", IDC_TEXT},
      {"3", "4", "", "1e309", FALSE, 3.0f, 4, 0.25, "Please enter a number.", IDC_DOUBLE},
      {"3", "4", "", "-inf", FALSE, 3.0f, 4, 0.25, "Please enter a number.", IDC_DOUBLE},
      {"3", "4", "", "nan", FALSE, 3.0f, 4, 0.25, "Please enter a number.", IDC_DOUBLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.floatText) + " / " + c.doubleText);
    form.number = 0.5f;
    form.count = 7;
    form.text = "ab";
    form.real = 0.25;
    headless::ClearMessageBoxes();
    form.GetDlgItem(IDC_FLOAT)->SetWindowText(c.floatText);
    form.GetDlgItem(IDC_INT)->SetWindowText(c.intText);
    form.GetDlgItem(IDC_TEXT)->SetWindowText(c.text);
    form.GetDlgItem(IDC_DOUBLE)->SetWindowText(c.doubleText);
    EXPECT_EQ(form.UpdateData(TRUE), c.ok);
    EXPECT_EQ(form.number, c.number);
    EXPECT_EQ(form.count, c.count);
    EXPECT_EQ(form.real, c.real);
    if (*c.message) {
      ASSERT_EQ(headless::MessageBoxes().size(), 1u);
      EXPECT_EQ(headless::MessageBoxes()[0].text, c.message);
      EXPECT_EQ(GetFocus(), form.GetDlgItem(c.focus)->m_hWnd);
    } else {
      EXPECT_TRUE(headless::MessageBoxes().empty());
    }
  }
  form.number = 1e30f;
  form.real = 0.1;
  form.UpdateData(FALSE);
  EXPECT_EQ(Text(IDC_FLOAT), "1e+30");
  EXPECT_EQ(Text(IDC_DOUBLE), "0.1");
}

TEST_F(FormControlsTest, TrackBarKeepsItsRangeAndReportsMoves) {
  CSliderCtrl& slider = form.slider;
  EXPECT_EQ(slider.GetRangeMin(), 0);
  EXPECT_EQ(slider.GetRangeMax(), 100);
  EXPECT_EQ(slider.GetPageSize(), 20);
  slider.SetPos(150);
  EXPECT_EQ(slider.GetPos(), 100);
  slider.SetRange(10, 50, TRUE);
  EXPECT_EQ(slider.GetPos(), 50);
  EXPECT_EQ(slider.SetPageSize(5), 20);
  slider.SetPos(12);
  struct Case {
    int key;
    UINT code;
    int position;
  } keys[] = {{VK_RIGHT, TB_LINEDOWN, 13}, {VK_DOWN, TB_LINEDOWN, 14}, {VK_LEFT, TB_LINEUP, 13},
              {VK_UP, TB_LINEUP, 12},      {VK_PRIOR, TB_PAGEUP, 10},  {VK_NEXT, TB_PAGEDOWN, 15},
              {VK_END, TB_BOTTOM, 50},     {VK_NEXT, TB_PAGEDOWN, 50}, {VK_HOME, TB_TOP, 10}};
  driver.SetFocus(&slider);
  for (const Case& c : keys) {
    form.scrolls.clear();
    driver.KeyDown(c.key);
    driver.Pump();
    ASSERT_EQ(form.scrolls.size(), 2u) << c.key;
    EXPECT_EQ(form.scrolls[0].code, c.code);
    EXPECT_EQ(form.scrolls[0].posSeen, c.position);  // the thumb moved first
    EXPECT_EQ(form.scrolls[0].bar, slider.m_hWnd);
    EXPECT_EQ(form.scrolls[1].code, static_cast<UINT>(TB_ENDTRACK));
  }
  form.scrolls.clear();
  driver.DragSlider(&slider, 77);
  ASSERT_EQ(form.scrolls.size(), 3u);
  EXPECT_EQ(form.scrolls[0].code, static_cast<UINT>(TB_THUMBTRACK));
  EXPECT_EQ(form.scrolls[0].position, 50u);  // clamped into 10..50
  EXPECT_EQ(form.scrolls[1].code, static_cast<UINT>(TB_THUMBPOSITION));
  EXPECT_EQ(form.scrolls[1].position, 50u);
  EXPECT_EQ(form.scrolls[2].code, static_cast<UINT>(TB_ENDTRACK));
}

TEST_F(FormControlsTest, UpDownArrowsAskTheParentThenMove) {
  CSpinButtonCtrl& spin = form.spin;
  int low = 0, high = 0;
  spin.GetRange32(low, high);
  EXPECT_EQ(low, 100);
  EXPECT_EQ(high, 0);
  CEdit buddy;
  ASSERT_TRUE(buddy.SubclassDlgItem(IDC_INT, &form));
  EXPECT_EQ(spin.SetBuddy(&buddy), nullptr);
  EXPECT_EQ(spin.GetBuddy(), &buddy);
  struct Case {
    int low, high, start;
    bool upper;
    LRESULT refuse;
    int delta, after;
  } cases[] = {
      {100, 0, 50, true, 0, -1, 49},   // reversed: up lowers
      {100, 0, 50, false, 0, 1, 51},
      {0, 100, 50, true, 0, 1, 51},
      {0, 100, 50, false, 0, -1, 49},
      {0, 100, 100, true, 0, 1, 100},  // stays in the range
      {0, 100, 50, true, 1, 1, 50},    // the parent refuses
  };
  for (const Case& c : cases) {
    form.deltas.clear();
    form.refuse = c.refuse;
    spin.SetRange32(c.low, c.high);
    spin.SetPos32(c.start);
    driver.Click(&spin, 5, c.upper ? 2 : 18);
    EXPECT_EQ(form.deltas, std::vector<int>{c.delta});
    EXPECT_EQ(spin.GetPos32(), c.after);
  }
  EXPECT_EQ(buddy.GetWindowText(), "7");  // the buddy is only remembered
  buddy.UnsubclassWindow();
}

TEST_F(FormControlsTest, PushLikeCheckBoxTogglesAndDrawsPressedWhileChecked) {
  CButton push;
  ASSERT_TRUE(push.SubclassDlgItem(IDC_PUSH, &form));
  EXPECT_EQ(push.GetCheck(), BST_UNCHECKED);
  driver.Click(&push, 5, 5);
  EXPECT_EQ(push.GetCheck(), BST_CHECKED);
  auto frame = [&] {
    for (const std::string& line : driver.Paint(&push))
      if (line.rfind("DrawFrameControl", 0) == 0) return line;
    return std::string();
  };
  const std::string pressed = ",4," + std::to_string(DFCS_BUTTONPUSH | DFCS_PUSHED | DFCS_CHECKED) + ")";
  EXPECT_NE(frame().find(pressed), std::string::npos) << frame();
  push.SetCheck(BST_UNCHECKED);
  EXPECT_NE(frame().find(",4," + std::to_string(DFCS_BUTTONPUSH) + ")"), std::string::npos) << frame();
  push.UnsubclassWindow();
}

}  // namespace
