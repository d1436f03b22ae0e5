// Film times as text, the information window and the key description.
#include "plugins/zozur/controls/info_windows.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "plugins/zozur/controls/film_time.h"
#include "plugins/zozur/controls/tests/controls_fixture.h"
#include "plugins/zozur/controls/tests/owner_double.h"

namespace controls_test {
namespace {

using InfoWindowsTest = ControlsTest;

// Times print as hours:minutes:seconds:frames, with the frames truncated. For example, 3725.5 s is
// 1 h 2 min 5 s, and 0.5 × 30 = 15 frames. At 25 fps, 2.5 s gives 12.5, kept as 12 frames. A frame
// rate of zero or below writes nothing. NaN and infinity print as zeros, and 1e30 saturates every
// field at the int maximum.
TEST_F(InfoWindowsTest, FilmTimesPrintAsHoursMinutesSecondsAndFrames) {
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    float seconds;
    int fps;
    const char* text;  // "-" when nothing is written
  } cases[] = {
      {3725.5f, 30, "1:2:5:15F"}, {0.0f, 30, "0:0:0:0F"},  {60.0f, 30, "0:1:0:0F"},
      {3600.0f, 30, "1:0:0:0F"},  {59.999f, 30, "0:0:59:29F"}, {2.5f, 25, "0:0:2:12F"},
      {1.0f, 0, "-"},             {1.0f, -5, "-"},          {std::nanf(""), 30, "0:0:0:0F"},
      {infinity, 30, "0:0:0:0F"}, {1e30f, 30, "2147483647:2147483647:2147483647:2147483647F"},
  };
  for (const Case& c : cases) {
    clock.frameRate = c.fps;
    char out[kFilmTimeTextSize];
    // Filling the buffer with '-' and ending it after the first byte makes an untouched buffer
    // read "-".
    std::memset(out, '-', sizeof out);
    out[1] = '\0';
    FormatFilmTime(c.seconds, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.seconds << " at " << c.fps;
  }
  clock.frameRate = 30;
  // A null buffer is skipped.
  FormatFilmTime(1.0f, nullptr, 48);  // nothing
  char small[5] = "xxxx";
  // A 5-byte buffer keeps four characters, "1:2:", followed by the terminator.
  FormatFilmTime(3725.5f, small, sizeof small);
  EXPECT_STREQ(small, "1:2:");  // cut, terminated
}

// The info window asks its timeline for the film and mouse times. It asks the clock for the camera
// at the film time (2.5) and draws the two lines at y 2 and y 18 inside a border that covers the
// whole client area. At 0 fps the times come out empty, but the camera name is still shown.
TEST_F(InfoWindowsTest, TheInformationWindowShowsTheFilmTimeItsCameraAndTheMouseTime) {
  OwnerWindow owner;
  ASSERT_TRUE(owner.Create(nullptr, "timeline", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
  CZozurInfoWnd info;
  ASSERT_TRUE(info.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 180, 40), &owner, 7));
  owner.currentTime = 2.5f;
  owner.mouseTime = 3.0f;
  clock.camera = "Cam1";
  struct Case {
    int fps;
    std::vector<std::string> texts;
  } cases[] = {
      {30, {"TextOut(2,2,\"Film: 0:0:2:15F(Cam1)\")", "TextOut(2,18,\"Mouse: 0:0:3:0F\")"}},
      {0, {"TextOut(2,2,\"Film: (Cam1)\")", "TextOut(2,18,\"Mouse: \")"}},
  };
  for (const Case& c : cases) {
    clock.frameRate = c.fps;
    const std::vector<std::string> lines = driver.Paint(&info);
    EXPECT_EQ(Only(lines, {"TextOut"}), c.texts) << c.fps;
    EXPECT_EQ(Only(lines, {"Rectangle"}), std::vector<std::string>{"Rectangle(0,0,180,40)"});
    EXPECT_EQ(clock.askedTime, 2.5f);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SelectObject(font Arial,-10,400)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SelectObject(brush #FAFAFA)"), lines.end());
  }
  // Without a timeline around it nothing is drawn.
  CZozurInfoWnd lone;
  ASSERT_TRUE(lone.Create(nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 180, 40), nullptr, 0));
  EXPECT_TRUE(driver.Paint(&lone).empty());
}

// The description is drawn into the client area inset by 2 on each side, with a transparent
// background that is set back to opaque afterwards. A GDI object count of zero after the paint
// shows that every brush it made was released.
TEST_F(InfoWindowsTest, TheKeyDescriptionWrapsItsTextInsideTheBorder) {
  CZozurKeyDescrWnd description;
  EXPECT_TRUE(description.m_description.empty());
  ASSERT_TRUE(description.Create(nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 30), nullptr, 0));
  description.m_description = "Camera key at frame 12";
  const std::vector<std::string> lines = driver.Paint(&description);
  EXPECT_EQ(Only(lines, {"Rectangle", "SetBkMode", "DrawText"}),
            (std::vector<std::string>{"Rectangle(0,0,100,30)", "SetBkMode(TRANSPARENT)",
                                      "DrawText(\"Camera key at frame 12\",2,2,98,28,16)", "SetBkMode(OPAQUE)"}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SelectObject(brush #C8FFFF)"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "SelectObject(stock black pen)"), lines.end());
  EXPECT_EQ(headless::GdiObjectCount(), 0);
}

}  // namespace
}  // namespace controls_test
