// The engine's film model: the film table, films, tracks, keys, the key
// factory and key tracks. The table and the films are the editor's
// interfaces; tracks, keys, the factory and key tracks are classes of the
// engine library whose operations every module runs on the shared objects.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host_types.h"
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

class CFilmTrack;
class CFilmKey;
class CFilmKeyFactory;
class IEngineFilm;

enum EFilmKeyKind {
  FILMKEY_CAMERA = 0,
  FILMKEY_ANIMATION = 1,
  FILMKEY_FX_SEQUENCE = 2,
  FILMKEY_FX_PARTICLE = 3,
  FILMKEY_FX_TRACE = 4,
  FILMKEY_FX_RAIN = 5,
  FILMKEY_FX_BLIND = 6,
  FILMKEY_FX_FLARE = 7,
  FILMKEY_SPEECH = 8,
  FILMKEY_SOUND = 9,
  FILMKEY_POSITION = 10,
  FILMKEY_ROTATION = 11,
  FILMKEY_SCALE = 12,
  FILMKEY_JAVA_METHOD = 13,
  FILMKEY_COLOR = 14,
  FILMKEY_FLAGS = 15,
  FILMKEY_CAMERA_POSITION = 16,
  FILMKEY_TARGET_POSITION = 17,
  FILMKEY_ROLL = 18,
  FILMKEY_FOV = 19,
  FILMKEY_NONE = 21,
};
enum { FILMKEY_KIND_COUNT = 20 };

// Bits of CFilmKey::flags.
enum : uint8_t {
  FILMKEY_FLAG_NO_DURATION = 1,  // an instant (kinds 10-19 from the factory)
  FILMKEY_FLAG_MAY_OVERLAP = 2,  // other keys of its kind may lie over it
};

enum : int {
  FILMTABLE_KIND = 0xD000,
  FILMTRACK_LEVEL = 0xD002,
  FILMTRACK_OBJECT = 0xD003,
  FILMTRACK_GL_LIGHT = 0xD004,
  FILMTRACK_DYN_LIGHT = 0xD005,
  FILMTRACK_CAMERA = 0xD006,
};

// True when a track of `trackClass` may hold keys of `kind`.
bool FilmTrackAllows(int trackClass, int kind);
// "Camera", "Animation", ...; "" outside 0..19.
const char* FilmKeyKindName(int kind);

class CFilmKey {
 public:
  int kind;
  float time;
  float endTime;
  uint8_t flags;  // FILMKEY_FLAG_NO_DURATION, FILMKEY_FLAG_MAY_OVERLAP
  CFilmTrack* track;
  // 0 camera
  int lane;
  int priority;
  std::string cameraName;
  float delayTime;
  // 1 animation
  std::string meshElement;
  std::string animationName;
  float frequency;
  int repeats;
  float startFrame;
  // 2-7 effects
  std::string effectName;
  uint8_t deleteFlag;
  int linkObjectId;
  std::string linkMeshElement;  // also 16, 17
  Vector3 position;             // also 9, 16, 17
  Vector3 normal;
  Vector3 forward;
  float offset[3];
  IEngineObject* attachedObject;
  // 8 speech, 9 sound
  std::string soundFile;
  std::string text;
  uint8_t followObject;
  uint8_t looped;
  // 10-12, 16, 17
  Vector3 value;
  Vector3 inPoint;
  Vector3 outPoint;
  int inMethod;  // also 18, 19
  int outMethod;
  // 13 method
  std::string methodName;
  uint8_t callAfterStop;
  // 14 colour
  Vector3 colour;
  // 15 flags
  uint32_t flagsWord;
  // 16, 17
  IEngineObject* linkObject;
  // 18, 19
  float fvalue;
  float fin;
  float fout;
  // What GetNaturalDuration answers (the key's media length).
  float naturalDuration;

  CFilmKeyFactory* factory;

  // Kind-checked setters: the wrong kind gives false and a failure.
  bool SetValue(const char* text);
  bool SetValue(const Vector3& v);
  bool SetValue(float v);
  bool SetInPoint(const char* animation);
  bool SetInPoint(IEngineObject* object);
  bool SetInPoint(const Vector3& v);
  bool SetInPoint(float v);
  bool SetOutPoint(int objectId);
  bool SetOutPoint(const Vector3& v);
  bool SetOutPoint(float v);
  bool SetInMethod(int method);
  bool SetOutMethod(int method);
  bool SetLinkObject(IEngineObject* object);
  bool SetLinkMeshElement(const char* element);

