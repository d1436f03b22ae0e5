#include "plugins/zozur/cameras/camera_helpers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "platform/win32/files.h"
#include "platform/win32/shlwapi.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "shared/log/log.h"
#include "shared/math/matrix4.h"
#include "shared/plugin/pooled_list.h"

namespace Zozur {

namespace {

const char* const kPositionClass = "CameraPositionEditorObject";
const char* const kTargetClass = "CameraTargetEditorObject";
const char* const kControlPointClass = "CameraControlPointEditorObject";
const int kBezierUser = 4;
const float kInColour[4] = {0, 1, 0, 1};
const float kOutColour[4] = {0, 0, 1, 1};

bool IsCameraTrack(const CFilmTrack* track) { return track && track->trackClass == FILMTRACK_CAMERA; }

Vector3 PositionOf(IEngineObject* object) {
  Vector3 position = {0, 0, 0};
  object->GetPosition(&position);
  return position;
}

bool IsHidden(IEngineObject* object) {
  IEngineObjectInfo* info = object->GetEditorInfo();
  return info && info->IsHidden();
}

}  // namespace

void CCameraHelpersController::GetHelpersDesc() {
  IEditorApp* app = HostLink().GetApp();
  if (!app) {
    Log_Printf("[CCameraHelpersController::GetHelpersDesc()] called before editor is available\n");
    return;
  }
  for (const SObjectTemplate& entry : app->GetObjectTemplates()) {
    if (std::strncmp(entry.className, kPositionClass, sizeof entry.className) == 0) positionTemplate = &entry;
    if (std::strncmp(entry.className, kTargetClass, sizeof entry.className) == 0) targetTemplate = &entry;
    if (std::strncmp(entry.className, kControlPointClass, sizeof entry.className) == 0) controlPointTemplate = &entry;
  }
}

IEngineObject* CCameraHelpersController::Create(const SObjectTemplate* entry, const char* name) {
  IEditorApp* app = HostLink().GetApp();
  CreateObjectRequest request = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, "", "", ""};
  request.className.assign(entry->className, strnlen(entry->className, sizeof entry->className));
  const std::string path(entry->path, strnlen(entry->path, sizeof entry->path));
  // The template's path joined to the data path and made relative to it
  // again; the joined path when that fails.
  const char* dataPath = app->GetDataPath();
  char full[MAX_PATH] = "";
  char relative[MAX_PATH] = "";
  if (PathCombineA(full, dataPath, path.c_str()))
    request.templatePath = PathRelativePathToA(relative, dataPath, FILE_ATTRIBUTE_DIRECTORY, full, 0) ? relative : full;
  else
    request.templatePath = path;
  IEngineObject* made = nullptr;
  app->SendPluginRequest("Control", 2, HostLink().GetIdWord(), &request, &made);
  if (made && name && HostLink().GetScene()) HostLink().GetScene()->AddObject(name, made, 0);
  return made;
}

bool CCameraHelpersController::CreateObjects() {
  IEditorApp* app = HostLink().GetApp();
  if (!app || !app->IsPluginLoaded("Control")) {
    Log_Printf("[CCameraHelpersController::CreateObjects()] plugin Control is not accessible\n");
    return false;
  }
  if (!positionTemplate || !targetTemplate || !controlPointTemplate) GetHelpersDesc();
  if (!positionTemplate || !targetTemplate || !controlPointTemplate) {
    Log_Printf("[CCameraHelpersController::CreateObjects()] cannot get helper definitions\n");
    return false;
  }
  positionHelper = Create(positionTemplate, nullptr);
  targetHelper = Create(targetTemplate, nullptr);
  positionIn = Create(controlPointTemplate, "PosInControlPoint");
  positionOut = Create(controlPointTemplate, "PosOutControlPoint");
  targetIn = Create(controlPointTemplate, "TargetInControlPoint");
  targetOut = Create(controlPointTemplate, "TargetOutControlPoint");
  app->UpdateAll();
  return true;
}

void CCameraHelpersController::PlaceControlPoint(IEngineObject* object, const Vector3& position,
                                                 const Vector3& direction) {
  if (!object) return;
  // Right = direction x up (0, 1, 0); a vertical or zero direction has none,
  // and the point keeps its orientation.
  Vector3 right = {-direction.z, 0, direction.x};
  if (right.Normalize() < 1e-6f) return object->SetPosition(position);
  const Vector3 up = {direction.y * right.z - direction.z * right.y, direction.z * right.x - direction.x * right.z,
                      direction.x * right.y - direction.y * right.x};
  Matrix4 matrix;
  matrix.LookAlong(&position, &direction, &up);
  object->SetMatrix(matrix, 0);
}

