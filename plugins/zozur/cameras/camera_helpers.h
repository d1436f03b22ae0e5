// The six editor objects that show the selected camera track in the views
// (position and target helpers, the in and out control points of the
// camera position key and the target key at the film time), made through
// "Control", placed from the track, and written back into the keys when
// the user moves them.
#pragma once

#include <array>
#include <string>

#include "shared/math/vector3.h"

class CFilmTrack;
class CPooledList;
class IEngineObject;
struct SObjectTemplate;

namespace Zozur {

class CCameraHelpersController {
 public:
  CCameraHelpersController() = default;
  CCameraHelpersController(const CCameraHelpersController&) = delete;
  CCameraHelpersController& operator=(const CCameraHelpersController&) = delete;
  virtual ~CCameraHelpersController() = default;

  // The three templates by exact class name.
  void GetHelpersDesc();
  bool CreateObjects();
  // Null (or a track that is no camera track) hides all six.
  void UpdateObjects(CFilmTrack* track, float time);
  void Render();
  void OnObjectsMoved(CPooledList* objects);
  // The six objects are gone with the level (the templates stay).
  void ForgetObjects();
  // Those of the six in the deleted list are forgotten.
  void ForgetObjects(CPooledList* deleted);
  // Appends the objects that exist, in field order.
  void CollectObjects(CPooledList* list);
  void HideObjects(bool hide);
  void PlaceControlPoint(IEngineObject* object, const Vector3& position, const Vector3& direction);
  void Reset() { ForgetObjects(); }
  // The editor is gone: its templates too.
  void ForgetTemplates() { positionTemplate = targetTemplate = controlPointTemplate = nullptr; }

  IEngineObject* positionHelper = nullptr;
  IEngineObject* positionIn = nullptr;
  IEngineObject* positionOut = nullptr;
  IEngineObject* targetHelper = nullptr;
  IEngineObject* targetIn = nullptr;
  IEngineObject* targetOut = nullptr;
  const SObjectTemplate* positionTemplate = nullptr;
  const SObjectTemplate* targetTemplate = nullptr;
  const SObjectTemplate* controlPointTemplate = nullptr;

 private:
  IEngineObject* Create(const SObjectTemplate* entry, const char* name);
  // The six fields in order.
  std::array<IEngineObject**, 6> Fields() {
    return {&positionHelper, &positionIn, &positionOut, &targetHelper, &targetIn, &targetOut};
  }
};

// Whether the current film has a camera of a name.
class CEditorCameraManager {
 public:
  virtual ~CEditorCameraManager() = default;
  // Exact, case-sensitive; false without a current film.
  bool FindCamera(const std::string& name);
};

}  // namespace Zozur