  // Keeps the key's place in its track ordered by start.
  void SetTime(float t);
  void SetEndTime(float t);
  bool CopyFrom(const CFilmKey* source, bool withTime);
  bool IsEqual(const CFilmKey* other, bool withTime) const;
  float GetNaturalDuration() const { return naturalDuration; }
  // Kind 15: the factory's flag names (bits of flagsWord); 0 and "" for
  // other kinds and numbers outside the list.
  int GetFlagCount() const;
  const char* GetFlagName(int i) const;
  // "<kind name> at frame <n>".
  std::string GetDescription(float fps) const;

 private:
  friend class CFilmKeyFactory;
  CFilmKey() = default;
  bool Check(bool ok, const char* op);
};

// Loop modes of a camera sub-track.
enum { FILM_LOOP_NONE = 0, FILM_LOOP = 1, FILM_LOOP_SMOOTH = 2, FILM_LOOP_PINGPONG = 3 };

struct FilmSubTrack {
  int loopMode;
  float length;
};

struct FilmParentLink {
  IEngineObject* object;
  bool isVirtual;
  std::string elementName;
};

// A growable list of points the engine writes camera paths into.
class IPointList {
 public:
  virtual Vector3* At(int index) = 0;
  virtual int Count() = 0;

 protected:
  ~IPointList() = default;
};

struct CameraPathRecord {
  CFilmTrack* track;
  int segments;
  IPointList* cameraPoints;
  IPointList* targetPoints;
};

class MKTrack;

class CFilmTrack {
 public:
  CFilmTrack(int trackClass, IEngineFilm* film, CFilmKeyFactory* factory);
  ~CFilmTrack();  // destroys its keys and key tracks
  CFilmTrack(const CFilmTrack&) = delete;
  CFilmTrack& operator=(const CFilmTrack&) = delete;

  int trackClass;
  IEngineFilm* film;
  std::vector<CFilmKey*> keys;  // by start, stable
  MKTrack* keyTracks[FILMKEY_KIND_COUNT];
  bool inFilm = false;
  // Object track
  IEngineObject* object = nullptr;
  bool isVirtual = false;
  FilmParentLink parent = {nullptr, false, std::string()};
  // Light tracks
  IEngineObject* lightObject = nullptr;
  bool sun = false;
  bool beforeSun = false;
  Vector3 colour = {1, 1, 1};
  // Camera track
  std::string cameraName;
  float nearPlane = 1.0f;
  float farPlane = 10000.0f;
  FilmSubTrack subTracks[4] = {};  // kinds 16..19
  Vector3 position = {0, 0, 0};
  Vector3 target = {0, 0, 1};
  float roll = 0.0f;
  float fovDeg = 60.0f;

  CFilmKeyFactory* factory;

  bool IsKindOf(int trackClass) const { return this->trackClass == trackClass; }
  bool AddKey(CFilmKey* key);
  // Without destroy the caller owns the key afterwards.
  bool RemoveKey(CFilmKey* key, bool destroy);
  void DropKeys(int kind);
  void Evaluate(float t, float previous, int reserved);
  // Attached tracks: m × inverse(parent world).
  void AdjustMatrix(Matrix4& m);
  Vector3 GetRotationAt(float t);
  void Update();
  void Refresh();
  void SetActor(IEngineObject* object, bool isVirtual);
  void AttachToParent(IEngineObject* object, bool isVirtual, const char* element);
  void OnSubtrackChanged(int kind);
  // Camera tracks: the kind 16 / 17 key starting within 0.0001 of t.
  CFilmKey* GetCameraKeyAt(float t);
  CFilmKey* GetTargetKeyAt(float t);
  // Samples the camera and target paths into the record's lists.
  void FillPath(CameraPathRecord* record, int flag);
  FilmSubTrack* SubTrack(int kind);  // 16..19, else null and a failure

  // Interpolated values of a kind at t; false when the track has none.
  bool VectorAt(int kind, float t, Vector3* out) const;
  bool FloatAt(int kind, float t, float* out) const;

 private:
  friend class MKTrack;
  // AddKey's checks, each failure reported.
  bool Accepts(CFilmKey* key);
  // The keys of `kind` AddKey would take, in one sort; gives back the
  // others (still the caller's).
  std::vector<CFilmKey*> AddKeysOfKind(const std::vector<CFilmKey*>& added, int kind);
  CFilmKey* KeyStartingAt(int kind, float t);
  float LoopTime(int kind, float t) const;
  void EvaluateCamera(float t);
  void EvaluateTransform(IEngineObject* target, float t, bool withParent);
};

// The saved keys of one kind of a track: "MKTR", kind, count, then per key
// time, end, in and out method, value, in point, out point.
class MKTrack {
 public:
  MKTrack(CFilmTrack* track, int kind) : track(track), kind(kind) {}
  ~MKTrack();
  MKTrack(const MKTrack&) = delete;
  MKTrack& operator=(const MKTrack&) = delete;

