// The timeline's key commands: add, place, resize, key methods, copy and
// paste of keys and their attributes.
#include <algorithm>
#include <cmath>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/key_kinds.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"
#include "shared/log/log.h"
#include "shared/math/matrix4.h"

namespace Zozur {

namespace {

// Whether `row` is the last animation row of its head row.
bool IsPlainAnimationRow(const CTrackCtrl* row) {
  const CTrackCtrl* head = row->GetParentRow();
  const CTrackCtrl* last = nullptr;
  for (const CTrackCtrl* child : head->GetChildren())
    if (child->GetKind() == FILMKEY_ANIMATION) last = child;
  return last == row;
}

// A position, rotation or scale key takes where the film puts the track's
// object at `time`.
void TakeObjectTransform(CFilmKey* key, CFilmTrack* track, float time) {
  if (IEngineFilm* film = FilmLink().GetCurrentFilm()) time = std::min(time, film->length);
  track->Evaluate(time, -1.0f, 0);
  IEngineObject* object = TrackLink().FindObjectByTrack(track);
  if (!object) return;
  Vector3 position, angles = {0, 0, 0}, scale;
  object->GetTransform(1).DecomposeNear(&position, &angles, &scale);
  switch (key->kind) {
    case FILMKEY_POSITION:
      key->SetValue(position);
      key->SetInPoint(position);
      key->SetOutPoint(position);
      break;
    case FILMKEY_ROTATION:
      key->SetValue(angles);
      key->SetInPoint(angles);
      key->SetOutPoint(angles);
      break;
    default:
      key->SetValue(scale);
      break;
  }
}

}  // namespace

void CZozurMainCtrl::OnMenuAddKey() {
  CTrackCtrl* row = m_selectedRow;
  if (!row) return;
  const int kind = row->GetKind();
  CTrackKey* key = CreateKeyVisual(kind);
  if (!key) return;
  CFilmKey* engine = key->GetEngineKey();
  if (kind == FILMKEY_ANIMATION && row->GetParentRow())
    engine->meshElement = IsPlainAnimationRow(row) ? std::string() : row->GetName();
  const float time = std::max(0.0f, m_mouseTime);
  CFilmTrack* track = row->GetFilmTrack();
  if ((kind == FILMKEY_POSITION || kind == FILMKEY_ROTATION || kind == FILMKEY_SCALE) && track)
    TakeObjectTransform(engine, track, time);
  if (kind == FILMKEY_CAMERA) engine->lane = row->GetCameraIndex();
  m_selection.Clear();
  WindowsLink().GetKeyAttributesDlg()->SetKey(nullptr, false);
  InvalidateShownRows();
  if (row->CanPlaceKey(key, time)) {
    key->SetTime(time, false);
    if (row->AddKey(key, true, false, false)) return;
  }
  // A key that found no place is not kept.
  DestroyKeyVisual(key, FilmLink().GetKeyFactory());
}

void CZozurMainCtrl::OnMenuSetKeyPosition() {
  CTrackCtrl* row = m_selectedRow;
  CTrackKey* key = m_selectedKey;
  IEditorApp* app = HostLink().GetApp();
  if (!row || !key || !app) return;
  float time = key->GetTime();
  if (!app->InputNumber(&time, "Key position", "Position :") || !std::isfinite(time)) return;
  if (row->CanPlaceKey(key, time)) key->SetTime(time, false);
  row->Invalidate(true);
}

void CZozurMainCtrl::OnMenuSetKeyDuration() {
  CTrackCtrl* row = m_selectedRow;
  auto* key = dynamic_cast<CTimedTrackKey*>(m_selectedKey);
  IEditorApp* app = HostLink().GetApp();
  if (!row || !key || !app) return;
  float duration = key->GetDuration();
  if (!app->InputNumber(&duration, "Key duration", "Duration :") || !std::isfinite(duration)) return;
  key->SetDuration(duration, false);
  // Shortened when it now reaches into the next key.
  row->CanPlaceKey(key, key->GetTime());
  row->Invalidate(true);
}

void CZozurMainCtrl::OnMenuCalcKeyDuration() {
  CTrackCtrl* row = m_selectedRow;
  auto* key = dynamic_cast<CTimedTrackKey*>(m_selectedKey);
  const CFilmKey* engine = key ? key->GetEngineKey() : nullptr;
  if (!row || !engine || (engine->flags & FILMKEY_FLAG_NO_DURATION)) return;
  const float natural = key->GetNaturalDuration();
  if (!(natural >= 0.0f)) return;
  const float old = key->GetDuration();
  key->SetDuration(natural, false);
  if (!row->CanPlaceKey(key, key->GetTime())) key->SetDuration(old, false);
  row->Invalidate(true);
}

void CZozurMainCtrl::OnMenuChangeBezierMethod(int side, int method) {
  CTrackKey* key = m_selectedKey;
  CFilmKey* engine = key ? key->GetEngineKey() : nullptr;
  if (!engine) return;
  if (!KindHasMethods(engine->kind)) {
    Log_Printf("[CZozurMainCtrl::OnMenuChangeBezierMethod] not Bezier key\n");
    return;
  }
  if (side == 0)
    engine->SetInMethod(method);
  else
    engine->SetOutMethod(method);
  if (IKeyAttributesLink* dialog = WindowsLink().KeyAttributesLink())
    if (dialog->GetShownKey() == key) dialog->SetKey(key, true);
  if (IEditorApp* app = HostLink().GetApp()) app->UpdateAll();
}

void CZozurMainCtrl::OnMenuPasteKey() {
  CTrackCtrl* row = m_selectedRow;
  const CTrackKey* source = m_duplicator.GetSourceKey();
  const CFilmKey* sourceEngine = source ? source->GetEngineKey() : nullptr;
  if (!row || !sourceEngine || m_duplicator.IsNewKeyMode() || sourceEngine->kind != row->GetKind()) return;
  CTrackKey* key = CreateKeyVisual(row->GetKind());
  if (!key) return;
  if (row->GetKind() == FILMKEY_CAMERA) key->GetEngineKey()->lane = row->GetCameraIndex();
  const float time = std::max(0.0f, m_mouseTime);
  bool placed = row->CanPlaceKey(key, time);
  if (placed) {
    key->SetTime(time, false);
    placed = row->AddKey(key, true, false, false);
  }
  if (!placed) {
    // Nothing is pasted where the key cannot stand.
    DestroyKeyVisual(key, FilmLink().GetKeyFactory());
    return;
  }
  m_duplicator.Paste(key);
  WindowsLink().GetKeyAttributesDlg()->SetKey(key, false);
  InvalidateShownRows();
}

void CZozurMainCtrl::OnMenuPasteAttributes() {
  CTrackKey* key = m_selectedKey;
  if (!key || !m_duplicator.GetSourceKey()) return;
  m_duplicator.Paste(key);
  WindowsLink().GetKeyAttributesDlg()->SetKey(key, false);
  InvalidateShownRows();
}

}  // namespace Zozur
