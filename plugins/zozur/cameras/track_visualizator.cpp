#include "plugins/zozur/cameras/track_visualizator.h"

#include <algorithm>

#include "platform/host/film.h"

namespace Zozur {

void CTrackVisualizator::RemoveDeletedTracks(IEngineFilm* film) {
  if (film && std::find(film->tracks.begin(), film->tracks.end(), m_renderTrack) != film->tracks.end())
    m_renderTrack = nullptr;
}

}  // namespace Zozur
