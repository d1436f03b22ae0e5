// "Add camera": a camera track keyed where the active view's camera stands
// and looks.
#include <string>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/dialogs/camera_dialogs.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/zozur_params.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "shared/math/matrix4.h"

namespace Zozur {

namespace {

CFilmKey* CameraKey(CFilmKeyFactory* factory, CFilmTrack* camera, int kind) {
  CFilmKey* key = factory->CreateKey(kind);
  if (!key) return nullptr;
  key->SetTime(0.0f);
  key->SetEndTime(0.0f);
  key->SetInMethod(0);
  key->SetOutMethod(0);
  if (!camera->AddKey(key)) {
    factory->DeleteKey(key);
    return nullptr;
  }
  return key;
}

}  // namespace

void CZozurMainCtrl::OnMenuAddCamera() {
  IEditorApp* app = HostLink().GetApp();
  IEngineScene* scene = HostLink().GetScene();
  IEngineCore* core = HostLink().GetCore();
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  if (!app || !scene || !core || !level || !FilmLink().GetFilmTable() || !film || !factory) return;
  const int view = app->GetActiveView();
  IEngineCameraManager* cameras = scene->GetCameras();
  IEngineCamera* camera = cameras ? cameras->GetViewCamera(view) : nullptr;
  if (!camera) return;
  CAddCameraDlg dialog(this);
  dialog.name = film->ProposeCameraName();
  if (dialog.DoModal() != IDOK) return;
  CFilmTrack* track = film->CreateCameraTrack();
  if (!track) return;
  if (!film->AddTrack(track)) {
    delete track;
    return;
  }
  track->cameraName = dialog.name;
  Matrix4 world;
  world.SetInverseAffine(&core->GetViewMatrix(view));
  const Vector3 position = {world.m[3][0], world.m[3][1], world.m[3][2]};
  const Vector3 along = {-world.m[2][0], -world.m[2][1], -world.m[2][2]};
  if (CFilmKey* fov = CameraKey(factory, track, FILMKEY_FOV)) fov->SetValue(camera->GetFieldOfView() * 57.2957763f);
  if (CFilmKey* roll = CameraKey(factory, track, FILMKEY_ROLL)) roll->SetValue(0.0f);
  if (CFilmKey* from = CameraKey(factory, track, FILMKEY_CAMERA_POSITION)) {
    from->position = position;
    from->SetLinkObject(nullptr);
    from->SetLinkMeshElement("");
  }
  if (CFilmKey* to = CameraKey(factory, track, FILMKEY_TARGET_POSITION)) {
    const Vector3 far = {position.x + along.x * 1000000.0f, position.y + along.y * 1000000.0f,
                         position.z + along.z * 1000000.0f};
    LightTraceRecord record;
    to->position = level->TraceSegment(position, far, &record)
                       ? Vector3{record.position[0], record.position[1], record.position[2]}
                       : Vector3{position.x + along.x * 5000.0f, position.y + along.y * 5000.0f,
                                 position.z + along.z * 5000.0f};
    to->SetLinkObject(nullptr);
    to->SetLinkMeshElement("");
  }
  track->Update();
  CPluginZozurParams record;
  record.Set(film->name, nullptr, 1, 3, track->cameraName);
  FilmParamsLink().AddZozurParamsRecord(record);
  SetFilm(film, true);
}

}  // namespace Zozur
