// The viewer on the sample data: start-up choices (data folder, model path),
// failures shown at exit, input, and frames on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/base/cpu.h"
#include "engine/model/file3da.h"
#include "engine/model/file3da_mgr.h"
#include "engine/model/image3da.h"
#include "engine/model/testing/hostile_models.h"
#include "engine/model/testing/test3da_writer.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/viewer/viewer_frame.h"
#include "engine/viewer/tests/viewer_test.h"
#include "platform/d3d9soft/soft.h"
#include "testkit/d3d9_record.h"
#include "testkit/d3d9_soft.h"
#include "testkit/testkit.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/reset.h"

namespace {

namespace fs = std::filesystem;

// A path with '\\' for '/'.
std::string Windows(const std::string& path) {
  // Works on a copy, so the caller's string is untouched; "/tmp/run/x" becomes "\tmp\run\x".
  std::string out = path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

using viewer_testing::ViewerAppTest;

// A fresh ViewerFrame_c, before any message or start-up, must hold the defaults the key and mouse
// tests below start from.
TEST_F(ViewerAppTest, FieldsStartAsTheViewerNeedsThem) {
  ViewerFrame_c frame;
  // Identity rotation with the position in row 3, so the camera starts at y 100, z 250 looking
  // along its own axes.
  const float camera[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 100, 250, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(frame.m_mCamera.m[r][c], camera[r][c]);
  EXPECT_EQ(frame.m_fFov, 70.0f);
  EXPECT_EQ(frame.m_fRate, 30.0f);
  EXPECT_TRUE(frame.m_bLighting);
  EXPECT_FALSE(frame.m_bPaused || frame.m_bShowNormals || frame.m_bShowBoxes || frame.m_bShowHelpers);
  // m_bReady is unsigned and stays 0 until start-up completes.
  EXPECT_EQ(frame.m_bReady, 0u);
}

// Each row: the state before, the characters typed, the state expected.
TEST_F(ViewerAppTest, KeysChangeTheirFieldsWithinTheirLimits) {
  // One row of the table: `before` adjusts the fresh frame after the globals are reset, `keys` are
  // sent one WM_CHAR each, and `expect` checks the result.
  struct Case {
    const char* name;
    std::function<void(ViewerFrame_c&)> before;
    const char* keys;
    std::function<void(const ViewerFrame_c&)> expect;
  } cases[] = {
      {"f at the last index", [](ViewerFrame_c&) { g_iViewerFovIndex = 8; }, "f",
       [](const ViewerFrame_c& f) { EXPECT_EQ(g_iViewerFovIndex, 8); EXPECT_EQ(f.m_fFov, 90.0f); }},
      {"F at the first index", [](ViewerFrame_c&) { g_iViewerFovIndex = 0; }, "F",
       [](const ViewerFrame_c& f) { EXPECT_EQ(g_iViewerFovIndex, 0); EXPECT_EQ(f.m_fFov, 10.0f); }},
      {"f then F then F", [](ViewerFrame_c&) {}, "fFF",
       [](const ViewerFrame_c& f) { EXPECT_EQ(g_iViewerFovIndex, 5); EXPECT_EQ(f.m_fFov, 60.0f); }},
      {"9 twelve times", [](ViewerFrame_c&) {}, "999999999999",
       [](const ViewerFrame_c&) { EXPECT_EQ(g_fViewerMoveStep, -1.0f); }},
      {"a negative step reverses w", [](ViewerFrame_c&) { g_fViewerMoveStep = -1.0f; }, "w",
       [](const ViewerFrame_c& f) { EXPECT_EQ(f.m_mCamera.m[3][2], 251.0f); }},
      {"w s a d and 0", [](ViewerFrame_c&) {}, "wwWs0ad",
       [](const ViewerFrame_c& f) {
         // 240 = 250 − 5 − 5 − 5 + 5 if w and W each move 5 forward and s moves 5 back, all before
         // '0' changes the step.
         EXPECT_EQ(f.m_mCamera.m[3][2], 240.0f);
         // The a and d moves cancel, so x returns to 0.
         EXPECT_EQ(f.m_mCamera.m[3][0], 0.0f);
         // After '0' the step is 5.5 rather than the 5 the loop sets.
         EXPECT_EQ(g_fViewerMoveStep, 5.5f);
       }},
      {"lod down at 0", [](ViewerFrame_c&) {}, ",<",
       [](const ViewerFrame_c& f) { EXPECT_EQ(f.m_iLod, 0); }},
      {"lod up to 3", [](ViewerFrame_c&) {}, "..>>.,",
       [](const ViewerFrame_c& f) { EXPECT_EQ(f.m_iLod, 2); }},
      {"rate with normals off", [](ViewerFrame_c& f) { f.m_fRate = 89.0f; }, "++=",
       [](const ViewerFrame_c& f) { EXPECT_EQ(f.m_fRate, 90.0f); }},
      {"rate down to 0", [](ViewerFrame_c& f) { f.m_fRate = 1.0f; }, "-_",
       [](const ViewerFrame_c& f) { EXPECT_EQ(f.m_fRate, 0.0f); }},
      {"+ with normals on", [](ViewerFrame_c&) {}, "1+-",
       [](const ViewerFrame_c& f) { EXPECT_TRUE(f.m_bShowNormals); EXPECT_EQ(f.m_fRate, 30.0f); }},
      {"p then [", [](ViewerFrame_c&) {}, "p[",
       [](const ViewerFrame_c& f) { EXPECT_TRUE(f.m_bPaused); EXPECT_EQ(f.m_fAnimTime, -1.0f); }},
      {"[ and ] while running", [](ViewerFrame_c&) {}, "[]]",
       [](const ViewerFrame_c& f) { EXPECT_EQ(f.m_fAnimTime, 0.0f); }},
      {"toggles", [](ViewerFrame_c&) {}, "23bBBlpp",
       [](const ViewerFrame_c& f) {
         // b, B and B toggle boxes three times, leaving them on; the two p presses cancel, and 'l'
         // turns lighting off.
         EXPECT_TRUE(f.m_bShowHelpers && f.m_bWireframe && f.m_bShowBoxes);
         // '1' was not typed, so normals stay off; lighting is off from the single 'l'.
         EXPECT_FALSE(f.m_bLighting || f.m_bPaused || f.m_bShowNormals);
       }},
      {"characters without an action", [](ViewerFrame_c&) {}, "LPxq",
       [](const ViewerFrame_c& f) { EXPECT_TRUE(f.m_bLighting); EXPECT_FALSE(f.m_bPaused); }},
  };
  // The expected FOV values fit 10 degrees per index above 10: index 0 gives 10, 5 gives 60, 6
  // gives the default 70, 8 gives 90.
  for (const Case& c : cases) {
    // Names the failing row in any failure message, since all rows share one test.
    SCOPED_TRACE(c.name);
    // The FOV index and move step are globals shared by every frame, so each row resets them;
    // otherwise a row would start from the previous row's keys.
    g_iViewerFovIndex = 6;
    g_fViewerMoveStep = 5.0f;
    // A new frame per row keeps camera, LOD, rate and toggles from leaking between rows.
    ViewerFrame_c frame;
    c.before(frame);
    for (const char* key = c.keys; *key; ++key)
      EXPECT_EQ(frame.WindowProc(nullptr, WM_CHAR, static_cast<unsigned char>(*key), 0), 0);
    // "lod up to 3" expects 2 because four raises stop at 3 and the final ',' lowers it once.
    c.expect(frame);
  }
}

// The expectations fit a centre of (400, 300) and 0.25 degrees per pixel: 4 pixels right gives yaw
// 1.
TEST_F(ViewerAppTest, MouseTurnsAndTheWheelMoves) {
  ViewerFrame_c frame;
  frame.WindowProc(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(404, 300));
  // FLOAT_EQ because yaw is the product of a pixel delta and a scale, not a literal.
  EXPECT_FLOAT_EQ(frame.m_fYaw, 1.0f);
  EXPECT_EQ(frame.m_fPitch, 0.0f);
  // Rx(0) x Ry(1 degree), in the quaternion's radians; the position kept.
  const float angle = 0.017453279f;
  // Pitch is still 0, so only the yaw rotation about y shows in the x and z columns.
  EXPECT_NEAR(frame.m_mCamera.m[0][0], std::cos(angle), 1e-6);
  // fabs leaves the sign of the sine to the handedness of the rotation.
  EXPECT_NEAR(std::fabs(frame.m_mCamera.m[0][2]), std::sin(angle), 1e-6);
  // A rotation about y alone leaves the y axis at 1.
  EXPECT_EQ(frame.m_mCamera.m[1][1], 1.0f);
  // Turning changes only the rotation rows; the position row stays at (0, 100, 250).
  EXPECT_EQ(frame.m_mCamera.m[3][1], 100.0f);
  EXPECT_EQ(frame.m_mCamera.m[3][2], 250.0f);

  // 400 pixels down is 100 degrees at 0.25 per pixel, clamped to 90.
  frame.WindowProc(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(400, 700));
  // Pitch never passes 90.
  EXPECT_EQ(frame.m_fPitch, 90.0f);
  // 300 pixels up is −75 degrees: 90 − 75 = 15.
  frame.WindowProc(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(400, 0));
  EXPECT_EQ(frame.m_fPitch, 15.0f);

  // The echo of re-centring changes nothing.
  const Matrix4 before = frame.m_mCamera;
  // A move to the centre itself adds nothing: a zero delta leaves yaw and the whole matrix bit for
  // bit as before.
  frame.WindowProc(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(400, 300));
  EXPECT_EQ(frame.m_fYaw, 1.0f);
  // memcmp compares every float exactly, so even a rebuilt but equal matrix with rounding drift
  // would fail.
  EXPECT_EQ(std::memcmp(&before, &frame.m_mCamera, sizeof before), 0);

  // One notch forward: 30 units against row 2.
  EXPECT_EQ(frame.WindowProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0), 0);
  // 120 is one wheel notch; the position moves 30 units against the camera's row-2 axis of the
  // matrix kept before.
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(frame.m_mCamera.m[3][c], before.m[3][c] - 30.0f * before.m[2][c]);
  // MAKEWPARAM takes a WORD, so −120 is passed as its 16-bit two's complement in the high word.
  frame.WindowProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  // A notch back undoes the notch forward, within float rounding.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(frame.m_mCamera.m[3][c], before.m[3][c], 1e-4);
}

// The r_init.scr case expects an empty result even with a registry value set, so the working
// folder wins over the registry.
TEST_F(ViewerAppTest, DataDirectoryComesFromTheWorkingFolderOrTheRegistry) {
  // 2000 characters is longer than the 1024-byte buffer, so the value cannot be copied whole.
  const std::string longValue(2000, 'x');
  struct Case {
    const char* name;
    bool initHere;
    const char* value;  // null: no key
    std::string expect;
  } cases[] = {
      {"r_init.scr here", true, "/elsewhere", ""},
      {"registry value", false, "/data/movanto", "/data/movanto"},
      {"missing key", false, nullptr, ""},
      {"value too long: not used", false, longValue.c_str(), ""},
  };
  // Each row rebuilds registry and r_init.scr state from scratch, since both persist between rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears any value left by the previous row, so "missing key" really has no key.
    headless::ClearRegistry();
    if (c.value) headless::SetRegistryString(HKEY_CURRENT_USER, "movanto_2", nullptr, c.value);
    if (!c.initHere) std::remove(Path("r_init.scr").c_str());
    if (c.initHere) testkit::WriteFile(Path("r_init.scr"), "");
    char out[1024];
    // Filling with '?' leaves no terminator in the buffer, so an empty expected result passes only
    // if the call writes its own terminator.
    std::memset(out, '?', sizeof out);
    // An empty result means no data folder was taken from the registry: either r_init.scr is
    // present or the value is missing or too long.
    ViewerDataDirectory(out, sizeof out);
    EXPECT_EQ(std::string(out), c.expect);
  }
}

// Relative paths are joined to the working folder; quotes are stripped, even an unclosed one;
// slashes become backslashes on drive C:.
TEST_F(ViewerAppTest, ModelPathIsTheCommandLineMadeAbsolute) {
  // 301 characters, more than MAX_PATH (260) can hold.
  const std::string tooLong = "/" + std::string(300, 'm');
  // The working folder in the expected form: drive C: and backslashes.
  const std::string here = "C:" + Windows(dir());
  struct Case {
    const char* commandLine;
    std::string expect;
  } cases[] = {
      {"models/arm.3da", here + "\\models\\arm.3da"},
      {"\"/my models/arm.3da\"", "C:\\my models\\arm.3da"},
      {"\"/open quote.3da", "C:\\open quote.3da"},
      {"\"", ""},
      {"", ""},
      {tooLong.c_str(), tooLong.substr(0, MAX_PATH - 1)},
  };
  // "\"" alone and "" both give an empty path; the long path is kept as typed and cut to 259
  // characters, leaving room for the terminator.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    char out[MAX_PATH];
    ViewerModelPath(c.commandLine, out);
    EXPECT_EQ(std::string(out), c.expect);
  }
}

