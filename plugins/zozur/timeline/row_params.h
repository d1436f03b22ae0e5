// Who a head row stands for: the scene object of its film track, and the
// film parameters that keep the row's kind flags and expanded flag.
#pragma once

#include <string>

class CFilmTrack;
class IEngineObject;

namespace Zozur {

class CPluginZozurParams;

// An object track's object, a light track's helper object; null for the
// level and camera tracks and for a track without one.
IEngineObject* TrackSceneObject(const CFilmTrack* track);

struct RowParams {
  CPluginZozurParams* params = nullptr;
  std::string owner;  // the entry's owner name
};

// The parameters of the track's owner: the object's (made when missing),
// the camera's record for the film (made with one entry, all kinds shown
// and expanded, when missing), else the level's under "Level". An object or
// light track without scene object gets the level's only with
// `levelFallback`; otherwise none.
RowParams FindRowParams(CFilmTrack* track, const std::string& filmName, bool levelFallback);

}  // namespace Zozur
