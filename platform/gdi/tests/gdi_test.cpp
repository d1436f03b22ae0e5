// Recorded drawing, selection state and object bookkeeping of the GDI.
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include "platform/win32/reset.h"
#include "platform/win32/windows.h"

namespace {

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override { headless::ResetGdi(); }
  void TearDown() override { headless::ResetGdi(); }
};

TEST_F(GdiTest, SelectionAndColoursReturnThePreviousState) {
  HDC dc = GetDC(nullptr);
  HPEN red = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
  HGDIOBJ stockPen = SelectObject(dc, red);
  EXPECT_EQ(stockPen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, stockPen), red);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), 0u);
  EXPECT_EQ(SetTextColor(dc, 0), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 0)), 0x00FFFFFFu);
  Rectangle(dc, 1, 2, 3, 4);
  POINT previous = {9, 9};
  MoveToEx(dc, 5, 6, &previous);
  EXPECT_EQ(previous.x, 0);
  LineTo(dc, 7, 8);
  RECT rect = {0, 0, 40, 16};
  DrawTextA(dc, "hi", -1, &rect, DT_CENTER);
  EXPECT_EQ(headless::DcLines(dc),
            (std::vector<std::string>{"SelectObject(pen 0,2,#0000FF)", "SelectObject(stock black pen)",
                                      "SetTextColor(#030201)", "SetTextColor(#000000)", "SetBkColor(#000000)",
                                      "Rectangle(1,2,3,4)", "MoveTo(5,6)", "LineTo(7,8)",
                                      "DrawText(\"hi\",0,0,40,16,1)"}));
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  EXPECT_EQ(headless::GdiObjectCount(), 0);
  EXPECT_EQ(headless::DcCount(), 0);
}

TEST_F(GdiTest, TheJournalCanBeSwitchedOffAndResetTurnsItOn) {
  HDC dc = GetDC(nullptr);
  headless::BeginDcCapture();
  headless::SetDcJournal(false);
  Rectangle(dc, 1, 2, 3, 4);
  headless::SetDcJournal(true);
  Rectangle(dc, 5, 6, 7, 8);
  EXPECT_EQ(headless::EndDcCapture(), std::vector<std::string>{"Rectangle(5,6,7,8)"});
  EXPECT_EQ(headless::DcLines(dc), std::vector<std::string>{"Rectangle(5,6,7,8)"});
  headless::SetDcJournal(false);
  ReleaseDC(nullptr, dc);
  headless::ResetGdi();
  dc = GetDC(nullptr);
  Rectangle(dc, 1, 1, 2, 2);
  EXPECT_EQ(headless::DcLines(dc).size(), 1u);
  ReleaseDC(nullptr, dc);
}

TEST_F(GdiTest, PathEllipsisShortensTheMiddleOfASingleLine) {
  HDC dc = GetDC(nullptr);
  struct Case {
    const char* text;
    int width;
    UINT format;
    const char* shown;
  } cases[] = {
      {"sounds/long_name.wav", 80, DT_SINGLELINE | DT_PATH_ELLIPSIS, "soun...wav"},
      {"sounds/long_name.wav", 88, DT_SINGLELINE | DT_PATH_ELLIPSIS, "soun....wav"},
      {"short", 80, DT_SINGLELINE | DT_PATH_ELLIPSIS, "short"},
      {"sounds/long_name.wav", 16, DT_SINGLELINE | DT_PATH_ELLIPSIS, "..."},
      {"sounds/long_name.wav", 80, DT_SINGLELINE, "sounds/long_name.wav"},
  };
  for (const Case& c : cases) {
    RECT r = {0, 0, c.width, 16};
    headless::BeginDcCapture();
    DrawTextA(dc, c.text, -1, &r, c.format | DT_CENTER | DT_VCENTER);
    const std::vector<std::string> lines = headless::EndDcCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find("\",") + 1), std::string("DrawText(\"") + c.shown + "\"")
        << c.text << " in " << c.width;
  }
  ReleaseDC(nullptr, dc);
}

