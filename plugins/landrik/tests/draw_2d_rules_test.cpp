// The painting dialog's channel and extent rules, without windows.
#include <gtest/gtest.h>

#include <cmath>

#include "plugins/landrik/paint2d/draw_2d_rules.h"

namespace {

using namespace Landrik;

// Each case presses one channel button on a starting flag word and gives the flag word expected
// next. For example, IDC_ALPHA_EDIT on 0x601 leaves 0x601 as it was, and id 2171 leaves 0x1FF as
// it was.
TEST(Draw2DRules, ChannelButtons) {
  const struct {
    int button, flags, next;
  } cases[] = {
      {IDC_RED_EDIT, 0x1FF, 0x0BB},      // edited with RGB: only the other edits go
      {IDC_RED_EDIT, 0x0BB, 0x019},      // edited alone: the other channels are hidden
      {IDC_RED_EDIT, 0x0A9, 0x0B9},      // visible, not edited: the others stay visible
      {IDC_GREEN_EDIT, 0x1FF, 0x0EB},
      {IDC_BLUE_EDIT, 0x601, 0x181},
      {IDC_ALPHA_EDIT, 0x1FF, 0x601},
      {IDC_ALPHA_EDIT, 0x601, 0x601},    // already edited: unchanged
      {IDC_RGB_VISIBLE, 0x0AB, 0x0AB},   // alpha hidden: cannot switch RGB off
      {IDC_RGB_VISIBLE, 0x2AB, 0x201},
      {IDC_RGB_VISIBLE, 0x001, 0x0AB},
      {IDC_RGB_EDIT, 0x601, 0x1FF},
      {IDC_RGB_EDIT, 0x1FF, 0x1FF},
      {IDC_RED_VISIBLE, 0x1A1, 0x1AB},   // green and blue visible: RGB visible too
      {IDC_RED_VISIBLE, 0x121, 0x129},
      {IDC_RED_VISIBLE, 0x1FF, 0x1E1},
      {IDC_BLUE_VISIBLE, 0x0AB, 0x029},
      {IDC_ALPHA_VISIBLE, 0x001, 0x201},
      {IDC_ALPHA_VISIBLE, 0x601, 0x601},  // no colour visible: alpha stays
      {IDC_ALPHA_VISIBLE, 0x609, 0x009},
      {2171, 0x1FF, 0x1FF},
  };
  // The failure message prints the button id and the starting flags in hex, so a failing case can
  // be found in the table.
  for (const auto& c : cases)
    EXPECT_EQ(NextChannelFlags(c.button, c.flags), c.next) << c.button << std::hex << " from 0x" << c.flags;
  // ChannelButtonBit gives the single flag bit a button owns, and 0 for an id such as 2160 that
  // owns none.
  EXPECT_EQ(ChannelButtonBit(IDC_RGB_VISIBLE), 0x002);
  EXPECT_EQ(ChannelButtonBit(IDC_ALPHA_EDIT), 0x400);
  EXPECT_EQ(ChannelButtonBit(2160), 0);
  // Pairs of a flag word and the value ColourButtonMask derives from it; 0x1FF gives 7, and 0x0AB
  // gives 0.
  const int masks[][2] = {{0x1FF, 7}, {0x011, 1}, {0x401, 1}, {0x041, 2}, {0x101, 4}, {0x0AB, 0}};
  for (const auto& m : masks) EXPECT_EQ(ColourButtonMask(m[0]), m[1]) << std::hex << m[0];
}

TEST(Draw2DRules, ExtentSliderAndText) {
  // The slider is not linear: its midpoint 500 of 0..1000 gives world/11 (320/11 ≈ 29.09), not
  // half of 320, while the ends give 0 and the full world.
  EXPECT_NEAR(ExtentFromSlider(500, 320), 320.0f / 11, 1e-3);
  EXPECT_EQ(ExtentFromSlider(0, 320), 0.0f);
  EXPECT_NEAR(ExtentFromSlider(1000, 320), 320, 1e-3);
  // ExtentSliderPosition is the inverse. A zero world or a negative extent gives position 0, and a
  // hair above world/11 gives 500.
  const struct {
    float extent, world;
    int position;
  } positions[] = {{0, 320, 0}, {320, 320, 1000}, {320.0f / 11 + 0.01f, 320, 500}, {50, 0, 0}, {-400, 320, 0}};
  for (const auto& p : positions)
    EXPECT_EQ(ExtentSliderPosition(p.extent, p.world), p.position) << p.extent << " " << p.world;

  // Without the flag the extent is scaled by 64/320, so 100 × 64 / 320 = 20. With it the value is
  // truncated (100.7 gives "100") and capped at 2147483647. A world of 0 gives "0".
  EXPECT_EQ(ExtentText(100, false, 64, 320), "20");
  EXPECT_EQ(ExtentText(100.7f, true, 64, 320), "100");
  EXPECT_EQ(ExtentText(100, false, 64, 0), "0");
  EXPECT_EQ(ExtentText(3e30f, true, 64, 320), "2147483647");
  // ExtentFromText reverses the scaling: 20 × 320 / 64 = 100. A zero size gives 0, text that does
  // not parse gives 0, and an overlong number is capped at 2147483647.
  EXPECT_EQ(ExtentFromText("20", false, 64, 320), 100.0f);
  EXPECT_EQ(ExtentFromText("20", false, 0, 320), 0.0f);
  EXPECT_EQ(ExtentFromText("77", true, 64, 320), 77.0f);
  EXPECT_EQ(ExtentFromText("99999999999999999999", true, 64, 320), 2147483647.0f);
  EXPECT_EQ(ExtentFromText("abc", true, 64, 320), 0.0f);

  // ClampUnit keeps a value in [0, 1]; NaN becomes 0.
  const float units[][2] = {{3, 1}, {-0.5f, 0}, {0.25f, 0.25f}, {NAN, 0}};
  for (const auto& u : units) EXPECT_EQ(ClampUnit(u[0]), u[1]) << u[0];
}

}  // namespace
