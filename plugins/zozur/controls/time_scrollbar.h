// CTimeScrollbar: the timeline's owner-drawn scroll bar. It draws itself and
// turns clicks and thumb drags into requests to the window holding it,
// which moves the view and sets the bar's position again.
#pragma once

#include "plugins/zozur/controls/adv_wnd.h"

class CTimeScrollbar : public CadvWnd {
 public:
  CTimeScrollbar();

  // Ordered; the position is not clamped again.
  void SetRange(float a, float b);
  // Clamped into the range.
  void SetPos(float position);
  // The arrows and the thumb for the client size, range, position and page.
  void RecalcLayout();
  // A button with a triangle: 0 left, 1 right, 2 up, 3 down.
  void DrawArrowButton(CDC* dc, const CRect* rect, int direction);
  void DrawThumb(CDC* dc);

  float GetRangeBegin() const { return m_rangeBegin; }
  float GetRangeEnd() const { return m_rangeEnd; }
  float GetPos() const { return m_position; }
  const CRect& ThumbRect() const { return m_thumb; }
  const CRect& FirstArrowRect() const { return m_firstArrow; }
  const CRect& SecondArrowRect() const { return m_secondArrow; }
  bool IsDragging() const { return m_dragging; }

  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);

  // Written by the owner: the length of the shown span (0: no thumb), and
  // 0 horizontal or 1 vertical.
  float m_page;
  int m_orientation;

 protected:
  float m_rangeBegin;
  float m_rangeEnd;
  float m_position;
  CRect m_thumb;
  CRect m_firstArrow;
  CRect m_secondArrow;
  bool m_dragging;
  CPoint m_lastPoint;

  DECLARE_MESSAGE_MAP()
};
