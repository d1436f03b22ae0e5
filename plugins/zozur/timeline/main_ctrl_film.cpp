// The timeline's rows built from a film, the track order, the finders and
// the renaming of a camera in the camera keys.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/plugin/film_view_settings.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/zozur_params.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/row_params.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

namespace {

// Camera lanes a level track gets at most: its keys' lane numbers come
// from level files.
constexpr long long kMaxCameraLanes = 256;

const char* NameOf(IEngineObject* object) {
  const char* name = object ? object->GetName() : nullptr;
  return name ? name : "";
}

// Tracks in the groups of the track order; lights without a helper last.
int TrackGroup(const CFilmTrack* track) {
  switch (track->trackClass) {
    case FILMTRACK_LEVEL:
      return 0;
    case FILMTRACK_GL_LIGHT:
      if (track->sun) return 1;
      return TrackSceneObject(track) ? 4 : 5;
    case FILMTRACK_CAMERA:
      return 2;
    case FILMTRACK_OBJECT:
      return 3;
    case FILMTRACK_DYN_LIGHT:
      return TrackSceneObject(track) ? 4 : 5;
    default:
      return 6;
  }
}

bool IsFilmOfTable(IEngineFilm* film) {
  IEngineFilmTable* table = film ? FilmLink().GetFilmTable() : nullptr;
  for (int i = 0; table && i < FILM_TABLE_SIZE; ++i)
    if (table->GetFilm(i) == film) return true;
  return false;
}

}  // namespace

int CZozurMainCtrl::CompareFilmTracks(const void* a, const void* b) {
  const CFilmTrack* ta = a ? *static_cast<CFilmTrack* const*>(a) : nullptr;
  const CFilmTrack* tb = b ? *static_cast<CFilmTrack* const*>(b) : nullptr;
  if (!ta || !tb) return ta ? -1 : (tb ? 1 : 0);
  const int ga = TrackGroup(ta), gb = TrackGroup(tb);
  if (ga != gb) return ga < gb ? -1 : 1;
  switch (ga) {
    case 2:
      return std::strcmp(ta->cameraName.c_str(), tb->cameraName.c_str());
    case 3:
    case 4:
      return std::strcmp(NameOf(TrackSceneObject(ta)), NameOf(TrackSceneObject(tb)));
    default:
      return 0;
  }
}

void CZozurMainCtrl::SetFilm(IEngineFilm* film, bool keepAttributesDialog) {
  if (m_settingFilm) {
    m_filmPending = true;
    m_pendingFilm = film;
    m_pendingKeep = keepAttributesDialog;
    return;
  }
  m_settingFilm = true;
  BuildFilmRows(film, keepAttributesDialog);
  while (m_filmPending) {
    m_filmPending = false;
    // The film may have gone while the first build waited on the user.
    BuildFilmRows(IsFilmOfTable(m_pendingFilm) ? m_pendingFilm : nullptr, m_pendingKeep);
  }
  m_settingFilm = false;
}

void CZozurMainCtrl::BuildFilmRows(IEngineFilm* film, bool keepAttributesDialog) {
  const float time = FilmLink().GetFilmTime();
  FilmRowInfo first;
  GetFirstRowInfo(&first);
  if (!m_keepUndo) m_undo.Reset();
  DeleteAllRows();
  m_ruler->DeleteAllMarks();
  m_selectedRow = nullptr;
  m_selectedKey = nullptr;
  m_hoverKey = nullptr;
  m_selection.Clear();
  m_duplicator.Clear();
  if (!film) {
    RebuildVisibleRows(true, nullptr);
    return;
  }
  if (!keepAttributesDialog)
    if (IKeyAttributesLink* dialog = WindowsLink().GetKeyAttributesDlg()) dialog->SetLocked(true);
  TrackLink().AddSunTrack(film);
  if (film->index >= 0 && film->index < ZOZUR_FILM_COUNT)
    ApplyViewSettings(&FilmLink().GetFilmViewSettings(film->index));
  std::vector<CFilmTrack*> tracks;
  tracks.reserve(film->tracks.size());
  for (CFilmTrack* track : film->tracks)
    if (track) {
      track->Refresh();
      tracks.push_back(track);
    }
  std::stable_sort(tracks.begin(), tracks.end(),
                   [](CFilmTrack* a, CFilmTrack* b) { return CompareFilmTracks(&a, &b) < 0; });
  for (CFilmTrack* track : tracks) BuildTrackRows(film, track);
  m_selection.Clear();
  RebuildVisibleRows(true, &first);
  // The current window: a test or the user may have replaced it meanwhile.
  if (IKeyAttributesLink* dialog = WindowsLink().KeyAttributesLink()) dialog->SetLocked(false);
  FilmLink().SetCurrentTime(time, false);
}

