// Key visuals under the mouse: presses that start a drag, and the drag
// steps of instants and of keys with duration.
#include <cmath>

#include "platform/host/film.h"
#include "platform/win32/input.h"
#include "plugins/zozur/controls/film_time.h"
#include "plugins/zozur/controls/timeline_owner.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

namespace {

bool Held(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }
bool AltHeld() { return Held(VK_LMENU) || Held(VK_RMENU) || Held(VK_MENU); }

// Without Alt a key moves only once the pointer came close to the target
// compared with where it was at the previous step.
bool CloseEnough(float target, float time, float last) {
  return std::fabs(target - time) < 0.5f * std::fabs(target - last);
}

}  // namespace

void CNullTimeTrackKey::OnMouseDown(int, int, float, const POINT*, float time) {
  if (state == 2) return;
  if (Held(VK_CONTROL)) group = !group;
  IScenarioLink* scenario = WindowsLink().GetScenarioLink();
  if (scenario) scenario->CheckSelectKeyButton(group);
  dragging = true;
  m_lastMouseTime = time;
  if (scenario) scenario->Repaint();
}

bool CNullTimeTrackKey::CanMoveGroupTo(CTrackCtrl* row, float time) const {
  CTrackCtrl* head = row ? row->GetParentRow() : nullptr;
  if (!head) return false;
  if (!group) return true;
  if (!(time >= row->GetRangeBegin() && time <= row->GetRangeEnd())) return false;
  for (const CTrackCtrl* sub : head->GetChildren())
    for (const CTrackKey* key : sub->GetKeys()) {
      if (key == this || !key->group || key->GetTime() == m_time) continue;
      const float moved = time - m_time + key->GetTime();
      if (!(moved >= row->GetRangeBegin() && moved <= row->GetRangeEnd())) return false;
    }
  return true;
}

void CNullTimeTrackKey::ClearGroupMarks(CTrackCtrl* row) {
  CTrackCtrl* head = row ? row->GetParentRow() : nullptr;
  if (!head || !group) return;
  for (CTrackCtrl* sub : head->GetChildren())
    for (CTrackKey* key : sub->GetKeys()) key->group = false;
  if (CWnd* main = head->GetParent()) main->Invalidate(TRUE);
}

void CNullTimeTrackKey::Drag(UINT, float time, CTrackCtrl* row) {
  if (!dragging || !row) return;
  const bool forward = time - m_lastMouseTime > 0.0f;
  const float old = m_time;
  const bool alt = AltHeld();
  const float target = row->GetDragTime(this, m_time, forward, alt);
  if (alt) {
    if (ITimelineOwner* owner = TimelineOwnerOf(row)) owner->SetMouseTime(target);
  } else if (!CloseEnough(target, time, m_lastMouseTime)) {
    m_lastMouseTime = time;
    return;
  }
  // A target on another key of the kind is not taken.
  if (!row->IsTimeFree(this, target)) {
    m_lastMouseTime = time;
    return;
  }
  if (!CanMoveGroupTo(row, target)) return;
  SetTime(target, false);
  m_lastMouseTime = time;
  if (!group) return;
  for (CTrackCtrl* sub : row->GetParentRow()->GetChildren()) {
    bool moved = false;
    for (CTrackKey* key : sub->GetKeys()) {
      if (key == this || !key->group) continue;
      key->SetTime(key->GetTime() == old ? target : key->GetTime() + (target - old), false);
      if (auto* instant = dynamic_cast<CNullTimeTrackKey*>(key)) instant->m_lastMouseTime = time;
      moved = true;
    }
    if (moved) sub->Invalidate(true);
  }
}

void CTimedTrackKey::OnMouseDown(int x, int y, float pixelsPerSecond, const POINT* point, float time) {
  if (state == 2) return;
  const int endX = SaturatingInt(static_cast<double>(pixelsPerSecond) * m_duration + x);
  const auto inside = [point](int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return point && point->x >= left && point->x < right && point->y >= top && point->y < bottom;
  };
  const int64_t h = height;
  if (inside(static_cast<int64_t>(x) - h - 3, y, static_cast<int64_t>(x) - 3, y + h))
    dragMode = 2;
  else if (inside(static_cast<int64_t>(endX) + 3, y, static_cast<int64_t>(endX) + h + 3, y + h))
    dragMode = 3;
  else
    dragMode = 1;
  m_lastMouseTime = time;
}

void CTimedTrackKey::Drag(UINT, float time, CTrackCtrl* row) {
  if (!row) return;
  const float dt = time - m_lastMouseTime;
  const float end = m_time + m_duration;
  float anchor = 0.0f;
  if (dragMode == 1)
    anchor = dt <= 0.0f ? m_time : end;
  else if (dragMode == 2)
    anchor = m_time;
  else if (dragMode == 3)
    anchor = end;
  const bool alt = AltHeld();
  float target = row->GetDragTime(this, anchor, dt > 0.0f, alt);
  const bool pinnedStart = dragMode == 2 && m_duration < 0.00001f && time > m_time;
  if (alt) {
    // The dragged edge follows the pointer's own motion.
    const float moved = std::fabs(time - m_lastMouseTime);
    if (dragMode == 1) {
      if (moved < std::fabs(anchor - target)) target = dt <= 0.0f ? anchor - moved : anchor + moved;
    } else if (dragMode == 2) {
      if (pinnedStart)
        target = m_time;
      else if (time > end)
        target = end;
      else if (std::fabs(target - anchor) > std::fabs(time - m_time))
        target = time;
    } else if (dragMode == 3) {
      if (dt <= 0.0f) {
        if (time > anchor)
          target = anchor;
        else if (std::fabs(target - anchor) >= std::fabs(time - m_time))
          target = time;
      } else if (std::fabs(target - anchor) >= std::fabs(time - anchor)) {
        target = time;
      }
    }
  } else if (pinnedStart) {
    target = m_time;
  }
  target = std::fmin(std::fmax(target, row->GetRangeBegin()), row->GetRangeEnd());
  if (!alt && !CloseEnough(target, time, m_lastMouseTime)) return;
  const float oldDuration = m_duration;
  float start = m_time, duration = m_duration;
  if (dragMode == 3) {
    duration = std::fmax(target - m_time, 0.0f);
  } else if (dragMode == 2) {
    start = target;
    duration = std::fmax(m_time - target + oldDuration, 0.0f);
  } else if (dragMode == 1) {
    start = dt <= 0.0f ? target : target - m_duration;
  }
  m_lastMouseTime = time;
  if (!row->ResolveTimedKeyOverlap(this, time, &start, &duration, oldDuration)) return;
  if (duration > 0.001f) {
    m_duration = duration;
    if (m_engineKey) m_engineKey->SetEndTime(m_time + duration);
  }
  SetTime(start, false);
}

}  // namespace Zozur
