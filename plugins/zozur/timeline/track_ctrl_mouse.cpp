// The mouse and keys on a track row: presses, drags, releases, the context
// menu, Home and End.
#include <algorithm>
#include <cmath>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "platform/host/plugin.h"
#include "platform/win32/input.h"
#include "platform/win32/window.h"
#include "plugins/zozur/controls/film_time.h"
#include "plugins/zozur/controls/timeline_owner.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/key_selection.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"
#include "plugins/zozur/timeline/undo.h"

namespace Zozur {

// Routes key-downs, paint and the expand button's click for one track row, and handles its mouse
// presses, moves and releases. A left press picks a key, selects only that key and captures the
// mouse. It then either drags the key or, with Shift held and a duplicator present, hands the key
// to the duplicator as the source of a copy. Moves write the snapped time under the pointer to the
// owner, then drag the key, shift the copy's paste time, or update the hover key. A release
// records one size-change undo action if the dragged key moved or resized; otherwise it pastes the
// copy.
BEGIN_MESSAGE_MAP(CTrackCtrl, CGridCtrl)
ON_WM_KEYDOWN()
ON_MESSAGE(WM_PAINT, OnPaintMessage)
ON_BN_CLICKED(0, OnExpandButton)
END_MESSAGE_MAP()

LRESULT CTrackCtrl::OnPaintMessage(WPARAM, LPARAM) {
  // OnDraw opens its own CPaintDC, which begins and ends the paint; returning 0 marks WM_PAINT as
  // handled.
  OnDraw();
  return 0;
}

// The time area is the client width less the name column. The result is 0 when the visible span is
// zero or the area has no width, so callers test for 0. Example: right 610, name column 110,
// visible 0 to 10 s gives 500 / 10 = 50 px per second.
float CTrackCtrl::PixelsPerSecond(const CRect& client) const {
  const float span = m_visibleEnd - m_visibleBegin;
  const float width = static_cast<float>(client.right - GetNameColumnWidth());
  return span != 0.0f && width > 0.0f ? width / span : 0.0f;
}

// x = (time - visible begin) * scale + name column, with each step passed through SaturatingInt.
// Example: time 3 s, begin 1 s, 50 px/s and a column of 110 give 100 + 110 = 210.
int CTrackCtrl::TimeToPixel(float time, float pixelsPerSecond) const {
  return SaturatingInt(static_cast<double>(SaturatingInt(static_cast<double>(time - m_visibleBegin) * pixelsPerSecond)) +
                       GetNameColumnWidth());
}

// Returns false without a point, a window or a current key, and when the scale is zero or the
// client has no height; otherwise the current key tests the x against its own pixel position.
bool CTrackCtrl::HitTestCurrentKeyHandle(const POINT* point) const {
  if (!point || !m_hWnd || !s_currentKey) return false;
  CRect client;
  GetClientRect(&client);
  const float pps = PixelsPerSecond(client);
  if (pps == 0.0f || client.Height() <= 0) return false;
  return s_currentKey->HitTestHandle(point->x, TimeToPixel(s_currentKey->GetTime(), pps), pps);
}

void CTrackCtrl::OnLButtonDown(UINT flags, CPoint point) {
  if (!m_hWnd || !GetParent()) return;
  CKeySelection* selection = m_owner ? m_owner->GetKeySelection() : nullptr;
  // Read before SelectOnly changes the count, because it decides how much must be redrawn.
  const int selectedBefore = selection ? selection->GetCount() : 0;
  // A handle of the current key is taken only in the key's own row.
  const bool ownCurrent =
      s_currentKey && std::find(m_keys.begin(), m_keys.end(), s_currentKey) != m_keys.end();
  // A handle of the current key is tried before the plain key hit test, so a handle that overlaps
  // another key still wins.
  CTrackKey* pressed = ownCurrent && HitTestCurrentKeyHandle(&point) ? s_currentKey : HitTestKey(&point);
  // Set even when nothing is hit, so a press on empty space leaves no current key.
  s_currentKey = pressed;
  m_dragKey = pressed;
  CRect client;
  GetClientRect(&client);
  if (pressed) {
    const bool wasSelected = pressed->IsSelected();
    if (selection) selection->SelectOnly(pressed);
    // Capture keeps moves and the release coming to this row while the pointer leaves it.
    SetCapture();
    m_lastMousePoint = point;
    const float pps = PixelsPerSecond(client);
    pressed->OnMouseDown(TimeToPixel(pressed->GetTime(), pps), GetKeyTop(pressed, &client), pps, &point,
                         PixelToTime(&point));
    CFilmKeyDuplicator* duplicator = m_owner ? m_owner->GetDuplicator() : nullptr;
    if ((flags & MK_SHIFT) && duplicator) {
      // The key stays; a copy follows the pointer.
      duplicator->SetSource(pressed, this, true);
      // With no drag key, OnMouseMove moves the duplicator's paste time and OnLButtonUp pastes
      // instead of ending a drag.
      m_dragKey = nullptr;
    } else {
      pressed->state = 1;
      // The pre-drag start and duration let OnLButtonUp tell whether anything changed and give the
      // undo action the old span.
      m_pressDuration = pressed->GetDuration();
      m_pressTime = pressed->GetTime();
    }
    ITimelineOwner* owner = TimelineOwnerOf(this);
    // Other selected keys may sit in other rows, so the owner recalculates rows. Example: one key
    // was selected and it was this one, so only this row repaints.
    if (owner && (selectedBefore > 1 || (selectedBefore == 1 && !wasSelected)))
      owner->RecalcRows(true, false);
    else
      Invalidate(true);
    return;
  }
  if (client.Width() <= 0 || client.Height() <= 0) return;
  // A press in the name column selects the track's object or camera track; a press on empty time
  // area clears the key selection and empties the attributes dialog.
  if (point.x < GetNameColumnWidth()) {
    PressInNameCell(flags);
  } else if (selection && selection->GetCount() > 0) {
    selection->Clear();
    WindowsLink().GetKeyAttributesDlg()->SetKey(nullptr, false);
    if (ITimelineOwner* owner = TimelineOwnerOf(this)) owner->RecalcRows(true, false);
  }
}

// With Ctrl, the object leaves the host selection when flag bit 1 is set and joins it otherwise;
// that is the bit the paint code shows in red. Without Ctrl, the object is selected. A camera
// track row toggles the selected track, so clicking the selected one deselects it.
void CTrackCtrl::PressInNameCell(UINT flags) {
  IEditorApp* app = HostLink().GetApp();
  CWnd* main = GetParent();
  if (!app || !m_track) return;
  if (IEngineObject* object = TrackLink().FindObjectByTrack(m_track)) {
    if (flags & MK_CONTROL) {
      if (object->GetFlags() & 1)
        app->DeselectObject(object, 0, 0);
      else
        app->AddToSelection(object, 1, 0);
    } else {
      app->SelectObject(object, 1, 0);
    }
    app->BroadcastEvent(PLUGIN_EVENT_SELECTION_CHANGED, HostLink().GetIdWord(), nullptr);
    app->UpdateAll();
    main->Invalidate(TRUE);
  }
  if (m_track->trackClass == FILMTRACK_CAMERA) {
    TrackLink().SelectTrack(TrackLink().GetSelectedTrack() == m_track ? nullptr : m_track);
    app->UpdateAll();
    main->Invalidate(TRUE);
  }
}

void CTrackCtrl::OnMouseMove(UINT flags, CPoint point) {
  ITimelineOwner* owner = m_hWnd ? TimelineOwnerOf(this) : nullptr;
  if (!owner) return;
  const float time = FilmLink().SnapToFrame(PixelToTime(&point));
  // Read before the new time is stored, so the difference is this move's step.
  const float previous = owner->MouseTime();
  owner->SetMouseTime(time);
  if (CWnd* info = owner->InfoWindow())
    if (info->GetSafeHwnd()) info->Invalidate(FALSE);
  CFilmKeyDuplicator* duplicator = m_owner ? m_owner->GetDuplicator() : nullptr;
  if (m_dragKey) {
    m_dragKey->Drag(flags, time, this);
    m_lastMousePoint = point;
    Invalidate(true);
  } else if (duplicator && duplicator->GetSourceKey() && duplicator->IsNewKeyMode()) {
    // Example: previous 2.0 s, now 2.5 s, paste time 4.0 s gives 4.5 s.
    duplicator->SetPasteTime(duplicator->GetPasteTime() + (time - previous));
    Invalidate(true);
  } else if (m_owner) {
    // The hover key is updated only when neither a drag nor a copy is under way.
    m_owner->SetHoverKey(HitTestKey(&point));
  }
}

void CTrackCtrl::OnLButtonUp(UINT, CPoint) {
  if (!m_hWnd || !GetParent()) return;
  if (m_dragKey) {
    ReleaseCapture();
    CTrackKey* key = m_dragKey;
    key->OnMouseUp();
    CZozurUndoMgr* undo = m_owner ? m_owner->GetUndoMgr() : nullptr;
    // A tolerance of 0.000001 s means a click without movement records no undo.
    if (undo && (std::fabs(key->GetTime() - m_pressTime) > 0.000001f ||
                 std::fabs(key->GetDuration() - m_pressDuration) > 0.000001f))
      if (auto* action = static_cast<CFUAChangeSize*>(undo->CreateAction(FUA_CHANGE_SIZE))) {
        action->SetTrackCtrl(this);
        action->SetKey(key);
        action->storedStart = m_pressTime;
        // Example: pressed at 2 s with 1.5 s duration stores start 2 and end 3.5.
        action->storedEnd = m_pressTime + m_pressDuration;
        undo->AddAction(action);
      }
    m_dragKey = nullptr;
  } else if (CFilmKeyDuplicator* duplicator = m_owner ? m_owner->GetDuplicator() : nullptr) {
    // A failed paste clears the duplicator, so the copy stops following the pointer.
    if (duplicator->GetSourceKey() && !duplicator->Paste(nullptr)) duplicator->Clear();
  }
  Invalidate(true);
}

void CTrackCtrl::OnRButtonDown(UINT, CPoint point) {
  ITimelineOwner* owner = m_hWnd ? TimelineOwnerOf(this) : nullptr;
  if (!owner) return;
  CTrackKey* key = HitTestKey(&point);
  POINT screen = point;
  ClientToScreen(m_hWnd, &screen);
  // The menu opens at screen coordinates, with the key under the pointer or null.
  owner->ShowContextMenu(screen.x, screen.y, this, key);
}

// Home sets the current time to the start of the key under the cursor, and End sets it to that
// key's end. The cursor is read here because a key message carries no point. Example: a key at 4 s
// lasting 2 s gives 6 s for End.
void CTrackCtrl::OnKeyDown(UINT key, UINT, UINT) {
  if (key != VK_HOME && key != VK_END) return;
  ITimelineOwner* owner = m_hWnd ? TimelineOwnerOf(this) : nullptr;
  POINT cursor;
  if (!owner || !GetCursorPos(&cursor)) return;
  ScreenToClient(m_hWnd, &cursor);
  if (CTrackKey* under = HitTestKey(&cursor))
    owner->SetCurrentTime(key == VK_HOME ? under->GetTime() : under->GetTime() + under->GetDuration(), true);
}

}  // namespace Zozur
