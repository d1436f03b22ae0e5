// The erase request a paint carries, and the size, settings, palette,
// erase and right-button entries of message maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/driver.h"
#include "platform/win32/reset.h"

namespace {

std::vector<std::string> g_log;

class Canvas : public CWnd {
 public:
  BOOL eraseAnswer = FALSE;
  void OnPaint() {
    CPaintDC dc(this);
    g_log.push_back("paint fErase " + std::to_string(dc.m_ps.fErase));
  }
  BOOL OnEraseBkgnd(CDC* dc) {
    g_log.push_back(std::string("erase ") + (dc && dc->m_hDC ? "with dc" : "without dc"));
    return eraseAnswer;
  }
  void OnSize(UINT type, int cx, int cy) {
    g_log.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
  }
  void OnWinIniChange(LPCSTR section) { g_log.push_back(std::string("settings ") + (section ? section : "")); }
  void OnPaletteChanged(CWnd* focus) { g_log.push_back(focus == this ? "palette self" : "palette other"); }
  void OnRButtonDown(UINT flags, CPoint point) {
    g_log.push_back("right " + std::to_string(flags) + " " + std::to_string(point.x) + "," +
                    std::to_string(point.y));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Canvas, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_WININICHANGE()
ON_WM_PALETTECHANGED()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

class PaintMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    g_log.clear();
  }
  void TearDown() override {
    canvas.DestroyWindow();
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
    EXPECT_EQ(headless::DcCount(), 0);
  }
  Canvas canvas;
  ui::Driver driver;
};

TEST_F(PaintMessagesTest, APaintErasesOnlyWhenAskedAndReportsWhatTheHandlerLeft) {
  ASSERT_TRUE(canvas.Create(nullptr, "canvas", WS_VISIBLE, CRect(0, 0, 100, 40), nullptr, 0));
  driver.Paint(&canvas);  // shown: the first paint erases
  EXPECT_EQ(g_log, (std::vector<std::string>{"size 0 100x40", "erase with dc", "paint fErase 1"}));
  struct Case {
    BOOL invalidateErase;
    BOOL answer;
    std::vector<std::string> log;
  } cases[] = {
      {FALSE, FALSE, {"paint fErase 0"}},
      {TRUE, FALSE, {"erase with dc", "paint fErase 1"}},
      {TRUE, TRUE, {"erase with dc", "paint fErase 0"}},
  };
  for (const Case& c : cases) {
    g_log.clear();
    canvas.eraseAnswer = c.answer;
    canvas.Invalidate(c.invalidateErase);
    driver.Paint(&canvas);
    EXPECT_EQ(g_log, c.log) << c.invalidateErase << c.answer;
  }
  g_log.clear();
  canvas.eraseAnswer = FALSE;
  canvas.Invalidate(TRUE);
  canvas.Invalidate(FALSE);  // a later request without erasing keeps the earlier one
  driver.Paint(&canvas);
  driver.Paint(&canvas);  // validated: nothing pending
  EXPECT_EQ(g_log, (std::vector<std::string>{"erase with dc", "paint fErase 1", "paint fErase 0"}));
}

TEST_F(PaintMessagesTest, SizeSettingsPaletteAndRightButtonReachTheirHandlers) {
  ASSERT_TRUE(canvas.Create(nullptr, "canvas", 0, CRect(0, 0, 100, 40), nullptr, 0));
  CWnd other;
  ASSERT_TRUE(other.Create(nullptr, "other", 0, CRect(0, 0, 10, 10), nullptr, 0));
  g_log.clear();
  canvas.MoveWindow(0, 0, 300, 20);
  canvas.SendMessage(WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("intl"));
  canvas.SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(canvas.m_hWnd), 0);
  canvas.SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other.m_hWnd), 0);
  canvas.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(7, 9));
  EXPECT_EQ(g_log, (std::vector<std::string>{"size 0 300x20", "settings intl", "palette self", "palette other",
                                             "right 6 7,9"}));
  // A plain window takes the same messages through its default handlers.
  EXPECT_EQ(other.SendMessage(WM_ERASEBKGND, 0, 0), 0);
  EXPECT_EQ(other.SendMessage(WM_WININICHANGE, 0, 0), 0);
  other.DestroyWindow();
}

}  // namespace
