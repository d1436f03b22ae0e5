// Transform keys: a move, turn or resize of a track's object recorded as
// position, rotation and scale keys of its head row's sub-rows.
#include <cmath>

#include "platform/host/film.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

namespace Zozur {

namespace {

bool SameWholeUnits(const Vector3& a, const Vector3& b) {
  return std::trunc(a.x) == std::trunc(b.x) && std::trunc(a.y) == std::trunc(b.y) &&
         std::trunc(a.z) == std::trunc(b.z);
}

}  // namespace

void CTrackCtrl::SetTransformKeys(float time, const Matrix4& newMatrix, const Matrix4& oldMatrix) {
  if (!(time >= 0.0f) || !m_hWnd || !GetParent() || !m_owner || !m_track) return;
  CTrackCtrl* rows[3] = {FindChildRow(FILMKEY_POSITION, -2), FindChildRow(FILMKEY_ROTATION, -2),
                         FindChildRow(FILMKEY_SCALE, -2)};
  CTrackKey* keysAt[3] = {};
  for (int i = 0; i < 3; ++i) keysAt[i] = rows[i] ? rows[i]->FindKeyAt(time) : nullptr;

  // The angles the decomposition stays near: the rotation key at the time,
  // the track's rotation between two keys, the last key before, else 0.
  Vector3 hint = {0, 0, 0};
  CTrackCtrl* rotationRow = rows[1];
  if (keysAt[1] && keysAt[1]->GetEngineKey()) {
    hint = keysAt[1]->GetEngineKey()->value;
  } else if (CTrackKey* before = rotationRow ? rotationRow->FindNearestKey(time, false) : nullptr) {
    if (rotationRow->FindNearestKey(time, true))
      hint = m_track->GetRotationAt(time);
    else if (before->GetEngineKey())
      hint = before->GetEngineKey()->value;
  }

  Matrix4 moved = newMatrix, held = oldMatrix;
  if (m_track->IsKindOf(FILMTRACK_OBJECT)) {
    m_track->AdjustMatrix(moved);
    m_track->AdjustMatrix(held);
  }
  Vector3 newValues[3], oldValues[3];
  newValues[1] = hint;
  oldValues[1] = hint;
  moved.DecomposeNear(&newValues[0], &newValues[1], &newValues[2]);
  held.DecomposeNear(&oldValues[0], &oldValues[1], &oldValues[2]);

  static const int kKinds[3] = {FILMKEY_POSITION, FILMKEY_ROTATION, FILMKEY_SCALE};
  bool added[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (!rows[i]) continue;
    const Vector3& next = newValues[i];
    const Vector3& previous = oldValues[i];
    if (CFilmKey* engine = keysAt[i] ? keysAt[i]->GetEngineKey() : nullptr) {
      engine->SetValue(next);
      const Vector3 step = {next.x - previous.x, next.y - previous.y, next.z - previous.z};
      const Vector3 in = engine->inPoint, out = engine->outPoint;
      engine->SetInPoint(Vector3{in.x + step.x, in.y + step.y, in.z + step.z});
      engine->SetOutPoint(Vector3{out.x + step.x, out.y + step.y, out.z + step.z});
      continue;
    }
    if (next.IsNear(previous, 0.00001f)) continue;
    // A position key only for a move into other whole units.
    if (kKinds[i] == FILMKEY_POSITION && SameWholeUnits(next, previous)) continue;
    CTrackKey* key = m_owner->CreateKeyVisual(kKinds[i]);
    if (!key) continue;
    key->SetTime(time, false);
    if (!rows[i]->AddKey(key, false, false, false)) {
      CFilmKey* engine = key->GetEngineKey();
      DestroyKeyVisual(key, engine ? engine->factory : nullptr);
      continue;
    }
    CFilmKey* engine = key->GetEngineKey();
    engine->SetValue(next);
    engine->SetInPoint(next);
    engine->SetOutPoint(next);
    added[i] = true;
  }

  if (IKeyAttributesLink* attributes = WindowsLink().GetKeyAttributesDlg()) attributes->SetKey(nullptr, true);
  for (int i = 0; i < 3; ++i)
    if (added[i]) rows[i]->Invalidate(true);
}

void CZozurMainCtrl::SetObjectTransformKey(IEngineObject* object, float time, const Matrix4& moved,
                                           const Matrix4& previous) {
  if (!(time >= 0.0f)) return;
  CTrackCtrl* row = FindRowByObject(object);
  if (!row) return;
  row->SetTransformKeys(time, moved, previous);
  row->Invalidate(true);
}

}  // namespace Zozur
