// Film keys and the key factory.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/host/film.h"

namespace {

const char* const kKindNames[FILMKEY_KIND_COUNT] = {
    "Camera",    "Animation", "FX sequence", "FX particle", "FX trace", "FX rain",         "FX blind",
    "FX flare",  "Speech",    "Sound",       "Position",    "Rotation", "Scale",           "Java method",
    "Color",     "Flags",     "Camera position", "Target position", "Roll", "FOV"};

bool InKinds(int kind, std::initializer_list<int> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool IsFx(int kind) { return InKinds(kind, {2, 3, 4, 7}); }
bool IsTransform(int kind) { return kind >= FILMKEY_POSITION && kind <= FILMKEY_SCALE; }
bool IsCameraPoint(int kind) { return kind == FILMKEY_CAMERA_POSITION || kind == FILMKEY_TARGET_POSITION; }
bool IsCameraFloat(int kind) { return kind == FILMKEY_ROLL || kind == FILMKEY_FOV; }

bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

bool FilmTrackAllows(int trackClass, int kind) {
  switch (trackClass) {
    case FILMTRACK_LEVEL:
      return InKinds(kind, {0, 2, 3, 4, 5, 6, 7, 9, 13, 15});
    case FILMTRACK_OBJECT:
      return InKinds(kind, {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 15});
    case FILMTRACK_GL_LIGHT:
      return InKinds(kind, {10, 14, 15});
    case FILMTRACK_DYN_LIGHT:
      return InKinds(kind, {10, 11, 12, 14, 15});
    case FILMTRACK_CAMERA:
      return InKinds(kind, {16, 17, 18, 19});
    default:
      return false;
  }
}

const char* FilmKeyKindName(int kind) {
  return kind >= 0 && kind < FILMKEY_KIND_COUNT ? kKindNames[kind] : "";
}

// --- CFilmKey ---------------------------------------------------------------

bool CFilmKey::Check(bool ok, const char* op) {
  if (!ok && factory) factory->Fail(std::string("CFilmKey::") + op + ": not for a key of kind " + std::to_string(kind));
  return ok;
}

bool CFilmKey::SetValue(const char* value) {
  const std::string text = value ? value : "";
  if (kind == FILMKEY_CAMERA) cameraName = text;
  else if (kind == FILMKEY_ANIMATION) meshElement = text;
  else if (IsFx(kind)) linkMeshElement = text;
  else if (kind == FILMKEY_SPEECH) soundFile = text;
  else return Check(false, "SetValue(text)");
  return true;
}

bool CFilmKey::SetValue(const Vector3& v) {
  if (IsTransform(kind)) value = v;
  else if (kind == FILMKEY_COLOR) colour = v;
  else if (IsCameraPoint(kind)) position = v;
  else return Check(false, "SetValue(vector)");
  return true;
}

bool CFilmKey::SetValue(float v) {
  if (!Check(IsCameraFloat(kind), "SetValue(float)")) return false;
  fvalue = v;
  return true;
}

bool CFilmKey::SetInPoint(const char* animation) {
  if (!Check(kind == FILMKEY_ANIMATION, "SetInPoint(text)")) return false;
  animationName = animation ? animation : "";
  return true;
}

bool CFilmKey::SetInPoint(IEngineObject* object) {
  if (!Check(IsFx(kind), "SetInPoint(object)")) return false;
  attachedObject = object;
  return true;
}

bool CFilmKey::SetInPoint(const Vector3& v) {
  if (!Check(IsTransform(kind) || IsCameraPoint(kind), "SetInPoint(vector)")) return false;
  inPoint = v;
  return true;
}

bool CFilmKey::SetInPoint(float v) {
  if (!Check(IsCameraFloat(kind), "SetInPoint(float)")) return false;
  fin = v;
  return true;
}

bool CFilmKey::SetOutPoint(int objectId) {
  if (!Check(IsFx(kind), "SetOutPoint(id)")) return false;
  linkObjectId = objectId;
  return true;
}

bool CFilmKey::SetOutPoint(const Vector3& v) {
  if (!Check(IsTransform(kind) || IsCameraPoint(kind), "SetOutPoint(vector)")) return false;
  outPoint = v;
  return true;
}

bool CFilmKey::SetOutPoint(float v) {
  if (!Check(IsCameraFloat(kind), "SetOutPoint(float)")) return false;
  fout = v;
  return true;
}

bool CFilmKey::SetInMethod(int method) {
  if (!Check(IsTransform(kind) || kind >= FILMKEY_CAMERA_POSITION, "SetInMethod")) return false;
  inMethod = method;
  return true;
}

bool CFilmKey::SetOutMethod(int method) {
  if (!Check(IsTransform(kind) || kind >= FILMKEY_CAMERA_POSITION, "SetOutMethod")) return false;
  outMethod = method;
  return true;
}

bool CFilmKey::SetLinkObject(IEngineObject* object) {
  if (!Check(IsCameraPoint(kind), "SetLinkObject")) return false;
  linkObject = object;
  if (track) track->OnSubtrackChanged(kind);
  return true;
}

bool CFilmKey::SetLinkMeshElement(const char* element) {
  if (!Check(IsCameraPoint(kind), "SetLinkMeshElement")) return false;
  linkMeshElement = element ? element : "";
  if (track) track->OnSubtrackChanged(kind);
  return true;
}

void CFilmKey::SetTime(float t) {
  if (flags & 1) endTime = t;
  time = t;
  if (!track) return;
  // Stable order by start: the key goes after every key starting no later.
  auto& list = track->keys;
  auto at = std::find(list.begin(), list.end(), this);
  if (at == list.end()) return;
  list.erase(at);
  auto place = std::upper_bound(list.begin(), list.end(), t, [](float v, const CFilmKey* k) { return v < k->time; });
  list.insert(place, this);
}

void CFilmKey::SetEndTime(float t) { endTime = t; }

bool CFilmKey::CopyFrom(const CFilmKey* source, bool withTime) {
  if (!source || (factory && !factory->IsLiveKey(source))) return Check(false, "CopyFrom: unknown source");
  if (source == this) return true;
  if (!Check(source->kind == kind, "CopyFrom: other kind")) return false;
  const float keepTime = time, keepEnd = endTime;
  CFilmTrack* keepTrack = track;
  CFilmKeyFactory* keepFactory = factory;
  *this = *source;
  track = keepTrack;
  factory = keepFactory;
  if (!withTime) {
    time = keepTime;
    endTime = keepEnd;
  } else if (track) {
    SetTime(time);  // keeps the track ordered
  }
  return true;
}

bool CFilmKey::IsEqual(const CFilmKey* other, bool withTime) const {
  if (!other || other->kind != kind) return false;
  if (withTime && (std::fabs(time - other->time) > 0.000001f || std::fabs(endTime - other->endTime) > 0.000001f))
    return false;
  const CFilmKey& o = *other;
  return flags == o.flags && lane == o.lane && priority == o.priority && cameraName == o.cameraName &&
         delayTime == o.delayTime && meshElement == o.meshElement && animationName == o.animationName &&
         frequency == o.frequency && repeats == o.repeats && startFrame == o.startFrame &&
         effectName == o.effectName && deleteFlag == o.deleteFlag && linkObjectId == o.linkObjectId &&
         linkMeshElement == o.linkMeshElement && Same(position, o.position) && Same(normal, o.normal) &&
         Same(forward, o.forward) && std::equal(offset, offset + 3, o.offset) &&
         attachedObject == o.attachedObject && soundFile == o.soundFile && text == o.text &&
         followObject == o.followObject && looped == o.looped && Same(value, o.value) &&
         Same(inPoint, o.inPoint) && Same(outPoint, o.outPoint) && inMethod == o.inMethod &&
         outMethod == o.outMethod && methodName == o.methodName && callAfterStop == o.callAfterStop &&
         Same(colour, o.colour) && flagsWord == o.flagsWord && linkObject == o.linkObject &&
         fvalue == o.fvalue && fin == o.fin && fout == o.fout;
}

int CFilmKey::GetFlagCount() const {
  return kind == FILMKEY_FLAGS && factory ? static_cast<int>(factory->flagNames.size()) : 0;
}

const char* CFilmKey::GetFlagName(int i) const {
  return i >= 0 && i < GetFlagCount() ? factory->flagNames[static_cast<size_t>(i)].c_str() : "";
}

std::string CFilmKey::GetDescription(float fps) const {
  char text[96];
  std::snprintf(text, sizeof text, "%s at frame %d", FilmKeyKindName(kind), static_cast<int>(time * fps));
  return text;
}

// --- CFilmKeyFactory --------------------------------------------------------

CFilmKeyFactory::~CFilmKeyFactory() {
  for (CFilmKey* key : liveKeys) delete key;
}

CFilmKey* CFilmKeyFactory::CreateKey(int kind) {
  if (kind < 0 || kind >= FILMKEY_KIND_COUNT) {
    Fail("CFilmKeyFactory::CreateKey: kind " + std::to_string(kind) + " out of range");
    return nullptr;
  }
  CFilmKey* key = new CFilmKey();
  key->kind = kind;
  key->time = key->endTime = 0.0f;
  key->flags = kind >= FILMKEY_POSITION ? 1 : 0;
  key->track = nullptr;
  key->lane = 0;
  key->priority = 1000;
  key->delayTime = 0.0f;
  key->frequency = 1.0f;
  key->repeats = 1;
  key->startFrame = 0.0f;
  key->deleteFlag = 0;
  key->linkObjectId = IsFx(kind) ? -1 : 0;
  key->position = key->normal = key->forward = key->value = key->inPoint = key->outPoint = {0, 0, 0};
  key->normal.y = 1.0f;
  key->forward.z = 1.0f;
  key->offset[0] = key->offset[1] = key->offset[2] = 0.0f;
  key->attachedObject = nullptr;
  key->followObject = key->looped = 0;
  key->inMethod = key->outMethod = 0;
  key->callAfterStop = 0;
  key->colour = {1, 1, 1};
  key->flagsWord = 0;
  key->linkObject = nullptr;
  key->fvalue = key->fin = key->fout = 0.0f;
  if (kind == FILMKEY_SCALE) key->value = {1, 1, 1};
  if (kind == FILMKEY_FOV) key->fvalue = 60.0f;
  key->naturalDuration = (kind == FILMKEY_ANIMATION || kind == FILMKEY_SPEECH || kind == FILMKEY_SOUND) ? 4.0f : -1.0f;
  key->factory = this;
  liveKeys.insert(key);
  return key;
}

bool CFilmKeyFactory::DeleteKey(CFilmKey* key) {
  if (!IsLiveKey(key)) {
    Fail("CFilmKeyFactory::DeleteKey: unknown or deleted key");
    return false;
  }
  if (key->track) {
    Fail("CFilmKeyFactory::DeleteKey: key still in a track");
    if (!key->track->RemoveKey(key, false)) key->track = nullptr;
  }
  liveKeys.erase(key);
  delete key;
  return true;
}

void CFilmKeyFactory::Fail(const std::string& what) {
  if (onFailure) onFailure(what);
}

void CFilmKeyFactory::Record(const std::string& op, const std::string& args) {
  if (onCall) onCall(op, args);
}
