// Film tracks: their keys, evaluation at a film time and camera paths.
// Values run piecewise linearly in time between neighbouring keys of a kind
// (the in and out methods are kept, not used); before the first key the
// first value holds, after the last the last.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/host/engine.h"
#include "platform/host/film.h"

namespace {

Vector3 Lerp(const Vector3& a, const Vector3& b, float f) {
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

float Lerp(float a, float b, float f) { return a + (b - a) * f; }

std::string Ptr(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

}  // namespace

CFilmTrack::CFilmTrack(int trackClass, IEngineFilm* film, CFilmKeyFactory* factory)
    : trackClass(trackClass), film(film), factory(factory) {
  for (int kind = 0; kind < FILMKEY_KIND_COUNT; ++kind)
    keyTracks[kind] = FilmTrackAllows(trackClass, kind) ? new MKTrack(this, kind) : nullptr;
  for (int i = 0; i < 4; ++i) subTracks[i] = {FILM_LOOP_NONE, 0.0f};
  if (factory) factory->liveTracks.insert(this);
}

CFilmTrack::~CFilmTrack() {
  for (CFilmKey* key : keys) {
    key->track = nullptr;
    if (factory) factory->DeleteKey(key);
  }
  for (MKTrack*& keyTrack : keyTracks) delete keyTrack;
  if (factory) factory->liveTracks.erase(this);
}

bool CFilmTrack::Accepts(CFilmKey* key) {
  if (!factory || !factory->IsLiveKey(key)) {
    if (factory) factory->Fail("CFilmTrack::AddKey: unknown or deleted key");
    return false;
  }
  if (key->track) {
    factory->Fail("CFilmTrack::AddKey: key already in a track");
    return false;
  }
  if (!FilmTrackAllows(trackClass, key->kind)) {
    factory->Fail("CFilmTrack::AddKey: kind " + std::to_string(key->kind) + " not allowed in this track");
    return false;
  }
  return true;
}

bool CFilmTrack::AddKey(CFilmKey* key) {
  if (!Accepts(key)) return false;
  auto place = std::upper_bound(keys.begin(), keys.end(), key->time,
                                [](float v, const CFilmKey* k) { return v < k->time; });
  keys.insert(place, key);
  key->track = this;
  OnSubtrackChanged(key->kind);
  return true;
}

std::vector<CFilmKey*> CFilmTrack::AddKeysOfKind(const std::vector<CFilmKey*>& added, int kind) {
  std::vector<CFilmKey*> refused;
  const size_t before = keys.size();
  keys.reserve(before + added.size());
  for (CFilmKey* key : added) {
    if (key && key->kind == kind && Accepts(key)) {
      keys.push_back(key);
      key->track = this;
    } else if (key) {
      refused.push_back(key);
    }
  }
  if (keys.size() == before) return refused;
  // By start, each new key after the keys starting with it, as AddKey puts
  // them one by one; a start that is no number goes last.
  std::stable_sort(keys.begin(), keys.end(), [](const CFilmKey* a, const CFilmKey* b) {
    const bool aNan = std::isnan(a->time), bNan = std::isnan(b->time);
    return aNan != bNan ? bNan : !aNan && a->time < b->time;
  });
  OnSubtrackChanged(kind);
  return refused;
}

bool CFilmTrack::RemoveKey(CFilmKey* key, bool destroy) {
  auto at = std::find(keys.begin(), keys.end(), key);
  if (at == keys.end()) {
    if (factory) factory->Fail("CFilmTrack::RemoveKey: key not in this track");
    return false;
  }
  keys.erase(at);
  key->track = nullptr;
  const int kind = key->kind;
  if (destroy && factory) factory->DeleteKey(key);
  OnSubtrackChanged(kind);
  return true;
}

void CFilmTrack::DropKeys(int kind) {
  std::vector<CFilmKey*> dropped;
  auto kept = std::stable_partition(keys.begin(), keys.end(), [kind](const CFilmKey* key) { return key->kind != kind; });
  dropped.assign(kept, keys.end());
  keys.erase(kept, keys.end());
  if (dropped.empty()) return;
  for (CFilmKey* key : dropped) {
    key->track = nullptr;
    if (factory) factory->DeleteKey(key);
  }
  OnSubtrackChanged(kind);
}

float CFilmTrack::LoopTime(int kind, float t) const {
  if (kind < FILMKEY_CAMERA_POSITION || trackClass != FILMTRACK_CAMERA) return t;
  const FilmSubTrack& sub = subTracks[kind - FILMKEY_CAMERA_POSITION];
  if (sub.length <= 0.0f || t < 0.0f) return t;
  switch (sub.loopMode) {
    case FILM_LOOP:
    case FILM_LOOP_SMOOTH:
      return std::fmod(t, sub.length);
    case FILM_LOOP_PINGPONG: {
      const float u = std::fmod(t, 2.0f * sub.length);
      return u > sub.length ? 2.0f * sub.length - u : u;
    }
    default:
      return t;
  }
}

namespace {

// The value of the keys of `kind` at t: between neighbours linear in time,
// else the nearest key's; false when there is none.
template <class T, class Value>
bool Interpolate(const std::vector<CFilmKey*>& keys, int kind, float t, Value valueOf, T* out) {
  const CFilmKey* before = nullptr;
  for (const CFilmKey* key : keys) {
    if (key->kind != kind) continue;
    if (key->time > t) {
      if (!before) {
        *out = valueOf(key);
      } else {
        const float span = key->time - before->time;
        *out = Lerp(valueOf(before), valueOf(key), span > 0 ? (t - before->time) / span : 1.0f);
      }
      return true;
    }
    before = key;
  }
  if (!before) return false;
  *out = valueOf(before);
  return true;
}

}  // namespace

bool CFilmTrack::VectorAt(int kind, float t, Vector3* out) const {
  auto valueOf = [kind](const CFilmKey* key) {
    if (kind == FILMKEY_COLOR) return key->colour;
    if (kind == FILMKEY_CAMERA_POSITION || kind == FILMKEY_TARGET_POSITION) {
      // A linked point follows its object.
      Vector3 v = key->position;
      if (key->linkObject) {
        const Matrix4& world = key->linkObject->GetWorldMatrix();
        v = {v.x + world.m[3][0], v.y + world.m[3][1], v.z + world.m[3][2]};
      }
      return v;
    }
    return key->value;
  };
  return Interpolate(keys, kind, LoopTime(kind, t), valueOf, out);
}

bool CFilmTrack::FloatAt(int kind, float t, float* out) const {
  return Interpolate(keys, kind, LoopTime(kind, t), [](const CFilmKey* key) { return key->fvalue; }, out);
}

void CFilmTrack::EvaluateTransform(IEngineObject* target, float t, bool withParent) {
  Vector3 position, rotation, scale;
  const bool hasPosition = VectorAt(FILMKEY_POSITION, t, &position);
  const bool hasRotation = VectorAt(FILMKEY_ROTATION, t, &rotation);
  const bool hasScale = VectorAt(FILMKEY_SCALE, t, &scale);
  if (!hasPosition && !hasRotation && !hasScale) return;
  // Kinds without keys keep the rest state.
  Matrix4 rest = target->GetTransform();
  if (withParent) AdjustMatrix(rest);
  Vector3 restPosition, restRotation, restScale;
  rest.Decompose(&restPosition, &restRotation, &restScale);
  Matrix4 local;
  local.Compose(hasPosition ? position : restPosition, hasRotation ? rotation : restRotation,
                hasScale ? scale : restScale);
  if (withParent && parent.object) {
    Matrix4 world = parent.object->GetWorldMatrix();
    world.Multiply(&local);  // local x parent world
    local = world;
  }
  target->SetTransform(local);
}

void CFilmTrack::EvaluateCamera(float t) {
  VectorAt(FILMKEY_CAMERA_POSITION, t, &position);
  VectorAt(FILMKEY_TARGET_POSITION, t, &target);
  FloatAt(FILMKEY_ROLL, t, &roll);
  FloatAt(FILMKEY_FOV, t, &fovDeg);
}

void CFilmTrack::Evaluate(float t, float /*previous*/, int /*reserved*/) {
  switch (trackClass) {
    case FILMTRACK_OBJECT:
      if (object) EvaluateTransform(object, t, true);
      break;
    case FILMTRACK_GL_LIGHT:
    case FILMTRACK_DYN_LIGHT:
      if (lightObject) EvaluateTransform(lightObject, t, false);
      VectorAt(FILMKEY_COLOR, t, &colour);
      break;
    case FILMTRACK_CAMERA:
      EvaluateCamera(t);
      break;
    default:
      break;
  }
}

void CFilmTrack::AdjustMatrix(Matrix4& m) {
  if (!parent.object) return;
  Matrix4 inverse;
  inverse.SetInverseAffine(&parent.object->GetWorldMatrix());
  inverse.Multiply(&m);  // m x inverse(parent world)
  m = inverse;
}

Vector3 CFilmTrack::GetRotationAt(float t) {
  Vector3 rotation = {0, 0, 0};
  if (VectorAt(FILMKEY_ROTATION, t, &rotation)) return rotation;
  IEngineObject* target = trackClass == FILMTRACK_OBJECT ? object : lightObject;
  if (target) {
    Matrix4 rest = target->GetTransform();
    if (trackClass == FILMTRACK_OBJECT) AdjustMatrix(rest);
    rest.Decompose(nullptr, &rotation, nullptr);
  }
  return rotation;
}

void CFilmTrack::Update() {
  if (factory) factory->Record("CFilmTrack::Update", Ptr(this));
}

void CFilmTrack::Refresh() {
  if (factory) factory->Record("CFilmTrack::Refresh", Ptr(this));
}

void CFilmTrack::SetActor(IEngineObject* actor, bool isVirtualActor) {
  object = actor;
  isVirtual = isVirtualActor;
}

void CFilmTrack::AttachToParent(IEngineObject* parentObject, bool parentVirtual, const char* element) {
  parent = {parentObject, parentVirtual, element ? element : ""};
}

void CFilmTrack::OnSubtrackChanged(int kind) {
  if (factory) factory->Record("CFilmTrack::OnSubtrackChanged", std::to_string(kind));
}

CFilmKey* CFilmTrack::KeyStartingAt(int kind, float t) {
  for (CFilmKey* key : keys)
    if (key->kind == kind && key->time + 0.0001f > t && key->time - 0.0001f < t) return key;
  return nullptr;
}

CFilmKey* CFilmTrack::GetCameraKeyAt(float t) { return KeyStartingAt(FILMKEY_CAMERA_POSITION, t); }

CFilmKey* CFilmTrack::GetTargetKeyAt(float t) { return KeyStartingAt(FILMKEY_TARGET_POSITION, t); }

FilmSubTrack* CFilmTrack::SubTrack(int kind) {
  if (trackClass != FILMTRACK_CAMERA || kind < FILMKEY_CAMERA_POSITION || kind > FILMKEY_FOV) {
    if (factory) factory->Fail("CFilmTrack::SubTrack: no sub-track of kind " + std::to_string(kind));
    return nullptr;
  }
  return &subTracks[kind - FILMKEY_CAMERA_POSITION];
}

void CFilmTrack::FillPath(CameraPathRecord* record, int /*flag*/) {
  enum { kMaxSegments = 100000 };
  if (trackClass != FILMTRACK_CAMERA || !record || !record->cameraPoints || !record->targetPoints ||
      record->segments < 0 || record->segments > kMaxSegments) {
    if (factory) factory->Fail("CFilmTrack::FillPath: not a camera track or a bad path record");
    return;
  }
  const float length = std::max(subTracks[0].length, subTracks[1].length);
  const int segments = record->segments;
  for (int i = 0; i <= segments; ++i) {
    EvaluateCamera(segments ? length * static_cast<float>(i) / static_cast<float>(segments) : 0.0f);
    Vector3* cameraPoint = record->cameraPoints->At(i);
    Vector3* targetPoint = record->targetPoints->At(i);
    if (!cameraPoint || !targetPoint) {
      if (factory) factory->Fail("CFilmTrack::FillPath: a point list gave no point");
      break;
    }
    *cameraPoint = position;
    *targetPoint = target;
  }
  EvaluateCamera(film ? film->time : 0.0f);
  if (film) film->SetTime(film->time, -1.0f);
}
