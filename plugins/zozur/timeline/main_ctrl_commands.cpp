// The timeline's command routing and table: a menu command reaches
// OnCommandDispatch, which checks what the command needs (the row or key
// the menu was opened on, a current film) and runs it.
#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

// Menu and accelerator commands are caught here, before the base class can route them.
BOOL CZozurMainCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A WM_COMMAND with a zero lParam comes from a menu or accelerator, not a child control; its id
  // is the low word and its code the high word. When OnCmdMsg takes it, the result is 0 and the
  // base class never sees the message.
  if (message == WM_COMMAND && !lParam && OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr)) {
    *result = 0;
    return TRUE;
  }
  return CadvWnd::OnWndMsg(message, wParam, lParam, result);
}

BOOL CZozurMainCtrl::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // Only plain commands are taken, and each one counts as handled, including ids the table has no
  // case for, so those also stop here.
  if (code != 0 || extra || handlerInfo) return FALSE;
  OnCommandDispatch(id);
  return TRUE;
}

void CZozurMainCtrl::OnCommandDispatch(UINT id) {
  // The film, row and key are read once, up front; the row and key are the ones the last context
  // menu recorded, and either may be null.
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  CTrackCtrl* row = m_selectedRow;
  CTrackKey* key = m_selectedKey;
  // The ten ids from ID_TL_IN_SMOOTH on are five in-side methods, then five out-side ones:
  // ID_TL_IN_SMOOTH + 7 gives local 7, side 1 (out), method 2.
  if (id >= ID_TL_IN_SMOOTH && id <= ID_TL_OUT_SMOOTH + 4) {
    const int local = static_cast<int>(id) - ID_TL_IN_SMOOTH;
    OnMenuChangeBezierMethod(local / 5, local % 5);
    return;
  }
  switch (id) {
    case ID_TL_ADD_ACTORS:
      TrackLink().AddSelectedObjectsAsActors();
      break;
    case ID_TL_REMOVE_ACTORS:
      // Needs both a film and the core, whose object selection names the object tracks to drop.
      if (!film || !HostLink().GetCore()) break;
      TrackLink().RemoveObjectTracks(film, HostLink().GetCore()->GetSelection(), false);
      // The rows are built again from the film the removal changed, keeping the attributes dialog.
      SetFilm(FilmLink().GetCurrentFilm(), true);
      break;
    case ID_TL_REMOVE_ACTOR:
    case ID_TL_REMOVE_TRACK:
      OnMenuRemoveTrack();
      break;
    case ID_TL_REMOVE_KEY:
      if (row && key) row->DeleteKey(key, true, true, false);
      break;
    case ID_TL_SET_POSITION:
      OnMenuSetKeyPosition();
      break;
    case ID_TL_SET_DURATION:
      OnMenuSetKeyDuration();
      break;
    case ID_TL_CALC_DURATION:
      OnMenuCalcKeyDuration();
      break;
    case ID_TL_HIDE_TRACK:
      if (!row) break;
      row->SetShown(false);
      // Clearing the flag alone leaves the row in the shown list; the rebuild takes it out and
      // redraws.
      RebuildVisibleRows(true, nullptr);
      break;
    case ID_TL_PLAY:
      if (film) FilmLink().PlayMovie(FilmLink().GetFilmTime());
      break;
    case ID_TL_STOP:
      if (film) FilmLink().StopMovie();
      break;
    case ID_TL_VALIDATE:
      FilmLink().ValidateMovie(film);
      break;
    case ID_TL_ADD_KEY:
      OnMenuAddKey();
      break;
    case ID_TL_FILTER_KEYS:
      if (row) OnMenuFilterKeys(row);
      break;
    case ID_TL_SETTINGS:
      OnMenuSettings();
      break;
    case ID_TL_FILTER_ACTORS:
      OnMenuFilterActors();
      break;
    case ID_TL_MOVIE_FRAME:
      OnMenuSetMovieFrame();
      break;
    case ID_TL_ADD_CAMERA:
      OnMenuAddCamera();
      break;
    case ID_TL_CAMERA_PARAMETERS:
      OnMenuCameraParameters();
      break;
    case ID_TL_TRACK_PARAMETERS:
      OnMenuTrackParameters();
      break;
    case ID_TL_ATTACH:
      OnMenuAttachToObject();
      break;
    case ID_TL_ADD_CAMERA_TRACK:
      OnMenuAddCameraTrack();
      break;
    case ID_TL_ADD_GL_LIGHT:
    case ID_TL_ADD_DYN_LIGHT:
      OnMenuAddLight(id == ID_TL_ADD_GL_LIGHT);
      break;
    case ID_TL_COPY_ATTRIBUTES:
      if (row && key) m_duplicator.SetSource(key, row, false);
      break;
    case ID_TL_PASTE_ATTRIBUTES:
      OnMenuPasteAttributes();
      break;
    case ID_TL_IN_INVERSE:
    case ID_TL_OUT_INVERSE:
      OnMenuChangeBezierMethod(id == ID_TL_IN_INVERSE ? 0 : 1, BEZIER_INVERSE);
      break;
    case ID_TL_PASTE_KEY:
      OnMenuPasteKey();
      break;
    case ID_TL_CHANGE_ACTOR:
      OnMenuChangeActor();
      break;
    case ID_TL_EXPORT:
      OnMenuExportTrack();
      break;
    case ID_TL_IMPORT:
      OnMenuImportTrack();
      break;
    case ID_TL_ADJUST_TIME:
      // The dialog is a member, so it opens with the values of its last use.
      if (film) m_adjustTime.DoModal();
      break;
    default:
      break;
  }
}

void CZozurMainCtrl::OnRButtonDown(UINT, CPoint point) {
  // The context menu wants screen coordinates; a click on the timeline itself names no row and no
  // key.
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  ShowContextMenu(screen.x, screen.y, nullptr, nullptr);
}


}  // namespace Zozur
