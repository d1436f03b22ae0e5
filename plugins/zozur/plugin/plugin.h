// The film plug-in object: host pointers, the current film with its time
// and play state, the view settings of the 200 films, the tool bar and view
// menu, attached views and the per-object film parameters.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/mfc/menu.h"
#include "platform/mfc/resources.h"
#include "plugins/zozur/cameras/camera_helpers.h"
#include "plugins/zozur/cameras/track_visualizator.h"
#include "plugins/zozur/plugin/actors_link.h"
#include "plugins/zozur/plugin/film_view_settings.h"
#include "plugins/zozur/plugin/light_helpers.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/zozur_params.h"
#include "shared/controls/toolbar_reg.h"
#include "shared/math/matrix4.h"
#include "shared/plugin/plugin_base.h"

class CFilmKey;
class CFilmKeyFactory;
class CFilmTrack;
class IEngineFilm;
class IEngineFilmTable;
struct SObjectCollectionEvent;

namespace Zozur {

class CFilmKeyAttributesDlg;
class CZozurMainCtrl;
class CScenarioDlg;

// Requests other plug-ins send to this one.
enum {
  PLUGIN_REQUEST_ZOZUR_8 = 8,    // in: int view; detaches it
  PLUGIN_REQUEST_ZOZUR_9 = 9,    // in: int view; out: bool attached
  PLUGIN_REQUEST_ZOZUR_10 = 10,  // in: an object list that moved
};

// Where an object stands while no film moves it.
struct RestTransform {
  IEngineObject* object;
  Matrix4 matrix;
};

// An object turned into "VirtualObjEditorObject" and the class it had.
struct VirtualObjectEntry {
  std::string formerClass;
  IEngineObject* object;
};

class IPluginImpl : public CPluginBase,
                    public IFilmLink,
                    public ITrackLink,
                    public IFilmParamsLink,
                    public IWindowsLink {
 public:
  IPluginImpl();
  ~IPluginImpl() override;
  IPluginImpl(const IPluginImpl&) = delete;
  IPluginImpl& operator=(const IPluginImpl&) = delete;

  // IPlugin
  bool CanDeleteObjects(CPooledList* objects, std::list<DeleteObjectReason>* reasons) override;
  void DeleteObjectParams(IEngineObject* object) override;
  void RegisterShortcuts() override;
  void GetCommandText(int index, int localCommand, char* out) override;
  void Initialize() override;
  void Activate(bool on) override;
  void Shutdown() override;
  void OnCommand(int index, int localCommand) override;
  void OnNew() override;
  int* GetID(int* out) override;
  int GetType() override { return PLUGIN_TYPE_ZOZUR; }
  void OnShortcut(int view, int flag, int word) override;
  void Render() override;
  // `word` is the picked object's id (0: none).
  bool OnContextMenu(CMenu* menu, int view, const CPoint* point, int word) override;
  bool AddViewMenuItems(CMenu* menu) override;
  void OnEvent(int code, void* param) override;
  void OnRequest(int code, int sender, void* in, void* out) override;
  // Level-file chunks of the level object, editor objects and the film table.
  bool SaveObjectChunks(fs::file* file, IEngineObject* object) override;
  bool LoadChunk(IEngineObject* object, fs::file* file, uint16_t id, int size) override;
  bool IsOwnChunk(int, uint16_t id) override;

  // Commands: the resource ids of the tool bar and the view menu as
  // command ids of this plug-in.
  unsigned MapCommandId(unsigned resourceId) const;

  // View settings of film index 0..199.
  void InitFilmViewSettings(int index);
  void SetFilmViewSettings(int index, const FilmViewSettings* source) override;
  const FilmViewSettings& GetFilmViewSettings(int index) const override { return m_viewSettings[index]; }

  void SetToolbarButtonChecked(int local, bool on);
  void EnableToolbarButtons(int first, int last, bool enable);
  void ShowPanel(bool show);
  void SetAnimateObject(bool on);
  bool GetAnimateObject() const override { return m_animateObject; }
  void SelectTrack(CFilmTrack* track) override;
  CFilmTrack* GetSelectedTrack() const override { return m_selectedTrack; }
  // The scene object a track moves: null for level and camera tracks, the
  // actor of an object track, the helper object of a light track.
  IEngineObject* FindObjectByTrack(CFilmTrack* track) override;
  // The object's class is `base` or derives from it (the editor's class
  // registry); false without an object, a class or an editor.
  bool IsDerived(IEngineObject* object, const char* base) override;

  // Films.
  void SetCurrentFilm(IEngineFilm* film) override;
  // The new film's index, or -1.
  int AddFilm() override;
  void SelectFilm(int index) override;
  void DeleteFilm(IEngineFilm* film) override;
  void Reset();
  IEngineFilm* GetCurrentFilm() const override { return m_currentFilm; }

  // Playback and film time.
  void PlayMovie(float time) override;
  void StopMovie() override;
  bool ValidateMovie(IEngineFilm* film) override;
  void SetCurrentTime(float time, bool fromScenario) override;
  void SetFilmTime(float time, float previous) override;
  void EvaluateAllTracks(float time);
  float SnapToFrame(float time) const override;
  void GetCameraNameAt(std::string* out, float time, CFilmKey** outKey);
  void AttachMovie(int view) override;
  void DetachMovie(int view) override;
  bool IsViewAttached(int view) const override;
  void CreateCameraFrame(CFilmTrack* cameraTrack, float time, int view);
  bool IsPlaying() const override { return m_playing; }
  float GetFilmTime() const override { return m_filmTime; }
  int GetFrameRate() const override { return m_frameRate; }
  // The level file's frame rate.
  void SetFrameRate(int fps) { m_frameRate = fps; }
  const std::vector<int>& AttachedViews() const { return m_attachedViews; }

  // Light helpers and light tracks.
  bool CreateLightTrack(IEngineObject* light) override;
  bool AddSunTrack(IEngineFilm* film) override;
  bool RemoveLightTrack(CFilmTrack* track) override;
  CZozurLightHelperMgr& LightHelpers() override { return m_lightHelpers; }

  // Rest transforms.
  void StoreRestTransform(IEngineObject* object);
  void UpdateRestTransform(IEngineObject* object);
  void RestoreRestTransform(IEngineObject* object) override;
  void RestoreAllRestTransforms();
  void GetRestTransform(Matrix4* out, IEngineObject* object);
  void SnapshotRestTransforms();
  const std::vector<RestTransform>& RestTransforms() const { return m_restTransforms; }

  // Actors and their tracks.
  CFilmTrack* GetTrackForObject(IEngineFilm* film, IEngineObject* object);
  bool CanAttach(IEngineFilm* film, IEngineObject* picked, IEngineObject* actor);
  void AddSelectedObjectsAsActors() override;
  void AddActors(CPooledList* objects);
  void RemoveObjectTracks(IEngineFilm* film, CPooledList* objects, bool lightsOnly) override;
  // Camera helpers first, then the actors (events 14 and request 10).
  void ObjectsMoved(CPooledList* objects);
  void AddTransformKeys(IEngineObject* object, IEngineFilm* film, float time, const Matrix4& moved,
                        const Matrix4& held);
  // The reasons against deleting the listed objects; true when none.
  bool FindDeletionReasons(CPooledList* objects, std::list<DeleteObjectReason>* reasons);

  // Virtual objects.
  void ConvertToVirtualObjects(CPooledList* selection);
  void ConvertToNormalObjects(CPooledList* selection);
  void RemoveVirtualObject(IEngineObject* object);
  const std::vector<VirtualObjectEntry>& VirtualObjects() const { return m_virtualObjects; }

  // Object events: 3, 4, 10 and 20; the actor part of 14.
  void OnObjectsAdded(CPooledList* objects);
  void OnObjectsDeleted();
  void OnObjectsChanged(CPooledList* objects);
  void OnCollectObjects(SObjectCollectionEvent* collection);
  void MoveActors(CPooledList* objects);
  // Rest transforms, light helper records and virtual objects emptied.
  void ResetActors();

  // Per-object film parameters.
  CPluginZozurParams* GetZozurParams(IEngineObject* object) override;
  CPluginZozurParams* CreateZozurParams(IEngineObject* object) override;
  void AddZozurParamsRecord(const CPluginZozurParams& record) override;
  CPluginZozurParams* FindZozurParamsRecord(const std::string& filmName,
                                            const std::string& objectName) override;
  void DeleteMovieParams(IEngineFilm* film);
  CPluginZozurParams& LevelParams() override { return m_levelParams; }
  const std::list<CPluginZozurParams>& CameraRecords() const { return m_cameraRecords; }

  // The later parts, each null until built.
  // Replaces (and destroys) the plug-in's own scenario window.
  void SetScenarioLink(IScenarioLink* link);
  // The panel's first update gives the plug-in its scenario window, which
  // becomes the scenario link; it lives until Shutdown or another link.
  void SetScenarioDlg(CScenarioDlg* dialog) override;
  // The own window, or null.
  CScenarioDlg* GetScenarioDlg() const override { return m_ownScenario; }
  // Replaces (and destroys) the plug-in's own window; null until the next
  // GetKeyAttributesDlg.
  void SetKeyAttributesLink(IKeyAttributesLink* link);
  // The "Key attributes" window, made hidden on first use.
  IKeyAttributesLink* GetKeyAttributesDlg() override;
  // The window if it exists, without making it.
  IKeyAttributesLink* KeyAttributesLink() const override { return m_keyAttributes; }
  // Null puts back the plug-in's own panel.
  void SetPanelLink(IPanelLink* link);
  // Null puts back the plug-in's own film list page.
  void SetMoviesPageLink(IMoviesPageLink* link);
  IMoviesPageLink* GetMoviesPageLink() const override { return m_moviesPage; }
  // Null puts back the plug-in's own actors.
  void SetActorsLink(IActorsLink* link) { m_actors = link ? link : &m_ownActors; }
  IScenarioLink* GetScenarioLink() const override { return m_scenario; }
  // The scenario dialog's timeline, or null without one.
  CZozurMainCtrl* GetMainCtrl() const override { return m_scenario ? m_scenario->GetMainCtrl() : nullptr; }

  // The level's film table and its key factory, or null.
  IEngineFilmTable* GetFilmTable() const override;
  CFilmKeyFactory* GetKeyFactory() const override;

  CToolBarReg& ToolBar() { return m_toolBar; }
  CMenu& ViewMenu() { return m_viewMenu; }
  const SObjectTemplate* GLLightTemplate() const override { return m_glLightTemplate; }
  const SObjectTemplate* DynLightTemplate() const override { return m_dynLightTemplate; }
  IEngineObject* PickedObject() const { return m_pickedObject; }
  CTrackVisualizator& TrackVisualizator() override { return m_visualizator; }
  CCameraHelpersController& CameraHelpers() { return m_cameraHelpers; }

 private:
  bool HostReady() const { return GetApp() && GetCore() && GetScene(); }
  bool HasTimeline() const { return m_scenario && m_scenario->HasTimeline(); }
  void ShowScenarioTime(float time);
  // Playing stops: the flag and the current film's Stop.
  void StopPlaying();
  void OnLevelLoaded();
  void OnBeforeSave();
  void OnAfterSave();
  bool IsHelper(IEngineObject* object);
  void RefreshScenarioViewState();
  CMenu* ZozurPopup();

  bool IsLight(IEngineObject* object);
  // Keys at time 0 from a transform: position unless a level track,
  // rotation and scale for object and dynamic light tracks.
  void AddRestKeys(CFilmTrack* track, const Matrix4& rest);
  void AddFlagsKey(CFilmTrack* track);
  bool HasRestTransform(IEngineObject* object) const;
  RestTransform* FindRestTransform(IEngineObject* object);
  void SaveLevelChunks(fs::file* file, IEngineObject* level);
  void SaveVirtualActors(fs::file* file);
  void WriteValidationReport(IEngineObject* level);
  void LoadFilmParams(fs::file* file, int size);
  void LoadViewSettings(fs::file* file, int size);
  void LoadVirtualObjects(fs::file* file, IEngineObject* parent, int size, bool named);

  IScenarioLink* m_scenario = nullptr;
  CScenarioDlg* m_ownScenario = nullptr;
  IKeyAttributesLink* m_keyAttributes = nullptr;
  CFilmKeyAttributesDlg* m_ownKeyAttributes = nullptr;
  IPanelLink* m_panel = nullptr;
  IMoviesPageLink* m_moviesPage = nullptr;
  CPluginActors m_ownActors;
  IActorsLink* m_actors = &m_ownActors;
  CZozurLightHelperMgr m_lightHelpers;
  std::vector<RestTransform> m_restTransforms;
  std::vector<VirtualObjectEntry> m_virtualObjects;

  CToolBarReg m_toolBar;
  const SObjectTemplate* m_glLightTemplate = nullptr;
  const SObjectTemplate* m_dynLightTemplate = nullptr;
  IEngineFilm* m_savedFilm = nullptr;
  float m_savedTime = 0.0f;
  bool m_savedPlaying = false;
  IEngineFilm* m_currentFilm = nullptr;
  bool m_playing = false;
  float m_filmTime = 0.0f;
  // The running play: the clock and the film time at its start, and a
  // number that a nested play changes.
  uint32_t m_playStartTick = 0;
  float m_playStartTime = 0.0f;
  unsigned m_playSerial = 0;
  FilmViewSettings m_viewSettings[ZOZUR_FILM_COUNT];
  bool m_animateObject = false;
  int m_frameRate = 0;
  IEngineObject* m_pickedObject = nullptr;
  CFilmTrack* m_selectedTrack = nullptr;
  CMenu m_viewMenu;
  std::vector<int> m_attachedViews;
  CPluginZozurParams m_levelParams;
  std::list<CPluginZozurParams> m_cameraRecords;
  CTrackVisualizator m_visualizator;
  CCameraHelpersController m_cameraHelpers;
  bool m_registered = false;
};

// The plug-in's one object.
IPluginImpl& Plugin();

// The module's resources.
extern const AFX_RESOURCE_TABLE kResources;

}  // namespace Zozur
