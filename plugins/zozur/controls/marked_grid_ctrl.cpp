/*
 * Implements the ruler on top of the grid. It owns a list of markers and a time marker, maps mouse
 * x to time through the visible span, and reports time changes and marker drags to the timeline
 * owner found from the window. A Shift-click grabs the nearest marker within reach or adds a new
 * one. OnMouseMove then moves the grabbed marker until OnLButtonUp drops it, deleting it when it
 * is released outside the visible span. A paint draws the grid, each marker, and an arrow at the
 * owner's current film time.
 */
#include "plugins/zozur/controls/marked_grid_ctrl.h"

#include <cmath>

#include "plugins/zozur/controls/film_time.h"
#include "plugins/zozur/controls/paint_helpers.h"
#include "plugins/zozur/controls/timeline_owner.h"

CMark::~CMark() = default;

void CMark::Draw(CDC* dc, const CRect* rect, COLORREF fill) const {
  if (!dc || !rect) return;
  const CRect& r = *rect;
  const int w = r.Width(), h = r.Height();
  const int cx = r.left + w / 2, cy = r.top + h / 2;
  // The down arrow's outline is the head from the left middle to the bottom point and right
  // middle, then the shaft up to the top. For example, w 12 at left 0 puts the shaft at x 4..8.
  POINT down[8] = {{r.left, cy},         {cx, r.bottom},         {r.right, cy},       {r.right - w / 3, cy},
                   {r.right - w / 3, r.top}, {r.left + w / 3, r.top}, {r.left + w / 3, cy}, {r.left, cy}};
  POINT up[8] = {{r.right, cy},           {cx, r.top},
                 {r.left, cy},            {r.left + w / 3, cy},
                 {r.left + w / 3, r.bottom}, {r.right - w / 3, r.bottom},
                 {r.right - w / 3, r.bottom - h / 2}, {r.right, cy}};
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CBrush brush(fill);
  CPen* previousPen = dc->SelectObject(&pen);
  CBrush* previousBrush = dc->SelectObject(&brush);
  // pointsUp picks which of the two outlines is filled.
  dc->Polygon(pointsUp ? up : down, 8);
  // Both objects are deselected before the local pen and brush are destroyed at the end of scope.
  dc->SelectObject(previousBrush);
  dc->SelectObject(previousPen);
}

BEGIN_MESSAGE_MAP(CMarkedGridCtrl, CGridCtrl)
ON_WM_PAINT()
END_MESSAGE_MAP()

CMarkedGridCtrl::CMarkedGridCtrl()
    : m_markWidth(10), m_dragged(nullptr), m_labelInterval(4), m_timeMark(new CMark(0.0f, false)),
      m_markColor(0xFF0000), m_draggedColor(0x00FF00), m_timeMarkColor(0x0000FF) {}

CMarkedGridCtrl::~CMarkedGridCtrl() = default;

// Erasing through the iterator that erase returns keeps the walk valid. m_dragged is cleared first
// whenever its marker is destroyed, because it points into the owned markers.
void CMarkedGridCtrl::DeleteMarksWhere(bool (*doomed)(const CMark&, const CMarkedGridCtrl&)) {
  for (auto it = m_marks.begin(); it != m_marks.end();) {
    if (!doomed(**it, *this)) {
      ++it;
      continue;
    }
    if (it->get() == m_dragged) m_dragged = nullptr;
    it = m_marks.erase(it);
  }
}

void CMarkedGridCtrl::SetRange(float a, float b) {
  CGridCtrl::SetRange(a, b);
  // A captureless lambda converts to the function pointer that DeleteMarksWhere takes. The negated
  // test also deletes markers with a NaN time.
  DeleteMarksWhere([](const CMark& mark, const CMarkedGridCtrl& ruler) {
    return !(mark.time >= ruler.m_rangeBegin && mark.time <= ruler.m_rangeEnd);
  });
}

void CMarkedGridCtrl::SetBaselineMode(int mode) {
  // Only a top axis (mode 0) makes markers point up; the time marker keeps its direction.
  for (auto& mark : m_marks) mark->pointsUp = mode == 0;
  m_baselineMode = mode;
}

