/*
 * Turns the mode's key commands into view-camera moves. After the editor's key filter and a camera
 * lookup through core, scene and camera manager, held rotation keys turn the view first, then
 * codes 108-121 pan, set a view flag, move or dolly the camera, and the views are redrawn.
 */
#include "shared/plugin/mode_base.h"

namespace {

struct PanStep {
  int x;
  int y;
};

// Codes 108-115, in order.
constexpr PanStep kPans[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

}  // namespace

int CModeBase::OnKeyCommand(int view, unsigned code, unsigned count) {
  IEditorApp* app = m_plugin.GetApp();
  IEngineCore* core = m_plugin.GetCore();
  if (!app || !core) return 0;
  if (app->FilterViewKey(view, m_plugin.GetIdWord())) return true;

  IEngineScene* scene = core->GetScene();
  IEngineCameraManager* cameras = scene ? scene->GetCameras() : nullptr;
  IEngineCamera* camera = cameras ? cameras->GetViewCamera(view) : nullptr;
  if (!camera) return 0;

  if (app->IsKeyRotationEnabled()) {
    // With count 3, each held rotation key turns the view by 30.
    const float step = 10.0f * static_cast<float>(count);
    if (app->IsYawNegKeyDown()) core->RotateViewYaw(view, -step);
    if (app->IsYawPosKeyDown()) core->RotateViewYaw(view, step);
    if (app->IsPitchNegKeyDown()) core->RotateViewPitch(view, -step, 0, 0);
    if (app->IsPitchPosKeyDown()) core->RotateViewPitch(view, step, 0, 0);
    app->UpdateViewCamera(view);
  }

  if (code >= 108 && code <= 115) {
    // Code 111 picks kPans[3], a pan of x -1, y 1.
    const PanStep& pan = kPans[code - 108];
    app->PanCamera(camera, pan.x, pan.y);
  } else if (code == 116 || code == 117) {
    app->SetViewFlag(view, code == 117);
  } else if (code == 118 || code == 119) {
    core->MoveViewCamera(view, code == 118 ? 10.0f : -10.0f);
  } else if (code == 120 || code == 121) {
    app->DollyView(view, code == 120 ? -20.0f : 20.0f);
  } else {
    // Other codes return here without a redraw, though any held rotation keys have already been
    // applied.
    return false;
  }
  app->RedrawViews();
  return false;
}
