// A head row's tree: its sub-rows by film track class, camera lanes,
// animation rows per mesh element, and the shown and expanded flags kept
// in the film parameters of the row's owner.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "platform/mfc/msgbox.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/zozur_params.h"
#include "plugins/zozur/timeline/key_kinds.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/row_params.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

namespace {

// Guards every index into m_kindFlags.
bool IsKeyKind(int kind) { return kind >= 0 && kind < FILMKEY_KIND_COUNT; }

// Example: lane 2 gives the kind's name followed by "(2)"; lane -1 gives the plain name.
std::string LaneName(int kind, int lane) {
  std::string name = KeyKindName(kind);
  if (lane != -1) name += "(" + std::to_string(lane) + ")";
  return name;
}

// Ancestors walked at most; element records come from mesh files.
constexpr int kMaxElementDepth = 1024;

}  // namespace

CZozurMainCtrl* CTrackCtrl::MainCtrl() const {
  return m_hWnd ? dynamic_cast<CZozurMainCtrl*>(GetParent()) : nullptr;
}

// Only camera rows push the lane into their engine keys.
void CTrackCtrl::SetCameraIndex(int lane) {
  m_cameraIndex = lane;
  if (m_kind != FILMKEY_CAMERA) return;
  for (CTrackKey* key : m_keys)
    if (CFilmKey* engine = key->GetEngineKey()) engine->lane = lane;
}

// Other kinds allow one row each, since lane -2 matches any lane. Camera lanes are allowed only
// under a head row whose track is a level track or which has no track.
bool CTrackCtrl::CanAdopt(int kind) const {
  if (kind != FILMKEY_CAMERA) return !FindChildRow(kind, -2);
  return m_kind == FILMKEY_NONE && (!m_track || m_track->trackClass == FILMTRACK_LEVEL);
}

// The parent's m_cameraIndex holds the last lane given out. Example: from -1, three adds with
// firstLane false give lanes 0, 1 and 2.
bool CTrackCtrl::AddChildRow(CTrackCtrl* row, bool firstLane) {
  if (!row || !CanAdopt(row->m_kind)) return false;
  const int kind = row->m_kind;
  if (kind == FILMKEY_CAMERA) row->m_cameraIndex = firstLane ? 0 : ++m_cameraIndex;
  row->m_track = m_track;
  row->m_parent = this;
  row->m_name = LaneName(kind, row->m_cameraIndex);
  auto at = m_children.end();
  // Example: with lanes 0 and 2 present, a new lane 1 goes right after lane 0. With no lower lane,
  // it goes first.
  if (kind == FILMKEY_CAMERA) {
    // Right after the camera row of the largest lane below its own.
    at = m_children.begin();
    int best = -1;
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
      if ((*it)->m_kind == FILMKEY_CAMERA && (*it)->m_cameraIndex < row->m_cameraIndex &&
          (*it)->m_cameraIndex > best) {
        best = (*it)->m_cameraIndex;
        at = it + 1;
      }
  }
  m_children.insert(at, row);
  FindAnimationRow();
  return true;
}

// Lane -2 matches any lane; the first match wins.
CTrackCtrl* CTrackCtrl::FindChildRow(int kind, int lane) const {
  for (CTrackCtrl* child : m_children)
    if (child->m_kind == kind && (lane == -2 || child->m_cameraIndex == lane)) return child;
  return nullptr;
}

bool CTrackCtrl::AddKindRow(int kind) {
  CZozurMainCtrl* main = MainCtrl();
  // A refused kind makes no row the main control would keep.
  if (!main || !CanAdopt(kind)) return false;
  CTrackCtrl* row = main->AddRow(false);
  if (!row) return false;
  row->SetKind(kind);
  return AddChildRow(row, false);
}