TEST_F(GdiTest, ObjectsAreCountedUntilDeletedAndSelectedOnesStay) {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, 8, 4);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  EXPECT_EQ(headless::GdiObjectCount(), 2);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  EXPECT_FALSE(DeleteObject(bitmap));                      // still selected
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock: harmless
  SelectObject(memory, oldBitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(headless::GdiObjectCount(), 1);  // the brush leaks
  DeleteObject(brush);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_EQ(headless::GdiObjectCount(), 0);
}

TEST_F(GdiTest, BlitsNameTheSourceBitmapAndDepthFollowsTheScreen) {
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  headless::SetScreenDepth(16);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  HDC memory = CreateCompatibleDC(screen);
  const uint8_t grey[4] = {1, 2, 3, 4};
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 8, grey);
  int width = 0, height = 0, bits = 0;
  ASSERT_TRUE(headless::BitmapInfo(bitmap, &width, &height, &bits));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(bits, 8);
  HGDIOBJ old = SelectObject(memory, bitmap);
  EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 8);
  headless::BeginDcCapture();
  StretchBlt(screen, 0, 0, 20, 20, memory, 0, 0, 2, 2, SRCCOPY);
  BitBlt(screen, 1, 1, 2, 2, nullptr, 0, 0, PATCOPY);
  EXPECT_EQ(headless::EndDcCapture(),
            (std::vector<std::string>{"StretchBlt(0,0,20,20,bitmap 2,2,8,0,0,2,2,13369376)",
                                      "BitBlt(1,1,2,2,null,0,0,15728673)"}));
  EXPECT_EQ(CreateBitmap(0, 2, 1, 8, nullptr), nullptr);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(headless::GdiObjectCount(), 0);
}

}  // namespace

TEST_F(GdiTest, PolygonsFillsClipBoxesAndTextExtentsAreRecorded) {
  headless::ResetWin32();
  WNDCLASSA plain = {};
  plain.lpfnWndProc = &DefWindowProcA;
  plain.lpszClassName = "GdiTestPlain";
  ASSERT_NE(RegisterClassA(&plain), 0);
  HWND window = CreateWindowExA(0, "GdiTestPlain", "", WS_POPUP, 0, 0, 120, 40, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(window, nullptr);
  HDC client = GetDC(window);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(client);
  HBRUSH brush = CreateSolidBrush(RGB(0x56, 0x34, 0x12));
  const POINT triangle[4] = {{1, 2}, {3, 4}, {5, 6}, {1, 2}};
  EXPECT_TRUE(Polygon(client, triangle, 4));
  EXPECT_FALSE(Polygon(client, triangle, 1));
  const RECT area = {2, 3, 10, 12};
  EXPECT_EQ(FillRect(client, &area, brush), 1);
  EXPECT_EQ(FillRect(client, &area, static_cast<HBRUSH>(GetStockObject(BLACK_PEN))), 0);  // not a brush
  SIZE size = {0, 0};
  EXPECT_TRUE(GetTextExtentPoint32A(client, "20.00", 5, &size));
  EXPECT_EQ(size.cx, 40);
  EXPECT_EQ(size.cy, 16);
  EXPECT_EQ(headless::DcLines(client),
            (std::vector<std::string>{"Polygon(1,2,3,4,5,6,1,2)", "FillRect(2,3,10,12,brush #123456)",
                                      "GetTextExtentPoint32(\"20.00\")"}));

  // The clip box of each kind of context.
  HBITMAP bitmap = CreateCompatibleBitmap(client, 30, 20);
  struct Case {
    HDC dc;
    HBITMAP select;
    RECT box;
    int result;
  } cases[] = {
      {client, nullptr, {0, 0, 120, 40}, SIMPLEREGION}, {screen, nullptr, {0, 0, 1024, 768}, SIMPLEREGION},
      {memory, nullptr, {0, 0, 1, 1}, SIMPLEREGION},    {memory, bitmap, {0, 0, 30, 20}, SIMPLEREGION},
  };
  for (const Case& c : cases) {
    HGDIOBJ old = c.select ? SelectObject(c.dc, c.select) : nullptr;
    RECT box = {-1, -1, -1, -1};
    EXPECT_EQ(GetClipBox(c.dc, &box), c.result);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.bottom, c.box.bottom);
    if (old) SelectObject(c.dc, old);
  }
  RECT box;
  EXPECT_EQ(GetClipBox(reinterpret_cast<HDC>(0x1), &box), 0);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00FFFFFFu);

  DeleteObject(bitmap);
  DeleteObject(brush);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  ReleaseDC(window, client);
  DestroyWindow(window);
  EXPECT_EQ(headless::GdiObjectCount(), 0);
}

