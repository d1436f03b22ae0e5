/*
 * The viewer's main window: it finds the data folder and the model named on the command line, then
 * OnCreate brings up the file sources, renderer, variable scripts and model. Each Frame draws the
 * model at its animation time, adds the enabled overlays and the world axes as debug lines, and
 * presents. Keys and the mouse change a row-vector camera matrix (position in row 3) and flags
 * that Frame reads. The field-of-view index and move step are globals, so they outlast a frame
 * within one process. OnDestroy releases the model, scripts and renderer.
 */
#include "engine/viewer/viewer_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/var_mgr.h"
#include "engine/model/drawn_vertices.h"
#include "engine/model/file3da.h"
#include "engine/model/file3da_mgr.h"
#include "engine/model/image3da.h"
#include "engine/renderer/debug_draw.h"
#include "engine/renderer/light.h"
#include "engine/renderer/renderer_d3d.h"
#include "platform/filesystem/filesystem.h"
#include "platform/win32/process.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"
#include "shared/math/quaternion.h"

// Field-of-view angles in degrees, picked by g_iViewerFovIndex; OnChar keeps the index within
// 0..g_iViewerFovCount-1, and index 6 gives 70 degrees.
float g_ViewerFovTable[9] = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f};
int g_iViewerFovCount = 9;
int g_iViewerFovIndex = 6;
// World units moved per w/a/s/d press; '0' and '9' change it by 0.5 per press.
float g_fViewerMoveStep = 5.0f;

namespace {

// The cursor is kept at this client point; mouse moves are measured from it.
constexpr int kCentreX = 400;
constexpr int kCentreY = 300;
// A cursor 4 pixels off the centre turns the view by 1 degree.
constexpr float kDegreesPerPixel = 0.25f;
constexpr float kRadiansPerDegree = 0.017453279f;
constexpr int kModelObjectId = 10;
const char kPackFile[] = "test.pak";

const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// p × m (row vector, with translation).
void TransformPoint(const Matrix4& m, const float* p, float* out) {
  // Example: with the identity rotation and row 3 at (0, 100, 250), the point (1, 2, 3) maps to
  // (1, 102, 253).
  for (int c = 0; c < 3; ++c) out[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
}

// Moves row 3 of `m` by `scale` × row `row`.
void MoveAlongRow(Matrix4* m, int row, float scale) {
  // Rows 0 and 2 are the camera's x and z axes in world space, so from the start camera 'w' (scale
  // -5) moves z from 250 to 245, toward the origin.
  for (int c = 0; c < 3; ++c) m->m[3][c] += scale * m->m[row][c];
}

void CentreCursor(HWND window) {
  // SetCursorPos takes screen coordinates, so the client centre is converted first.
  POINT point = {kCentreX, kCentreY};
  ClientToScreen(window, &point);
  SetCursorPos(point.x, point.y);
}

// Whether the entity's name ends in the digit of `lod`; an empty name
// matches no level.
bool DrawnAtLod(const CEntity3DA& entity, int lod) {
  // strnlen is bounded by the array, so a name filling the array without a terminator is still
  // read in range; "hull2" matches lod 2.
  const size_t length = strnlen(entity.name, sizeof entity.name);
  return length > 0 && entity.name[length - 1] == '0' + lod;
}

}  // namespace

// An empty result stands for the current folder: r_init.scr found there wins over the registry,
// and any failure also leaves it empty.
void ViewerDataDirectory(char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (GetFileAttributesA("r_init.scr") != INVALID_FILE_ATTRIBUTES) return;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "movanto_2", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD type = REG_NONE;
  // Capacity in; RegQueryValueExA replaces it with the number of bytes it stored.
  DWORD bytes = static_cast<DWORD>(size);
  const LONG status = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(out), &bytes);
  RegCloseKey(key);
  // A failed read or a non-string value may have written partly into `out`, so it is cleared
  // again.
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    out[0] = '\0';
    return;
  }
  // The stored value need not end in a terminator.
  out[bytes < size ? bytes : size - 1] = '\0';
}

