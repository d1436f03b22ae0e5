// CGridCtrl: the base of the timeline's time-to-pixel windows (the track
// rows and the ruler): the film's time range, its visible part, and a time
// axis with small and big tics and time labels.
#pragma once

#include "plugins/zozur/controls/adv_wnd.h"

class CGridCtrl : public CadvWnd {
 public:
  CGridCtrl();

  // Ordered; the visible span is pulled back inside.
  virtual void SetRange(float a, float b);
  // Axis line: 0 top, 1 middle, 2 bottom.
  virtual void SetBaselineMode(int mode);
  virtual void OnLButtonDown(UINT flags, CPoint point) = 0;
  virtual void OnLButtonUp(UINT flags, CPoint point) = 0;
  virtual void OnLButtonDblClk(UINT flags, CPoint point) = 0;
  virtual void OnMouseMove(UINT flags, CPoint point) = 0;
  virtual void OnRButtonDown(UINT flags, CPoint point) = 0;

  void SetVisibleRange(float a, float b);
  void ClampVisibleRange();
  // A step not above 0 becomes 1.
  void SetTicStep(float step);
  // Below 1 becomes 1.
  void SetBigTicEvery(int every);
  // The axis, tics and, at every labelInterval-th big tic (0: none), the
  // tic's time.
  void DrawGrid(CDC* dc, const CRect* rect, int labelInterval);

  float GetRangeBegin() const { return m_rangeBegin; }
  float GetRangeEnd() const { return m_rangeEnd; }
  float GetVisibleBegin() const { return m_visibleBegin; }
  float GetVisibleEnd() const { return m_visibleEnd; }
  float GetTicStep() const { return m_ticStep; }
  int GetBigTicEvery() const { return m_bigTicEvery; }
  int GetBaselineMode() const { return m_baselineMode; }

  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();

 protected:
  float m_rangeBegin;
  float m_rangeEnd;
  float m_ticStep;
  int m_bigTicEvery;
  float m_visibleBegin;
  float m_visibleEnd;
  int m_baselineMode;

  DECLARE_MESSAGE_MAP()
};
