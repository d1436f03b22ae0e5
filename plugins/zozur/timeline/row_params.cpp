#include "plugins/zozur/timeline/row_params.h"

#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/plugin/light_helpers.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/zozur_params.h"

namespace Zozur {

IEngineObject* TrackSceneObject(const CFilmTrack* track) {
  if (!track) return nullptr;
  switch (track->trackClass) {
    case FILMTRACK_OBJECT:
      return track->object;
    case FILMTRACK_GL_LIGHT:
    case FILMTRACK_DYN_LIGHT: {
      CZozurLightHelper* helper = TrackLink().LightHelpers().FindByTrack(const_cast<CFilmTrack*>(track));
      return helper ? helper->object : nullptr;
    }
    default:
      return nullptr;
  }
}

RowParams FindRowParams(CFilmTrack* track, const std::string& filmName, bool levelFallback) {
  RowParams found;
  if (!track) return found;
  const bool objectLike = track->trackClass == FILMTRACK_OBJECT || track->trackClass == FILMTRACK_GL_LIGHT ||
                          track->trackClass == FILMTRACK_DYN_LIGHT;
  if (IEngineObject* object = TrackSceneObject(track)) {
    found.params = FilmParamsLink().GetZozurParams(object);
    if (!found.params) found.params = FilmParamsLink().CreateZozurParams(object);
    const char* name = object->GetName();
    found.owner = name ? name : "";
    return found;
  }
  if (track->trackClass == FILMTRACK_CAMERA) {
    found.owner = track->cameraName;
    found.params = FilmParamsLink().FindZozurParamsRecord(filmName, found.owner);
    if (!found.params) {
      CPluginZozurParams record;
      record.Set(filmName, nullptr, 1, 3, found.owner);
      FilmParamsLink().AddZozurParamsRecord(record);
      found.params = FilmParamsLink().FindZozurParamsRecord(filmName, found.owner);
    }
    return found;
  }
  if (objectLike && !levelFallback) return found;
  found.params = &FilmParamsLink().LevelParams();
  found.owner = "Level";
  return found;
}

}  // namespace Zozur
