// The scenario dialog's tool bar commands: playback, undo, frame and key
// steps, the key marks.
#include <cmath>
#include <vector>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/plugin/light_helpers.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/scenario_dlg.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"
#include "shared/log/log.h"

namespace Zozur {

namespace {

// The plug-in's local commands the tool bar passes on.
enum { LOCAL_ANIMATE = 50, LOCAL_CAMERA_FRAME = 51, LOCAL_TO_VIRTUAL = 52 };

// The key of the rows nearest to `time` before or after it, or null; the
// first of equals.
CTrackKey* NearestKey(const std::vector<CTrackCtrl*>& rows, float time, bool forward) {
  CTrackKey* best = nullptr;
  // Starting at 100000 seconds, a key that far away or further is never chosen.
  float bestDistance = 100000.0f;
  for (CTrackCtrl* row : rows) {
    // Each row gives its own nearest key in the asked direction, and the rows are then compared by
    // distance.
    CTrackKey* key = row->FindNearestKey(time, forward);
    if (key && std::fabs(key->GetTime() - time) < bestDistance) {
      best = key;
      bestDistance = std::fabs(key->GetTime() - time);
    }
  }
  return best;
}

}  // namespace

// Returns true for commands finished here. The animate, camera frame, to-virtual and key mark
// commands return false, so the base routing sees them too.
bool CScenarioDlg::OnScenarioCommand(UINT id) {
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  IEditorApp* app = HostLink().GetApp();
  switch (id) {
    case ID_SCENARIO_PLAY:
      FilmLink().PlayMovie(FilmLink().GetFilmTime());
      return true;
    case ID_SCENARIO_STOP:
      FilmLink().StopMovie();
      return true;
    case ID_SCENARIO_VALIDATE:
      FilmLink().ValidateMovie(film);
      return true;
    case ID_ZOZUR_ANIMATE_OBJECT:
      WindowsLink().OnCommand(HostLink().GetOwnIndex(), LOCAL_ANIMATE);
      // The button shows the animate state the film link reports after the plug-in has run the
      // command.
      SetButtonChecked(ID_ZOZUR_ANIMATE_OBJECT, FilmLink().GetAnimateObject());
      return false;
    case ID_ZOZUR_ATTACH_MOVIE: {
      if (!app) return true;
      const int view = app->GetActiveView();
      // Toggles: an attached active view is detached and its button unchecked; otherwise the view
      // is attached and the button checked.
      if (FilmLink().IsViewAttached(view)) {
        SetButtonChecked(ID_ZOZUR_ATTACH_MOVIE, false);
        FilmLink().DetachMovie(view);
      } else {
        SetButtonChecked(ID_ZOZUR_ATTACH_MOVIE, true);
        FilmLink().AttachMovie(view);
      }
      return true;
    }
    case ID_SCENARIO_TO_BEGIN:
      if (film) {
        const bool playing = FilmLink().IsPlaying();
        // Playback resumes from 0 only if it was running. Going to the end stops it and leaves it
        // stopped.
        if (playing) FilmLink().StopMovie();
        ShowTime(0.0f);
        FilmLink().SetCurrentTime(0.0f, true);
        if (playing) FilmLink().PlayMovie(0.0f);
      }
      return true;
    case ID_SCENARIO_TO_END:
      if (film) {
        FilmLink().StopMovie();
        ShowTime(film->length);
        FilmLink().SetCurrentTime(film->length, true);
      }
      return true;
    case ID_SCENARIO_UNDO:
      if (m_mainCtrl) m_mainCtrl->Undo();
      return true;
    case ID_SCENARIO_REDO:
      if (m_mainCtrl) m_mainCtrl->Redo();
      return true;
    case ID_SCENARIO_FRAME_BACK:
    case ID_SCENARIO_FRAME_FORWARD:
      StepFrame(id == ID_SCENARIO_FRAME_FORWARD);
      return true;
    case ID_ZOZUR_CAMERA_FRAME:
      WindowsLink().OnCommand(HostLink().GetOwnIndex(), LOCAL_CAMERA_FRAME);
      return false;
    case ID_ZOZUR_TO_VIRTUAL:
      WindowsLink().OnCommand(HostLink().GetOwnIndex(), LOCAL_TO_VIRTUAL);
      return false;
    case ID_SCENARIO_KEY_BACK:
    case ID_SCENARIO_KEY_FORWARD:
      StepToKey(id == ID_SCENARIO_KEY_FORWARD);
      return true;
    case ID_SCENARIO_DESELECT_KEYS:
      if (m_mainCtrl)
        if (CTrackKey* key = m_mainCtrl->GetKeySelection()->GetFirst()) key->ClearGroupMarks(RowOfKey(key));
      return false;
    case ID_SCENARIO_SELECT_KEY:
      if (m_mainCtrl)
        if (CTrackKey* key = m_mainCtrl->GetKeySelection()->GetFirst()) {
          // Flips the first selected key's group mark. The button mirrors the new value and the
          // dialog is repainted.
          key->group = !key->group;
          SetButtonChecked(ID_SCENARIO_SELECT_KEY, key->group);
          Invalidate(TRUE);
        }
      return false;
    default:
      return false;
  }
}

void CScenarioDlg::StepFrame(bool forward) {
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  if (!film) return;
  const bool playing = FilmLink().IsPlaying();
  if (playing) FilmLink().StopMovie();
  const int fps = FilmLink().GetFrameRate();
  // With a frame rate of 0 the step is 0, rest stays 0 and the time does not move.
  const float frame = fps != 0 ? 1.0f / static_cast<float>(fps) : 0.0f;
  const float t = FilmLink().GetFilmTime();
  // Frames are counted from the last whole second, so frame boundaries line up with whole seconds.
  const float frac = t - std::trunc(t);
  float rest = 0.0f;
  if (fps != 0) {
    const float frames = frac * static_cast<float>(fps);
    float n = std::trunc(frames);
    // Within a millionth of a frame of the next one counts as on it.
    if (forward && frames - n > 0.999999f) n += 1.0f;
    // rest is how far t lies past the last frame boundary. Example at 25 fps: t = 2.13 gives frac
    // 0.13, 3.25 frames, n = 3 and rest 0.01.
    rest = frac - n * frame;
  }
  // On a boundary, within 0.0001 s of one, or with a negative rest, a full frame is stepped.
  // Otherwise forward goes to the next boundary and back goes to the one just passed. Continuing
  // the example, forward gives 2.16 and back gives 2.12; from 2.12 they give 2.16 and 2.08.
  const bool onFrame = std::fabs(rest) < 0.0001f || rest <= 0.0f;
  float time;
  if (forward) {
    time = onFrame ? t + frame : t + (frame - rest);
    if (time > film->length) time = film->length;
  } else {
    time = onFrame ? t - frame : t - rest;
    if (time < 0.0f) time = 0.0f;
  }
  ShowTime(time);
  FilmLink().SetCurrentTime(time, true);
  // Playback stopped for the step resumes at the new time.
  if (playing) FilmLink().PlayMovie(time);
}

void CScenarioDlg::StepToKey(bool forward) {
  if (!FilmLink().GetCurrentFilm() || !m_mainCtrl) return;
  // Visible rows are sorted into five groups, and the search below gives priority to selected
  // objects and the selected camera track.
  std::vector<CTrackCtrl*> main, selectedCamera, otherCameras, selectedObjects, otherObjects;
  for (CTrackCtrl* row : m_mainCtrl->AllRows()) {
    if (!row) {
      Log_Printf("NULL CTrackCtrl pointer on track list\n");
      continue;
    }
    CFilmTrack* track = row->GetFilmTrack();
    if (!track) {
      Log_Printf("CTrackCtrl with NULL pointer to CFilmTrack\n");
      continue;
    }
    // Hidden rows and rows of kind 21 are never stepped to.
    if (!row->IsShown() || row->GetKind() == 21) continue;
    IEngineObject* object = nullptr;
    // Object and light rows break out of the switch and are sorted by bit 0x1 of their object's
    // flags into selectedObjects or otherObjects. Any other track class is skipped.
    switch (track->trackClass) {
      case FILMTRACK_LEVEL:
        main.push_back(row);
        continue;
      case FILMTRACK_CAMERA:
        (track == TrackLink().GetSelectedTrack() ? selectedCamera : otherCameras).push_back(row);
        continue;
      case FILMTRACK_OBJECT:
        object = track->object;
        if (!object) {
          Log_Printf("Object track with no attached object\n");
          continue;
        }
        break;
      case FILMTRACK_GL_LIGHT:
      case FILMTRACK_DYN_LIGHT: {
        // A light row goes by its helper's object; a light with no helper, or a helper with no
        // object, is logged and skipped.
        CZozurLightHelper* helper = TrackLink().LightHelpers().FindByTrack(track);
        if (!helper) {
          Log_Printf("No helper connected with gl- or dyn- light track\n");
          continue;
        }
        object = helper->object;
        if (!object) {
          Log_Printf("CZozurLightHelper without representing object\n");
          continue;
        }
        break;
      }
      default:
        continue;
    }
    ((object->GetFlags() & 1) ? selectedObjects : otherObjects).push_back(row);
  }

  const float t = FilmLink().GetFilmTime();
  CTrackKey* found = nullptr;
  // limit carries over between searches, so a later group must come strictly closer than an
  // earlier one. On a tie, the earlier group's key is kept.
  float limit = 10000.0f;
  const auto search = [&](const std::vector<CTrackCtrl*>& rows) {
    CTrackKey* key = NearestKey(rows, t, forward);
    if (key && std::fabs(key->GetTime() - t) < limit) {
      found = key;
      limit = std::fabs(key->GetTime() - t);
    }
  };
  search(selectedObjects);
  search(selectedCamera);
  // The other groups are searched only when both selected groups are empty. If a selected row
  // exists but has no key in that direction, nothing is found.
  if (selectedObjects.empty() && selectedCamera.empty()) {
    search(main);
    search(otherObjects);
    search(otherCameras);
  }
  // With no key in that direction, the selection and the time stay as they were.
  if (!found) return;
  m_mainCtrl->GetKeySelection()->SelectOnly(found);
  FilmLink().SetCurrentTime(found->GetTime(), false);
}

CTrackCtrl* CScenarioDlg::RowOfKey(const CTrackKey* key) const {
  // A linear search of every row's keys by address. Returns null when there is no timeline or no
  // row holds the key.
  if (!m_mainCtrl) return nullptr;
  for (CTrackCtrl* row : m_mainCtrl->AllRows())
    if (row)
      for (CTrackKey* own : row->GetKeys())
        if (own == key) return row;
  return nullptr;
}

}  // namespace Zozur