CMark* CMarkedGridCtrl::AddMark(float time) {
  // The negated test also rejects NaN. A new marker points up when the axis is at the top.
  if (!(time >= m_rangeBegin && time <= m_rangeEnd)) return nullptr;
  m_marks.emplace_back(new CMark(time, m_baselineMode == 0));
  return m_marks.back().get();
}

CMark* CMarkedGridCtrl::HitTestMark(const CPoint* point) const {
  CRect client;
  GetClientRect(&client);
  const float span = m_visibleEnd - m_visibleBegin;
  // No hit is possible without a point, a positive visible span or a client width, which also
  // keeps the reach below finite.
  if (!point || !(span > 0.0f) || client.Width() <= 0) return nullptr;
  const float time = PixelToTime(point);
  CMark* nearest = nullptr;
  float best = 0.0f;
  for (const auto& mark : m_marks) {
    const float distance = std::fabs(time - mark->time);
    // The strict < keeps the first of equally near markers.
    if (!nearest || distance < best) {
      nearest = mark.get();
      best = distance;
    }
  }
  // The marker width in pixels is turned into time. For example, 10 px on a 200 px window showing
  // 4 s gives a reach of 0.2 s.
  const float reach = static_cast<float>(m_markWidth) * (span / static_cast<float>(client.Width()));
  return nearest && best <= reach ? nearest : nullptr;
}

void CMarkedGridCtrl::DeleteAllMarks() {
  m_marks.clear();
  // The pointer would dangle once the markers are gone.
  m_dragged = nullptr;
}

void CMarkedGridCtrl::SetLabelInterval(int interval, bool redraw) {
  m_labelInterval = interval;
  if (redraw) Invalidate(FALSE);
}

float CMarkedGridCtrl::PixelToTime(const CPoint* point) const {
  CRect client;
  GetClientRect(&client);
  if (!point || client.Width() <= 0) return m_visibleBegin;
  // Maps x linearly from the client's left edge. For example, width 200, visible 2..6 and x 50
  // give 2 + 4/200 × 50 = 3.
  return m_visibleBegin + (m_visibleEnd - m_visibleBegin) / static_cast<float>(client.Width()) *
                              static_cast<float>(point->x - client.left);
}

void CMarkedGridCtrl::TellMouseTime(float time) {
  // Does nothing when no timeline owner is found.
  if (Zozur::ITimelineOwner* owner = Zozur::TimelineOwnerOf(this)) owner->SetMouseTime(time);
}

// The information window shows the mouse time: repaint it.
static void RefreshInfo(const CWnd* ruler) {
  // Only a created information window is invalidated.
  if (Zozur::ITimelineOwner* owner = Zozur::TimelineOwnerOf(ruler))
    if (CWnd* info = owner->InfoWindow())
      if (info->m_hWnd) info->Invalidate(FALSE);
}

void CMarkedGridCtrl::OnLButtonDown(UINT flags, CPoint point) {
  const float time = PixelToTime(&point);
  TellMouseTime(time);
  RefreshInfo(this);
  Zozur::ITimelineOwner* owner = Zozur::TimelineOwnerOf(this);
  // A plain click moves the time marker and the film's time. With Shift, a click grabs a marker
  // within reach or else adds one at the time (refused outside the range) and asks the owner to
  // recalculate rows.
  if (!(flags & MK_SHIFT)) {
    m_timeMark->time = time;
    if (owner) owner->SetCurrentTime(time, true);
  } else if (CMark* hit = HitTestMark(&point)) {
    m_dragged = hit;
    if (owner) owner->OnMarkGrabbed();
  } else {
    AddMark(time);
    if (owner) owner->RecalcRows(true, false);
    Invalidate(FALSE);
  }
  // Mouse capture is taken in every branch, so move and release messages keep arriving after the
  // mouse leaves the ruler.
  SetCapture();
}