TEST_F(GdiTest, WordBreakSplitsAtFeedsAndBeforeWordsPassingTheRightEdge) {
  struct Case {
    const char* text;
    int width;
    int height;  // 16 a line
    int widest;  // DT_CALCRECT's width
  } cases[] = {
      {"one two three", 80, 32, 56},                   // "one two" / "three"
      {"exactly ten", 88, 16, 88},                     // fits to the pixel
      {"averyveryverylongword next", 40, 32, 168},     // a long word stands alone
      {"a\r\nb c", 800, 32, 24},                       // a line feed breaks
      {"", 40, 16, 0},
  };
  HDC dc = GetDC(nullptr);
  for (const Case& c : cases) {
    RECT rect = {10, 5, 10 + c.width, 100};
    EXPECT_EQ(DrawTextA(dc, c.text, -1, &rect, DT_WORDBREAK), c.height) << c.text;
    EXPECT_EQ(rect.bottom, 100);  // drawing leaves the rectangle alone
    EXPECT_EQ(DrawTextA(dc, c.text, -1, &rect, DT_WORDBREAK | DT_CALCRECT), c.height) << c.text;
    EXPECT_EQ(rect.right - rect.left, c.widest) << c.text;
    EXPECT_EQ(rect.bottom - rect.top, c.height) << c.text;
  }
  RECT single = {0, 0, 16, 16};
  EXPECT_EQ(DrawTextA(dc, "one two three", -1, &single, DT_LEFT), 16);  // no break without the flag
  ReleaseDC(nullptr, dc);
}

TEST_F(GdiTest, BeginPaintErasesThroughTheClassBrushOrLeavesItToThePainter) {
  headless::ResetWin32();
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  WNDCLASSA brushed = {};
  brushed.lpfnWndProc = &DefWindowProcA;
  brushed.lpszClassName = "GdiTestBrushed";
  brushed.hbrBackground = brush;
  ASSERT_NE(RegisterClassA(&brushed), 0);
  WNDCLASSA bare = brushed;
  bare.lpszClassName = "GdiTestBare";
  bare.hbrBackground = nullptr;
  ASSERT_NE(RegisterClassA(&bare), 0);
  struct Case {
    const char* className;
    BOOL invalidateErase;
    BOOL fErase;
    std::vector<std::string> lines;
  } cases[] = {
      {"GdiTestBrushed", TRUE, FALSE, {"FillRect(0,0,50,20,brush #030201)"}},
      {"GdiTestBrushed", FALSE, FALSE, {}},
      {"GdiTestBare", TRUE, TRUE, {}},
      {"GdiTestBare", FALSE, FALSE, {}},
  };
  for (const Case& c : cases) {
    HWND window =
        CreateWindowExA(0, c.className, "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    PAINTSTRUCT first;
    EndPaint(window, (BeginPaint(window, &first), &first));  // the erase of creation goes here
    InvalidateRect(window, nullptr, c.invalidateErase);
    PAINTSTRUCT paint;
    headless::BeginDcCapture();
    BeginPaint(window, &paint);
    EXPECT_EQ(paint.fErase, c.fErase) << c.className << " " << c.invalidateErase;
    EndPaint(window, &paint);
    EXPECT_EQ(headless::EndDcCapture(), c.lines) << c.className << " " << c.invalidateErase;
    DestroyWindow(window);
  }
  DeleteObject(brush);
}