// The model is named relative to where the program started, the data
// folder comes from the registry; the model opens on disk by its full path.
TEST_F(ViewerAppTest, RelativeModelResolvesAgainstTheStartFolder) {
  // The model sits under "start", which is not the data folder, so a path resolved against the
  // wrong folder would fail to open.
  fs::create_directory(Path("start"));
  fs::create_directory(Path("start/mine"));
  fs::copy_file(Path("models/arm.3da"), Path("start/mine/arm.3da"));
  // Without r_init.scr in the working folder the data folder comes from the registry value set
  // below.
  std::remove(Path("r_init.scr").c_str());
  ASSERT_TRUE(testkit::CopySampleData(Path("store")));
  headless::SetRegistryString(HKEY_CURRENT_USER, "movanto_2", nullptr, Path("store"));
  // The program starts in "start"; the relative command line "mine/arm.3da" resolves against it.
  ASSERT_TRUE(SetCurrentDirectoryA(Path("start").c_str()));
  testkit::ClearDebugOutput();

  // Start switches into the data folder, so the model path must already be absolute.
  ViewerFrame_c* frame = Start("mine/arm.3da");
  ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
  ASSERT_NE(frame->m_pModel, nullptr);
  EXPECT_EQ(frame->m_bReady, 1u);
  // The working folder has moved to the data folder after start-up.
  EXPECT_EQ(fs::current_path(), fs::path(Path("store")));
  // The requested model loaded; it was not replaced by the default.
  EXPECT_NE(frame->m_pModel, g_File3DAMgr.DefaultModel());
  EXPECT_EQ(frame->m_pModel->Entities().size(), 4u);
  // Streams are readable by default; the last test flips this to force a lock failure.
  EXPECT_EQ(g_pRenderer->m_bWriteOnlyStreams, 0);
  // The helper node "Tip" is named in the debug output.
  EXPECT_NE(testkit::DebugOutput().find("Helper: Tip   pos: ("), std::string::npos) << testkit::DebugOutput();
  // Close releases the renderer and every Direct3D object checked next.
  Close();
  EXPECT_EQ(g_pRenderer, nullptr);
  EXPECT_TRUE(testkit::D3D9Clean());
}