  CFilmTrack* track;
  int kind;
  std::vector<CFilmKey*> loaded;  // read by Load, not yet in a track

  void Save(fs::file* file, int flag);
  // False, with nothing changed, for a wrong magic or kind or a count the
  // file cannot hold.
  bool Load(fs::file* file, int flag, int kind);
  void AddKeysTo(CFilmTrack* target);
};

// Makes and deletes keys; knows every live key and track.
class CFilmKeyFactory {
 public:
  CFilmKeyFactory() = default;
  ~CFilmKeyFactory();  // frees keys still alive
  CFilmKeyFactory(const CFilmKeyFactory&) = delete;
  CFilmKeyFactory& operator=(const CFilmKeyFactory&) = delete;

  // Null outside 0..19. Effect keys linked in the level (2, 3, 4, 7) start
  // with link object id -1: none.
  CFilmKey* CreateKey(int kind);
  // A key in a track is removed from it first (a failure); an unknown key is
  // a failure and nothing is freed.
  bool DeleteKey(CFilmKey* key);
  bool IsLiveKey(const CFilmKey* key) const { return liveKeys.count(const_cast<CFilmKey*>(key)) != 0; }
  bool IsLiveTrack(const CFilmTrack* track) const {
    return liveTracks.count(const_cast<CFilmTrack*>(track)) != 0;
  }

  std::set<CFilmKey*> liveKeys;
  std::set<CFilmTrack*> liveTracks;
  // The names of the bits of kind-15 keys' flagsWord, bit 0 first.
  std::vector<std::string> flagNames = {"Enabled", "Visible", "Cast shadows", "Flag 3"};
  // The editor's records of misuse and of calls.
  std::function<void(const std::string& what)> onFailure;
  std::function<void(const std::string& op, const std::string& args)> onCall;
  void Fail(const std::string& what);
  void Record(const std::string& op, const std::string& args);
};

// The camera a film shows at its current time.
struct FilmCamera {
  std::string name;
  Matrix4 world;
  float fovDeg;
  float nearPlane;
  float farPlane;
};

class IEngineFilm {
 public:
  std::string name;
  float length = 0.0f;
  uint8_t validated = 0;
  int index = -1;
  std::vector<CFilmTrack*> tracks;  // owned
  float time = 0.0f;                // the last SetTime
  std::vector<CFilmKey*> events;    // duration keys whose start SetTime passed

  virtual void SetName(const char* name) = 0;
  virtual const char* GetName() = 0;
  // New tracks belong to the caller until AddTrack.
  virtual CFilmTrack* CreateLevelTrack() = 0;
  virtual CFilmTrack* CreateActorTrack() = 0;
  virtual CFilmTrack* CreateGLLightTrack() = 0;
  virtual CFilmTrack* CreateDynLightTrack() = 0;
  virtual CFilmTrack* CreateCameraTrack() = 0;
  virtual bool AddTrack(CFilmTrack* track) = 0;
  virtual bool RemoveTrack(CFilmTrack* track, bool destroy) = 0;
  virtual CFilmTrack* FindActorTrack(IEngineObject* object) = 0;
  virtual CFilmTrack* FindCamera(const char* name) = 0;
  virtual std::string ProposeCameraName() = 0;
  virtual Vector3 GetCameraPosition(CFilmTrack* track, float t) = 0;
  virtual Vector3 GetTargetPosition(CFilmTrack* track, float t) = 0;
  virtual void SetTime(float t, float previous) = 0;
  // Null while no camera key is active.
  virtual const FilmCamera* GetActiveCamera() = 0;
  virtual void Stop() = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void OnLoaded() = 0;

 protected:
  ~IEngineFilm() = default;
};

enum { FILM_TABLE_SIZE = 200 };

class IEngineFilmTable {
 public:
  IEngineFilm* currentFilm = nullptr;
  float frameRate = 30.0f;

  virtual IEngineFilm* GetFilm(int index) = 0;  // null outside 0..199
  virtual int NewFilm() = 0;                    // -1 when full
  virtual std::string NewFilmName() = 0;        // "Movie%d", lowest free
  virtual void DeleteFilm(int index) = 0;
  virtual void SetFrameRate(float fps) = 0;
  virtual CFilmKeyFactory* GetKeyFactory() = 0;
  // Every reference of every film to a listed object becomes null.
  virtual void OnObjectsDeleted(CPooledList* objects) = 0;
  // The listed objects' actor tracks stop being virtual.
  virtual void ConvertToNormal(CPooledList* objects, int reserved) = 0;

 protected:
  ~IEngineFilmTable() = default;
};