// An unquoted line is taken whole, so "my model.3da" needs no quotes; a quoted one gets a program
// name in front so that SplitCommandLine reads it as the arguments after argv[0], e.g. "\"a.3da\"
// b.3da" gives a.3da.
std::string ViewerModelArgument(const char* commandLine) {
  const char* text = commandLine ? commandLine : "";
  if (text[0] != '"') return text;
  // The run-time's rules for the arguments after the program name.
  const std::string line = std::string("Movanto ") + text;
  const std::vector<std::string> arguments = win32::SplitCommandLine(line.c_str());
  // A line of only a quote yields no argument and so "".
  return arguments.size() > 1 ? arguments[1] : std::string();
}

void ViewerModelPath(const char* commandLine, char* out) {
  char given[MAX_PATH];
  std::snprintf(given, sizeof given, "%s", ViewerModelArgument(commandLine).c_str());
  // GetFullPathNameA returns 0 on failure and the needed size when MAX_PATH is too small; both
  // keep the name as given.
  const DWORD full = GetFullPathNameA(given, MAX_PATH, out, nullptr);
  if (full == 0 || full >= MAX_PATH) std::snprintf(out, MAX_PATH, "%s", given);
}

void CreateMainFrame() {
  ViewerFrame_c* frame = new ViewerFrame_c();
  g_pMainFrame = frame;
  std::snprintf(frame->m_szTitle, sizeof frame->m_szTitle, "%s", "Movanto 2.0 dx9");
  frame->m_iWidth = 800;
  frame->m_iHeight = 600;
}

ViewerFrame_c::ViewerFrame_c() {
  m_mCamera = IdentityMatrix;
  m_mCamera.m[3][0] = 0.0f;
  m_mCamera.m[3][1] = 100.0f;
  m_mCamera.m[3][2] = 250.0f;
  m_fFov = g_ViewerFovTable[g_iViewerFovIndex];
}

bool ViewerFrame_c::OnCreate() {
  try {
    char dataDir[1024];
    ViewerDataDirectory(dataDir, sizeof dataDir);
    char modelPath[MAX_PATH];
    // Resolved before SetCurrentDirectoryA so that a relative name is taken from the folder the
    // program started in.
    ViewerModelPath(m_szCommandLine, modelPath);
    SetCurrentDirectoryA(dataDir);

    FS_init();
    FS_add_source(dataDir, 1, 1, 1);
    // A pack that is there but not mounted says so: its files would be missed.
    if (!FS_add_source(kPackFile, 1, 1, 1) && GetFileAttributesA(kPackFile) != INVALID_FILE_ATTRIBUTES)
      Log_Printf("[MainFrame_c::OnCreate] %s not added: it is not a readable ZIP archive\n", kPackFile);
    if (!r_Initialize(false)) return false;
    g_pVarMgr->LoadScripted("data/varlist.scr");
    if (!g_pRenderer->Initialize(GetWindow(), 800, 600, 32, 0, 0)) return false;

    g_pRenderer->SetClearColor(0.2f, 0.23f, 0.2f, 1.0f);
    SetTextureQuality(4);
    g_pRenderer->m_bWriteOnlyStreams = 0;  // the normals display reads streams

    // A missing file may come back as the default model, not null; that case is told apart next.
    m_pModel = g_File3DAMgr.LoadFile(modelPath, 0, kModelObjectId, 0, 0);
    if (!m_pModel) {
      SetError("[MainFrame_c::OnCreate] Cant load file [%s]", modelPath);
      return false;
    }
    if (m_pModel == g_File3DAMgr.DefaultModel()) SayModelReplaced();
    // Centring before mouse input starts makes the first WM_MOUSEMOVE measure from the centre.
    CentreCursor(GetWindow());
    ShowCursor(FALSE);
    // OnFrame draws nothing until this is set, so Frame can rely on m_pModel.
    m_bReady = 1;
    DumpHelpers();
  } catch (const CEngineException& e) {
    SetError("%s", e.text);
    return false;
  } catch (const std::exception& e) {
    SetError("%s", e.what());
    return false;
  }
  return true;
}

// Example line: "Movanto: cannot load models/gone\".3da, showing models/cube.3da (see <absolute
// log path>)"; an empty argument is printed as "". The error_code overload keeps a path failure
// from throwing.
void ViewerFrame_c::SayModelReplaced() const {
  const std::string given = ViewerModelArgument(m_szCommandLine);
  std::string shown = m_pModel->m_Name;
  std::replace(shown.begin(), shown.end(), '\\', '/');
  std::error_code error;
  const std::string log = std::filesystem::absolute(Log_FileName(), error).lexically_normal().string();
  std::fprintf(stderr, "Movanto: cannot load %s, showing %s (see %s)\n", given.empty() ? "\"\"" : given.c_str(),
               shown.c_str(), log.c_str());
}

