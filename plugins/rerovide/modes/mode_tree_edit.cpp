#include <cstring>

#include "platform/host/engine.h"
#include "platform/host/vegetation.h"
#include "platform/win32/window.h"
#include "plugins/rerovide/modes/rerovide_modes.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "shared/log/log.h"

namespace Rerovide {

namespace {

// Objects the pick ray looks through before it gives up.
const int kMaxLookThrough = 1000;
const float kPickLength = 100000.0f;

bool StopsPick(IEngineObject* object) {
  const char* name = object ? object->GetClassName() : nullptr;
  return name && (std::strcmp(name, kEditTreeClass) == 0 || std::strcmp(name, "GizmoEditorObject") == 0);
}

float Along(const Vector3& point, const Vector3& origin, const Vector3& direction) {
  return (point.x - origin.x) * direction.x + (point.y - origin.y) * direction.y + (point.z - origin.z) * direction.z;
}

}  // namespace

CModeTreeEdit::CModeTreeEdit(IPluginImpl& plugin)
    : CModeBase(plugin), m_owner(plugin), m_arrow(LoadCursorA(nullptr, IDC_ARROW)) {}

void CModeTreeEdit::SetCursor() {
  if (!m_arrow) {
    Console_Printf("[CModeTreeEdit::SetCursor] no handle to cursor\n");
    return;
  }
  ::SetCursor(m_arrow);
}

void CModeTreeEdit::Activate() {
  ActivateModeCommon(m_owner, "Edit trees");
  m_owner.SetToolbarButtonState(3, true);
}

void CModeTreeEdit::Deactivate() { m_owner.SetToolbarButtonState(3, false); }

void CModeTreeEdit::Suspend(bool suspend) {
  if (suspend)
    m_owner.SetToolbarButtonState(3, false);
  else
    Activate();
}

void CModeTreeEdit::OnMouseDown(int view, unsigned flags, const POINT* point) {
  IEditorApp* app = m_owner.GetApp();
  IEngineScene* scene = m_owner.GetScene();
  IEngineTreeManager* trees = m_owner.TreeManager();
  if (!app || !scene || !trees || !point) return;
  IEngineCameraManager* cameras = scene->GetCameras();
  IEngineCamera* camera = cameras ? cameras->GetViewCamera(view) : nullptr;
  RECT rect;
  if (!camera || !app->GetViewRect(view, &rect)) return;
  Vector3 origin, direction;
  scene->GetPickRay(camera, point->x, point->y, rect.right - rect.left, rect.bottom - rect.top, &origin, &direction);
  const Vector3 end{origin.x + direction.x * kPickLength, origin.y + direction.y * kPickLength,
                    origin.z + direction.z * kPickLength};
  Vector3 from = origin, to = end;
  RayHit hit;
  int kind = app->RayCast(from, &to, &hit);
  // Ordinary objects are looked through; edit objects and gizmos stop the ray.
  for (int passed = 0; kind == 2 && !StopsPick(hit.object); ++passed) {
    if (passed == kMaxLookThrough || Along(to, origin, direction) <= Along(from, origin, direction)) {
      kind = 0;
      break;
    }
    from = to;
    to = end;
    hit.ignore = hit.object;
    hit.object = nullptr;
    kind = app->RayCast(from, &to, &hit);
  }
  const bool ctrl = (flags & MK_CONTROL) != 0;
  EngineTreeInstance* instance = nullptr;
  IEngineObject* object = nullptr;
  int operation = 3;
  if (kind == 3) {
    instance = trees->PickTree(from, to, 0);
    operation = ctrl ? 1 : 0;
  } else if (kind == 2) {
    object = hit.object;
    operation = ctrl ? 2 : 0;
  }
  m_owner.SelectTreeOperation(instance, object, operation);
}

}  // namespace Rerovide