// A model replaced by the default one is named on standard error, with the
// default model and the log that gives the reason; a model that loads is not.
TEST_F(ViewerAppTest, ReplacedModelIsNamedOnStandardError) {
  // The unquoted and quoted forms of the missing model must produce the same message, naming the
  // path without quotes.
  struct Case {
    const char* commandLine;
    bool replaced;
  } cases[] = {{"models/missing.3da", true}, {"\"models/missing.3da\"", true}, {"models/tank.3da", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    Arrange();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(c.commandLine), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The crash.log path is normalised the same way the message writes it, so the whole line can
    // be matched.
    const std::string line = "Movanto: cannot load models/missing.3da, showing models/cube.3da (see " +
                             fs::path(Path("crash.log")).lexically_normal().string() + ")\n";
    EXPECT_EQ(errors.find(line) != std::string::npos, c.replaced) << errors;
    // The generic prefix must also be absent for the loadable model, so no other "cannot load"
    // line appears.
    EXPECT_EQ(errors.find("Movanto: cannot load") != std::string::npos, c.replaced) << errors;
  }
}

// The pack "test.pak" in the data folder: mounted when it is a ZIP archive;
// one log line naming it when it is there and is none; nothing without it.
TEST_F(ViewerAppTest, ADamagedPackIsNamedOnceInTheLog) {
  // Counts how often "test.pak" appears in the log lines this run adds.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    size_t lines;
  } cases[] = {
      {"no pack", [] {}, 0},
      {"damaged pack", [this] { testkit::WriteFile(Path("test.pak"), "PK\x03\x04 cut short"); }, 1},
      {"a folder of that name", [this] { fs::create_directory(Path("test.pak")); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange();
    // Removes whatever file or folder the previous row named test.pak, before this row's arrange.
    fs::remove_all(Path("test.pak"));
    c.arrange();
    // The log file may be open from an earlier run: only what this run adds.
    const size_t before = testkit::PathExists(Path("crash.log")) ? testkit::ReadFile(Path("crash.log")).size() : 0;
    EXPECT_EQ(Run("models/tank.3da"), 0);
    const std::string log = testkit::ReadFile(Path("crash.log")).substr(before);
    size_t lines = 0;
    // Counts occurrences, searching from one past each hit; a single line naming the pack twice
    // would count 2.
    for (size_t at = log.find("test.pak"); at != std::string::npos; at = log.find("test.pak", at + 1)) ++lines;
    EXPECT_EQ(lines, c.lines) << log;
    // The one line must also give the reason: the pack is not a readable ZIP archive.
    if (c.lines) {
      EXPECT_NE(log.find("[MainFrame_c::OnCreate] test.pak not added: it is not a readable ZIP archive\r\n"),
                std::string::npos);
    }
  }
}

// Each row runs the whole program and expects exit status 0, either silently or with exactly one
// message box holding the failure text.
TEST_F(ViewerAppTest, StartUpFailuresShowTheirTextAtExit) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* commandLine;
    std::string box;  // empty: none
  } cases[] = {
      {"sample model", [] {}, "models/tank.3da", ""},
      {"missing model with a default", [] {}, "models/missing.3da", ""},
      {"empty command line with a default", [] {}, "", ""},
      {"missing model and no default",
       [this] { testkit::WriteFile(Path("r_init.scr"), "!MonitorTextures(s)\nMonitorTextures(\"textures\")\n"); },
       "models/missing.3da", "[MainFrame_c::OnCreate] Cant load file [C:" + Windows(dir()) + "\\models\\missing.3da]"},
      {"default model missing",
       [this] { testkit::WriteFile(Path("r_init.scr"), "!DefaultModel(s)\nDefaultModel(\"models/gone.3da\")\n"); },
       "models/tank.3da", "CD3DRenderer::Initialize(..): cannot inititalize renderer: no default model 'models/gone.3da'!"},
      {"no r_init.scr and no registry value", [this] { std::remove(Path("r_init.scr").c_str()); std::remove(Path("r_device.scr").c_str()); },
       "models/tank.3da", "CD3DRenderer::SetupDeviceInformation(..): No device config file: r_device.scr"},
      {"no varlist", [this] { fs::remove_all(Path("data")); }, "models/tank.3da", ""},
      {"no Direct3D 9", [] { headless::UnregisterModule("d3d9.dll"); }, "models/tank.3da",
       "MainFrame_c::WindowProc::OnCreate: Unknown error!"},
      {"CreateDevice fails",
       [] {
         // The recording device makes CreateDevice fail with D3DERR_NOTAVAILABLE; this is added
         // after Arrange, so it is in force during Run.
         d3d9record::Fault fault;
         fault.method = "CreateDevice";
         fault.result = D3DERR_NOTAVAILABLE;
         d3d9record::CurrentConfig().faults.push_back(fault);
       },
       "models/tank.3da", "MainFrame_c::WindowProc::OnCreate: Unknown error!"},
  };
  // The cleanup checks apply to every row, success or failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange();
    // Runs after Arrange so the row's changes to files, registry or device are not overwritten.
    c.arrange();
    EXPECT_EQ(Run(c.commandLine), 0);
    if (c.box.empty()) {
      // The streamed text is evaluated only when the check fails, and then the list is non-empty,
      // so [0] exists.
      EXPECT_TRUE(headless::MessageBoxes().empty()) << headless::MessageBoxes()[0].text;
    } else {
      ASSERT_EQ(headless::MessageBoxes().size(), 1u);
      EXPECT_EQ(headless::MessageBoxes()[0].text, c.box);
    }
    // Whatever the failure, the renderer is released, no Direct3D object remains, and no model
    // stays loaded.
    EXPECT_EQ(g_pRenderer, nullptr);
    EXPECT_TRUE(testkit::D3D9Clean());
    EXPECT_TRUE(g_File3DAMgr.Models().empty());
  }
}

