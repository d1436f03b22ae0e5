// Light tracks: a film light is a track with a helper object in the level;
// the sun's helper is shared by every film's sun track.
#include "platform/host/film.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/plugin/pooled_list.h"
#include "shared/props/class_registry.h"

namespace Zozur {

// False with no app, no class registry, a null object or a class without a name; otherwise the
// registry decides by class name.
bool IPluginImpl::IsDerived(IEngineObject* object, const char* base) {
  CClassRegistry* classes = GetApp() ? GetApp()->GetClassRegistry() : nullptr;
  const char* name = object ? object->GetClassName() : nullptr;
  return classes && name && classes->IsDerivedFrom(name, base);
}

bool IPluginImpl::IsLight(IEngineObject* object) {
  return IsDerived(object, "ZozurDynLightEditorObject") || IsDerived(object, "GLLightEditorObject");
}

void IPluginImpl::AddFlagsKey(CFilmTrack* track) {
  CFilmKeyFactory* factory = GetKeyFactory();
  CFilmKey* key = factory ? factory->CreateKey(FILMKEY_FLAGS) : nullptr;
  if (!key) return;
  // Sets bit 0 of the new flags key; a key the track refuses goes back to the factory.
  key->flagsWord |= 1;
  if (!track->AddKey(key)) factory->DeleteKey(key);
}

void IPluginImpl::AddRestKeys(CFilmTrack* track, const Matrix4& rest) {
  CFilmKeyFactory* factory = GetKeyFactory();
  // Level tracks get no rest keys.
  if (!factory || track->trackClass == FILMTRACK_LEVEL) return;
  Vector3 position, angles = {0, 0, 0}, scale;
  rest.DecomposeNear(&position, &angles, &scale);
  auto add = [&](int kind, const Vector3& value) {
    CFilmKey* key = factory->CreateKey(kind);
    if (!key) return;
    key->SetValue(value);
    if (!track->AddKey(key)) factory->DeleteKey(key);
  };
  add(FILMKEY_POSITION, position);
  // Only object and dynamic-light tracks get rotation and scale; other tracks, such as GL light
  // tracks, get only a position key.
  if (track->trackClass == FILMTRACK_OBJECT || track->trackClass == FILMTRACK_DYN_LIGHT) {
    add(FILMKEY_ROTATION, angles);
    add(FILMKEY_SCALE, scale);
  }
}

bool IPluginImpl::CreateLightTrack(IEngineObject* light) {
  IEngineFilm* film = m_currentFilm;
  if (!HostReady() || !film || !light || !GetScene()->GetLevel() || !GetFilmTable() || !GetKeyFactory()) return false;
  int kind;
  // The dynamic class is checked first, so a class derived from both counts as dynamic.
  if (IsDerived(light, "ZozurDynLightEditorObject"))
    kind = LIGHT_KIND_DYNAMIC;
  else if (IsDerived(light, "GLLightEditorObject"))
    kind = LIGHT_KIND_GL;
  else
    return false;
  CFilmTrack* track = kind == LIGHT_KIND_GL ? film->CreateGLLightTrack() : film->CreateDynLightTrack();
  if (!track) return false;
  if (CPluginZozurParams* params = CreateZozurParams(light)) params->Set(film->name, nullptr, 0, -1, "");
  if (IEngineObjectInfo* info = light->GetEditorInfo()) info->Operation2(0);
  auto* helper = new CZozurLightHelper;
  helper->object = light;
  helper->lightKind = kind;
  film->AddTrack(track);
  // A GL light track added here is marked as not before the sun; AddSunTrack sets this true on sun
  // tracks.
  if (kind == LIGHT_KIND_GL) track->beforeSun = false;
  helper->track = track;
  track->lightObject = light;
  AddFlagsKey(track);
  if (GetScene() && GetScene()->GetLevel()) {
    Matrix4 rest;
    GetRestTransform(&rest, light);
    AddRestKeys(track, rest);
  }
  track->Update();
  if (GetScene()) GetScene()->AddObject(kind == LIGHT_KIND_GL ? "MovieGLLight" : "MovieDynLight", light, 0);
  if (GetApp()) GetApp()->BroadcastEvent(PLUGIN_EVENT_8, GetIdWord(), nullptr);
  // The helper is allocated after every early return, so a false result leaves nothing allocated.
  m_lightHelpers.Add(helper);
  if (HasTimeline()) m_scenario->SetFilm(true);
  return true;
}

bool IPluginImpl::AddSunTrack(IEngineFilm* film) {
  IEngineLevel* level = HostReady() ? GetScene()->GetLevel() : nullptr;
  if (!film || !level || !level->GetEnvironment()) return false;
  CZozurLightHelper* sun = m_lightHelpers.FindSun();
  if (!sun) sun = m_lightHelpers.GetOrCreateSunHelper(level);
  // A film takes at most one sun track: an existing one makes this return false, though the sun
  // helper may already have been created above.
  for (CFilmTrack* track : film->tracks)
    if (track && track->trackClass == FILMTRACK_GL_LIGHT && track->sun) return false;
  if (!sun) return false;
  CFilmTrack* track = film->CreateGLLightTrack();
  if (!track) return false;
  track->sun = true;
  track->beforeSun = true;
  film->AddTrack(track);
  AddFlagsKey(track);
  if (sun->object && GetScene() && GetScene()->GetLevel()) {
    Matrix4 rest;
    GetRestTransform(&rest, sun->object);
    AddRestKeys(track, rest);
  }
  // The sun track shares the sun's object; no helper record points at this track, and FindByTrack
  // reaches the sun through track->sun.
  track->lightObject = sun->object;
  return true;
}

bool IPluginImpl::RemoveLightTrack(CFilmTrack* track) {
  CZozurLightHelper* helper = m_lightHelpers.FindByTrack(track);
  if (!helper) return false;
  IEditorApp* app = GetApp();
  // True whenever a helper exists, even if nothing was deleted; the helper record itself is not
  // removed here.
  if (!app || !helper->object) return true;
  CPooledList list;
  list.AddTail(helper->object);
  app->DeleteObjects(&list);
  return true;
}

}  // namespace Zozur