// Clears the child list without destroying rows, then adds rows in the order of the tables below.
void CTrackCtrl::CreateKindRows(int laneCount) {
  m_children.clear();
  m_animationRow = nullptr;
  // Reset so the first lane added gets 0.
  if (m_kind == FILMKEY_NONE) m_cameraIndex = -1;
  if (!m_track || !MainCtrl()) return;
  static const int kLevel[] = {FILMKEY_SOUND,       FILMKEY_JAVA_METHOD, FILMKEY_FLAGS,
                               FILMKEY_FX_SEQUENCE, FILMKEY_FX_PARTICLE, FILMKEY_FX_TRACE,
                               FILMKEY_FX_RAIN,     FILMKEY_FX_BLIND,    FILMKEY_FX_FLARE};
  static const int kObjectHead[] = {FILMKEY_POSITION, FILMKEY_ROTATION, FILMKEY_SCALE,      FILMKEY_ANIMATION,
                                    FILMKEY_SPEECH,   FILMKEY_SOUND,    FILMKEY_JAVA_METHOD};
  static const int kObjectTail[] = {FILMKEY_FX_SEQUENCE, FILMKEY_FX_PARTICLE, FILMKEY_FX_TRACE, FILMKEY_FX_FLARE,
                                    FILMKEY_FLAGS};
  static const int kGLLight[] = {FILMKEY_POSITION, FILMKEY_COLOR, FILMKEY_FLAGS};
  static const int kDynLight[] = {FILMKEY_POSITION, FILMKEY_ROTATION, FILMKEY_SCALE, FILMKEY_COLOR, FILMKEY_FLAGS};
  static const int kCamera[] = {FILMKEY_CAMERA_POSITION, FILMKEY_TARGET_POSITION, FILMKEY_FOV, FILMKEY_ROLL};
  auto addKinds = [this](const int* kinds, size_t count) {
    for (size_t i = 0; i < count; ++i) AddKindRow(kinds[i]);
  };
  switch (m_track->trackClass) {
    case FILMTRACK_LEVEL:
      for (int lane = 0; lane < laneCount; ++lane) AddKindRow(FILMKEY_CAMERA);
      addKinds(kLevel, std::size(kLevel));
      break;
    case FILMTRACK_OBJECT:
      addKinds(kObjectHead, std::size(kObjectHead));
      // Element rows land between the head kinds and the tail kinds.
      CreateAnimationElementRows();
      addKinds(kObjectTail, std::size(kObjectTail));
      break;
    case FILMTRACK_GL_LIGHT:
      addKinds(kGLLight, std::size(kGLLight));
      break;
    case FILMTRACK_DYN_LIGHT:
      addKinds(kDynLight, std::size(kDynLight));
      break;
    case FILMTRACK_CAMERA:
      addKinds(kCamera, std::size(kCamera));
      break;
    default:
      break;
  }
}

// Higher lanes shift down by one and are renamed, and the counter drops. Example: removing lane 1
// of 0, 1 and 2 turns lane 2 into lane 1 and leaves the counter at 1.
void CTrackCtrl::RemoveChildRow(CTrackCtrl* row) {
  auto at = std::find(m_children.begin(), m_children.end(), row);
  if (!row || at == m_children.end()) return;
  if (row->m_kind == FILMKEY_CAMERA) {
    const int lane = row->m_cameraIndex;
    for (CTrackCtrl* child : m_children)
      if (child != row && child->m_kind == FILMKEY_CAMERA && child->m_cameraIndex > lane) {
        child->SetCameraIndex(child->m_cameraIndex - 1);
        child->m_name = LaneName(FILMKEY_CAMERA, child->m_cameraIndex);
      }
    --m_cameraIndex;
  }
  m_children.erase(at);
  FindAnimationRow();
}

// The loop keeps the last animation child.
CTrackCtrl* CTrackCtrl::FindAnimationRow() {
  m_animationRow = nullptr;
  for (CTrackCtrl* child : m_children)
    if (child->m_kind == FILMKEY_ANIMATION) m_animationRow = child;
  return m_animationRow;
}

bool CTrackCtrl::InsertAnimationRow(CTrackCtrl* row) {
  if (!row) return false;
  if (CTrackCtrl* plain = FindAnimationRow())
    m_children.insert(std::find(m_children.begin(), m_children.end(), plain), row);
  return true;
}

// Keeps one row per element name.
bool CTrackCtrl::HasChildRowNamed(const char* name) const {
  if (!name) return false;
  for (const CTrackCtrl* child : m_children)
    if (child->m_name == name) return true;
  return false;
}

void CTrackCtrl::RenameAnimationElement(const char* oldName, const char* newName) {
  if (!m_track || !oldName) return;
  // Every animation key naming the old element gets the new value; a null new name becomes an
  // empty one.
  for (CFilmKey* key : m_track->keys)
    if (key && key->kind == FILMKEY_ANIMATION && key->meshElement == oldName) key->SetValue(newName ? newName : "");
}

bool CTrackCtrl::CreateAnimationElementRows() {
  CZozurMainCtrl* main = MainCtrl();
  if (!main) return false;
  IEngineObject* object = m_track && m_track->trackClass == FILMTRACK_OBJECT ? m_track->object : nullptr;
  // By index: renaming changes names, never the track's key list.
  for (size_t i = 0; m_track && i < m_track->keys.size(); ++i) {
    const CFilmKey* key = m_track->keys[i];
    if (!key || key->kind != FILMKEY_ANIMATION) continue;
    std::string element = key->meshElement;
    // For a missing element, the user is warned and picks a replacement, and every key with the
    // old name is renamed. An empty choice makes no row.
    if (!element.empty() && object && !object->FindMeshElement(element.c_str())) {
      const char* mesh = object->GetMeshName();
      char text[1024];
      std::snprintf(text, sizeof text, "Warning, cannot find mesh element \"%s\" in \"%s\" mesh", element.c_str(),
                    mesh ? mesh : "");
      AfxMessageBox(text, MB_OK);
      IEditorApp* app = HostLink().GetApp();
      const char* chosen = app ? app->ChooseMeshElement(object, "") : nullptr;
      const std::string replacement = chosen ? chosen : "";
      RenameAnimationElement(element.c_str(), replacement.c_str());
      element = replacement;
    }
    if (!element.empty() && !HasChildRowNamed(element.c_str())) {
      FindAnimationRow();
      CTrackCtrl* row = main->AddAnimationRow(this, element.c_str());
      if (!row) return false;
      row->SetKind(FILMKEY_ANIMATION);
      InsertAnimationRow(row);
    }
  }
  // Rows are recalculated once, after all rows are added.
  main->RecalcRows(true, false);
  return true;
}

