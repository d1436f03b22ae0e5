// Recorded drawing, selection state and object bookkeeping of the GDI.
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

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
