// The timeline's commands that run a film dialog: settings, movie frame,
// track and key filters, camera parameters, the attach dialog, adding a
// camera.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/dialogs/attach_dialog.h"
#include "plugins/zozur/dialogs/camera_dialogs.h"
#include "plugins/zozur/dialogs/filter_tracks_dlg.h"
#include "plugins/zozur/dialogs/timeline_dialogs.h"
#include "plugins/zozur/plugin/plugin.h"
#include "plugins/zozur/plugin/zozur_params.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "shared/math/matrix4.h"

namespace Zozur {

namespace {

// Frames in `text` as "%d" reads them, clamped into the int range; 0 for
// no number.
int FrameOf(const std::string& text) {
  errno = 0;
  const long frames = std::strtol(text.c_str(), nullptr, 10);
  if (frames > INT_MAX) return INT_MAX;
  if (frames < INT_MIN) return INT_MIN;
  return static_cast<int>(frames);
}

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

void CZozurMainCtrl::OnMenuSettings() {
  CMarkedGridCtrl* ruler = m_ruler.get();
  if (!ruler->GetSafeHwnd()) return;
  IPluginImpl& plugin = Plugin();
  const int fps = plugin.GetFrameRate();
  CMainCtrlSettingsDlg dialog(this);
  dialog.begin = m_rangeBegin;
  dialog.end = m_rangeEnd;
  dialog.intervalLength = m_visibleEnd - m_visibleBegin;
  dialog.ticsDistance = static_cast<int>(std::trunc(static_cast<double>(fps) * ruler->GetTicStep()));
  dialog.bigTicsDistance = ruler->GetBigTicEvery();
  dialog.labelsDistance = ruler->GetLabelInterval();
  if (dialog.DoModal() != IDOK) return;
  SetTimeAxis(dialog.begin, dialog.end);
  SetBigTicEvery(dialog.bigTicsDistance, false);
  SetTicStep(fps != 0 ? static_cast<float>(dialog.ticsDistance) / static_cast<float>(fps) : 1.0f, false);
  ruler->SetLabelInterval(dialog.labelsDistance, false);
  SetVisibleSpan(m_visibleBegin, m_visibleBegin + dialog.intervalLength, true);
  UpdateTimePerPixel();
  IEngineFilm* film = plugin.GetCurrentFilm();
  if (!film || film->index < 0 || film->index >= ZOZUR_FILM_COUNT) return;
  FilmViewSettings settings = {};
  settings.mask = 115;
  settings.axisBegin = m_rangeBegin;
  settings.axisEnd = m_rangeEnd;
  settings.visibleBegin = m_visibleBegin;
  settings.visibleEnd = m_visibleEnd;
  settings.ticStep = ruler->GetTicStep();
  settings.bigTicEvery = ruler->GetBigTicEvery();
  settings.labelEvery = ruler->GetLabelInterval();
  plugin.SetFilmViewSettings(film->index, &settings);
  film->length = m_rangeEnd - m_rangeBegin;
}

void CZozurMainCtrl::OnMenuSetMovieFrame() {
  IPluginImpl& plugin = Plugin();
  const int fps = plugin.GetFrameRate();
  IEngineFilm* film = plugin.GetCurrentFilm();
  CMovieFrameDlg dialog(this);
  dialog.framesPerSecond = fps;
  dialog.film = film;
  dialog.filmLength = film ? film->length : 0.0f;
  const double frames = static_cast<double>(plugin.SnapToFrame(plugin.GetFilmTime())) * fps;
  const double whole = std::floor(frames);
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(frames - whole > 0.5 ? whole + 1 : whole));
  dialog.frameText = text;
  dialog.DoModal();
  const int frame = FrameOf(dialog.frameText);
  SetCurrentTime(fps != 0 ? static_cast<float>(frame) / static_cast<float>(fps) : 0.0f, false);
  ShowTime(m_timeCursor, true);
}

void CZozurMainCtrl::OnMenuFilterActors() {
  CFilterTracksDlg dialog(this, this);
  if (dialog.DoModal() == IDOK) RebuildVisibleRows(true, nullptr);
}

void CZozurMainCtrl::OnMenuCameraParameters() {
  CFilmTrack* track = m_selectedRow ? m_selectedRow->GetFilmTrack() : nullptr;
  if (!track || track->trackClass != FILMTRACK_CAMERA) return;
  CCameraParametersDlg dialog(track, this);
  dialog.timeline = this;
  dialog.DoModal();
}

void CZozurMainCtrl::OnMenuTrackParameters() {
  CTrackCtrl* row = m_selectedRow;
  CTrackCtrl* head = row ? row->GetParentRow() : nullptr;
  CFilmTrack* track = row ? row->GetFilmTrack() : nullptr;
  if (!track || !head || !head->GetFilmTrack() || head->GetFilmTrack()->trackClass != FILMTRACK_CAMERA) return;
  CCameraSubtrackParamsDlg dialog(head->GetFilmTrack(), row->GetKind(), this);
  dialog.DoModal();
}

void CZozurMainCtrl::OnMenuAttachToObject() {
  CFilmTrack* track = m_selectedRow ? m_selectedRow->GetFilmTrack() : nullptr;
  if (!track || track->trackClass != FILMTRACK_OBJECT) return;
  CAttachMovieObjectDlg* dialog = GetAttachDialog();
  if (!dialog) return;
  dialog->SetTrack(track);
  IEngineObject* parent = track->parent.object;
  dialog->SetParentObject(parent);
  dialog->SetParentMeshElement(parent ? parent->FindMeshElement(track->parent.elementName.c_str()) : nullptr);
  dialog->UpdateTexts();
  dialog->ShowWindow(SW_SHOW);
}

void CZozurMainCtrl::OnMenuAddCamera() {
  IPluginImpl& plugin = Plugin();
  IEditorApp* app = plugin.GetApp();
  IEngineScene* scene = plugin.GetScene();
  IEngineCore* core = plugin.GetCore();
  IEngineFilm* film = plugin.GetCurrentFilm();
  CFilmKeyFactory* factory = plugin.GetKeyFactory();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  if (!app || !scene || !core || !level || !plugin.GetFilmTable() || !film || !factory) return;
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
  plugin.AddZozurParamsRecord(record);
  SetFilm(film, true);
}

}  // namespace Zozur
