// The track row's menu: the items of the track menu less those the row
// does not offer.
#include "platform/host/film.h"
#include "platform/mfc/menu.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/timeline/key_selection.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

void CTrackCtrl::ShowTrackMenu(CMenu* popup, CMenu* trackMenu) {
  CFilmTrack* track = m_track;
  if (!popup || !trackMenu || !track) return;
  CTrackKey::AppendMenuItems(popup, trackMenu->GetSubMenu(0));
  const auto drop = [popup](std::initializer_list<UINT> ids) {
    for (UINT id : ids) popup->DeleteMenu(id, MF_BYCOMMAND);
  };
  if (m_kind != FILMKEY_POSITION && m_kind != FILMKEY_ROTATION) drop({ID_TL_EXPORT, ID_TL_IMPORT});
  if (m_kind == FILMKEY_NONE) {
    drop({ID_TL_ADD_KEY, ID_TL_REMOVE_TRACK, ID_TL_TRACK_PARAMETERS, ID_TL_PASTE_KEY});
    if (track->trackClass != FILMTRACK_CAMERA) drop({ID_TL_CAMERA_PARAMETERS});
    if (track->trackClass != FILMTRACK_OBJECT) drop({ID_TL_CHANGE_ACTOR, ID_TL_ATTACH});
    if (track->trackClass == FILMTRACK_LEVEL || (track->trackClass == FILMTRACK_GL_LIGHT && track->sun)) {
      popup->EnableMenuItem(ID_TL_REMOVE_ACTOR, MF_BYCOMMAND | MF_GRAYED);
      drop({ID_TL_CHANGE_ACTOR});
    }
    if (track->trackClass != FILMTRACK_LEVEL) drop({ID_TL_ADD_CAMERA_TRACK});
    return;
  }
  drop({ID_TL_CAMERA_PARAMETERS, ID_TL_ATTACH, ID_TL_ADD_CAMERA_TRACK, ID_TL_FILTER_KEYS, ID_TL_REMOVE_ACTOR});
  if (m_kind != FILMKEY_CAMERA) drop({ID_TL_REMOVE_TRACK});
  const CFilmKeyDuplicator* duplicator = m_owner ? m_owner->GetDuplicator() : nullptr;
  const CTrackKey* source = duplicator ? duplicator->GetSourceKey() : nullptr;
  if (!source || !source->GetEngineKey() || source->GetEngineKey()->kind != m_kind) drop({ID_TL_PASTE_KEY});
}

}  // namespace Zozur