void CZozurMainCtrl::BuildTrackRows(IEngineFilm* film, CFilmTrack* track) {
  CTrackCtrl* head = AddRow(true);
  if (!head) return;
  head->SetFilmTrack(track);
  if (track->trackClass == FILMTRACK_LEVEL)
    head->SetName("Level");
  else if (track->trackClass == FILMTRACK_GL_LIGHT && track->sun)
    head->SetName("Sun");
  else if (track->trackClass == FILMTRACK_CAMERA)
    head->SetName(track->cameraName);
  else
    head->SetName(NameOf(TrackSceneObject(track)));

  int lanes = 0;
  if (track->trackClass == FILMTRACK_LEVEL) {
    long long highest = -1;
    for (const CFilmKey* key : track->keys)
      if (key && key->kind == FILMKEY_CAMERA) highest = std::max<long long>(highest, key->lane);
    lanes = static_cast<int>(std::min(std::max(highest + 1, 1LL), kMaxCameraLanes));
  }
  head->CreateKindRows(lanes);

  head->BeginKeyBatch();
  for (size_t i = 0; i < track->keys.size(); ++i) {
    CFilmKey* key = track->keys[i];
    if (!key) continue;
    CTrackKey* visual = (key->flags & FILMKEY_FLAG_NO_DURATION) ? static_cast<CTrackKey*>(new CNullTimeTrackKey)
                                                                 : new CTimedTrackKey;
    visual->SetEngineKey(key, true);
    visual->ApplyDisplayParams(GetKeyDisplayParams(key->kind));
    if (!head->AddKey(visual, false, true, true)) {
      // No row shows it: the engine key stays in its track.
      visual->ReleaseEngineKey();
      delete visual;
    }
  }
  head->EndKeyBatch();

  const RowParams owner = FindRowParams(track, film->name, true);
  uint8_t expanded = 0;
  if (owner.params && !owner.params->Find(film->name, &expanded, owner.owner)) {
    owner.params->Set(film->name, nullptr, 0, 3, owner.owner);
    expanded = 0;
  }
  head->UpdateShownState(true);
  head->SetExpanded(expanded != 0, false);
}

CTrackCtrl* CZozurMainCtrl::AddAnimationRow(CTrackCtrl* parent, const char* name) {
  if (!parent || !m_hWnd) return nullptr;
  auto* row = new CTrackCtrl(this, nullptr, m_rangeBegin, m_rangeEnd);
  if (!row->Create(nullptr, "", WS_CHILD, CRect(10, 10, 20, 20), this, 55)) {
    delete row;
    return nullptr;
  }
  row->SetVisibleRange(m_visibleBegin, m_visibleEnd);
  row->SetTicStep(m_ruler->GetTicStep());
  row->SetBigTicEvery(m_ruler->GetBigTicEvery());
  row->SetName(name ? name : "");
  row->SetKind(FILMKEY_ANIMATION);
  CTrackCtrl* before = parent->FindAnimationParentRow(row);
  auto inAll = std::find(m_allRows.begin(), m_allRows.end(), before);
  if (!before || inAll == m_allRows.end()) {
    row->DestroyWindow();
    delete row;
    return nullptr;
  }
  if (!m_firstShownRow) m_firstShownRow = row;
  m_allRows.insert(inAll, row);
  auto inShown = std::find(m_shownRows.begin(), m_shownRows.end(), before);
  if (inShown != m_shownRows.end()) m_shownRows.insert(inShown, row);
  m_vbar->SetRange(0, m_vbar->GetRangeEnd() + 1);
  if (static_cast<int>(m_shownRows.size()) <= GetRowsPerPage()) m_vbar->m_page = static_cast<float>(m_shownRows.size());
  m_vbar->RecalcLayout();
  m_vbar->Invalidate(TRUE);
  RecalcRows(true, true);
  return row;
}

CTrackCtrl* CZozurMainCtrl::FindRowByObject(IEngineObject* object) const {
  if (!object) return nullptr;
  for (CTrackCtrl* row : m_allRows) {
    const CFilmTrack* track = row->GetFilmTrack();
    if (!track) continue;
    const bool holds = track->trackClass == FILMTRACK_OBJECT ? track->object == object
                                                             : (track->trackClass == FILMTRACK_GL_LIGHT ||
                                                                track->trackClass == FILMTRACK_DYN_LIGHT) &&
                                                                   TrackSceneObject(track) == object;
    if (holds) return row;
  }
  return nullptr;
}

CTrackCtrl* CZozurMainCtrl::FindRowWithKey(CTrackKey* key, bool byValue) const {
  if (!key) return nullptr;
  for (CTrackCtrl* row : m_allRows)
    if (row->FindKey(key, byValue)) return row;
  return nullptr;
}

CTrackCtrl* CZozurMainCtrl::FindRowOfKey(CFilmKey* key) const {
  if (!key || !key->track) return nullptr;
  for (CTrackCtrl* row : m_allRows) {
    if (row->GetFilmTrack() != key->track || row->GetKind() != FILMKEY_NONE) continue;
    if (key->kind != FILMKEY_ANIMATION) return row->FindChildRow(key->kind, key->kind == FILMKEY_CAMERA ? key->lane : -2);
    // Animation keys: the row of their mesh element, as the rows take them.
    const std::string name = key->meshElement.empty() ? GetKeyKindName(FILMKEY_ANIMATION) : key->meshElement;
    for (CTrackCtrl* child : row->GetChildren())
      if (child->GetKind() == FILMKEY_ANIMATION && child->GetName() == name) return child;
    return nullptr;
  }
  return nullptr;
}

bool CZozurMainCtrl::RenameCameraInKeys(const std::string& oldName, const std::string& newName) {
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  if (!film) return false;
  for (CFilmTrack* track : film->tracks) {
    if (!track) continue;
    for (CFilmKey* key : track->keys)
      if (key && key->kind == FILMKEY_CAMERA && key->cameraName == oldName) key->SetValue(newName.c_str());
  }
  if (IKeyAttributesLink* dialog = WindowsLink().KeyAttributesLink()) dialog->SetKey(nullptr, true);
  return true;
}

}  // namespace Zozur