void ViewerFrame_c::DumpHelpers() {
  if (!m_pModel) return;
  for (const auto& entity : m_pModel->Entities()) {
    if (entity->type != NODE3DA_HELPER) continue;
    // Row 3 of the current matrix is the helper's world position.
    const float* pos = entity->current.m[3];
    Debug_Printf("Helper: %s   pos: (%f, %f, %f)\n", entity->name, pos[0], pos[1], pos[2]);
  }
}

bool ViewerFrame_c::OnFrame() {
  // Returning true keeps the loop going before the window is ready.
  if (!m_bReady) return true;
  // A frame's exception ends the program with its text, as at start-up.
  try {
    return Frame();
  } catch (const CEngineException& e) {
    SetError("%s", e.text);
    return false;
  } catch (const std::exception& e) {
    SetError("%s", e.what());
    return false;
  }
}

bool ViewerFrame_c::Frame() {
  // Static because the renderer keeps pointers to the camera and light (m_pCamera, SetLights)
  // after Frame returns.
  static CCamera camera;
  static CLight light;
  static CLight* lights[1] = {&light};

  // While the device is lost each frame only retries the restore and sleeps 10 ms; true keeps the
  // program running.
  if (m_bDeviceLost) {
    if (!g_pRenderer->RestoreDevice()) {
      Sleep(10);
      return true;
    }
    m_bDeviceLost = false;
  }
  FS_on_frame();
  g_pRenderer->BeginFrame();
  g_pRenderer->m_fTime = m_pTimer->GetTime();
  g_pRenderer->SetClearMask(0x1f);
  g_pRenderer->SetUserColor(1.0f, 1.0f, 1.0f, 1.0f);

  // 0.008726646 turns degrees into half the angle in radians: 70 degrees gives t = tan(35°) ≈
  // 0.700 and u = 0.700 × 600 / 800 ≈ 0.525.
  const float t = std::tan(m_fFov * 0.008726646f);
  const float u = t * static_cast<float>(m_iHeight) / static_cast<float>(m_iWidth);
  camera.SetPerspective(-t, t, -u, u, 1.0f, 5000.0f);
  camera.SetFromMatrix(&m_mCamera, false);
  g_pRenderer->m_pCamera = &camera;
  g_pRenderer->m_uMatrixDirty |= r_CAMERA_CHANGED;

  const Vector3 origin = {0.0f, 0.0f, 0.0f};
  light.SetOmni(&origin, 1000.0f);
  light.m_fRed = light.m_fGreen = light.m_fBlue = light.m_fAlpha = 1.0f;
  light.m_fEnd = 1000.0f;
  light.ClampRanges();
  light.m_fStart = 0.0f;
  light.ClampRanges();

  g_pRenderer->m_bWireframe = m_bWireframe;
  if (m_bLighting) {
    g_pRenderer->EnableLighting(true);
    g_pRenderer->SetLights(lights, 1);
  } else {
    g_pRenderer->EnableLighting(false);
  }

  // Time advances by the timer delta times m_fRate unless paused, then wraps: with length 100, 130
  // becomes 30; a model with no animation stays at 0.
  if (!m_bPaused) m_fAnimTime += m_pTimer->GetDelta() * m_fRate;
  const uint32_t length = m_pModel->AnimationLength();
  m_fAnimTime = length ? std::fmod(m_fAnimTime, static_cast<float>(length)) : 0.0f;
  m_pModel->Render(m_fAnimTime, nullptr, nullptr, m_iLod);

  // Overlays are queued after Render and before FlushRenderList, so they go out in the same frame.
  if (m_bShowHelpers) DrawHelperBoxes();
  if (m_bShowBoxes) DrawBoundingBoxes();
  if (m_bShowNormals) DrawNormals();

  const float zero[3] = {0.0f, 0.0f, 0.0f};
  const float axes[3][3] = {{1000.0f, 0.0f, 0.0f}, {0.0f, 1000.0f, 0.0f}, {0.0f, 0.0f, 1000.0f}};
  r_AddDebugLine(zero, axes[0], kRed);
  r_AddDebugLine(zero, axes[1], kGreen);
  r_AddDebugLine(zero, axes[2], kBlue);

  g_pRenderer->FlushRenderList(true);
  g_pRenderer->EndFrame();
  // A failed present marks the device lost; the next Frame restores it.
  if (!g_pRenderer->Present(nullptr)) m_bDeviceLost = true;
  return true;
}

