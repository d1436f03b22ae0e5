// The timeline's track commands: camera lanes, film lights and the actor of
// an object track.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "platform/mfc/msgbox.h"
#include "plugins/zozur/cameras/track_visualizator.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/key_kinds.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"
#include "shared/plugin/pooled_list.h"
#include "shared/props/class_registry.h"

namespace Zozur {

namespace {

// A 256-byte template field up to its first zero.
std::string Field(const char (&text)[256]) { return std::string(text, strnlen(text, sizeof text)); }

// The first failing check of the new actor, or null.
const char* CheckNewActor(IHostLink& host, CFilmTrack* track, std::string* message) {
  // Only an object track can take a new actor; a null track also fails here, so the checks below
  // and the caller can use the track freely.
  if (!track || track->trackClass != FILMTRACK_OBJECT) return "Cannot perform action for track this type!";
  CPooledList* selection = host.GetCore() ? host.GetCore()->GetSelection() : nullptr;
  // Exactly one object must be selected; the head entry is read only after the count is known to
  // be one.
  if (!selection || selection->GetCount() != 1) return "Cannot perform action for such selection!";
  auto* object = static_cast<IEngineObject*>(selection->GetHead()->value);
  CClassRegistry* classes = host.GetApp()->GetClassRegistry();
  const char* name = object ? object->GetClassName() : nullptr;
  // Classes derived from the helper class are refused unless they are the virtual object class
  // itself; any object failing IsKindOf(0x4001) is refused as well.
  const bool helper = classes && name && classes->IsDerivedFrom(name, "HelperEditorObject");
  if (!object || !object->IsKindOf(0x4001) || (helper && std::strcmp(name, "VirtualObjEditorObject") != 0))
    return "Cannot change actor to that object!";
  // Each existing key of the track must still find what it names on the new object, so that no
  // animation or FX key is left pointing at a mesh element or sequence the actor lacks.
  for (const CFilmKey* key : track->keys) {
    if (key->kind == FILMKEY_ANIMATION) {
      if (!key->meshElement.empty() && !object->FindMeshElement(key->meshElement.c_str()))
        return "Cannot find mesh element for animation key!";
      if (!key->animationName.empty() && object->FindAnimation(key->animationName.c_str()) < 0) {
        *message = "Cannot find animation sequence " + key->animationName + " for animation key!";
        return message->c_str();
      }
    } else if (key->kind == FILMKEY_FX_SEQUENCE || key->kind == FILMKEY_FX_PARTICLE ||
               key->kind == FILMKEY_FX_TRACE || key->kind == FILMKEY_FX_FLARE) {
      if (!key->linkMeshElement.empty() && !object->FindMeshElement(key->linkMeshElement.c_str()))
        return "Cannot find mesh element for FX key!";
    }
  }
  // Null means every check passed and the selected object may become the actor.
  return nullptr;
}

}  // namespace

// Removes the row's children first, then the row itself, clearing every list and helper that
// points at it before the row is deleted.
void CZozurMainCtrl::RemoveRow(CTrackCtrl* row) {
  // A copy of the children is needed because each recursive call makes the parent drop that child
  // from the very vector being walked.
  const std::vector<CTrackCtrl*> children = row->GetChildren();
  for (CTrackCtrl* child : children) RemoveRow(child);
  CFilmTrack* track = row->GetFilmTrack();
  // Only a head row of a camera track is known to the track visualizator and may be the selected
  // track; sub-rows share the track but must not remove it.
  const bool head = row->GetKind() == FILMKEY_NONE;
  if (head && track && track->trackClass == FILMTRACK_CAMERA) {
    TrackLink().TrackVisualizator().RemoveTrack(track);
    if (TrackLink().GetSelectedTrack() == track) TrackLink().SelectTrack(nullptr);
  }
  auto at = std::find(m_allRows.begin(), m_allRows.end(), row);
  // A row not listed in m_allRows is left as is once its children are gone.
  if (at == m_allRows.end()) return;
  // The first shown row falls back to the row listed before it. With rows A, B, C and B first
  // shown, removing B makes A first; removing A leaves null, and the next step picks the new
  // front.
  if (m_firstShownRow == row) m_firstShownRow = at != m_allRows.begin() ? *(at - 1) : nullptr;
  m_allRows.erase(at);
  m_shownRows.erase(std::remove(m_shownRows.begin(), m_shownRows.end(), row), m_shownRows.end());
  if (m_firstShownRow == nullptr && !m_allRows.empty()) m_firstShownRow = m_allRows.front();
  if (m_selectedRow == row) m_selectedRow = nullptr;
  // The undo manager, duplicator and key dialog drop their references to the row and its keys
  // here, before the keys are destroyed.
  m_undo.ForgetRow(row);
  m_duplicator.ForgetRow(row);
  IKeyAttributesLink* dialog = WindowsLink().KeyAttributesLink();
  for (CTrackKey* key : row->GetKeys()) {
    if (dialog && dialog->GetShownKey() == key) dialog->Reset();
    m_undo.ForgetKey(key);
    ForgetKey(key);
  }
  if (CTrackCtrl* parent = row->GetParentRow()) {
    // A camera lane's keys are deleted without records before the parent takes the row out and
    // renumbers the later lanes.
    if (row->GetKind() == FILMKEY_CAMERA) row->DeleteAllKeys(false);
    parent->RemoveChildRow(row);
  }
  // The film track leaves the film only with its head row, after every sub-row sharing it has
  // gone.
  if (head && track && track->film) track->film->RemoveTrack(track, true);
  if (row->GetSafeHwnd()) row->DestroyWindow();
  delete row;
}

void CZozurMainCtrl::OnMenuRemoveTrack() {
  CTrackCtrl* row = m_selectedRow;
  if (!row) return;
  CFilmTrack* track = row->GetFilmTrack();
  // Light tracks are removed through the track link instead, and no row is touched here.
  if (track && (track->trackClass == FILMTRACK_GL_LIGHT || track->trackClass == FILMTRACK_DYN_LIGHT)) {
    TrackLink().RemoveLightTrack(track);
    return;
  }
  // An object leaves its track with its rest transform restored.
  if (track && track->trackClass == FILMTRACK_OBJECT) TrackLink().RestoreRestTransform(track->object);
  FilmRowInfo first;
  // The first visible row is captured before removal so the rebuild can keep the view where it
  // was.
  GetFirstRowInfo(&first);
  RemoveRow(row);
  // The selected key belonged to the removed rows, so it is cleared.
  m_selectedKey = nullptr;
  RebuildVisibleRows(true, &first);
}

void CZozurMainCtrl::OnMenuAddCameraTrack() {
  CTrackCtrl* head = m_selectedRow;
  CFilmTrack* track = head ? head->GetFilmTrack() : nullptr;
  // A camera lane is added only to the head row of the level track.
  if (!track || track->trackClass != FILMTRACK_LEVEL || head->GetKind() != FILMKEY_NONE) return;
  CTrackCtrl* lane = AddRow(false);
  if (!lane) return;
  lane->SetKind(FILMKEY_CAMERA);
  // The new lane comes first: the others move down one.
  for (CTrackCtrl* child : head->GetChildren()) {
    if (child->GetKind() != FILMKEY_CAMERA) continue;
    // Existing lanes move down one and are renamed: lanes 0 and 1 become 1 and 2, named with the
    // camera kind name and "(1)" and "(2)".
    const int index = child->GetCameraIndex() + 1;
    child->SetCameraIndex(index);
    child->SetName(std::string(GetKeyKindName(FILMKEY_CAMERA)) + "(" + std::to_string(index) + ")");
  }
  head->AddChildRow(lane, true);
  MoveRow(lane, head, false);
  RebuildVisibleRows(true, nullptr);
}

void CZozurMainCtrl::OnMenuAddLight(bool gl) {
  IEditorApp* app = HostLink().GetApp();
  IEngineScene* scene = HostLink().GetScene();
  IEngineCore* core = HostLink().GetCore();
  // The template is chosen before the checks but used only after both templates are confirmed
  // non-null.
  const SObjectTemplate* entry = gl ? TrackLink().GLLightTemplate() : TrackLink().DynLightTemplate();
  if (!app || !scene || !core || !app->IsPluginLoaded("Control") || !TrackLink().GLLightTemplate() ||
      !TrackLink().DynLightTemplate() || !FilmLink().GetFilmTable() || !FilmLink().GetCurrentFilm())
    return;
  const int view = app->GetActiveView();
  IEngineCameraManager* cameras = scene->GetCameras();
  if (!cameras || !cameras->GetViewCamera(view)) return;
  Matrix4 world;
  // The camera's world matrix is the inverse of the view matrix. Its row 3 is the camera position,
  // and the negated row 2 is the direction the light is placed along.
  world.SetInverseAffine(&core->GetViewMatrix(view));
  float along[3] = {-world.m[2][0], -world.m[2][1], -world.m[2][2]};
  const float length = std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]);
  // Normalised unless the length is zero or not finite; in that case the raw vector is used.
  if (length > 0.0f && std::isfinite(length))
    for (float& a : along) a /= length;
  // The light goes 100 units along that direction at zero rotation and unit scale. A camera at the
  // origin with row 2 equal to (0, 0, 1) places it at (0, 0, -100).
  CreateObjectRequest request = {{world.m[3][0] + along[0] * 100.0f, world.m[3][1] + along[1] * 100.0f,
                                  world.m[3][2] + along[2] * 100.0f},
                                 {0, 0, 0},
                                 {1, 1, 1},
                                 Field(entry->className),
                                 Field(entry->path),
                                 ""};
  IEngineObject* made = nullptr;
  // The light track is made only when the Control plugin reports a created object back through
  // `made`.
  app->SendPluginRequest("Control", 2, HostLink().GetIdWord(), &request, &made);
  if (made) TrackLink().CreateLightTrack(made);
}

