// The test editor's film table and films over the engine library's tracks
// and keys.
#pragma once

#include <memory>
#include <string>

#include "platform/host/film.h"

namespace editorhost {

class EditorHost;
class FilmTable;
class SceneObject;

class Film final : public IEngineFilm {
 public:
  Film(FilmTable& table, int index);
  ~Film();  // destroys its tracks and their keys
  Film(const Film&) = delete;
  Film& operator=(const Film&) = delete;

  void SetName(const char* name) override;
  const char* GetName() override;
  CFilmTrack* CreateLevelTrack() override;
  CFilmTrack* CreateActorTrack() override;
  CFilmTrack* CreateGLLightTrack() override;
  CFilmTrack* CreateDynLightTrack() override;
  CFilmTrack* CreateCameraTrack() override;
  bool AddTrack(CFilmTrack* track) override;
  bool RemoveTrack(CFilmTrack* track, bool destroy) override;
  CFilmTrack* FindActorTrack(IEngineObject* object) override;
  CFilmTrack* FindCamera(const char* name) override;
  std::string ProposeCameraName() override;
  Vector3 GetCameraPosition(CFilmTrack* track, float t) override;
  Vector3 GetTargetPosition(CFilmTrack* track, float t) override;
  void SetTime(float t, float previous) override;
  const FilmCamera* GetActiveCamera() override;
  void Stop() override;
  void Activate() override;
  void Deactivate() override;
  void OnLoaded() override;

  // The track of that camera name, without a record.
  CFilmTrack* CameraTrack(const std::string& name) const;
  CFilmTrack* LevelTrack() const;
  // The kind 0 key choosing the camera at t, or null.
  CFilmKey* CameraKeyAt(float t) const;

 private:
  CFilmTrack* Create(int trackClass, const char* op);
  Vector3 PointOf(CFilmTrack* track, int kind, float t, const char* op);
  FilmTable& m_table;
  FilmCamera m_camera;
  bool m_hasCamera = false;
};

class FilmTable final : public IEngineFilmTable {
 public:
  explicit FilmTable(EditorHost& host);
  ~FilmTable();
  FilmTable(const FilmTable&) = delete;
  FilmTable& operator=(const FilmTable&) = delete;

  IEngineFilm* GetFilm(int index) override;
  int NewFilm() override;
  std::string NewFilmName() override;
  void DeleteFilm(int index) override;
  void SetFrameRate(float fps) override;
  CFilmKeyFactory* GetKeyFactory() override;
  void OnObjectsDeleted(CPooledList* objects) override;
  void ConvertToNormal(CPooledList* objects, int reserved) override;

  // Test side.
  Film* FilmAt(int index) const;
  // Makes film `index` (a loaded level); null when taken or out of range.
  Film* MakeFilm(int index);
  void Clear();  // every film goes
  // Every reference to the object (tracks and live keys) becomes null.
  void ForgetObject(IEngineObject* object);
  // The scene object of kind 0xD000 that stands for the table in the level
  // file's plug-in chunks.
  SceneObject* Object() const { return m_object.get(); }

  EditorHost& host;
  CFilmKeyFactory factory;

 private:
  std::unique_ptr<Film> m_films[FILM_TABLE_SIZE];
  std::unique_ptr<SceneObject> m_object;
};

}  // namespace editorhost
