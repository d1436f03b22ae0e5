// Film time and playback: applying the current film at a time, the play
// loop on the UI thread, frames, the film camera in attached views and
// camera keys made from a view.
#include <algorithm>
#include <cmath>

#include "platform/host/film.h"
#include "platform/win32/clock.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/plugin/message_pump.h"
#include "shared/math/matrix4.h"

namespace Zozur {

namespace {

// Degrees to radians (pi/180); the film camera's field of view is stored in degrees and
// SetProjection takes radians, so 60 degrees goes in as about 1.047.
const float kDegreesToRadians = 0.017453292f;
// A camera key must have a priority below this to be chosen.
const int kCameraPriorityBound = 2000;

// Returns the first non-null track of the level class, or null; the camera keys that
// GetCameraNameAt searches live on this track.
CFilmTrack* LevelTrack(IEngineFilm* film) {
  for (CFilmTrack* track : film->tracks)
    if (track && track->trackClass == FILMTRACK_LEVEL) return track;
  return nullptr;
}

}  // namespace

// StopPlaying only clears the flag and stops the film; PlayMovie's pump loop sees the flag on its
// next pass and returns.
void IPluginImpl::StopMovie() {
  if (!HostReady()) return;
  StopPlaying();
}

// Answers false only for a null film; any other film is marked validated, whatever state it was
// in.
bool IPluginImpl::ValidateMovie(IEngineFilm* film) {
  if (!film) return false;
  film->validated = 1;
  return true;
}

// The argument is not read: play always starts from m_filmTime. The call blocks in a message pump
// on the UI thread until the play ends, so editor messages, including another PlayMovie, run
// inside it. Each call takes a new serial number; a nested play raises it, and the outer loop then
// returns without touching the newer play.
void IPluginImpl::PlayMovie(float) {
  if (!HostReady()) return;
  // A second start first ends the running play's state, so two plays never share m_playing.
  if (m_playing) StopPlaying();
  if (!m_currentFilm) return;
  if (!m_currentFilm->validated) m_currentFilm->validated = 1;
  m_playing = true;
  const unsigned serial = ++m_playSerial;
  m_playStartTick = timeGetTime();
  m_playStartTime = m_filmTime;
  SPumpHooks hooks;
  // Space while playing stops the play, and the hook answers true for that key-down only; every
  // other message gets false.
  hooks.take = [this](const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_SPACE || !m_playing) return false;
    StopPlaying();
    return true;
  };
  // A play started inside ends this one when it returns.
  hooks.done = [this, serial] { return serial != m_playSerial; };
  for (;;) {
    const EPumpEnd end = PumpMessages(hooks);
    // On quit only the play that is still current stops itself. Any end other than a drained queue
    // leaves the loop.
    if (end == EPumpEnd::kQuit && serial == m_playSerial) StopPlaying();
    if (end != EPumpEnd::kDrained) return;
    if (!m_playing || !m_currentFilm || !HostReady()) return;
    // Elapsed milliseconds as an unsigned difference stay right across the
    // clock's wrap.
    const uint32_t elapsed = timeGetTime() - m_playStartTick;
    // The film time is the start time plus elapsed seconds. For example, a start at 2.5 s with
    // 1500 ms elapsed gives 4.0 s.
    float time = static_cast<float>(static_cast<double>(m_playStartTime) + elapsed * 0.001);
    // Once past the end the play stops, and m_filmTime keeps the last frame's time rather than the
    // film's length.
    if (time > m_currentFilm->length) {
      StopPlaying();
      return;
    }
    if (time < 0) time = 0;
    // The old time goes to SetFilmTime, which passes it on only for a forward step during play.
    const float previous = m_filmTime;
    m_filmTime = time;
    ShowScenarioTime(time);
    SetFilmTime(time, previous);
  }
}

// The time is clamped into 0..length. With a length of 10, 12 becomes 10 and -1 becomes 0.
// fromScenario skips echoing the time back to the dialog that sent it.
void IPluginImpl::SetCurrentTime(float time, bool fromScenario) {
  // Within the film: one made shorter takes the time back to its end.
  if (m_currentFilm && time > m_currentFilm->length) time = m_currentFilm->length;
  if (time < 0) time = 0;
  const float previous = m_filmTime;
  m_filmTime = time;
  if (!fromScenario) ShowScenarioTime(time);
  SetFilmTime(time, previous);
}

