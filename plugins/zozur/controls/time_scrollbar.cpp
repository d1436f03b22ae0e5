#include "plugins/zozur/controls/time_scrollbar.h"

#include <algorithm>

#include "plugins/zozur/controls/film_time.h"
#include "plugins/zozur/controls/paint_helpers.h"
#include "plugins/zozur/controls/timeline_owner.h"

// Straight to CWnd: no buffered painting, no size handling.
BEGIN_MESSAGE_MAP(CTimeScrollbar, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CTimeScrollbar::CTimeScrollbar()
    : m_page(0.0f), m_orientation(0), m_rangeBegin(-1.0f), m_rangeEnd(-1.0f), m_position(-1.0f),
      m_dragging(false) {}

void CTimeScrollbar::SetRange(float a, float b) {
  m_rangeBegin = std::min(a, b);
  m_rangeEnd = std::max(a, b);
}

void CTimeScrollbar::SetPos(float position) {
  if (position < m_rangeBegin)
    position = m_rangeBegin;
  else if (position > m_rangeEnd)
    position = m_rangeEnd;
  m_position = position;
}

void CTimeScrollbar::RecalcLayout() {
  if (m_orientation != 0 && m_orientation != 1) return;
  CRect r;
  GetClientRect(&r);
  // Laid out along x; a vertical bar exchanges the axes.
  const bool vertical = m_orientation == 1;
  const int low = vertical ? r.top : r.left, high = vertical ? r.bottom : r.right;
  const int acrossLow = (vertical ? r.left : r.top) + 1, acrossHigh = (vertical ? r.right : r.bottom) - 1;
  auto place = [vertical, acrossLow, acrossHigh](int from, int to) {
    return vertical ? CRect(acrossLow, from, acrossHigh, to) : CRect(from, acrossLow, to, acrossHigh);
  };
  const int length = high - low - 2;
  if (length <= 0) return;
  const int arrow = length < 41 ? length / 2 : 20;
  m_firstArrow = place(low + 1, low + 1 + arrow);
  m_secondArrow = place(high - 1 - arrow, high - 1);
  const int track = length - 2 * arrow;
  if (track < 1 || m_page == 0.0f || track <= 20) {
    m_thumb = CRect(0, 0, 0, 0);
    return;
  }
  int from = low + 1 + arrow, to = high - arrow - 1;
  const float range = m_rangeEnd - m_rangeBegin;
  const float tracked = static_cast<float>(track);
  // A range that is empty (or broken) leaves the thumb over the whole track.
  if (range > 0.0f && track > SaturatingInt(tracked * m_page / range)) {
    const float scale = tracked / range;
    from += SaturatingInt((m_position - m_rangeBegin) * scale);
    to = from + SaturatingInt(scale * m_page);
  }
  m_thumb = place(from, to);
}

void CTimeScrollbar::DrawArrowButton(CDC* dc, const CRect* rect, int direction) {
  if (!dc || !rect) return;
  const CRect& r = *rect;
  Zozur::OutlinedRectangle(dc, r, 0xC8C8C8);
  const int w = r.Width(), h = r.Height();
  POINT points[4];
  switch (direction) {
    case 0:
      points[0] = {r.left + w / 3, r.top + h / 2};
      points[1] = {r.right - w / 3, r.bottom - h / 3};
      points[2] = {r.right - w / 3, r.top + h / 3};
      break;
    case 1:
      points[0] = {r.right - w / 3, r.top + h / 2};
      points[1] = {r.left + w / 3, r.top + h / 3};
      points[2] = {r.left + w / 3, r.bottom - h / 3};
      break;
    case 2:
      points[0] = {r.left + w / 2, r.top + h / 3};
      points[1] = {r.left + w / 3, r.bottom - h / 3};
      points[2] = {r.right - w / 3, r.bottom - h / 3};
      break;
    case 3:
      points[0] = {r.left + w / 2, r.bottom - h / 3};
      points[1] = {r.right - w / 3, r.top + h / 3};
      points[2] = {r.left + w / 3, r.top + h / 3};
      break;
    default:
      return;
  }
  points[3] = points[0];
  CBrush brush(0x808080);
  const HGDIOBJ previousPen = ::SelectObject(dc->m_hDC, GetStockObject(BLACK_PEN));
  CBrush* previousBrush = dc->SelectObject(&brush);
  dc->Polygon(points, 4);
  dc->SelectObject(previousBrush);
  ::SelectObject(dc->m_hDC, previousPen);
}

void CTimeScrollbar::DrawThumb(CDC* dc) {
  if (dc && !m_thumb.IsRectEmpty()) Zozur::OutlinedRectangle(dc, m_thumb, 0xC0C0C0);
}

void CTimeScrollbar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Zozur::OutlinedRectangle(&dc, client, 0xE2E2E2);
  if (m_orientation == 0 || m_orientation == 1) {
    const int back = m_orientation == 0 ? 0 : 2;
    DrawArrowButton(&dc, &m_firstArrow, back);
    DrawArrowButton(&dc, &m_secondArrow, back + 1);
  }
  DrawThumb(&dc);
}

void CTimeScrollbar::OnLButtonDown(UINT, CPoint point) {
  if (!GetParent()) return;
  Zozur::ITimelineOwner* owner = Zozur::TimelineOwnerOf(this);
  if (m_firstArrow.PtInRect(point)) {
    if (owner) owner->OnScrollLineBack(this);
  } else if (m_secondArrow.PtInRect(point)) {
    if (owner) owner->OnScrollLineForward(this);
  } else if (m_thumb.PtInRect(point)) {
    SetCapture();
    m_lastPoint = point;
    m_dragging = true;
  } else {
    // The strip before the thumb leaves out the pixel after the arrow and the one before the thumb.
    const CRect strip = m_orientation == 0 ? CRect(m_firstArrow.right + 1, m_firstArrow.top, m_thumb.left - 1,
                                                   m_firstArrow.bottom)
                                           : CRect(m_firstArrow.left, m_firstArrow.bottom + 1, m_firstArrow.right,
                                                   m_thumb.top - 1);
    if (!owner) return;
    if (strip.PtInRect(point))
      owner->OnScrollPageBack(this);
    else
      owner->OnScrollPageForward(this);
  }
}

void CTimeScrollbar::OnMouseMove(UINT, CPoint point) {
  if (!m_dragging || !GetParent()) return;
  CRect client;
  GetClientRect(&client);
  const bool vertical = m_orientation == 1;
  const int moved = vertical ? point.y - m_lastPoint.y : point.x - m_lastPoint.x;
  const int track = vertical ? client.Height() - m_firstArrow.Height() - m_secondArrow.Height() - 2
                             : client.Width() - m_firstArrow.Width() - m_secondArrow.Width() - 2;
  m_lastPoint = point;
  if (track <= 0) return;
  const float position =
      m_position + (m_rangeEnd - m_rangeBegin) / static_cast<float>(track) * static_cast<float>(moved);
  if (Zozur::ITimelineOwner* owner = Zozur::TimelineOwnerOf(this)) owner->OnScrollThumbDrag(this, position);
}

void CTimeScrollbar::OnLButtonUp(UINT, CPoint) {
  if (!m_dragging) return;
  m_dragging = false;
  ReleaseCapture();
}
