// Films and the film table of the test editor.
#include "editorhost/films.h"

#include <algorithm>
#include <cstdio>

#include "editorhost/editor_host.h"
#include "shared/plugin/pooled_list.h"

namespace editorhost {

namespace {

// Walks the pooled list from its head and casts each cell's value to an engine object. A null list
// yields an empty vector, so callers can loop without checking.
std::vector<IEngineObject*> ListedObjects(CPooledList* objects) {
  std::vector<IEngineObject*> out;
  if (!objects) return out;
  for (CPooledListCell* cell = objects->GetHead(); cell; cell = cell->next)
    out.push_back(static_cast<IEngineObject*>(cell->value));
  return out;
}

// The lowest n >= 1 for which `taken(prefix + n)` is false.
std::string LowestFreeName(const char* prefix, const std::function<bool(const std::string&)>& taken) {
  // Counts up from 1 with no upper bound and stops at the first name the predicate rejects. For
  // example, with "Camera1" and "Camera3" taken, the answer is "Camera2".
  for (int n = 1;; ++n) {
    const std::string name = prefix + std::to_string(n);
    if (!taken(name)) return name;
  }
}

}  // namespace

// --- Film --------------------------------------------------------------------

Film::Film(FilmTable& table, int filmIndex) : m_table(table) { index = filmIndex; }

// The film frees only the tracks in `tracks`, that is, those accepted by AddTrack. Tracks that
// were created but never added are left for the table's destructor.
Film::~Film() {
  for (CFilmTrack* track : tracks) delete track;
}

// The call is recorded before the check, so a null name still shows in the log as "(null)". On
// null the old name is kept.
void Film::SetName(const char* text) {
  m_table.host.Record("IEngineFilm::SetName", text ? text : "(null)");
  if (!text) return m_table.host.Fail("IEngineFilm::SetName: null name");
  name = text;
}

const char* Film::GetName() { return name.c_str(); }

// The new track gets this film as its owner and the table's key factory, but it is not yet in
// `tracks`. AddTrack must follow before the film evaluates or frees it.
CFilmTrack* Film::Create(int trackClass, const char* op) {
  m_table.host.Record(op);
  return new CFilmTrack(trackClass, this, &m_table.factory);
}

CFilmTrack* Film::CreateLevelTrack() { return Create(FILMTRACK_LEVEL, "IEngineFilm::CreateLevelTrack"); }
// Actor tracks use the FILMTRACK_OBJECT class, which is the class FindActorTrack and
// ConvertToNormal look for.
CFilmTrack* Film::CreateActorTrack() { return Create(FILMTRACK_OBJECT, "IEngineFilm::CreateActorTrack"); }
CFilmTrack* Film::CreateGLLightTrack() { return Create(FILMTRACK_GL_LIGHT, "IEngineFilm::CreateGLLightTrack"); }
CFilmTrack* Film::CreateDynLightTrack() { return Create(FILMTRACK_DYN_LIGHT, "IEngineFilm::CreateDynLightTrack"); }
CFilmTrack* Film::CreateCameraTrack() { return Create(FILMTRACK_CAMERA, "IEngineFilm::CreateCameraTrack"); }

bool Film::AddTrack(CFilmTrack* track) {
  EditorHost& host = m_table.host;
  host.Record("IEngineFilm::AddTrack");
  // The factory's live set is checked first, so a deleted or foreign pointer is refused before any
  // of its fields are read below.
  if (!m_table.factory.IsLiveTrack(track)) {
    host.Fail("IEngineFilm::AddTrack: unknown or deleted track");
    return false;
  }
  // A track may join only the film that created it, and only once. The inFilm flag keeps
  // duplicates out of `tracks`.
  if (track->inFilm || track->film != this) {
    host.Fail("IEngineFilm::AddTrack: track belongs to a film already or to another film");
    return false;
  }
  // A film holds at most one level track, because LevelTrack, and through it CameraKeyAt and
  // SetTime, only ever use the first one found.
  if (track->trackClass == FILMTRACK_LEVEL && LevelTrack()) {
    host.Fail("IEngineFilm::AddTrack: the film has a level track already");
    return false;
  }
  tracks.push_back(track);
  track->inFilm = true;
  return true;
}

bool Film::RemoveTrack(CFilmTrack* track, bool destroy) {
  m_table.host.Record("IEngineFilm::RemoveTrack", destroy ? "destroy" : "keep");
  // Only membership in this film is checked; the factory's live set is not consulted here.
  auto at = std::find(tracks.begin(), tracks.end(), track);
  if (at == tracks.end()) {
    m_table.host.Fail("IEngineFilm::RemoveTrack: track not in this film");
    return false;
  }
  tracks.erase(at);
  // Clearing inFilm lets a kept track be added to this film again later. With destroy set, the
  // caller's pointer dangles after this call.
  track->inFilm = false;
  if (destroy) delete track;
  return true;
}

CFilmTrack* Film::FindActorTrack(IEngineObject* object) {
  m_table.host.Record("IEngineFilm::FindActorTrack");
  // A null object answers null without scanning. Otherwise the first object track pointing at the
  // object wins.
  if (!object) return nullptr;
  for (CFilmTrack* track : tracks)
    if (track->trackClass == FILMTRACK_OBJECT && track->object == object) return track;
  return nullptr;
}

// Uses an exact string match; the first matching track in the order they were added wins.
CFilmTrack* Film::CameraTrack(const std::string& cameraName) const {
  for (CFilmTrack* track : tracks)
    if (track->trackClass == FILMTRACK_CAMERA && track->cameraName == cameraName) return track;
  return nullptr;
}

CFilmTrack* Film::LevelTrack() const {
  for (CFilmTrack* track : tracks)
    if (track->trackClass == FILMTRACK_LEVEL) return track;
  return nullptr;
}

CFilmTrack* Film::FindCamera(const char* cameraName) {
  m_table.host.Record("IEngineFilm::FindCamera", cameraName ? cameraName : "(null)");
  // A null name answers null instead of being turned into a std::string.
  return cameraName ? CameraTrack(cameraName) : nullptr;
}

std::string Film::ProposeCameraName() {
  m_table.host.Record("IEngineFilm::ProposeCameraName");
  // A name counts as taken only when a camera track already added to this film uses it. Created
  // but unadded tracks do not block it.
  return LowestFreeName("Camera", [this](const std::string& n) { return CameraTrack(n) != nullptr; });
}

Vector3 Film::PointOf(CFilmTrack* track, int kind, float t, const char* op) {
  m_table.host.Record(op, Num(t));
  // The track must be a camera track in this film; otherwise the failure is recorded and the
  // origin is returned.
  if (std::find(tracks.begin(), tracks.end(), track) == tracks.end() || track->trackClass != FILMTRACK_CAMERA) {
    m_table.host.Fail(std::string(op) + ": not a camera track of this film");
    return {0, 0, 0};
  }
  // VectorAt starts from the track's static position or target and may replace it with the value
  // at t.
  Vector3 point = kind == FILMKEY_CAMERA_POSITION ? track->position : track->target;
  track->VectorAt(kind, t, &point);
  return point;
}

Vector3 Film::GetCameraPosition(CFilmTrack* track, float t) {
  return PointOf(track, FILMKEY_CAMERA_POSITION, t, "IEngineFilm::GetCameraPosition");
}

Vector3 Film::GetTargetPosition(CFilmTrack* track, float t) {
  return PointOf(track, FILMKEY_TARGET_POSITION, t, "IEngineFilm::GetTargetPosition");
}

// Among the level track's camera keys whose span holds t (time <= t < endTime), the lowest
// priority number wins, and ties keep the earlier key. For example, keys with priorities 5 and 3
// both covering t = 1.5 give the priority-3 key. Starting the bound at 2000 means a key with
// priority 2000 or more never wins.
CFilmKey* Film::CameraKeyAt(float t) const {
  CFilmTrack* level = LevelTrack();
  if (!level) return nullptr;
  CFilmKey* winner = nullptr;
  int bound = 2000;
  for (CFilmKey* key : level->keys) {
    // endTime is exclusive. At a t where one key ends and another starts, only the starting key
    // applies.
    if (key->kind != FILMKEY_CAMERA || key->time > t || key->endTime <= t) continue;
    if (key->priority < bound) {
      bound = key->priority;
      winner = key;
    }
  }
  return winner;
}

// With previous exactly -1, every track is still evaluated but no events are collected. Otherwise
// keys with flag bit 0 clear and a time in (previous, t] are collected. For example, with previous
// 1.0 and t 2.0, a key at 1.0 is skipped and a key at 2.0 is collected.
void Film::SetTime(float t, float previous) {
  m_table.host.Record("IEngineFilm::SetTime", Args({Num(t), Num(previous)}));
  time = t;
  // Events are rebuilt on each call and hold only the keys crossed by this step.
  events.clear();
  for (CFilmTrack* track : tracks) {
    track->Evaluate(t, previous, 0);
    if (previous == -1.0f) continue;
    for (CFilmKey* key : track->keys)
      if (!(key->flags & 1) && key->time > previous && key->time <= t) events.push_back(key);
  }
  // The flag is cleared before the lookup, so GetActiveCamera answers null when no camera key
  // covers t or when the key's camera name matches no camera track.
  m_hasCamera = false;
  CFilmKey* key = CameraKeyAt(t);
  CFilmTrack* camera = key ? CameraTrack(key->cameraName) : nullptr;
  if (!camera) return;
  // The camera looks down -row 2: row 2 points from the target to the camera.
  Vector3 back = {camera->position.x - camera->target.x, camera->position.y - camera->target.y,
                  camera->position.z - camera->target.z};
  // A camera sitting on its target gives a zero vector. The fallback (0, 0, -1) gives LookAlong a
  // usable direction.
  if (back.x == 0 && back.y == 0 && back.z == 0) back = {0, 0, -1};
  const Vector3 up = {0, 1, 0};
  m_camera.name = camera->cameraName;
  m_camera.world.LookAlong(&camera->position, &back, &up);
  m_camera.fovDeg = camera->fovDeg;
  m_camera.nearPlane = camera->nearPlane;
  m_camera.farPlane = camera->farPlane;
  m_hasCamera = true;
}

const FilmCamera* Film::GetActiveCamera() {
  m_table.host.Record("IEngineFilm::GetActiveCamera");
  // Returns a pointer into the film itself; its contents change on the next SetTime that finds a
  // camera.
  return m_hasCamera ? &m_camera : nullptr;
}

// These four calls only record themselves with the film's index.
void Film::Stop() { m_table.host.Record("IEngineFilm::Stop", std::to_string(index)); }
void Film::Activate() { m_table.host.Record("IEngineFilm::Activate", std::to_string(index)); }
void Film::Deactivate() { m_table.host.Record("IEngineFilm::Deactivate", std::to_string(index)); }
void Film::OnLoaded() { m_table.host.Record("IEngineFilm::OnLoaded", std::to_string(index)); }

// --- FilmTable ---------------------------------------------------------------

FilmTable::FilmTable(EditorHost& editor) : host(editor) {
  // Factory failures and calls are routed into the host's log, so key and track operations appear
  // alongside the film calls.
  factory.onFailure = [this](const std::string& what) { host.Fail(what); };
  factory.onCall = [this](const std::string& op, const std::string& args) { host.Record(op, args); };
  // The table's scene object has kind FILMTABLE_KIND and is kept out of the grid.
  m_object = std::make_unique<SceneObject>(host, 0, "FilmTable", "FilmTable", FILMTABLE_KIND);
  m_object->inGrid = false;
}

FilmTable::~FilmTable() {
  // Films go first and free their own tracks. Iterating a copy of liveTracks keeps the loop valid
  // even if deleting a track changes the factory's set.
  Clear();
  // Tracks made and never added belong to their maker; whatever is left
  // goes with the table.
  const std::set<CFilmTrack*> left = factory.liveTracks;
  for (CFilmTrack* track : left) delete track;
}

void FilmTable::Clear() {
  // currentFilm is cleared first so it never points at a destroyed film. The slots remain, just
  // empty.
  currentFilm = nullptr;
  for (auto& film : m_films) film.reset();
}

// An out-of-range index and an empty slot both answer null.
Film* FilmTable::FilmAt(int i) const { return i >= 0 && i < FILM_TABLE_SIZE ? m_films[i].get() : nullptr; }

IEngineFilm* FilmTable::GetFilm(int i) {
  host.Record("IEngineFilmTable::GetFilm", std::to_string(i));
  return FilmAt(i);
}

Film* FilmTable::MakeFilm(int i) {
  // An occupied slot is refused, so an existing film is never replaced.
  if (i < 0 || i >= FILM_TABLE_SIZE || m_films[i]) return nullptr;
  m_films[i] = std::make_unique<Film>(*this, i);
  return m_films[i].get();
}

int FilmTable::NewFilm() {
  host.Record("IEngineFilmTable::NewFilm");
  // The first empty slot wins. The answer is -1 when every one of the FILM_TABLE_SIZE slots holds
  // a film.
  for (int i = 0; i < FILM_TABLE_SIZE; ++i)
    if (MakeFilm(i)) return i;
  return -1;
}

std::string FilmTable::NewFilmName() {
  host.Record("IEngineFilmTable::NewFilmName");
  // Names are checked across all films: with "Movie1" taken, the answer is "Movie2".
  return LowestFreeName("Movie", [this](const std::string& n) {
    for (const auto& film : m_films)
      if (film && film->name == n) return true;
    return false;
  });
}

void FilmTable::DeleteFilm(int i) {
  host.Record("IEngineFilmTable::DeleteFilm", std::to_string(i));
  Film* film = FilmAt(i);
  if (!film) return host.Fail("IEngineFilmTable::DeleteFilm: no film " + std::to_string(i));
  // currentFilm is cleared before the reset so it cannot dangle.
  if (currentFilm == film) currentFilm = nullptr;
  m_films[i].reset();
}

void FilmTable::SetFrameRate(float fps) {
  host.Record("IEngineFilmTable::SetFrameRate", Num(fps));
  // The test !(fps > 0) refuses zero, negative rates and NaN; the old rate is kept.
  if (!(fps > 0)) return host.Fail("IEngineFilmTable::SetFrameRate: " + Num(fps) + " is no frame rate");
  frameRate = fps;
}

CFilmKeyFactory* FilmTable::GetKeyFactory() { return &factory; }

// Scans the factory's live tracks and keys, including tracks not in any film, so no reference to
// the object survives anywhere.
void FilmTable::ForgetObject(IEngineObject* object) {
  if (!object) return;
  for (CFilmTrack* track : factory.liveTracks) {
    if (track->object == object) track->object = nullptr;
    if (track->lightObject == object) track->lightObject = nullptr;
    if (track->parent.object == object) track->parent.object = nullptr;
  }
  for (CFilmKey* key : factory.liveKeys) {
    if (key->linkObject == object) key->linkObject = nullptr;
    if (key->attachedObject == object) key->attachedObject = nullptr;
  }
}

void FilmTable::OnObjectsDeleted(CPooledList* objects) {
  host.Record("IEngineFilmTable::OnObjectsDeleted");
  for (IEngineObject* object : ListedObjects(objects)) ForgetObject(object);
}

// Object tracks of the listed objects become non-virtual in every film. `reserved` only goes into
// the record.
void FilmTable::ConvertToNormal(CPooledList* objects, int reserved) {
  host.Record("IEngineFilmTable::ConvertToNormal", std::to_string(reserved));
  for (IEngineObject* object : ListedObjects(objects))
    for (const auto& film : m_films)
      if (film)
        for (CFilmTrack* track : film->tracks)
          if (track->trackClass == FILMTRACK_OBJECT && track->object == object) track->isVirtual = false;
}

}  // namespace editorhost