void IPluginImpl::SetFilmTime(float time, float previous) {
  IEngineFilm* film = m_currentFilm;
  if (!film || !HostReady()) return;
  // Only a forward step while playing gives the film its previous time. Scrubbing, stepping back
  // or setting the time while stopped passes -1.
  if (!(m_playing && previous <= time)) previous = -1.0f;
  film->SetTime(time, previous);
  // The broadcast can switch the current film or take the host down, so the next line checks both
  // again before it touches cameras.
  GetApp()->BroadcastEvent(PLUGIN_EVENT_OBJECTS_MOVED, GetIdWord(), nullptr);
  if (film != m_currentFilm || !HostReady()) return;
  // The active film camera's state and projection are copied into every attached view.
  if (const FilmCamera* camera = film->GetActiveCamera()) {
    IEngineCameraManager* cameras = GetScene()->GetCameras();
    for (int view : m_attachedViews)
      if (IEngineCamera* viewCamera = cameras ? cameras->GetViewCamera(view) : nullptr) {
        viewCamera->SetState(*camera);
        viewCamera->SetProjection(camera->fovDeg * kDegreesToRadians, camera->nearPlane, camera->farPlane, 0);
      }
  }
  // The camera helpers follow the selected track at the new time, and then all views redraw.
  m_cameraHelpers.UpdateObjects(m_selectedTrack, time);
  GetApp()->UpdateAll();
}

// Every track except the level track is evaluated at the time, with no previous time (-1).
void IPluginImpl::EvaluateAllTracks(float time) {
  if (!m_currentFilm || !HostReady()) return;
  for (CFilmTrack* track : m_currentFilm->tracks)
    if (track && track->trackClass != FILMTRACK_LEVEL) track->Evaluate(time, -1.0f, 0);
}

// Rounds to the nearest frame within the current second. At 25 fps the step is 0.04: 3.53 gives 13
// whole frames and a rest of 0.01, which is not above 0.02, so the result is 3.52. 3.55 leaves a
// rest of 0.03, so the result is 3.56. With a frame rate of 0 the step is 0, and any fraction is
// cut to the whole second.
float IPluginImpl::SnapToFrame(float time) const {
  const double step = m_frameRate ? 1.0 / m_frameRate : 0.0;
  const float fraction = time - std::trunc(time);
  const int64_t frames = static_cast<int64_t>(static_cast<float>(m_frameRate) * fraction);
  const double rest = fraction - static_cast<double>(frames) * step;
  if (rest > step / 2) return static_cast<float>(time - rest + step);
  return static_cast<float>(time - rest);
}

// Both outputs are cleared first, so without a film, host or level track the name is empty and the
// key null.
void IPluginImpl::GetCameraNameAt(std::string* out, float time, CFilmKey** outKey) {
  if (out) out->clear();
  if (outKey) *outKey = nullptr;
  CFilmTrack* level = m_currentFilm && HostReady() ? LevelTrack(m_currentFilm) : nullptr;
  if (!level) return;
  CFilmKey* winner = nullptr;
  int bound = kCameraPriorityBound;
  // A camera key wins if the time falls in [time, endTime) and its priority is the lowest found
  // below 2000. Because the test is a strict less-than, the earlier key in the list keeps a tie.
  for (CFilmKey* key : level->keys)
    if (key && key->kind == FILMKEY_CAMERA && key->time <= time && key->endTime > time && key->priority < bound) {
      winner = key;
      bound = key->priority;
    }
  if (outKey) *outKey = winner;
  if (out && winner) *out = winner->cameraName;
}

bool IPluginImpl::IsViewAttached(int view) const {
  return std::find(m_attachedViews.begin(), m_attachedViews.end(), view) != m_attachedViews.end();
}

void IPluginImpl::RefreshScenarioViewState() {
  if (m_scenario && m_scenario->IsEnabled()) m_scenario->RefreshViewState();
}

// An already attached view goes on only while FilterViewKey answers true for it. A true answer
// leads to UnlockView first, and the attach stops if FilterViewKey still answers true. LockView
// must then succeed. A view is added to the list once, so attaching again adds no duplicate.
void IPluginImpl::AttachMovie(int view) {
  IEditorApp* app = GetApp();
  if (!HostReady()) return;
  const bool wasAttached = IsViewAttached(view);
  const unsigned word = GetIdWord();
  if (wasAttached && !app->FilterViewKey(view, word)) return;
  if (app->FilterViewKey(view, word)) {
    app->UnlockView(view, word);
    if (app->FilterViewKey(view, word)) return;
  }
  if (!app->LockView(view, word)) return;
  if (!wasAttached) m_attachedViews.push_back(view);
  app->RefreshView(view);
  RefreshScenarioViewState();
}