void CZozurMainCtrl::OnMenuChangeActor() {
  CTrackCtrl* row = m_selectedRow;
  if (!row) return;
  CFilmTrack* track = row->GetFilmTrack();
  // Only sets the pending flag for object tracks; the actor itself changes in a later ChangeActor
  // call.
  m_changeActorPending = track && track->trackClass == FILMTRACK_OBJECT;
  if (!m_changeActorPending) AfxMessageBox("Cannot perform action for track this type!", MB_OK);
}

bool CZozurMainCtrl::ChangeActor() {
  // The pending state ends on every path, including failures.
  m_changeActorPending = false;
  if (!HostLink().GetApp()) return false;
  CFilmTrack* track = m_selectedRow ? m_selectedRow->GetFilmTrack() : nullptr;
  std::string text;
  // `text` must outlive the use of `failure`, which may point into it.
  if (const char* failure = CheckNewActor(HostLink(), track, &text)) {
    AfxMessageBox(failure, MB_OK);
    return false;
  }
  // CheckNewActor has confirmed a single selected object, so the head entry is read directly.
  auto* object = static_cast<IEngineObject*>(HostLink().GetCore()->GetSelection()->GetHead()->value);
  // The second argument is true only for the virtual object class, the one helper class
  // CheckNewActor allows.
  track->SetActor(object, std::strcmp(object->GetClassName(), "VirtualObjEditorObject") == 0);
  m_selectedRow->SetName(object->GetName());
  // The current film is set again so the timeline reloads with the new actor.
  SetFilm(FilmLink().GetCurrentFilm(), true);
  return true;
}

}  // namespace Zozur
