// The current film, adding and deleting films, the level's life cycle and
// the host events.
#include <algorithm>

#include "platform/host/film.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"
#include "shared/plugin/resource_switch.h"

namespace Zozur {

// Walks scene, then level, then film table, and returns null as soon as one link is missing, so
// every caller must check for null, for example before a level is loaded.
IEngineFilmTable* IPluginImpl::GetFilmTable() const {
  IEngineScene* scene = GetScene();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  return level ? level->GetFilmTable() : nullptr;
}

// Null whenever GetFilmTable is null, so it carries the same precondition as GetFilmTable.
CFilmKeyFactory* IPluginImpl::GetKeyFactory() const {
  IEngineFilmTable* table = GetFilmTable();
  return table ? table->GetKeyFactory() : nullptr;
}

void IPluginImpl::ShowScenarioTime(float time) {
  if (m_scenario) m_scenario->ShowTime(time);
}

// Clears the playing flag even when there is no current film to stop.
void IPluginImpl::StopPlaying() {
  m_playing = false;
  if (m_currentFilm) m_currentFilm->Stop();
}

// Switches the active film: the outgoing film's actors go back to their rest transforms and its
// helpers are hidden before it is deactivated, then the new film is activated, mirrored into the
// table and shown at its time.
void IPluginImpl::SetCurrentFilm(IEngineFilm* film) {
  if (!HostReady()) return;
  StopPlaying();
  if (m_currentFilm && m_actors) {
    m_actors->RestoreAllRestTransforms();
    m_actors->SetHelpersHidden(m_currentFilm, true);
  }
  // Reselecting the current film keeps its time, and any other film, or null, starts at 0: with
  // film A at 3.5, SetCurrentFilm(A) gives 3.5 and SetCurrentFilm(B) gives 0.
  float time = film == m_currentFilm ? m_filmTime : 0.0f;
  if (m_currentFilm) m_currentFilm->Deactivate();
  m_currentFilm = film;
  if (film) film->Activate();
  if (IEngineFilmTable* table = GetFilmTable()) table->currentFilm = film;
  if (film && m_actors) m_actors->SetHelpersHidden(film, false);
  if (HasTimeline()) m_scenario->SetFilm(false);
  if (time < 0) time = 0;
  // The old time is read before it is overwritten because SetFilmTime receives both the new time
  // and the previous one.
  const float previous = m_filmTime;
  m_filmTime = time;
  ShowScenarioTime(time);
  SetFilmTime(time, previous);
  // A validated film is set again with -1 as the previous time, and an unvalidated one has every
  // track evaluated at the current time instead.
  if (film && film == m_currentFilm) {
    if (film->validated)
      SetFilmTime(m_filmTime, -1.0f);
    else
      EvaluateAllTracks(m_filmTime);
  }
  if (GetApp()) GetApp()->UpdateAll();
}

// A null from GetFilm is passed on and clears the current film.
void IPluginImpl::SelectFilm(int index) {
  IEngineFilmTable* table = GetFilmTable();
  if (table) SetCurrentFilm(table->GetFilm(index));
}

// Returns -1 when the host is not ready, there is no table, NewFilm fails or the new index yields
// no film; otherwise the film gets a generated name, a level track, a sun track when actors exist,
// view settings for its slot and length 10.
int IPluginImpl::AddFilm() {
  IEngineFilmTable* table = HostReady() ? GetFilmTable() : nullptr;
  if (!table) return -1;
  const int index = table->NewFilm();
  if (index < 0) return -1;
  IEngineFilm* film = table->GetFilm(index);
  if (!film) return -1;
  const std::string name = table->NewFilmName();
  film->SetName(name.c_str());
  film->AddTrack(film->CreateLevelTrack());
  if (m_actors) m_actors->AddSunTrack(film);
  InitFilmViewSettings(index);
  film->length = 10.0f;
  return index;
}

// Order matters: the film stops being current, track selection and movie params are dropped,
// helpers are deleted or unbound, and the table entry goes last because the earlier steps still
// read film->tracks.
void IPluginImpl::DeleteFilm(IEngineFilm* film) {
  if (!film || !HostReady()) return;
  if (film == m_currentFilm) SetCurrentFilm(nullptr);
  IEngineFilmTable* table = GetFilmTable();
  if (!table) return;
  // A selected track that belongs to the film being deleted would be left dangling, so the
  // selection is cleared first.
  if (std::find(film->tracks.begin(), film->tracks.end(), m_selectedTrack) != film->tracks.end()) SelectTrack(nullptr);
  DeleteMovieParams(film);
  // The helper objects only this film's lights use go with it (and, through
  // the deletion's event, their tracks and records).
  const std::vector<IEngineObject*> helpers = m_lightHelpers.ObjectsOnlyHeldBy(film);
  if (!helpers.empty() && GetApp()) {
    CPooledList list;
    for (IEngineObject* object : helpers) list.AddTail(object);
    GetApp()->DeleteObjects(&list);
  }
  // The film's tracks go with it: no light helper stays bound to one.
  for (CZozurLightHelper* helper : m_lightHelpers.Helpers())
    if (std::find(film->tracks.begin(), film->tracks.end(), helper->track) != film->tracks.end())
      helper->track = nullptr;
  // The visualizator drops this film's tracks while they still exist.
  m_visualizator.RemoveDeletedTracks(film);
  table->DeleteFilm(film->index);
}

// Clears per-level plug-in state and returns the frame rate to 30; the current film pointer is
// left for the callers to clear.
void IPluginImpl::Reset() {
  m_attachedViews.clear();  // the views stay locked
  m_selectedTrack = nullptr;
  if (m_actors) m_actors->Reset();
  m_levelParams.Clear();
  m_cameraRecords.clear();
  m_visualizator.Reset();
  m_cameraHelpers.Reset();
  if (m_keyAttributes) m_keyAttributes->Reset();
  m_frameRate = 30;
}

// The guard lives for the whole handler; the current film is only forgotten, not deactivated, and
// the time returns to 0 with the old value passed as previous.
void IPluginImpl::OnNew() {
  CResourceSwitch guard;
  Console_Printf("[Zozur::IPluginImpl::OnNew]\n");
  Reset();
  m_currentFilm = nullptr;
  if (HasTimeline()) m_scenario->ResetUndo();
  if (HasTimeline()) m_scenario->SetFilm(false);
  m_playing = false;
  // Every one of the ZOZUR_FILM_COUNT view-setting slots is reinitialised, not only those holding
  // films.
  for (int i = 0; i < ZOZUR_FILM_COUNT; ++i) InitFilmViewSettings(i);
  if (HasTimeline()) m_scenario->ReloadDefaultKeyParams();
  const float previous = m_filmTime;
  m_filmTime = 0.0f;
  ShowScenarioTime(0.0f);
  SetFilmTime(0.0f, previous);
  SetAnimateObject(false);
}

// Unlike OnNew this does not call Reset; each loaded film's time axis spans 0 to its length, so a
// film of length 10 shows 0..10.
void IPluginImpl::OnLevelLoaded() {
  if (HasTimeline()) m_scenario->ResetUndo();
  m_currentFilm = nullptr;
  if (m_keyAttributes) m_keyAttributes->Reset();
  if (HasTimeline()) m_scenario->SetFilm(false);
  m_playing = false;
  const float previous = m_filmTime;
  m_filmTime = 0.0f;
  ShowScenarioTime(0.0f);
  SetFilmTime(0.0f, previous);
  SetAnimateObject(false);
  IEngineFilmTable* table = GetFilmTable();
  if (table)
    for (int i = 0; i < ZOZUR_FILM_COUNT; ++i)
      if (IEngineFilm* film = table->GetFilm(i)) {
        m_viewSettings[i].axisBegin = 0.0f;
        m_viewSettings[i].axisEnd = film->length;
        film->OnLoaded();
      }
  // The rest transforms are snapshotted only after actors are reattached, so the snapshot reflects
  // the loaded objects.
  if (m_actors) m_actors->AttachAfterLoad();
  if (m_panel && m_panel->IsViewLive()) m_panel->RefillMovies();
  if (m_actors) m_actors->SnapshotRestTransforms();
  // Pushes the kept frame rate, 30 after a Reset, into the loaded table.
  if (table) table->SetFrameRate(static_cast<float>(m_frameRate));
}

// The time must be saved first: SetCurrentFilm(nullptr) resets m_filmTime to 0, so reading it
// afterwards would lose the position.
void IPluginImpl::OnBeforeSave() {
  m_savedTime = m_filmTime;
  m_savedFilm = m_currentFilm;
  m_savedPlaying = m_playing;
  if (m_currentFilm) {
    if (m_playing) StopPlaying();
    SetCurrentFilm(nullptr);
  }
  // Restores rest transforms even when no film was current, so the save sees actors at rest.
  if (m_actors) m_actors->RestoreAllRestTransforms();
}

// Clears the saved film before testing it so a later save without a film restores nothing stale;
// SetCurrentFilm from null starts at 0, so the saved time, clamped at 0, is applied afterwards.
void IPluginImpl::OnAfterSave() {
  if (m_actors) m_actors->SnapshotRestTransforms();
  IEngineFilm* film = m_savedFilm;
  m_savedFilm = nullptr;
  if (!film) return;
  SetCurrentFilm(film);
  const float time = m_savedTime < 0 ? 0.0f : m_savedTime;
  const float previous = m_filmTime;
  m_filmTime = time;
  ShowScenarioTime(time);
  SetFilmTime(time, previous);
  if (m_savedPlaying) PlayMovie(m_savedTime);
}

// Shutdown is handled before the readiness check; every other event is ignored while the host is
// not ready.
void IPluginImpl::OnEvent(int code, void* param) {
  CResourceSwitch guard;
  if (code == PLUGIN_EVENT_HOST_SHUTDOWN) return DropHostPointers();
  if (!HostReady()) return;
  CPooledList* affected = nullptr;
  switch (code) {
    case PLUGIN_EVENT_PANEL_SHOWN:
      SetToolbarButtonChecked(1, false);
      break;
    case PLUGIN_EVENT_SELECTION_CHANGED:
      // Acts only with a current film and a timeline: a pending actor change is performed,
      // otherwise the scenario is repainted.
      if (m_currentFilm && HasTimeline()) {
        if (m_scenario->IsChangeActorPending())
          m_scenario->ChangeActor();
        else
          m_scenario->Repaint();
      }
      break;
    case PLUGIN_EVENT_OBJECTS_ADDED:
      if (m_actors) m_actors->ObjectsAdded(GetCore()->GetAffectedObjects());
      break;
    case PLUGIN_EVENT_OBJECTS_DELETED:
      // The affected list may be null, and then the loop is skipped; a picked object among the
      // deleted ones is forgotten before helpers and actors are told.
      affected = GetCore()->GetAffectedObjects();
      for (CPooledListCell* cell = affected ? affected->GetHead() : nullptr; cell; cell = cell->next)
        if (cell->value == m_pickedObject) m_pickedObject = nullptr;
      m_cameraHelpers.ForgetObjects(affected);
      if (m_actors) m_actors->ObjectsDeleted(affected);
      break;
    case PLUGIN_EVENT_LEVEL_LOADED:
      OnLevelLoaded();
      break;
    case PLUGIN_EVENT_8:
      if (HasTimeline()) m_scenario->SetFilm(true);
      break;
    case PLUGIN_EVENT_10:
      // The event parameter is used directly as the changed-objects list.
      if (m_actors) m_actors->ObjectsChanged(static_cast<CPooledList*>(param));
      break;
    case PLUGIN_EVENT_AFTER_SAVE:
      OnAfterSave();
      break;
    case PLUGIN_EVENT_OBJECTS_MOVED:
      affected = GetCore()->GetAffectedObjects();
      // A missing or empty moved list is ignored.
      if (!affected || !affected->GetHead()) break;
      ObjectsMoved(affected);
      break;
    // Clears light helpers, track visualizations and camera helpers together.
    case PLUGIN_EVENT_15:
      if (m_actors) m_actors->ClearLightHelpers();
      m_visualizator.Reset();
      m_cameraHelpers.Reset();
      break;
    case PLUGIN_EVENT_BEFORE_SAVE:
      OnBeforeSave();
      break;
    case PLUGIN_EVENT_20:
      // A null parameter is ignored; any other value is handed to the actors unchanged.
      if (param && m_actors) m_actors->HandObjectsTo(param);
      break;
    default:
      break;
  }
}

}  // namespace Zozur
