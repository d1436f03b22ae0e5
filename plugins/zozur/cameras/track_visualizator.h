// Draws the path of the selected camera track in the views: the camera's
// positions in one colour, its target's in another, closed when the
// position or target sub-track loops. One path record per camera track
// shown, kept until the track, its film or the level goes.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/cameras/point_list.h"

namespace Zozur {

class CTrackVisualizator {
 public:
  // A camera track's path, filled by the engine.
  struct PathRecord {
    CameraPathRecord record;
    PointList cameraPoints;
    PointList targetPoints;
  };

  CTrackVisualizator() { Reset(); }
  virtual ~CTrackVisualizator() = default;

  // No records, white camera path, magenta target path, 40 segments, no
  // render track.
  void Reset();
  // Null clears; else the track's record, made on first use.
  void SetRenderTrack(CFilmTrack* track);
  CFilmTrack* GetRenderTrack() const { return m_renderTrack; }
  void Render();
  void RemoveTrack(CFilmTrack* track);
  // Every camera track of the film.
  void RemoveDeletedTracks(IEngineFilm* film);

  const std::vector<std::unique_ptr<PathRecord>>& Records() const { return m_records; }
  float cameraColour[4];
  float targetColour[4];
  int segments;

 private:
  std::vector<std::unique_ptr<PathRecord>> m_records;
  CFilmTrack* m_renderTrack = nullptr;
  PathRecord* m_renderRecord = nullptr;
};

}  // namespace Zozur
