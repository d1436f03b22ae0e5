// The film plug-in's calls into its later parts: the scenario dialog with
// its timeline, the key attributes window, the panel and the actors with
// their light helpers and rest transforms. Each is a small interface the
// plug-in object holds a pointer to; without one the call is skipped.
#pragma once

#include <list>
#include <string>

#include "platform/host/host_types.h"
#include "shared/math/matrix4.h"

class CFilmTrack;
class CWnd;
class IEngineFilm;

namespace Zozur {

class CTrackKey;
class CZozurMainCtrl;

// The "Creating movie scenario" dialog and the timeline inside it.
class IScenarioLink {
 public:
  virtual ~IScenarioLink() = default;
  virtual bool IsEnabled() = 0;
  // The time cursor of the dialog and its timeline.
  virtual void ShowTime(float time) = 0;
  // The film's rows and keys again.
  virtual void RefreshFilm() = 0;
  // The dialog's view state: the "Attach movie" button.
  virtual void RefreshViewState() = 0;
  virtual void CheckAnimateButton(bool on) = 0;
  // The "Select key" button follows the pressed instant's mark.
  virtual void CheckSelectKeyButton(bool) {}
  // Null-timeline answers: false, nothing done.
  virtual bool HasTimeline() = 0;
  virtual void ResetUndo() = 0;
  virtual void ReloadDefaultKeyParams() = 0;
  // Rebuilds the rows for the current film; `keep` keeps the row states.
  virtual void SetFilm(bool keep) = 0;
  virtual bool IsChangeActorPending() = 0;
  virtual void ChangeActor() = 0;
  virtual void Repaint() = 0;
  // The timeline's "Attach movie object" dialog.
  virtual bool IsAttachDialogVisible() = 0;
  virtual IEngineObject* AttachDialogObject() = 0;
  virtual void SetParentObject(IEngineObject* object) = 0;
  // The timeline records a move of an actor as transform keys at `time`.
  virtual void SetObjectTransformKey(IEngineObject* object, float time, const Matrix4& moved,
                                     const Matrix4& held) = 0;
  // The dialog's timeline control; null while there is none.
  virtual CZozurMainCtrl* GetMainCtrl() const { return nullptr; }
  // Presses or releases a button of the dialog's tool bar (TB_PRESSBUTTON).
  virtual void PressToolbarButton(int /*id*/, bool /*pressed*/) {}
};

// The "Key attributes" window.
class IKeyAttributesLink {
 public:
  virtual ~IKeyAttributesLink() = default;
  // The text of the view menu's link item for the picked object; false when
  // there is none.
  virtual bool GetLinkMenuText(IEngineObject* picked, std::string* text) = 0;
  virtual void LinkObject(IEngineObject* object) = 0;
  virtual void Reset() = 0;
  virtual bool IsVisible() = 0;
  virtual void Hide() = 0;
  // The key visual to show (null: none); refreshOnly rebuilds the shown one.
  virtual void SetKey(CTrackKey* key, bool refreshOnly) = 0;
  // SW_SHOW or SW_HIDE.
  virtual void Show(int showCommand) = 0;
  // While locked the window ignores new keys and stays hidden.
  virtual void SetLocked(bool locked) = 0;
  // The key visual shown, or null.
  virtual CTrackKey* GetShownKey() { return nullptr; }
};

// The plug-in's panel view.
class IPanelLink {
 public:
  virtual ~IPanelLink() = default;
  virtual const CRuntimeClass* ViewClass() = 0;
  // True while the view is shown.
  virtual bool IsViewLive() = 0;
  virtual void RefillMovies() = 0;
};

// The film list page of the panel's tab.
class IMoviesPageLink {
 public:
  virtual ~IMoviesPageLink() = default;
  // Makes the page as a child of the tab control.
  virtual void CreatePage(CWnd* tab) = 0;
  virtual void ShowPage(bool show) = 0;
  // The film list and its buttons again.
  virtual void RefillPage() = 0;
  // The panel goes: so does the page.
  virtual void DestroyPage() = 0;
};

// Actors, virtual objects, rest transforms and light helpers.
class IActorsLink {
 public:
  virtual ~IActorsLink() = default;
  virtual void AddSunTrack(IEngineFilm* film) = 0;
  virtual void SetHelpersHidden(IEngineFilm* film, bool hidden) = 0;
  virtual void RestoreAllRestTransforms() = 0;
  virtual void SnapshotRestTransforms() = 0;
  virtual void AttachAfterLoad() = 0;
  virtual void ObjectsMoved(CPooledList* objects) = 0;
  virtual bool CanDeleteObjects(CPooledList* objects, std::list<DeleteObjectReason>* reasons) = 0;
  virtual bool CanAttach(IEngineFilm* film, IEngineObject* picked, IEngineObject* actor) = 0;
  // Commands "Convert to virtual object" and "Convert to normal object".
  virtual void ConvertToVirtual(CPooledList* objects) = 0;
  virtual void ConvertToNormal(CPooledList* objects) = 0;
  // Events 3, 4, 10 and 20.
  virtual void ObjectsAdded(CPooledList* objects) = 0;
  virtual void ObjectsDeleted(CPooledList* objects) = 0;
  virtual void ObjectsChanged(CPooledList* objects) = 0;
  virtual void HandObjectsTo(void* collection) = 0;
  // Event 15: the light helper records.
  virtual void ClearLightHelpers() = 0;
  // The helper object of a light track's light helper, or null.
  virtual IEngineObject* LightHelperObject(CFilmTrack* track) = 0;
  // Rest transforms, light helper records and virtual objects emptied.
  virtual void Reset() = 0;
};

}  // namespace Zozur
