// Keyboard navigation of the mode base, recorded by the test editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/tests/fakes.h"

using editorhost::EditorHost;
using editorhost::HostCall;
using testfakes::Mode;
using testfakes::Owner;

namespace {

// The calls after the camera look-up, as "op(args)".
std::vector<std::string> Actions(const EditorHost& host) {
  std::vector<std::string> out;
  for (const HostCall& call : host.calls) {
    const std::string& op = call.op;
    if (op == "IEditorApp::FilterViewKey" || op == "IEngineCore::GetScene" ||
        op == "IEngineScene::GetCameras" || op == "IEngineCameraManager::GetViewCamera" ||
        op.rfind("IEditorApp::Is", 0) == 0)
      continue;
    // Everything up to and including the first "::" is cut, so a recorded "IEditorApp::PanCamera"
    // with args "1,1,0" becomes "PanCamera(1,1,0)"; the filter above keeps the per-key camera
    // look-up and state queries out of the list.
    out.push_back(op.substr(op.find("::") + 2) + "(" + call.args + ")");
  }
  return out;
}

class ModeBaseTest : public ::testing::Test {
 protected:
  // Runs before each test, giving the owner id 3 and the host's scene, so the keys below find the
  // host's cameras.
  void SetUp() override { owner.AttachHost(&host, 3, &host.scene()); }
  int Key(int view, unsigned code, unsigned count) {
    // Clearing first leaves only this one key's calls in the records the tests check.
    host.ClearRecords();
    return mode.OnKeyCommand(view, code, count);
  }
  EditorHost host;
  Owner owner;
  // Built from the owner, so it must be declared after it: members are initialised in declaration
  // order.
  Mode mode{owner};
};

TEST_F(ModeBaseTest, CodeTable) {
  struct Row {
    unsigned code;
    std::string action;
  };
  // Each code from 108 to 121 maps to one camera action followed by a redraw, with view 1 as the
  // action's first argument.
  const std::vector<Row> rows = {
      {108, "PanCamera(1,1,0)"},  {109, "PanCamera(1,1,1)"},     {110, "PanCamera(1,0,1)"},
      {111, "PanCamera(1,-1,1)"}, {112, "PanCamera(1,-1,0)"},    {113, "PanCamera(1,-1,-1)"},
      {114, "PanCamera(1,0,-1)"}, {115, "PanCamera(1,1,-1)"},    {116, "SetViewFlag(1,0)"},
      {117, "SetViewFlag(1,1)"},  {118, "MoveViewCamera(1,10)"}, {119, "MoveViewCamera(1,-10)"},
      {120, "DollyView(1,-20)"},  {121, "DollyView(1,20)"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Key(1, row.code, 7), 0) << row.code;  // pan and dolly ignore the count
    EXPECT_EQ(Actions(host), (std::vector<std::string>{row.action, "RedrawViews()"})) << row.code;
  }
  // Code 107 has no action of its own and, with no rotation keys held, records nothing.
  EXPECT_EQ(Key(1, 107, 1), 0);
  EXPECT_TRUE(Actions(host).empty());
}

TEST_F(ModeBaseTest, FilterConsumesTheKeyEvenWithRotationKeysDown) {
  host.keyRotation = true;
  host.yawPos = host.pitchNeg = true;
  // The filter accepts only the word the mode passes for this key, so returning true makes
  // OnKeyCommand return 1 and stop before any rotation key is read.
  host.filterViewKey = [](int, unsigned word) { return word == 0x4300; };
  EXPECT_EQ(Key(0, 112, 5), 1);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].op, "IEditorApp::FilterViewKey");
  EXPECT_EQ(host.calls[0].args, "0,0x4300");
}

TEST_F(ModeBaseTest, RotationKeysTurnFirstForEveryCode) {
  host.keyRotation = true;
  host.yawPos = true;
  // The rotation step is ten times the count: count 5 gives a yaw of 50, applied and the camera
  // updated before the code's own pan.
  EXPECT_EQ(Key(2, 112, 5), 0);
  EXPECT_EQ(Actions(host), (std::vector<std::string>{"RotateViewYaw(2,50)", "UpdateViewCamera(2)",
                                                     "PanCamera(2,-1,0)", "RedrawViews()"}));
  EXPECT_FLOAT_EQ(host.scene().Camera(2)->yaw, 50.0f);

  host.yawPos = false;
  host.yawNeg = host.pitchNeg = host.pitchPos = true;
  // With code 107 only the held keys act: three keys give three turns of 30 each, in yaw,
  // pitch-down, pitch-up order, then a single camera update.
  Key(0, 107, 3);
  EXPECT_EQ(Actions(host), (std::vector<std::string>{"RotateViewYaw(0,-30)", "RotateViewPitch(0,-30,0,0)",
                                                     "RotateViewPitch(0,30,0,0)", "UpdateViewCamera(0)"}));
  // A huge repeat count stays a positive step.
  host.yawNeg = host.pitchNeg = host.pitchPos = false;
  host.yawPos = true;
  // 0x80000000 times ten is 21474836480, printed as 2.14748e+10, so the count is never read as a
  // negative int.
  Key(0, 107, 0x80000000u);
  EXPECT_EQ(Actions(host)[0], "RotateViewYaw(0,2.14748e+10)");
}

TEST_F(ModeBaseTest, ViewWithoutCameraAndDroppedHost) {
  // A view with no camera, here 4 and -1, returns 0 and records no action.
  EXPECT_EQ(Key(4, 112, 1), 0);  // views 0-3 have cameras
  EXPECT_TRUE(Actions(host).empty());
  EXPECT_EQ(Key(-1, 108, 1), 0);
  EXPECT_TRUE(Actions(host).empty());
  owner.DropHostPointers();
  // With the host pointers dropped, the mode makes no host call at all, not even the camera
  // look-up.
  EXPECT_EQ(Key(0, 108, 1), 0);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ModeBaseTest, InitializeMeWithoutCoreSkipsTheScene) {
  Owner other;
  other.AttachHost(&host, 65, nullptr);
  // The id lands in the high byte: 65 is 0x41, giving 0x4100.
  EXPECT_EQ(other.GetIdWord(), 0x4100u);
  EXPECT_EQ(other.GetScene(), nullptr);
  Mode otherMode(other);
  host.ClearRecords();
  // Without a core there is no scene to look cameras up in, so the key returns 0 without calling
  // the host.
  EXPECT_EQ(otherMode.OnKeyCommand(0, 108, 1), 0);
  EXPECT_TRUE(host.calls.empty());
}

}  // namespace
