/*
 * Runs RunMainFrame on the headless Win32 layer with ScriptedFrame, a MainFrame_c whose hooks obey
 * the global g_script and record into g_seen. Each test sets the script, runs, and checks the
 * return value, the hook counts, the window's geometry and styles, and the error boxes. The
 * factory handed to RunMainFrame must set g_pMainFrame. After a run that got a window, the frame
 * is deleted and the pointer set back to null; start-up failures leave it for TearDown to delete.
 * The clock is manual and each OnFrame advances it 10 ms, which makes the timer values exact.
 */
#include "engine/base/main_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testkit/testkit.h"
#include "platform/win32/reset.h"

namespace {

// What a scripted application does and what happened to it.
struct Script {
  bool createResult = true;
  int failFrame = 0;   // OnFrame returns false on this frame (0: never)
  int closeFrame = 0;  // OnFrame posts WM_CLOSE on this frame (0: never)
  bool destroyResult = true;
  const char* destroyError = nullptr;  // SetError text in OnDestroy
  const char* constructorError = nullptr;
  bool fullScreen = false;
  int width = 800, height = 600;
};
Script g_script;

struct Seen {
  int creates = 0, frames = 0, destroys = 0, deleted = 0;
  RECT outer{}, client{};
  DWORD style = 0, exStyle = 0;
  std::string title, commandLine, windowClass;
  float lastTime = 0, lastDelta = 0;
};
Seen g_seen;

class ScriptedFrame : public MainFrame_c {
 public:
  // The size, full-screen flag and title set here are what RunMainFrame creates the window from. A
  // constructor error set here makes the run stop with -1 and show that text.
  ScriptedFrame() {
    if (g_script.constructorError) SetError("%s", g_script.constructorError);
    m_bFullScreen = g_script.fullScreen;
    m_iWidth = g_script.width;
    m_iHeight = g_script.height;
    std::snprintf(m_szTitle, sizeof m_szTitle, "%s", "scripted");
  }
  ~ScriptedFrame() override { ++g_seen.deleted; }
  // Records geometry, styles, title, class name and command line while the window exists. A null
  // command line is recorded as "(null)". Returning false makes the run show the OnCreate box.
  bool OnCreate() override {
    ++g_seen.creates;
    GetWindowRect(GetWindow(), &g_seen.outer);
    GetClientRect(GetWindow(), &g_seen.client);
    g_seen.style = static_cast<DWORD>(GetWindowLongA(GetWindow(), GWL_STYLE));
    g_seen.exStyle = static_cast<DWORD>(GetWindowLongA(GetWindow(), GWL_EXSTYLE));
    char title[64];
    GetWindowTextA(GetWindow(), title, sizeof title);
    g_seen.title = title;
    g_seen.windowClass = headless::WindowClassName(GetWindow());
    g_seen.commandLine = m_szCommandLine ? m_szCommandLine : "(null)";
    return g_script.createResult;
  }
  bool OnFrame() override {
    ++g_seen.frames;
    g_seen.lastTime = m_pTimer->GetTime();
    g_seen.lastDelta = m_pTimer->GetDelta();
    headless::AdvanceClock(10000000);  // 10 ms a frame
    if (g_seen.frames == g_script.failFrame) return false;
    // The posted WM_CLOSE ends the loop once this frame returns, so closeFrame 3 gives exactly
    // three frames.
    if (g_seen.frames == g_script.closeFrame) PostMessageA(GetWindow(), WM_CLOSE, 0, 0);
    return true;
  }
  bool OnDestroy() override {
    ++g_seen.destroys;
    if (g_script.destroyError) SetError("%s", g_script.destroyError);
    return g_script.destroyResult;
  }
};

void ScriptedFactory() { g_pMainFrame = new ScriptedFrame(); }
void NoFrameFactory() {}

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    headless::SetClockMode(headless::ClockMode::Manual);
    g_script = Script();
    g_seen = Seen();
    testing::internal::CaptureStderr();  // the boxes' echo
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    delete g_pMainFrame;  // left behind by the start-up failures
    g_pMainFrame = nullptr;
  }
  int Run(void (*factory)() = ScriptedFactory) {
    // A quoted path containing a space. It is static, so the buffer outlives the call, and the
    // first test expects OnCreate to see it unchanged, quotes included.
    static char commandLine[] = "\"C:\\models\\a b.3da\"";
    return RunMainFrame(factory, GetModuleHandleA(nullptr), commandLine);
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    // Every box must be an error box captioned "Error...". Only the texts are returned, in the
    // order they were shown.
    for (const auto& box : headless::MessageBoxes()) {
      EXPECT_EQ(box.caption, "Error...");
      EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
      out.push_back(box.text);
    }
    return out;
  }
};