// Views that are not attached are ignored. Otherwise every entry of the view is removed before it
// is unlocked and redrawn.
void IPluginImpl::DetachMovie(int view) {
  IEditorApp* app = GetApp();
  if (!HostReady() || !IsViewAttached(view)) return;
  m_attachedViews.erase(std::remove(m_attachedViews.begin(), m_attachedViews.end(), view), m_attachedViews.end());
  app->UnlockView(view, GetIdWord());
  app->RefreshView(view);
  RefreshScenarioViewState();
}

// Writes the view's camera into the track as a position key and a target key at the time. A key
// already within 0.0001 s of that time is overwritten. Otherwise a new key is made and linked like
// the latest earlier key of the same kind.
void IPluginImpl::CreateCameraFrame(CFilmTrack* cameraTrack, float time, int view) {
  IEngineFilm* film = m_currentFilm;
  IEngineFilmTable* table = HostReady() ? GetFilmTable() : nullptr;
  if (!cameraTrack || view == -1 || !film || !table || time < 0 || time > film->length) return;
  CFilmKey* exact[2] = {nullptr, nullptr};
  CFilmKey* before[2] = {nullptr, nullptr};
  for (CFilmKey* key : cameraTrack->keys) {
    if (!key || (key->kind != FILMKEY_CAMERA_POSITION && key->kind != FILMKEY_TARGET_POSITION)) continue;
    // Slot 0 is the position and slot 1 the target. This needs the target kind to follow the
    // position kind directly, since new keys are made by the same sum.
    const int slot = key->kind - FILMKEY_CAMERA_POSITION;
    if (key->time + 0.0001f > time && key->time - 0.0001f < time)
      exact[slot] = key;
    else if (key->time < time && (!before[slot] || key->time > before[slot]->time))
      before[slot] = key;
  }
  const Vector3 p = film->GetCameraPosition(cameraTrack, time);
  const Vector3 t = film->GetTargetPosition(cameraTrack, time);
  // The new target keeps the track's current camera-to-target distance. A zero distance falls back
  // to 3 units.
  float distance = std::sqrt((t.x - p.x) * (t.x - p.x) + (t.y - p.y) * (t.y - p.y) + (t.z - p.z) * (t.z - p.z));
  if (distance == 0) distance = 3.0f;
  // The view matrix inverts the camera's world: row 3 is its position,
  // row 2 its forward axis.
  Matrix4 world;
  world.SetInverseAffine(&GetCore()->GetViewMatrix(view));
  const Vector3 position = {world.m[3][0], world.m[3][1], world.m[3][2]};
  // The target lies that distance along minus row 2, the direction the view looks.
  const Vector3 target = {position.x - world.m[2][0] * distance, position.y - world.m[2][1] * distance,
                          position.z - world.m[2][2] * distance};
  const Vector3 values[2] = {position, target};
  CFilmKeyFactory* factory = table->GetKeyFactory();
  for (int slot = 0; slot < 2; ++slot) {
    if (exact[slot]) {
      exact[slot]->SetValue(values[slot]);
      continue;
    }
    CFilmKey* key = factory ? factory->CreateKey(FILMKEY_CAMERA_POSITION + slot) : nullptr;
    if (!key) continue;
    key->SetValue(values[slot]);
    // New keys get in and out method 0 and the time. A key the track refuses goes back to the
    // factory.
    key->SetInMethod(0);
    key->SetOutMethod(0);
    key->SetTime(time);
    if (!cameraTrack->AddKey(key)) {
      factory->DeleteKey(key);
      continue;
    }
    // The link object and mesh element come from the latest earlier key of the same kind; without
    // one the key is unlinked.
    key->SetLinkObject(before[slot] ? before[slot]->linkObject : nullptr);
    key->SetLinkMeshElement(before[slot] ? before[slot]->linkMeshElement.c_str() : "");
  }
  // The timeline rebuilds its rows, keeping their states, and shows the cursor again.
  if (HasTimeline()) {
    m_scenario->SetFilm(true);
    m_scenario->ShowTime(m_filmTime);
  }
  GetApp()->UpdateAll();
}

}  // namespace Zozur
