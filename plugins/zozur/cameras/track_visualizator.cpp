#include "plugins/zozur/cameras/track_visualizator.h"

#include <algorithm>
#include <new>

#include "platform/host/engine.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "shared/log/log.h"

namespace Zozur {

namespace {

bool Loops(const FilmSubTrack& sub) { return sub.loopMode == FILM_LOOP || sub.loopMode == FILM_LOOP_SMOOTH; }

// Lines through the list's points in order.
void DrawPolyline(IEngineCore* core, PointList& points, const float rgba[4]) {
  const int n = points.Count() - 1;
  for (int i = 0; i < n; ++i) {
    const Vector3 from = *points.At(i);
    core->DrawDebugLine(from, *points.At(i + 1), rgba);
  }
}

}  // namespace

void CTrackVisualizator::Reset() {
  m_records.clear();
  const float white[4] = {1, 1, 1, 1}, magenta[4] = {1, 0, 1, 1};
  std::copy(white, white + 4, cameraColour);
  std::copy(magenta, magenta + 4, targetColour);
  segments = 40;
  m_renderTrack = nullptr;
  m_renderRecord = nullptr;
}

void CTrackVisualizator::SetRenderTrack(CFilmTrack* track) {
  m_renderTrack = track;
  m_renderRecord = nullptr;
  if (!track) return;
  for (const auto& record : m_records)
    if (record->record.track == track) m_renderRecord = record.get();
  if (m_renderRecord) return;
  std::unique_ptr<PathRecord> made(new (std::nothrow) PathRecord);
  if (!made) {
    Log_Printf("[CTrackVisualizator::SetRenderTrack] cannot create render track data\n");
    return;
  }
  made->record = {track, segments, &made->cameraPoints, &made->targetPoints};
  m_renderRecord = made.get();
  m_records.push_back(std::move(made));
}

void CTrackVisualizator::Render() {
  IEngineCore* core = HostLink().GetCore();
  if (!m_renderTrack || !m_renderRecord || !core) return;
  m_renderRecord->record.segments = segments;
  // The engine fills both lists and puts the film back at its time.
  m_renderTrack->FillPath(&m_renderRecord->record, 1);
  PointList& camera = m_renderRecord->cameraPoints;
  DrawPolyline(core, camera, cameraColour);
  const int n = camera.Count() - 1;
  if (n >= 1 && (Loops(m_renderTrack->subTracks[0]) || Loops(m_renderTrack->subTracks[1]))) {
    const Vector3 first = *camera.At(0);
    core->DrawDebugLine(first, *camera.At(n), cameraColour);
  }
  DrawPolyline(core, m_renderRecord->targetPoints, targetColour);
}

void CTrackVisualizator::RemoveTrack(CFilmTrack* track) {
  if (track && track == m_renderTrack) {
    m_renderTrack = nullptr;
    m_renderRecord = nullptr;
  }
  m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                 [&](const std::unique_ptr<PathRecord>& r) { return r->record.track == track; }),
                  m_records.end());
}

void CTrackVisualizator::RemoveDeletedTracks(IEngineFilm* film) {
  if (!film) return;
  for (CFilmTrack* track : film->tracks)
    if (track && track->trackClass == FILMTRACK_CAMERA) RemoveTrack(track);
}

}  // namespace Zozur
