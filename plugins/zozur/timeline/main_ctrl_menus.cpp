// The timeline's context menus: a key's, a row's, or the main menu over the
// timeline's own area.
#include "platform/mfc/menu.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

void CZozurMainCtrl::ShowContextMenu(int x, int y, CTrackCtrl* row, CTrackKey* key) {
  if (!m_hWnd) return;
  KillTimer(0);
  m_selectedKey = key;
  m_selectedRow = row;
  CMenu mainMenu, trackMenu, keyMenu, popup;
  mainMenu.LoadMenu(IDR_TIMELINE_MAIN_MENU);
  trackMenu.LoadMenu(IDR_TIMELINE_TRACK_MENU);
  keyMenu.LoadMenu(IDR_TIMELINE_KEY_MENU);
  if (!popup.CreatePopupMenu()) return;
  if (key) {
    key->BuildContextMenu(&popup, &keyMenu, &m_duplicator);
  } else if (row) {
    row->ShowTrackMenu(&popup, &trackMenu);
  } else {
    CTrackKey::AppendMenuItems(&popup, mainMenu.GetSubMenu(0));
    const bool playing = FilmLink().IsPlaying();
    popup.EnableMenuItem(playing ? ID_TL_PLAY : ID_TL_STOP, MF_BYCOMMAND | MF_GRAYED);
  }
  popup.TrackPopupMenu(TPM_RIGHTBUTTON, x, y, this);
}

}  // namespace Zozur
