// What the windows, the timeline and the camera helpers reach of the film
// plug-in object, each part through the small interface it needs. The plug-in
// object implements them all; the functions at the end hand it out.
#pragma once

#include <string>

#include "platform/host/host_types.h"
#include "shared/plugin/host_link.h"

class CFilmKeyFactory;
class CFilmTrack;
class IEngineFilm;

namespace Zozur {

class CPluginZozurParams;
class CScenarioDlg;
class CTrackVisualizator;
class CZozurLightHelperMgr;
class CZozurMainCtrl;
class IKeyAttributesLink;
class IMoviesPageLink;
class IScenarioLink;
struct FilmViewSettings;

// The films, the current one's time and playback, and the attached views.
class IFilmLink {
 public:
  virtual IEngineFilm* GetCurrentFilm() const = 0;
  virtual void SetCurrentFilm(IEngineFilm* film) = 0;
  // The new film's index, or -1.
  virtual int AddFilm() = 0;
  virtual void SelectFilm(int index) = 0;
  virtual void DeleteFilm(IEngineFilm* film) = 0;
  virtual bool ValidateMovie(IEngineFilm* film) = 0;
  // The level's film table and its key factory, or null.
  virtual IEngineFilmTable* GetFilmTable() const = 0;
  virtual CFilmKeyFactory* GetKeyFactory() const = 0;

  virtual float GetFilmTime() const = 0;
  virtual void SetCurrentTime(float time, bool fromScenario) = 0;
  virtual void SetFilmTime(float time, float previous) = 0;
  virtual float SnapToFrame(float time) const = 0;
  virtual int GetFrameRate() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual void PlayMovie(float time) = 0;
  virtual void StopMovie() = 0;

  // View settings of film index 0..199.
  virtual const FilmViewSettings& GetFilmViewSettings(int index) const = 0;
  virtual void SetFilmViewSettings(int index, const FilmViewSettings* source) = 0;

  virtual bool GetAnimateObject() const = 0;
  virtual void AttachMovie(int view) = 0;
  virtual void DetachMovie(int view) = 0;
  virtual bool IsViewAttached(int view) const = 0;

 protected:
  ~IFilmLink() = default;
};

// Tracks, the scene objects they move, light tracks and actors.
class ITrackLink {
 public:
  virtual CFilmTrack* GetSelectedTrack() const = 0;
  virtual void SelectTrack(CFilmTrack* track) = 0;
  // Null for level and camera tracks, the actor of an object track, the
  // helper object of a light track.
  virtual IEngineObject* FindObjectByTrack(CFilmTrack* track) = 0;
  // The object's class is `base` or derives from it.
  virtual bool IsDerived(IEngineObject* object, const char* base) = 0;

  virtual bool CreateLightTrack(IEngineObject* light) = 0;
  virtual bool RemoveLightTrack(CFilmTrack* track) = 0;
  virtual bool AddSunTrack(IEngineFilm* film) = 0;
  virtual const SObjectTemplate* GLLightTemplate() const = 0;
  virtual const SObjectTemplate* DynLightTemplate() const = 0;
  virtual CZozurLightHelperMgr& LightHelpers() = 0;

  virtual void RestoreRestTransform(IEngineObject* object) = 0;
  virtual void AddSelectedObjectsAsActors() = 0;
  virtual void RemoveObjectTracks(IEngineFilm* film, CPooledList* objects, bool lightsOnly) = 0;
  virtual CTrackVisualizator& TrackVisualizator() = 0;

 protected:
  ~ITrackLink() = default;
};

// The per-object film parameters.
class IFilmParamsLink {
 public:
  virtual CPluginZozurParams* GetZozurParams(IEngineObject* object) = 0;
  virtual CPluginZozurParams* CreateZozurParams(IEngineObject* object) = 0;
  virtual void AddZozurParamsRecord(const CPluginZozurParams& record) = 0;
  virtual CPluginZozurParams* FindZozurParamsRecord(const std::string& filmName,
                                                    const std::string& objectName) = 0;
  virtual CPluginZozurParams& LevelParams() = 0;

 protected:
  ~IFilmParamsLink() = default;
};

// The plug-in's windows, for the windows that reach one another, and its
// commands.
class IWindowsLink {
 public:
  // The "Key attributes" window, made hidden on first use.
  virtual IKeyAttributesLink* GetKeyAttributesDlg() = 0;
  // The window if it exists, without making it.
  virtual IKeyAttributesLink* KeyAttributesLink() const = 0;
  virtual IScenarioLink* GetScenarioLink() const = 0;
  // The scenario dialog's timeline, or null without one.
  virtual CZozurMainCtrl* GetMainCtrl() const = 0;
  // The plug-in's own scenario window, or null.
  virtual CScenarioDlg* GetScenarioDlg() const = 0;
  virtual void SetScenarioDlg(CScenarioDlg* dialog) = 0;
  virtual IMoviesPageLink* GetMoviesPageLink() const = 0;
  // A command of the plug-in, as the editor gives it.
  virtual void OnCommand(int index, int localCommand) = 0;

 protected:
  ~IWindowsLink() = default;
};

// Each is the plug-in object (defined beside it).
IHostLink& HostLink();
IFilmLink& FilmLink();
ITrackLink& TrackLink();
IFilmParamsLink& FilmParamsLink();
IWindowsLink& WindowsLink();

}  // namespace Zozur