void CCameraHelpersController::UpdateObjects(CFilmTrack* track, float time) {
  if (!IsCameraTrack(track)) return HideObjects(true);
  if (!positionHelper && !CreateObjects()) {
    Log_Printf("[CCameraHelpersController::UpdateObjects] cannot create objects\n");
    return;
  }
  HideObjects(false);
  if (positionHelper) positionHelper->SetPosition(track->position);
  if (targetHelper) targetHelper->SetPosition(track->target);
  CPooledList hidden;
  struct Side {
    CFilmKey* key;
    const Vector3& helper;
    IEngineObject* in;
    IEngineObject* out;
  };
  const Side sides[2] = {{track->GetCameraKeyAt(time), track->position, positionIn, positionOut},
                         {track->GetTargetKeyAt(time), track->target, targetIn, targetOut}};
  for (const Side& side : sides) {
    const struct {
      IEngineObject* object;
      bool user;
      Vector3 point;
    } points[2] = {{side.in, side.key && side.key->inMethod == kBezierUser, side.key ? side.key->inPoint : Vector3{}},
                   {side.out, side.key && side.key->outMethod == kBezierUser,
                    side.key ? side.key->outPoint : Vector3{}}};
    for (const auto& point : points) {
      if (!point.object) continue;
      if (point.user) {
        const Vector3 away = {point.point.x - side.helper.x, point.point.y - side.helper.y,
                              point.point.z - side.helper.z};
        PlaceControlPoint(point.object, point.point, away);
      } else {
        hidden.AddTail(point.object);
      }
    }
  }
  if (hidden.GetHead()) HostLink().GetApp()->HideObjects(&hidden, true);
}

void CCameraHelpersController::Render() {
  IEngineCore* core = HostLink().GetCore();
  if (!core) return;
  const struct {
    IEngineObject* helper;
    IEngineObject* point;
    const float* colour;
  } pairs[4] = {{positionHelper, positionIn, kInColour},
                {positionHelper, positionOut, kOutColour},
                {targetHelper, targetIn, kInColour},
                {targetHelper, targetOut, kOutColour}};
  for (const auto& pair : pairs)
    if (pair.helper && pair.point && !IsHidden(pair.point))
      core->DrawDebugLine(PositionOf(pair.helper), PositionOf(pair.point), pair.colour);
}

void CCameraHelpersController::OnObjectsMoved(CPooledList* objects) {
  CFilmTrack* track = TrackLink().GetSelectedTrack();
  IEngineFilmTable* table = FilmLink().GetFilmTable();
  if (!IsCameraTrack(track) || !objects) return;
  const float time = FilmLink().GetFilmTime();
  CFilmKey* position = track->GetCameraKeyAt(time);
  CFilmKey* target = track->GetTargetKeyAt(time);
  bool positionMissing = false, targetMissing = false;
  int handled = 0;
  for (CPooledListCell* cell = objects->GetHead(); cell; cell = cell->next) {
    auto* object = static_cast<IEngineObject*>(cell->value);
    if (object && object == positionHelper) {
      if (position)
        position->SetValue(PositionOf(object));
      else
        positionMissing = true;
      ++handled;
      continue;
    }
    if (object && object == targetHelper) {
      if (target)
        target->SetValue(PositionOf(object));
      else
        targetMissing = true;
      ++handled;
      continue;
    }
    if (handled >= 6) break;
    const struct {
      IEngineObject* point;
      CFilmKey* key;
      bool in;
    } points[4] = {{positionIn, position, true}, {positionOut, position, false}, {targetIn, target, true},
                   {targetOut, target, false}};
    for (const auto& p : points) {
      if (!object || object != p.point) continue;
      ++handled;
      if (!p.key || IsHidden(object) || (p.in ? p.key->inMethod : p.key->outMethod) != kBezierUser) break;
      if (p.in)
        p.key->SetInPoint(PositionOf(object));
      else
        p.key->SetOutPoint(PositionOf(object));
      break;
    }
  }
  CFilmKeyFactory* factory = table ? table->GetKeyFactory() : nullptr;
  bool created = false;
  const struct {
    bool missing;
    int kind;
    IEngineObject* helper;
  } missing[2] = {{positionMissing, FILMKEY_CAMERA_POSITION, positionHelper},
                  {targetMissing, FILMKEY_TARGET_POSITION, targetHelper}};
  for (const auto& m : missing) {
    if (!m.missing || !factory) continue;
    CFilmKey* key = factory->CreateKey(m.kind);
    if (!key) continue;
    key->SetValue(PositionOf(m.helper));
    key->SetTime(time);
    if (track->AddKey(key))
      created = true;
    else
      factory->DeleteKey(key);
  }
  if (created)
    if (IScenarioLink* scenario = WindowsLink().GetScenarioLink()) {
      scenario->RefreshFilm();
      scenario->ShowTime(time);
    }
}

void CCameraHelpersController::ForgetObjects() {
  for (IEngineObject** field : Fields()) *field = nullptr;
}

void CCameraHelpersController::ForgetObjects(CPooledList* deleted) {
  for (CPooledListCell* cell = deleted ? deleted->GetHead() : nullptr; cell; cell = cell->next)
    for (IEngineObject** field : Fields())
      if (*field == cell->value) *field = nullptr;
}

void CCameraHelpersController::CollectObjects(CPooledList* list) {
  if (!list) return;
  for (IEngineObject** field : Fields())
    if (*field) list->AddTail(*field);
}

void CCameraHelpersController::HideObjects(bool hide) {
  IEditorApp* app = HostLink().GetApp();
  CPooledList list;
  CollectObjects(&list);
  if (app && list.GetHead()) app->HideObjects(&list, hide);
}

bool CEditorCameraManager::FindCamera(const std::string& name) {
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  if (!film) return false;
  for (const CFilmTrack* track : film->tracks)
    if (track && track->trackClass == FILMTRACK_CAMERA && track->cameraName == name) return true;
  return false;
}

}  // namespace Zozur
