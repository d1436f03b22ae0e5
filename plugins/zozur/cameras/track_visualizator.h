// Draws the path of the selected camera track in the views.
#pragma once

class CFilmTrack;
class IEngineFilm;

namespace Zozur {

class CTrackVisualizator {
 public:
  // Null: nothing is drawn.
  void SetRenderTrack(CFilmTrack* track) { m_renderTrack = track; }
  CFilmTrack* GetRenderTrack() const { return m_renderTrack; }
  void Render() {}
  // Drops what it keeps of the film's tracks.
  void RemoveDeletedTracks(IEngineFilm* film);
  void Reset() { m_renderTrack = nullptr; }

 private:
  CFilmTrack* m_renderTrack = nullptr;
};

}  // namespace Zozur
