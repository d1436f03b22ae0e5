// CMarkedGridCtrl: the time ruler across the top of the timeline. A red
// arrow shows the current film time and follows the mouse; blue markers are
// added, dragged and dropped with Shift held.
#pragma once

#include <memory>
#include <vector>

#include "plugins/zozur/controls/grid_ctrl.h"

class CMark {
 public:
  CMark(float time_, bool pointsUp_) : time(time_), pointsUp(pointsUp_) {}
  virtual ~CMark();
  // An arrow in `rect`: a shaft a third of the width, a head half the height.
  void Draw(CDC* dc, const CRect* rect, COLORREF fill) const;

  float time;
  bool pointsUp;
};

class CMarkedGridCtrl : public CGridCtrl {
 public:
  CMarkedGridCtrl();
  ~CMarkedGridCtrl() override;

  // Markers outside the new range are deleted.
  void SetRange(float a, float b) override;
  // Every marker but the time marker points up in mode 0.
  void SetBaselineMode(int mode) override;
  // Null for a time outside the range.
  CMark* AddMark(float time);
  // The nearest marker (the first of equals) within a marker width of the point.
  CMark* HitTestMark(const CPoint* point) const;
  void DeleteAllMarks();
  void SetLabelInterval(int interval, bool redraw);
  // The visible begin for a window without width.
  float PixelToTime(const CPoint* point) const;

  const std::vector<std::unique_ptr<CMark>>& Marks() const { return m_marks; }
  CMark* DraggedMark() const { return m_dragged; }
  CMark* TimeMark() const { return m_timeMark.get(); }
  int GetLabelInterval() const { return m_labelInterval; }
  COLORREF MarkColor() const { return m_markColor; }
  COLORREF DraggedMarkColor() const { return m_draggedColor; }
  COLORREF TimeMarkColor() const { return m_timeMarkColor; }

  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnPaint();

 protected:
  std::vector<std::unique_ptr<CMark>> m_marks;  // in order of creation
  int m_markWidth;
  CMark* m_dragged;  // one of m_marks, or null
  int m_labelInterval;
  std::unique_ptr<CMark> m_timeMark;
  COLORREF m_markColor;
  COLORREF m_draggedColor;
  COLORREF m_timeMarkColor;

  DECLARE_MESSAGE_MAP()

 private:
  void DeleteMarksWhere(bool (*doomed)(const CMark&, const CMarkedGridCtrl&));
  void TellMouseTime(float time);
};
