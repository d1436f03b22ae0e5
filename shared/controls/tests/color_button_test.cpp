// The colour button: colour values and what it draws.
#include "shared/controls/color_button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/driver.h"
#include "platform/win32/reset.h"

namespace {

TEST(ColorButtonValues, ColorRefTruncatesClampsAndMarksUndefined) {
  CColorButton button;
  EXPECT_EQ(button.GetColorRef(), RGB(255, 255, 255));  // starts white
  struct Row {
    float r, g, b;
    COLORREF expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Row rows[] = {
      {0.5f, 0.25f, 1.0f, RGB(127, 63, 255)},
      {-1.0f, 0.3f, 0.3f, RGB(128, 128, 128)},  // undefined
      {1.5f, -0.2f, nan, RGB(255, 0, 0)},       // held to 0-255, not a number is 0
      {std::numeric_limits<float>::infinity(), 0.0f, 0.0f, RGB(0, 0, 0)},
  };
  for (const Row& row : rows) {
    button.SetColor(row.r, row.g, row.b);
    EXPECT_EQ(button.GetColorRef(), row.expected) << row.r << "," << row.g << "," << row.b;
  }
}

TEST(ColorButtonValues, BytesBecomeFloatsAndComeBackUnchanged) {
  CColorButton button;
  button.SetColor(0.1f, 0.2f, 0.3f, 0.4f);
  button.SetColorBytes(255, 0, 128);
  float rgba[4];
  button.GetColor(rgba);
  EXPECT_FLOAT_EQ(rgba[0], 1.0f);
  EXPECT_FLOAT_EQ(rgba[1], 0.0f);
  EXPECT_NEAR(rgba[2], 0.50196f, 1e-5);
  EXPECT_FLOAT_EQ(rgba[3], 1.0f);
  for (int value = 0; value < 256; ++value) {
    const BYTE b = static_cast<BYTE>(value);
    button.SetColorBytes(b, static_cast<BYTE>(255 - value), b);
    ASSERT_EQ(button.GetColorRef(), RGB(b, 255 - value, b)) << value;
    button.SetColorRef(RGB(255 - value, b, 0));
    ASSERT_EQ(button.GetColorRef(), RGB(255 - value, b, 0)) << value;
  }
}

class ColorButtonDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 34), &frame, 1703));
  }
  void TearDown() override {
    button.DestroyWindow();
    frame.DestroyWindow();
  }
  std::vector<std::string> Paint() {
    const int objects = headless::GdiObjectCount();
    std::vector<std::string> lines = driver.Paint(&button);
    EXPECT_EQ(headless::GdiObjectCount(), objects);
    return lines;
  }
  CWnd frame;
  CColorButton button;
  ui::Driver driver;
};

TEST_F(ColorButtonDraw, FaceCrossAndText) {
  const std::vector<std::string> restore = {"SetTextColor(#000000)", "SetBkColor(#FFFFFF)",
                                            "SelectObject(stock black pen)", "SelectObject(stock white brush)"};
  auto with = [](std::vector<std::string> lines, const std::vector<std::string>& tail) {
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
  };

  button.SetColor(-1.0f, 0.0f, 0.0f);
  EXPECT_EQ(Paint(), with({"DrawFrameControl(0,0,80,24,4,16)", "SelectObject(brush #808080)",
                           "SelectObject(pen 0,0,#808080)", "Rectangle(0,0,80,24)", "SelectObject(pen 0,3,#000000)",
                           "MoveTo(0,0)", "LineTo(80,24)", "MoveTo(80,0)", "LineTo(0,24)", "SetTextColor(#000000)",
                           "SetBkColor(#808080)", "DrawText(\"undefined\",0,0,80,24,37)"},
                          restore));

  button.SetColorBytes(10, 20, 30);
  button.SetState(TRUE);  // selected: pushed frame
  EXPECT_EQ(Paint(), with({"DrawFrameControl(0,0,80,24,4,528)", "SelectObject(brush #1E140A)",
                           "SelectObject(pen 0,0,#1E140A)", "Rectangle(0,0,80,24)", "SetTextColor(#E1EBF5)",
                           "SetBkColor(#1E140A)", "DrawText(\"10, 20, 30\",0,0,80,24,37)"},
                          restore));
  button.SetState(FALSE);

  // Red and blue only: green is 0 in the fill, and no text.
  button.SetColorBytes(10, 20, 30);
  button.SetChannelMask(5);
  EXPECT_EQ(Paint(), (std::vector<std::string>{"DrawFrameControl(0,0,80,24,4,16)", "SelectObject(brush #1E000A)",
                                               "SelectObject(pen 0,0,#1E000A)", "Rectangle(0,0,80,24)",
                                               "SelectObject(stock black pen)", "SelectObject(stock white brush)"}));

  // Text switched off.
  button.SetChannelMask(7);
  button.SetShowText(false);
  for (const std::string& line : Paint()) EXPECT_EQ(line.find("DrawText"), std::string::npos);
}

}  // namespace