CTrackCtrl* CTrackCtrl::FindAnimationParentRow(CTrackCtrl* newRow) {
  if (!newRow) return nullptr;
  newRow->m_track = m_track;
  newRow->m_parent = this;
  IEngineObject* object = TrackSceneObject(m_track);
  const EngineMeshElement* element = object ? object->FindMeshElement(newRow->m_name.c_str()) : nullptr;
  if (!element) return nullptr;
  CTrackCtrl* result = FindAnimationRow();
  int depth = 0;
  // Walks ancestors while they have type 1, up to kMaxElementDepth. Each ancestor with a row
  // overwrites the result, so the furthest one wins. Example: element C under B under A, both with
  // rows, gives A's row. With no match, the plain animation row is returned.
  for (const EngineMeshElement* up = element->parent; up && up->type == 1 && depth < kMaxElementDepth;
       up = up->parent, ++depth)
    for (CTrackCtrl* child : m_children)
      if (child->m_kind == FILMKEY_ANIMATION && child->m_name == up->name) {
        result = child;
        break;
      }
  return result;
}

void CTrackCtrl::UpdateShownState(bool open) {
  // Head rows are always shown and rebuild their kind flags from children that hold keys; sub-rows
  // are shown only when open and holding keys.
  if (m_kind == FILMKEY_NONE) {
    m_shown = true;
    std::memset(m_kindFlags, 0, sizeof m_kindFlags);
  } else {
    m_shown = open && !m_keys.empty();
  }
  for (CTrackCtrl* child : m_children) {
    if (IsKeyKind(child->m_kind) && !child->m_keys.empty()) m_kindFlags[child->m_kind] = 1;
    // Children are open only when this row is open and expanded.
    child->UpdateShownState(open && m_expanded);
  }
}

void CTrackCtrl::ApplyKindFlags(const unsigned char* flags, bool shown) {
  if (!flags) return;
  // Skipped when both are the same array, since memcpy must not copy onto itself.
  if (flags != m_kindFlags) std::memcpy(m_kindFlags, flags, sizeof m_kindFlags);
  // A sub-row is shown only if it is shown and its kind is flagged.
  if (m_kind != FILMKEY_NONE) m_shown = shown && IsKeyKind(m_kind) && m_kindFlags[m_kind] != 0;
  // A collapsed head row hides every sub-row.
  const bool childrenShown = shown && (m_children.empty() || m_expanded);
  for (CTrackCtrl* child : m_children) child->ApplyKindFlags(m_kindFlags, childrenShown);
}

void CTrackCtrl::SetExpanded(bool expanded, bool relayout) {
  m_expanded = expanded;
  // The expanded flag doubles as the shown value passed down.
  ApplyKindFlags(m_kindFlags, expanded);
  if (relayout)
    if (CZozurMainCtrl* main = MainCtrl()) main->RebuildVisibleRows(true, nullptr);
}

void CTrackCtrl::OnExpandButton() {
  m_expanded = !m_expanded;
  if (m_expandButton.GetSafeHwnd()) m_expandButton.SetWindowText(m_expanded ? "-" : "+");
  ApplyKindFlags(m_kindFlags, m_expanded);
  CZozurMainCtrl* main = MainCtrl();
  if (main) main->RebuildVisibleRows(true, nullptr);
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  const RowParams owner = film ? FindRowParams(m_track, film->name, false) : RowParams();
  // The expanded state is stored as 1 or 0 in the row parameters of the current film.
  if (owner.params) owner.params->Set(film->name, nullptr, m_expanded ? 1 : 0, 2, owner.owner);
  // Focus returns to the main control after the button takes it.
  if (main) main->SetFocus();
}

void CTrackCtrl::SetShown(bool on) {
  // A sub-row's own copy of its kind flag follows, or showing it would
  // leave it hidden.
  if (IsKeyKind(m_kind)) m_kindFlags[m_kind] = on ? 1 : 0;
  m_shown = on;
  ApplyKindFlags(m_kindFlags, on);
  // Sub-rows hand the change up to the head row.
  if (m_kind != FILMKEY_NONE && m_parent) m_parent->StoreKindVisibility(this, m_kind, on);
}

void CTrackCtrl::StoreKindVisibility(CTrackCtrl* row, int kind, bool on) {
  if (!IsKeyKind(kind)) return;
  m_kindFlags[kind] = on ? 1 : 0;
  // Every row on the way up updates its own flag. The head row stores its whole flag array in the
  // film parameters.
  if (m_kind != FILMKEY_NONE) {
    if (m_parent) m_parent->StoreKindVisibility(row, kind, on);
    return;
  }
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  const RowParams owner = film ? FindRowParams(m_track, film->name, false) : RowParams();
  if (owner.params) owner.params->Set(film->name, m_kindFlags, 1, 1, owner.owner);
}

}  // namespace Zozur
