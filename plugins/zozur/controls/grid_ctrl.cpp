/*
 * Keeps the film range and its visible part ordered and nested, and paints a time axis whose tics
 * are placed by the ratio of client width to visible span. Each setter orders its two arguments,
 * and both range setters clamp the visible ends into the range. DrawGrid reads all of these
 * fields. With the constructor's −1 values, a paint draws the axis line alone.
 */
#include "plugins/zozur/controls/grid_ctrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plugins/zozur/controls/film_time.h"

namespace {

// More tics than this in one paint draw the axis alone.
constexpr double kMostTics = 100000.0;

// The y coordinates of the axis line and the vertical extents of the small and big tics.
struct TicRows {
  int axis, smallFrom, smallTo, bigFrom, bigTo;
};

// Fractions of the height are measured from 0, not from the top.
TicRows RowsFor(int mode, const CRect& r) {
  const int h = r.Height();
  switch (mode) {
    case 0:
      return {r.top + 1, r.top + 1, h / 4, r.top + 1, h / 2};
    case 1:
      // For example, height 20 in mode 1 gives the axis at 10, small tics from 7 to 12 and big
      // tics from 5 to 15.
      return {h / 2, 3 * h / 8, 5 * h / 8, h / 4, 3 * h / 4};
    case 2:
      return {r.bottom - 1, 3 * h / 4, r.bottom - 1, h / 2, r.bottom - 1};
    default:
      // Any other mode puts every row at y 0, so the axis and the tics lie along the top edge.
      return {0, 0, 0, 0, 0};
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CGridCtrl, CadvWnd)
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CGridCtrl::CGridCtrl()
    : m_rangeBegin(-1.0f), m_rangeEnd(-1.0f), m_ticStep(-1.0f), m_bigTicEvery(-1), m_visibleBegin(-1.0f),
      m_visibleEnd(-1.0f), m_baselineMode(1) {}

void CGridCtrl::SetRange(float a, float b) {
  m_rangeBegin = std::min(a, b);
  m_rangeEnd = std::max(a, b);
  // A narrowed range pulls both visible ends inside it. The visible span can collapse to one
  // point, and DrawGrid then draws only the axis.
  ClampVisibleRange();
}

void CGridCtrl::SetBaselineMode(int mode) { m_baselineMode = mode; }

void CGridCtrl::SetVisibleRange(float a, float b) {
  m_visibleBegin = std::min(a, b);
  m_visibleEnd = std::max(a, b);
  ClampVisibleRange();
}

void CGridCtrl::ClampVisibleRange() {
  // Each end is clamped on its own, so both ends can land on the same range end.
  for (float* end : {&m_visibleBegin, &m_visibleEnd}) {
    if (*end < m_rangeBegin)
      *end = m_rangeBegin;
    else if (*end > m_rangeEnd)
      *end = m_rangeEnd;
  }
}

void CGridCtrl::SetTicStep(float step) { m_ticStep = step > 0.0f ? step : 1.0f; }

void CGridCtrl::SetBigTicEvery(int every) { m_bigTicEvery = every < 1 ? 1 : every; }

void CGridCtrl::DrawGrid(CDC* dc, const CRect* rect, int labelInterval) {
  if (!dc || !rect) return;
  // A width of 0 gives a one-pixel GDI pen.
  CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
  CPen* previousPen = dc->SelectObject(&pen);
  CRect r = *rect;
  r.DeflateRect(1, 1);
  const TicRows rows = RowsFor(m_baselineMode, r);
  dc->MoveTo(r.left + 1, rows.axis);
  dc->LineTo(r.right - 1, rows.axis);
  const int previousMode = dc->SetBkMode(TRANSPARENT);

  const double span = static_cast<double>(m_visibleEnd) - m_visibleBegin;
  // These are the indices of the first and last tic inside the visible part, counted in steps from
  // the range begin. For example, range 0..10, step 0.5 and visible 1.2..3.0 give first ceil(2.4)
  // = 3 and last trunc(6) = 6, so tics fall at 1.5, 2.0, 2.5 and 3.0.
  const double first = std::ceil((static_cast<double>(m_visibleBegin) - m_rangeBegin) / m_ticStep);
  const double last = std::trunc((static_cast<double>(m_visibleEnd) - m_rangeBegin) / m_ticStep);
  // An empty or broken span, or a step far too fine for any picture, leaves the axis alone.
  if (m_ticStep > 0.0f && span > 0.0 && std::isfinite(span) && std::isfinite(first) && std::isfinite(last) &&
      last - first <= kMostTics && std::fabs(first) < 1e15) {
    // Pixels per time unit. For example, width 100 over a span of 1.8 gives about 55.6, so the tic
    // at 2.0 lands about 44 px right of r.left.
    const float scale = static_cast<float>(r.Width()) / static_cast<float>(span);
    for (long long i = static_cast<long long>(first); i <= static_cast<long long>(last); ++i) {
      const float time = static_cast<float>(i) * m_ticStep;
      const int x = SaturatingInt((time - m_visibleBegin) * scale + static_cast<float>(r.left));
      // Each index that is a multiple of m_bigTicEvery gets a big tic; in C++, % gives 0 for
      // negative multiples too.
      if (i % m_bigTicEvery != 0) {
        dc->MoveTo(x, rows.smallFrom);
        dc->LineTo(x, rows.smallTo);
        continue;
      }
      dc->MoveTo(x, rows.bigFrom);
      dc->LineTo(x, rows.bigTo);
      // Only big tics whose index is also a multiple of labelInterval get a label, centred on the
      // tic and 10 px above the big tic's top.
      if (labelInterval > 0 && i % labelInterval == 0) {
        char label[64];
        std::snprintf(label, sizeof label, "%3.2f", static_cast<double>(time));
        const CSize size = dc->GetTextExtent(label);
        dc->TextOut(x - size.cx / 2, rows.bigFrom - 10, label);
      }
    }
  }
  // The mode and pen are put back before the local pen is destroyed at the end of scope, so the
  // context is never left holding it.
  dc->SetBkMode(previousMode);
  dc->SelectObject(previousPen);
}

// Reports that nothing was erased, so the system does no background fill before OnPaint.
BOOL CGridCtrl::OnEraseBkgnd(CDC*) { return FALSE; }

void CGridCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Passes a label interval of 0, so this paint draws no labels.
  DrawGrid(&dc, &client, 0);
}