void ViewerFrame_c::DrawHelperBoxes() {
  for (const auto& entity : m_pModel->Entities()) {
    if (entity->type != NODE3DA_HELPER) continue;
    float* lo = entity->boxMin;
    float* hi = entity->boxMax;
    // The box is grown in place on the entity, so a point helper becomes 10 units wide and, no
    // longer under 0.5, is not grown again.
    if (hi[0] - lo[0] < 0.5f && hi[1] - lo[1] < 0.5f && hi[2] - lo[2] < 0.5f) {
      for (int c = 0; c < 3; ++c) {
        lo[c] -= 5.0f;
        hi[c] += 5.0f;
      }
    }
    // Corner i takes bit 0, 1, 2 of i for the maximum in x, y, z.
    float corners[8][3];
    for (int i = 0; i < 8; ++i) {
      const float p[3] = {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
      TransformPoint(entity->current, p, corners[i]);
    }
    // Joining each corner to the one with one more bit set draws every edge once: 8 corners × 3
    // bits / 2 = 12 lines.
    for (int i = 0; i < 8; ++i) {
      for (int bit = 1; bit < 8; bit <<= 1) {
        if (!(i & bit)) r_AddDebugLine(corners[i], corners[i | bit], kWhite);
      }
    }
  }
}

// Helpers and bones get no box; other entities use their local box under their current matrix, and
// a skin falls back to that when DrawnBox finds no vertices.
void ViewerFrame_c::DrawBoundingBoxes() {
  for (const auto& entity : m_pModel->Entities()) {
    if (entity->type == NODE3DA_HELPER || entity->type == NODE3DA_BONE) continue;
    // A skin is drawn where its bones put it: the box of its blended
    // vertices, in world space.
    float lo[3], hi[3];
    if (entity->type == NODE3DA_SKINNED && DrawnBox(*entity, lo, hi))
      g_pD3DRenderer->DebugRender(0, lo, hi, &IdentityMatrix);
    else
      g_pD3DRenderer->DebugRender(0, entity->boxMin, entity->boxMax, &entity->current);
  }
}

// The first vertex seeds lo and hi through `any`; with no vertices they are left unwritten and
// false is returned. m_Drawn is overwritten per bundle.
bool ViewerFrame_c::DrawnBox(const CEntity3DA& entity, float* lo, float* hi) {
  bool any = false;
  for (const SMBundle& bundle : entity.bundles) {
    ReadDrawnVertices(entity, bundle.surface, &m_Drawn);
    const std::vector<float>& p = m_Drawn.positions;
    for (size_t at = 0; at < p.size(); at += 3) {
      for (int c = 0; c < 3; ++c) {
        lo[c] = any ? std::min(lo[c], p[at + c]) : p[at + c];
        hi[c] = any ? std::max(hi[c], p[at + c]) : p[at + c];
      }
      any = true;
    }
  }
  return any;
}

void ViewerFrame_c::DrawNormals() {
  for (const auto& entity : m_pModel->Entities()) {
    if (!DrawnAtLod(*entity, m_iLod)) continue;
    for (const SMBundle& bundle : entity->bundles) {
      ReadDrawnVertices(*entity, bundle.surface, &m_Drawn);
      if (m_Drawn.normals.empty()) continue;
      for (size_t at = 0; at < m_Drawn.positions.size(); at += 3) {
        const float* p = &m_Drawn.positions[at];
        float end[3];
        for (int c = 0; c < 3; ++c) end[c] = p[c] + 10.0f * m_Drawn.normals[at + c];
        r_AddDebugLine(p, end, kWhite);
        if (m_Drawn.tangents.empty()) continue;
        for (int c = 0; c < 3; ++c) end[c] = p[c] + 10.0f * m_Drawn.tangents[at + c];
        r_AddDebugLine(p, end, kRed);
      }
    }
  }
}

bool ViewerFrame_c::OnDestroy() {
  // Each step is guarded because OnCreate may have failed before the model, scripts or renderer
  // existed.
  if (m_pModel) g_File3DAMgr.ReleaseFile(m_pModel);
  m_pModel = nullptr;
  if (g_pVarMgr) g_pVarMgr->UnloadScripted("data/varlist.scr");
  if (g_pRenderer) g_pRenderer->Shutdown();
  r_Shutdown();
  return true;
}

// Yaw and pitch are totals, so the orientation is rebuilt from them each move while row 3 keeps
// the position; a move to (408, 300) adds 2 degrees of yaw, and pitch stays within ±90.
void ViewerFrame_c::OnMouseMove(HWND window, int x, int y) {
  if (x == kCentreX && y == kCentreY) return;  // the echo of re-centring
  m_fYaw += static_cast<float>(x - kCentreX) * kDegreesPerPixel;
  m_fPitch += static_cast<float>(y - kCentreY) * kDegreesPerPixel;
  if (m_fPitch > 90.0f) m_fPitch = 90.0f;
  if (m_fPitch < -90.0f) m_fPitch = -90.0f;
  Quaternion qx, qy;
  qx.SetRotationX(m_fPitch * kRadiansPerDegree);
  qy.SetRotationY(m_fYaw * kRadiansPerDegree);
  Matrix4 rx, orientation;
  qx.ToMatrix(&rx);
  qy.ToMatrix(&orientation);
  orientation.Multiply(&rx);  // Rx × Ry
  for (int c = 0; c < 3; ++c) orientation.m[3][c] = m_mCamera.m[3][c];
  m_mCamera = orientation;
  CentreCursor(window);
}

// False means the key is not the viewer's, and WindowProc hands it to the base frame; '+' and '-'
// change the rate only while normals are hidden, within 0..90.
bool ViewerFrame_c::OnChar(HWND window, int character) {
  switch (character) {
    case 0x1B:
      // Posted rather than acted on here, so the close arrives through the message loop after this
      // handler returns.
      PostMessageA(window, WM_CLOSE, 0, 0);
      break;
    case 'w': case 'W': MoveAlongRow(&m_mCamera, 2, -g_fViewerMoveStep); break;
    case 's': case 'S': MoveAlongRow(&m_mCamera, 2, g_fViewerMoveStep); break;
    case 'a': case 'A': MoveAlongRow(&m_mCamera, 0, -g_fViewerMoveStep); break;
    case 'd': case 'D': MoveAlongRow(&m_mCamera, 0, g_fViewerMoveStep); break;
    case '0': g_fViewerMoveStep += 0.5f; break;
    case '9': g_fViewerMoveStep -= 0.5f; break;
    case 'f':
      if (g_iViewerFovIndex < g_iViewerFovCount - 1) ++g_iViewerFovIndex;
      m_fFov = g_ViewerFovTable[g_iViewerFovIndex];
      break;
    case 'F':
      if (g_iViewerFovIndex > 0) --g_iViewerFovIndex;
      m_fFov = g_ViewerFovTable[g_iViewerFovIndex];
      break;
    case ',': case '<': if (m_iLod > 0) --m_iLod; break;
    case '.': case '>': if (m_iLod < 3) ++m_iLod; break;
    case '+': case '=':
      if (!m_bShowNormals) m_fRate = std::min(m_fRate + 1.0f, 90.0f);
      break;
    case '-': case '_':
      if (!m_bShowNormals) m_fRate = std::max(m_fRate - 1.0f, 0.0f);
      break;
    case 'p': m_bPaused = !m_bPaused; break;
    case '[': if (m_bPaused) m_fAnimTime -= 1.0f; break;
    case ']': if (m_bPaused) m_fAnimTime += 1.0f; break;
    case '1': m_bShowNormals = !m_bShowNormals; break;
    case '2': m_bShowHelpers = !m_bShowHelpers; break;
    case '3': m_bWireframe = !m_bWireframe; break;
    case 'b': case 'B': m_bShowBoxes = !m_bShowBoxes; break;
    case 'l': m_bLighting = !m_bLighting; break;
    default: return false;
  }
  return true;
}

LRESULT ViewerFrame_c::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(window, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_MOUSEWHEEL:
      // One wheel notch (120) moves 30 units along the camera's z axis, the sign of the delta
      // choosing the direction.
      MoveAlongRow(&m_mCamera, 2, -static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) * 0.25f);
      return 0;
    case WM_CHAR:
      if (OnChar(window, static_cast<int>(wParam))) return 0;
      break;
    default:
      break;
  }
  // Unhandled messages and characters fall through to the base frame.
  return MainFrame_c::WindowProc(window, message, wParam, lParam);
}
