// The timeline's key description pop-up and its two timers, and the keys
// and mouse on the timeline's own area.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/host/film.h"
#include "platform/win32/input.h"
#include "platform/win32/window.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

namespace {

enum { kShowTimer = 0, kHideTimer = 1, kShowDelay = 500, kHideDelay = 3000, kPopupOffset = 20 };

// The engine key's description; a position key of an object track adds its
// distance from where the track stands now and the speed to get there.
std::string Describe(const CFilmKey& key) {
  std::string text = key.GetDescription(static_cast<float>(FilmLink().GetFrameRate()));
  CFilmTrack* track = key.track;
  if (key.kind != FILMKEY_POSITION || !track || track->trackClass != FILMTRACK_OBJECT) return text;
  const float now = FilmLink().GetFilmTime();
  Vector3 at = {0, 0, 0};
  track->VectorAt(FILMKEY_POSITION, now, &at);
  const float dx = key.value.x - at.x, dy = key.value.y - at.y, dz = key.value.z - at.z;
  const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  const float span = std::fabs(key.time - now);
  const float speed = span != 0.0f ? distance / span : 0.0f;
  char lines[128];
  std::snprintf(lines, sizeof lines, "Distance: %4.3f\nSpeed: %4.3f\n", distance, speed);
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text + lines;
}

}  // namespace

void CZozurMainCtrl::SetHoverKey(CTrackKey* key) {
  CZozurKeyDescrWnd* popup = m_keyDescription.get();
  if (!m_hWnd || !popup->GetSafeHwnd()) return;
  const bool visible = popup->IsWindowVisible() != FALSE;
  if (key && key == m_hoverKey) {
    if (visible) popup->ShowWindow(SW_SHOW);
    SetTimer(kHideTimer, kHideDelay);
  } else if (key) {
    m_hoverKey = key;
    if (const CFilmKey* engine = key->GetEngineKey()) {
      popup->m_description = Describe(*engine);
      if (visible) {
        popup->Invalidate(TRUE);
        SetTimer(kHideTimer, kHideDelay);
      } else {
        SetTimer(kShowTimer, kShowDelay);
      }
    }
  } else {
    m_hoverKey = nullptr;
    if (visible) popup->ShowWindow(SW_HIDE);
    KillTimer(kHideTimer);
  }
  if (!key) return;
  POINT cursor;
  if (GetCursorPos(&cursor))
    ::SetWindowPos(popup->GetSafeHwnd(), nullptr, cursor.x + kPopupOffset, cursor.y + kPopupOffset, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZozurMainCtrl::OnTimer(UINT_PTR id) { ShowKeyDescription(id); }

void CZozurMainCtrl::ShowKeyDescription(UINT_PTR id) {
  KillTimer(id);
  CZozurKeyDescrWnd* popup = m_keyDescription.get();
  if (!popup->GetSafeHwnd()) return;
  if (id == kShowTimer) {
    if (!m_hoverKey) return;
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    ::SetWindowPos(popup->GetSafeHwnd(), HWND_TOP, cursor.x + kPopupOffset, cursor.y + kPopupOffset, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE);
    if (!popup->IsWindowVisible()) popup->ShowWindow(SW_SHOW);
    SetTimer(kHideTimer, kHideDelay);
    SetFocus();
  } else if (id == kHideTimer) {
    if (popup->IsWindowVisible()) popup->ShowWindow(SW_HIDE);
  }
}

void CZozurMainCtrl::ForgetKey(const CTrackKey* key) {
  if (!key) return;
  if (m_hoverKey == key) m_hoverKey = nullptr;
  if (m_selectedKey == key) m_selectedKey = nullptr;
  m_duplicator.ForgetKey(key);
}

CTrackCtrl* CZozurMainCtrl::RowUnderPointer() const {
  POINT cursor;
  if (!GetCursorPos(&cursor)) return nullptr;
  const int page = GetRowsPerPage();
  int index = 0;
  bool reached = false;
  for (CTrackCtrl* row : m_shownRows) {
    reached = reached || row == m_firstShownRow;
    if (!reached) continue;
    if (index++ >= page) break;
    if (!row->GetSafeHwnd()) continue;
    RECT r;
    ::GetWindowRect(row->GetSafeHwnd(), &r);
    if (cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom) return row;
  }
  return nullptr;
}

void CZozurMainCtrl::OnKeyDown(UINT key, UINT, UINT) {
  if (key == VK_HOME || key == VK_END) {
    CTrackCtrl* row = RowUnderPointer();
    POINT cursor;
    if (!row || !GetCursorPos(&cursor)) return;
    ::ScreenToClient(row->GetSafeHwnd(), &cursor);
    if (CTrackKey* under = row->HitTestKey(&cursor))
      SetCurrentTime(key == VK_HOME ? under->GetTime() : under->GetTime() + under->GetDuration(), true);
  } else if (key == VK_F2) {
    CTrackKey* first = m_selection.GetFirst();
    if (!first) return;
    first->group = !first->group;
    if (IScenarioLink* scenario = WindowsLink().GetScenarioLink())
      scenario->PressToolbarButton(36864, first->group);
    InvalidateShownRows();
  }
}

void CZozurMainCtrl::OnMouseMove(UINT, CPoint) { SetHoverKey(nullptr); }

}  // namespace Zozur