void CMarkedGridCtrl::OnMouseMove(UINT flags, CPoint point) {
  const float time = PixelToTime(&point);
  TellMouseTime(time);
  Zozur::ITimelineOwner* owner = Zozur::TimelineOwnerOf(this);
  // Dragging with the left button and no Shift scrubs the film time. Otherwise a grabbed marker
  // follows the mouse, and the owner hears its old and new times first.
  if ((flags & MK_LBUTTON) && !(flags & MK_SHIFT)) {
    m_timeMark->time = time;
    if (owner) owner->SetCurrentTime(time, true);
  } else if (m_dragged) {
    const float previous = m_dragged->time;
    if (owner) owner->OnMarkMoved(previous, time);
    // Checked again because the owner's callback may have cleared the grab.
    if (m_dragged) m_dragged->time = time;
  }
  RefreshInfo(this);
}

void CMarkedGridCtrl::OnLButtonUp(UINT, CPoint point) {
  if (m_dragged) {
    ReleaseCapture();
    const float time = PixelToTime(&point);
    // A drop outside the visible span deletes the marker.
    const bool inside = time >= m_visibleBegin && time <= m_visibleEnd;
    if (Zozur::ITimelineOwner* owner = Zozur::TimelineOwnerOf(this)) owner->OnMarkReleased(inside);
    // The owner may have deleted the markers meanwhile.
    if (m_dragged && !inside)
      DeleteMarksWhere(
          [](const CMark& mark, const CMarkedGridCtrl& ruler) { return &mark == ruler.m_dragged; });
    // Ends the drag whether the marker was kept or deleted.
    m_dragged = nullptr;
    if (CWnd* parent = GetParent())
      parent->Invalidate(FALSE);
    else
      Invalidate(FALSE);
  }
  // Also ends the capture a plain click took in OnLButtonDown.
  ReleaseCapture();
}

void CMarkedGridCtrl::OnLButtonDblClk(UINT, CPoint) {}

void CMarkedGridCtrl::OnRButtonDown(UINT, CPoint point) {
  Zozur::ITimelineOwner* owner = Zozur::TimelineOwnerOf(this);
  if (!owner) return;
  POINT screen = point;
  // The owner's context menu takes screen coordinates.
  ClientToScreen(m_hWnd, &screen);
  owner->ShowContextMenu(screen.x, screen.y, nullptr, nullptr);
}

void CMarkedGridCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Zozur::OutlinedRectangle(&dc, client, 0xFAFAFA);
  DrawGrid(&dc, &client, m_labelInterval);

  // The band that markers occupy. Mode 1 keeps them in the upper half, above the middle axis; any
  // other mode leaves the band at 0..0.
  int bandTop = 0, bandBottom = 0;
  switch (m_baselineMode) {
    case 0:
      bandTop = client.top + 1;
      bandBottom = client.bottom - 2;
      break;
    case 1:
      bandTop = client.top + 1;
      bandBottom = client.Height() / 2 - 1;
      break;
    case 2:
      bandTop = client.top + 2;
      bandBottom = client.bottom - 1;
      break;
  }
  const float span = m_visibleEnd - m_visibleBegin;
  // With no positive span no marker is drawn, which also keeps the scale finite.
  if (!(span > 0.0f)) return;
  const float scale = static_cast<float>(client.Width()) / span;
  auto drawAt = [&](const CMark& mark, COLORREF fill) {
    if (!(mark.time >= m_visibleBegin && mark.time <= m_visibleEnd)) return;
    // x is measured from 0, which is the left edge of a client rectangle.
    const int x = SaturatingInt((mark.time - m_visibleBegin) * scale);
    // Centres the marker width on x; for example, width 10 spans x−5..x+5.
    const CRect place(x - m_markWidth / 2, bandTop, x + m_markWidth / 2, bandBottom);
    mark.Draw(&dc, &place, fill);
  };
  for (const auto& mark : m_marks) drawAt(*mark, mark.get() == m_dragged ? m_draggedColor : m_markColor);
  if (Zozur::ITimelineOwner* owner = Zozur::TimelineOwnerOf(this)) {
    // The arrow is drawn at the owner's film time, not at m_timeMark's time, and takes the time
    // marker's direction.
    const CMark current(owner->CurrentFilmTime(), m_timeMark->pointsUp);
    drawAt(current, m_timeMarkColor);
  }
}
