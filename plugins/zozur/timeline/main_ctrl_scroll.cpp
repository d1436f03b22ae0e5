// Scrolling the timeline: the vertical bar moves the first shown row, the
// horizontal bar moves the visible span, which keeps its length.
#include <algorithm>
#include <cmath>

#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"

namespace Zozur {

void CZozurMainCtrl::ScrollTime(float step) {
  m_visibleBegin += step;
  m_visibleEnd += step;
  ApplyVisibleRange(true);
}

void CZozurMainCtrl::OnScrollLineBack(CTimeScrollbar* bar) {
  if (bar == m_vbar.get()) {
    ScrollRowsUp();
  } else if (bar == m_hbar.get() && m_visibleBegin > m_rangeBegin) {
    ScrollTime(-std::min(m_visibleBegin - m_rangeBegin, m_ruler->GetTicStep()));
  }
}

void CZozurMainCtrl::OnScrollLineForward(CTimeScrollbar* bar) {
  if (bar == m_vbar.get()) {
    ScrollRowsDown();
  } else if (bar == m_hbar.get() && m_visibleEnd < m_rangeEnd) {
    ScrollTime(std::min(m_rangeEnd - m_visibleEnd, m_ruler->GetTicStep()));
  }
}

void CZozurMainCtrl::OnScrollPageBack(CTimeScrollbar* bar) {
  if (bar == m_vbar.get()) {
    const int first = IndexOfShown(m_firstShownRow);
    const int page = GetRowsPerPage();
    if (first < 0) return;
    SetFirstShownIndex(first >= page ? first - page : 0);
  } else if (bar == m_hbar.get()) {
    const float step = std::min(m_visibleEnd - m_visibleBegin, m_visibleBegin - m_rangeBegin);
    if (step != 0.0f) ScrollTime(-step);
  }
}

void CZozurMainCtrl::OnScrollPageForward(CTimeScrollbar* bar) {
  if (bar == m_vbar.get()) {
    const int first = IndexOfShown(m_firstShownRow);
    const int page = GetRowsPerPage();
    if (first < 0) return;
    const int left = static_cast<int>(m_shownRows.size()) - first;
    if (left >= page) {
      SetFirstShownIndex(first + std::min(left - page, page));
    } else {
      m_firstShownRow = GetLastPageFirstRow();
      SyncVertScroll();
    }
  } else if (bar == m_hbar.get()) {
    const float step = std::min(m_visibleEnd - m_visibleBegin, m_rangeEnd - m_visibleEnd);
    if (step != 0.0f) ScrollTime(step);
  }
}

void CZozurMainCtrl::OnScrollThumbDrag(CTimeScrollbar* bar, float position) {
  if (bar == m_vbar.get()) {
    if (m_shownRows.empty()) return;
    const int last = std::max(0, static_cast<int>(m_shownRows.size()) - GetRowsPerPage());
    // Negative or not a number gives the first row.
    const float p = position > 0.0f ? std::min(position, static_cast<float>(last)) : 0.0f;
    const int index = static_cast<int>(p);
    m_firstShownRow = m_shownRows[index];
    if (p != m_vbar->GetPos()) SyncVertScroll();
    else RecalcRows(true, true);
  } else if (bar == m_hbar.get()) {
    if (std::isnan(position)) return;
    const float span = m_visibleEnd - m_visibleBegin;
    const float begin = std::max(std::min(position, m_rangeEnd - span), m_rangeBegin);
    if (begin == m_visibleBegin) return;
    m_visibleBegin = begin;
    m_visibleEnd = begin + span;
    ApplyVisibleRange(true);
  }
}

void CZozurMainCtrl::ScrollRowsUp() {
  const int first = IndexOfShown(m_firstShownRow);
  if (first > 0) SetFirstShownIndex(first - 1);
}

void CZozurMainCtrl::ScrollRowsDown() {
  const int first = IndexOfShown(m_firstShownRow);
  if (first >= 0 && first + GetRowsPerPage() < static_cast<int>(m_shownRows.size())) SetFirstShownIndex(first + 1);
}

}  // namespace Zozur