// Closing the window is a normal end. The run returns 0 after one create, destroy and delete,
// leaves g_pMainFrame null, and shows no box. The registered class is named "MainFrame_c".
TEST_F(MainFrameTest, ClosedWindowEndsTheRunWithoutABox) {
  g_script.closeFrame = 3;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(g_seen.creates, 1);
  EXPECT_EQ(g_seen.frames, 3);
  EXPECT_EQ(g_seen.destroys, 1);
  EXPECT_EQ(g_seen.deleted, 1);
  EXPECT_EQ(g_pMainFrame, nullptr);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(g_seen.commandLine, "\"C:\\models\\a b.3da\"");
  EXPECT_EQ(g_seen.title, "scripted");
  EXPECT_EQ(g_seen.windowClass, "MainFrame_c");
}

// Each failing hook still ends the run with 0 and exactly one box. Without application text, the
// box names the failing step followed by "Unknown error!". Text set with SetError replaces that
// generic text, even when set in OnDestroy after a failed OnCreate. A constructor error stops the
// run with -1 before any frame.
TEST_F(MainFrameTest, StartAndEndFailuresShowTheirTextOnce) {
  struct Case {
    const char* name;
    Script script;
    int result;
    std::vector<std::string> boxes;
    int frames;
  } cases[] = {
      {"OnCreate false",
       [] {
         Script s;
         s.createResult = false;
         return s;
       }(),
       0,
       {"MainFrame_c::WindowProc::OnCreate: Unknown error!"},
       0},
      {"OnFrame false once",
       [] {
         Script s;
         s.failFrame = 2;
         return s;
       }(),
       0,
       {"MainFrame_c::WindowProc::OnPain: Unknown error!"},
       2},
      {"OnDestroy false",
       [] {
         Script s;
         s.closeFrame = 1;
         s.destroyResult = false;
         return s;
       }(),
       0,
       {"MainFrame_c::WindowProc::OnDestroy: Unknown error!"},
       1},
      {"application text wins",
       [] {
         Script s;
         s.createResult = false;
         s.destroyError = "[App] bad";
         return s;
       }(),
       0,
       {"[App] bad"},
       0},
      {"constructor error",
       [] {
         Script s;
         s.constructorError = "ctor failed";
         return s;
       }(),
       -1,
       {"ctor failed"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case resets the platform, clock and script itself, because the fixture's SetUp ran only
    // once for the whole loop.
    headless::ResetWin32();
    headless::SetClockMode(headless::ClockMode::Manual);
    g_script = c.script;
    g_seen = Seen();
    EXPECT_EQ(Run(), c.result);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(g_seen.frames, c.frames);
    // Only runs that reached the window get OnDestroy and delete the frame.
    if (c.result == 0) {
      EXPECT_EQ(g_seen.destroys, 1);
      EXPECT_EQ(g_seen.deleted, 1);
    }
    // The constructor-error case leaves its frame behind.
    delete g_pMainFrame;
    g_pMainFrame = nullptr;
  }
}

// With no frame from the factory, or with the class name already taken by another class, the run
// returns -1 with a WinMain box and never reaches OnCreate.
TEST_F(MainFrameTest, MissingFrameAndFailedCreateReturnMinusOne) {
  EXPECT_EQ(Run(NoFrameFactory), -1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"WinMain: Can't create MainFramce_c"});
  headless::ClearMessageBoxes();
  WNDCLASSA taken{};
  taken.lpfnWndProc = DefWindowProcA;
  taken.lpszClassName = "MainFrame_c";
  ASSERT_NE(RegisterClassA(&taken), 0);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"WinMain: Can't create window"});
  EXPECT_EQ(g_seen.creates, 0);
}