// Models whose vertex counts no buffer can hold: the run shows the default
// model, or ends with the load's text; the status is 0 and nothing is left.
TEST_F(ViewerAppTest, HostileVertexCountsGiveTheDefaultModelOrTheErrorText) {
  // Each hostile model comes with its material, an optional shader and its 3da data, all written
  // to the test folder.
  for (const HostileModel& m : HostileModels()) {
    SCOPED_TRACE(m.what);
    Arrange();
    testkit::WriteFile(Path(m.materialName), m.materialText);
    if (!m.shaderName.empty()) testkit::WriteFile(Path(m.shaderName), m.shaderText);
    Test3DAWriter::WriteFile(m.file, Path("models/hostile.3da"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run("models/hostile.3da"), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    // Counts above k3DAMaxSubMeshVertices make the load fall back to the default model, named on
    // standard error; smaller hostile counts end the run with the range error in a message box.
    if (m.vertexCount > k3DAMaxSubMeshVertices) {
      EXPECT_TRUE(headless::MessageBoxes().empty()) << headless::MessageBoxes()[0].text;
      EXPECT_NE(errors.find("Movanto: cannot load models/hostile.3da, showing models/cube.3da"), std::string::npos)
          << errors;
    } else {
      ASSERT_EQ(headless::MessageBoxes().size(), 1u);
      EXPECT_EQ(headless::MessageBoxes()[0].text, "CFile3DA::CreateSurfaces(..): vertex array out of range: positions");
    }
    EXPECT_EQ(g_pRenderer, nullptr);
    EXPECT_TRUE(testkit::D3D9Clean());
    EXPECT_TRUE(g_File3DAMgr.Models().empty());
  }
}

}  // namespace

namespace {

// Frames driven one idle step at a time on the sample data.
class ViewerFramesTest : public ViewerAppTest {
 protected:
  // Calls of `method` since `from`.
  static size_t Count(size_t from, const std::string& method) {
    // Scans the recorded calls from index `from`, adding 1 for each call whose method name
    // matches.
    size_t n = 0;
    const auto& calls = d3d9record::Calls();
    for (size_t i = from; i < calls.size(); ++i) n += calls[i].method == method;
    return n;
  }
};

// The missing model falls back to the default cube, so a frame is drawn without a model of its
// own.
TEST_F(ViewerFramesTest, FirstFrameClearsProjectsAndDrawsTheAxes) {
  ViewerFrame_c* frame = Start("models/missing.3da");  // the default cube
  ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
  // Recording positions before the frame, so only this frame's calls and draws are inspected.
  const size_t from = d3d9record::Calls().size();
  const size_t draws = d3d9record::Draws().size();
  frame->OnPain();

  const auto& calls = d3d9record::Calls();
  std::string clear;
  // Takes only the first Clear of the frame.
  for (size_t i = from; i < calls.size() && clear.empty(); ++i)
    if (calls[i].method == "Clear") clear = calls[i].args;
  // 0x3 is D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER; the colour is the viewer's background, with depth
  // cleared to 1 and stencil to 0.
  EXPECT_EQ(clear, "0, NULL, 0x3, 0xFF333A33, 1, 0");

  const d3d9record::DrawCall* axes = nullptr;
  int lineDraws = 0;
  // Only one line-list draw is expected: the axes, one line per axis.
  for (size_t i = draws; i < d3d9record::Draws().size(); ++i) {
    const d3d9record::DrawCall& draw = d3d9record::Draws()[i];
    if (draw.type != D3DPT_LINELIST) continue;
    ++lineDraws;
    axes = &draw;
  }
  ASSERT_EQ(lineDraws, 1);
  EXPECT_EQ(axes->primitives, 3u);
  const D3DMATRIX projection = axes->state.Transform(D3DTS_PROJECTION);
  // 1.4281 is cot(35°), half the default 70° field of view; 1.9042 is that times 4/3.
  EXPECT_NEAR(projection.m[0][0], 1.4281, 1e-3);
  EXPECT_NEAR(projection.m[1][1], 1.9042, 1e-3);
  const D3DMATRIX view = axes->state.Transform(D3DTS_VIEW);
  // With an identity rotation the view translation is the negated camera position (0, 100, 250).
  EXPECT_NEAR(view.m[3][0], 0.0, 1e-4);
  EXPECT_NEAR(view.m[3][1], -100.0, 1e-4);
  EXPECT_NEAR(view.m[3][2], -250.0, 1e-4);
  EXPECT_EQ(Count(from, "Present"), 1u);
}

// The first frame of the animated sample on the software device: the clear
// colour around the model, the three world axes in their colours, the model
// lit.
TEST_F(ViewerFramesTest, FirstFrameOnTheSoftwareDeviceShowsModelAndAxes) {
  // The software device renders real pixels into the front image, unlike the recording-only
  // default.
  Arrange(d3d9soft::SoftConfig(), true);
  ViewerFrame_c* frame = Start("models/arm.3da");
  ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
  frame->OnPain();
  const d3d9record::Image& picture = d3d9record::FrontImage();
  ASSERT_EQ(picture.width, 800u);
  ASSERT_EQ(picture.height, 600u);
  // All four corners lie outside the model and axes, so they show the clear colour.
  for (const auto& corner : {std::make_pair(0u, 0u), {799u, 0u}, {0u, 599u}, {799u, 599u}})
    EXPECT_EQ(picture.At(corner.first, corner.second), 0xFF333A33u) << corner.first << "," << corner.second;
  size_t red = 0, green = 0, blue = 0, other = 0, bright = 0;
  for (const D3DCOLOR c : picture.pixels) {
    // Alpha is masked off so only the colour channels are compared.
    const D3DCOLOR rgb = c & 0xFFFFFF;
    red += rgb == 0xFF0000;
    green += rgb == 0x00FF00;
    blue += rgb == 0x0000FF;
    // Any pixel that is neither pure axis colour nor background counts as model.
    const bool model = rgb != 0xFF0000 && rgb != 0x00FF00 && rgb != 0x0000FF && rgb != 0x333A33;
    other += model;
    // Bright means any channel at or above 0x80.
    bright += model && ((rgb >> 16 & 0xFF) >= 0x80 || (rgb >> 8 & 0xFF) >= 0x80 || (rgb & 0xFF) >= 0x80);
  }
  // Each axis runs from the origin off the picture (z, towards the camera,
  // leaves it at the bottom after a few dozen pixels); the model covers
  // thousands of pixels.
  EXPECT_GE(red, 100u);
  EXPECT_GE(green, 100u);
  EXPECT_GE(blue, 20u);
  EXPECT_GE(other, 5000u);
  // The faces the camera sees face the light at the origin: the light
  // squares of their checker are bright, not ambient only.
  EXPECT_GE(bright, other / 4);
  // The golden image is found under the source tree named by this environment variable.
  const char* root = std::getenv("TAVISK_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(testkit::MatchesGolden(
      picture, std::string(root) + "/platform/d3d9soft/tests/golden/viewer_first_frame.png"));
  // The software device met no state or call it does not implement.
  EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

// Each sample model, and the default one, fills a fair part of the first
// frame from the start camera: thousands of pixels that are neither the
// clear colour nor an axis; after that frame the log stops growing.
TEST_F(ViewerFramesTest, EverySampleModelFillsTheFirstFrameAndLogsNothingPerFrame) {
  // cube.3da is the default model, so it is covered along with the samples.
  for (const char* model : {"models/cube.3da", "models/tank.3da", "models/arm.3da", "models/skinned.3da",
                            "models/crate.3da", "models/slab.3da"}) {
    SCOPED_TRACE(model);
    Arrange(d3d9soft::SoftConfig(), true);
    ViewerFrame_c* frame = Start(model);
    ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
    ASSERT_NE(frame->m_pModel, nullptr);
    frame->OnPain();
    size_t covered = 0;
    for (const D3DCOLOR c : d3d9record::FrontImage().pixels) {
      const D3DCOLOR rgb = c & 0xFFFFFF;
      // Covered means neither background nor pure axis colour, as in the test above.
      covered += rgb != 0x333A33 && rgb != 0xFF0000 && rgb != 0x00FF00 && rgb != 0x0000FF;
    }
    EXPECT_GE(covered, 5000u);
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    // Log contents after the first frame, the baseline for later frames.
    const std::string afterFirst = testkit::ReadFile(Path("crash.log"));
    EXPECT_NE(afterFirst.find("D3DRenderer: display mode chosen:"), std::string::npos);  // the log is this one
    for (int i = 0; i < 3; ++i) frame->OnPain();
    const std::string log = testkit::ReadFile(Path("crash.log"));
    // Three more frames must add nothing; on failure the first 1000 new bytes are shown, with min
    // guarding against a shrunken log.
    EXPECT_EQ(log.size(), afterFirst.size()) << log.substr(std::min(log.size(), afterFirst.size()), 1000);
    Close();
  }
}

// The rows share one frame, so they are cumulative: on at start, off after one 'l', on again after
// a second.
TEST_F(ViewerFramesTest, LightingKeySwitchesThePointLight) {
  ViewerFrame_c* frame = Start("models/tank.3da");
  ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
  struct Case {
    const char* keys;
    bool lit;
  } cases[] = {{"", true}, {"l", false}, {"l", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    for (const char* key = c.keys; *key; ++key) frame->WindowProc(frame->m_hWnd, WM_CHAR, *key, 0);
    // Positions taken after the keys, so only the frame's own calls are checked.
    const size_t from = d3d9record::Calls().size();
    const size_t firstDraw = d3d9record::Draws().size();
    frame->OnPain();
    EXPECT_EQ(g_pRenderer->m_bLightingEnabled, c.lit);
    // Off, every draw is unlit; on, the lit body is lit and the axes are not.
    size_t litDraws = 0;
    for (size_t i = firstDraw; i < d3d9record::Draws().size(); ++i) {
      const d3d9record::DrawCall& draw = d3d9record::Draws()[i];
      const DWORD lighting = draw.state.RenderState(D3DRS_LIGHTING);
      // Any non-zero lighting state counts as lit.
      litDraws += lighting != FALSE;
      if (draw.type == D3DPT_LINELIST) {
        // The axes are drawn unlit whether lighting is on or off.
        EXPECT_EQ(lighting, DWORD(FALSE));
      }
      if (!c.lit) {
        EXPECT_EQ(draw.state.RenderState(D3DRS_SPECULARENABLE), DWORD(FALSE));
      }
    }
    EXPECT_EQ(litDraws > 0, c.lit) << litDraws;
    EXPECT_EQ(g_pD3DRenderer->m_LightCounts[1], 0);  // the flush clears the table
    bool enabled = false, pointLight = false;
    const auto& calls = d3d9record::Calls();
    for (size_t i = from; i < calls.size(); ++i) {
      // Light index 0 enabled with TRUE.
      if (calls[i].method == "LightEnable" && calls[i].args == "0, 1") enabled = true;
      // Type 1 is D3DLIGHT_POINT; the range 1000 marks the viewer's light.
      if (calls[i].method == "SetLight" && calls[i].args.find("{type 1 ") != std::string::npos &&
          calls[i].args.find(" range 1000 ") != std::string::npos)
        pointLight = true;
    }
    EXPECT_EQ(enabled, c.lit);
    EXPECT_EQ(pointLight, c.lit);
  }
}

// 'b' on the tank: the translucent green boxes show around the model, and
// every lit opaque draw (the model) keeps the viewer's point light, before
// and after the boxes in the flush.
TEST_F(ViewerFramesTest, BoundingBoxesShowGreenAroundTheTankAndKeepItsLight) {
  Arrange(d3d9soft::SoftConfig(), true);
  ViewerFrame_c* frame = Start("models/tank.3da");
  ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
  // Pausing stops the animation, so the two pictures differ only by the boxes.
  frame->WindowProc(frame->m_hWnd, WM_CHAR, 'p', 0);  // one pose for both pictures
  frame->OnPain();
  // Kept by value for comparison after the next frame.
  const d3d9record::Image plain = d3d9record::FrontImage();
  frame->WindowProc(frame->m_hWnd, WM_CHAR, 'b', 0);
  // Only draws of the boxed frame are inspected below.
  const size_t firstDraw = d3d9record::Draws().size();
  frame->OnPain();
  const d3d9record::Image boxed = d3d9record::FrontImage();
  ASSERT_EQ(boxed.pixels.size(), plain.pixels.size());

  // Green where the clear colour was (the boxes enclose the meshes), and
  // the model's own pixels as without the boxes: they write no depth, so
  // the model inside them draws as lit as before.
  size_t greenAround = 0, modelPixels = 0, unchanged = 0;
  for (size_t i = 0; i < plain.pixels.size(); ++i) {
    const D3DCOLOR before = plain.pixels[i] & 0xFFFFFF, after = boxed.pixels[i] & 0xFFFFFF;
    const int r = after >> 16 & 0xFF, g = after >> 8 & 0xFF, b = after & 0xFF;
    // Counted as green when the green channel exceeds both red and blue by more than 0x30.
    if (before == 0x333A33) greenAround += g > r + 0x30 && g > b + 0x30;
    if (before != 0x333A33 && before != 0xFF0000 && before != 0x00FF00 && before != 0x0000FF) {
      ++modelPixels;
      unchanged += after == before;
    }
  }
  EXPECT_GE(greenAround, 1000u);
  EXPECT_GE(modelPixels, 5000u);
  // Integer arithmetic: with 5000 model pixels at least 4750 must be identical.
  EXPECT_GE(unchanged, modelPixels * 95 / 100);
  EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);

  size_t boxes = 0, modelDraws = 0;
  for (size_t i = firstDraw; i < d3d9record::Draws().size(); ++i) {
    const d3d9record::DrawCall& draw = d3d9record::Draws()[i];
    // Axes and unlit draws carry no light to check.
    if (draw.type == D3DPT_LINELIST || !draw.state.RenderState(D3DRS_LIGHTING)) continue;
    const auto light = draw.state.lights.find(0);
    ASSERT_NE(light, draw.state.lights.end());
    // Alpha-blended lit draws are the boxes, which use a directional light; opaque lit draws are
    // the model, which keeps the point light.
    if (draw.state.RenderState(D3DRS_ALPHABLENDENABLE)) {
      ++boxes;
      EXPECT_EQ(light->second.light.Type, D3DLIGHT_DIRECTIONAL) << "box draw " << i;
    } else {
      ++modelDraws;
      EXPECT_EQ(light->second.light.Type, D3DLIGHT_POINT) << "model draw " << i;
    }
  }
  EXPECT_GT(boxes, 0u);
  EXPECT_GT(modelDraws, 0u);
}

TEST_F(ViewerFramesTest, LostDeviceWaitsTenMillisecondsPerStepUntilReset) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  std::string error;
  // Present fails on its fifth call; TestCooperativeLevel reports the device lost on its first and
  // second calls.
  ASSERT_TRUE(d3d9record::ParseFaults("Present 5 DEVICELOST; TestCooperativeLevel 1-2 DEVICELOST", &config.faults,
                                      &error))
      << error;
  Arrange(config);
  ViewerFrame_c* frame = Start("models/tank.3da");
  ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
  // In manual mode the clock advances only when the code waits, so a frame that does not wait
  // shows 0 ns.
  headless::SetClockMode(headless::ClockMode::Manual);
  // Step 5 draws and then loses the device at Present; steps 6 and 7 skip the scene and wait 10 ms
  // each; step 8 resets and draws again.
  for (int step = 1; step <= 9; ++step) {
    SCOPED_TRACE(step);
    const size_t from = d3d9record::Calls().size();
    const int64_t before = headless::ClockNanoseconds();
    frame->OnPain();
    const bool waiting = step == 6 || step == 7;
    EXPECT_EQ(Count(from, "BeginScene"), waiting ? 0u : 1u);
    // 10,000,000 ns is the 10 ms wait.
    EXPECT_EQ(headless::ClockNanoseconds() - before, waiting ? 10000000 : 0);
    EXPECT_EQ(Count(from, "Reset"), step == 8 ? 1u : 0u);
    // The flag is set from the failing Present until the reset succeeds.
    EXPECT_EQ(frame->m_bDeviceLost, step >= 5 && step <= 7);
  }
  EXPECT_EQ(frame->m_uErrorFlag, 0u);
  Close();
  EXPECT_TRUE(testkit::D3D9Clean());
}


// The arm's helper (entity type 3) gets a 0.2-wide box, so the helper display must enlarge it.
TEST_F(ViewerFramesTest, SmallHelperBoxGrowsOnceAndDrawsTwelveEdges) {
  ViewerFrame_c* frame = Start("models/arm.3da");
  ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
  CEntity3DA* tip = nullptr;
  for (const auto& entity : frame->m_pModel->Entities())
    if (entity->type == 3) tip = entity.get();
  ASSERT_NE(tip, nullptr);
  for (int c = 0; c < 3; ++c) {
    tip->boxMin[c] = -0.1f;
    tip->boxMax[c] = 0.1f;
  }
  // '2' turns the helper display on.
  frame->WindowProc(frame->m_hWnd, WM_CHAR, '2', 0);
  // Two frames show the box grows only once: 0.2 + 10 = 10.2 after both, not 20.2 after the
  // second.
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    const size_t draws = d3d9record::Draws().size();
    frame->OnPain();
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(tip->boxMax[c] - tip->boxMin[c], 10.2f);
    UINT lines = 0;
    for (size_t i = draws; i < d3d9record::Draws().size(); ++i)
      if (d3d9record::Draws()[i].type == D3DPT_LINELIST) lines += d3d9record::Draws()[i].primitives;
    // A box has 12 edges, drawn as line-list primitives in addition to the 3 axes.
    EXPECT_EQ(lines, 12u + 3u);  // the box and the axes
  }
}

// An engine exception inside a frame ends the program with its text.
TEST_F(ViewerFramesTest, ExceptionInAFrameBecomesTheErrorText) {
  ViewerFrame_c* frame = Start("models/tank.3da");
  ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
  // Write-only streams cannot be locked for reading, which the normals display needs.
  g_pRenderer->m_bWriteOnlyStreams = 1;  // the normals display cannot read
  frame->WindowProc(frame->m_hWnd, WM_CHAR, '1', 0);
  frame->OnPain();
  // The frame catches the exception and stores its text instead of ending the loop.
  EXPECT_EQ(frame->m_uErrorFlag, 1u);
  EXPECT_STREQ(frame->m_szError, "CSurface::LockSurface(..): cannot lock stream to read. Write only flag set!");
  Close();
  EXPECT_TRUE(testkit::D3D9Clean());
}

}  // namespace