TEST_F(MainFrameTest, WindowedFrameIsCentredWithItsOuterSize) {
  struct Case {
    int displayWidth, displayHeight;
    RECT outer;
  } cases[] = {
      {1024, 768, {112, 84, 112 + 804, 84 + 623}},
      {640, 480, {0, 0, 804, 623}},  // smaller display: at the edge, not far off-screen
  };
  for (const Case& c : cases) {
    headless::ResetWin32();
    headless::SetClockMode(headless::ClockMode::Manual);
    headless::SetDisplay(c.displayWidth, c.displayHeight, 32);
    g_script.closeFrame = 1;
    g_seen = Seen();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(g_seen.outer.left, c.outer.left);
    EXPECT_EQ(g_seen.outer.top, c.outer.top);
    EXPECT_EQ(g_seen.outer.right, c.outer.right);
    EXPECT_EQ(g_seen.outer.bottom, c.outer.bottom);
  }
  EXPECT_EQ(g_seen.exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
  EXPECT_EQ(g_seen.style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                             WS_CAPTION | WS_SYSMENU));
  // A windowed run leaves the cursor count at 0. Full screen hides the cursor once, giving -1.
  EXPECT_EQ(headless::CursorShowCount(), 0);
}

TEST_F(MainFrameTest, FullScreenFrameIsATopmostPopupWithoutCursor) {
  g_script.fullScreen = true;
  g_script.closeFrame = 1;
  ASSERT_EQ(Run(), 0);
  // In full screen the window sits at the origin with an 800 by 600 client area.
  EXPECT_EQ(g_seen.outer.left, 0);
  EXPECT_EQ(g_seen.outer.right, 800);
  EXPECT_EQ(g_seen.client.bottom, 600);
  EXPECT_EQ(g_seen.exStyle, static_cast<DWORD>(WS_EX_TOPMOST));
  EXPECT_EQ(headless::CursorShowCount(), -1);
}

TEST_F(MainFrameTest, TimerAdvancesOncePerIdleStep) {
  g_script.closeFrame = 4;
  // Each OnFrame reads the timer before advancing the clock by 10 ms. The fourth frame therefore
  // sees 30 ms since the start and 10 ms since the third frame.
  ASSERT_EQ(Run(), 0);
  // Frames 1..4 at 0, 10, 20, 30 ms after start.
  EXPECT_NEAR(g_seen.lastTime, 0.030f, 1e-6);
  EXPECT_NEAR(g_seen.lastDelta, 0.010f, 1e-6);
}

// The base class defaults to 640 by 480 at 16 bits, and all three of its hooks return false.
// SetError cuts a 600-character message to 511 characters and raises the error flag.
TEST_F(MainFrameTest, DefaultsAndBoundedErrorText) {
  MainFrame_c frame;
  EXPECT_EQ(frame.m_iWidth, 640);
  EXPECT_EQ(frame.m_iHeight, 480);
  EXPECT_EQ(frame.m_iBpp, 16);
  EXPECT_STREQ(frame.m_szTitle, "default name");
  EXPECT_EQ(frame.m_uErrorFlag, 0u);
  EXPECT_NE(frame.m_pTimer, nullptr);
  EXPECT_FALSE(frame.OnCreate());
  EXPECT_FALSE(frame.OnFrame());
  EXPECT_FALSE(frame.OnDestroy());
  const std::string longText(600, 'e');
  frame.SetError("%s", longText.c_str());
  EXPECT_EQ(std::strlen(frame.m_szError), 511u);
  EXPECT_EQ(frame.m_uErrorFlag, 1u);
  frame.m_uErrorFlag = 0;  // no box when it goes
}

// A window whose class uses StaticWindowProc, with no frame attached, gets default handling.
// Creation keeps the four-character text, and WM_CLOSE destroys the window.
TEST_F(MainFrameTest, WindowProcedureWithoutFrameUsesTheDefault) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = MainFrame_c::StaticWindowProc;
  wc.lpszClassName = "Orphan";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window =
      CreateWindowExA(0, "Orphan", "text", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetWindowTextLengthA(window), 4);
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
