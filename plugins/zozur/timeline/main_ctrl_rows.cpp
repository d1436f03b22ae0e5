// The timeline's row lists: all rows in display order (owned) and the rows
// whose shown flag is set, the first shown row and the vertical bar.
#include <algorithm>

#include "platform/host/film.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"

namespace Zozur {

FilmRowInfo NoRowInfo() { return FilmRowInfo{nullptr, FILMKEY_NONE, -1}; }

CTrackCtrl* CZozurMainCtrl::AddRow(bool redraw) {
  auto* row = new CTrackCtrl(this, nullptr, m_rangeBegin, m_rangeEnd);
  if (!m_hWnd || !row->Create(nullptr, "", WS_CHILD, CRect(10, 10, 20, 20), this, 55)) {
    delete row;
    return nullptr;
  }
  row->SetFlickerFree(TRUE);
  row->SetVisibleRange(m_visibleBegin, m_visibleEnd);
  row->SetTicStep(m_ruler->GetTicStep());
  row->SetBigTicEvery(m_ruler->GetBigTicEvery());
  if (!m_firstShownRow) m_firstShownRow = row;
  m_allRows.push_back(row);
  m_shownRows.push_back(row);
  m_vbar->SetRange(0, m_vbar->GetRangeEnd() + 1);
  if (static_cast<int>(m_shownRows.size()) <= GetRowsPerPage()) m_vbar->m_page = static_cast<float>(m_shownRows.size());
  m_vbar->RecalcLayout();
  if (redraw) {
    m_vbar->Invalidate(TRUE);
    RecalcRows(true, true);
  }
  return row;
}

void CZozurMainCtrl::MoveRow(CTrackCtrl* row, CTrackCtrl* anchor, bool before) {
  if (!row || !anchor || row == anchor) return;
  auto at = std::find(m_allRows.begin(), m_allRows.end(), row);
  if (at == m_allRows.end() || std::find(m_allRows.begin(), m_allRows.end(), anchor) == m_allRows.end()) return;
  m_allRows.erase(at);
  auto place = std::find(m_allRows.begin(), m_allRows.end(), anchor);
  m_allRows.insert(before ? place : place + 1, row);
}

void CZozurMainCtrl::DeleteAllRows() {
  std::vector<CTrackCtrl*> rows;
  rows.swap(m_allRows);
  m_shownRows.clear();
  m_firstShownRow = nullptr;
  m_selectedRow = nullptr;
  m_selectedKey = nullptr;
  m_hoverKey = nullptr;
  for (CTrackCtrl* row : rows) {
    m_undo.ForgetRow(row);
    m_duplicator.ForgetRow(row);
    for (CTrackKey* key : row->GetKeys()) {
      m_undo.ForgetKey(key);
      m_duplicator.ForgetKey(key);
    }
    if (row->GetSafeHwnd()) row->DestroyWindow();
    delete row;
  }
}

void CZozurMainCtrl::GetFirstRowInfo(FilmRowInfo* info) const {
  if (!info) return;
  *info = m_firstShownRow ? FilmRowInfo{m_firstShownRow->GetFilmTrack(), m_firstShownRow->GetKind(),
                                        m_firstShownRow->GetCameraIndex()}
                          : NoRowInfo();
}

void CZozurMainCtrl::SetFirstRowByInfo(const FilmRowInfo* info) {
  if (!info) return;
  for (CTrackCtrl* row : m_allRows)
    if (row->GetFilmTrack() == info->track && row->GetKind() == info->kind && row->GetCameraIndex() == info->lane) {
      m_firstShownRow = row;
      return;
    }
}

int CZozurMainCtrl::IndexOfShown(const CTrackCtrl* row) const {
  auto at = std::find(m_shownRows.begin(), m_shownRows.end(), row);
  return at == m_shownRows.end() ? -1 : static_cast<int>(at - m_shownRows.begin());
}

void CZozurMainCtrl::RebuildVisibleRows(bool redraw, const FilmRowInfo* keep) {
  if (keep) SetFirstRowByInfo(keep);
  m_shownRows.clear();
  for (CTrackCtrl* row : m_allRows) {
    if (row->IsShown())
      m_shownRows.push_back(row);
    else
      row->ShowRowWindow(false);
  }
  if (!m_firstShownRow || !m_firstShownRow->IsShown()) {
    CTrackCtrl* fallback = m_shownRows.empty() ? nullptr : m_shownRows.front();
    if (m_firstShownRow) {
      // The nearest shown row above it, else the nearest below.
      auto at = std::find(m_allRows.begin(), m_allRows.end(), m_firstShownRow);
      CTrackCtrl* above = nullptr;
      CTrackCtrl* below = nullptr;
      for (auto it = at; it != m_allRows.begin();)
        if ((*--it)->IsShown()) {
          above = *it;
          break;
        }
      for (auto it = at; it != m_allRows.end() && ++it != m_allRows.end();)
        if ((*it)->IsShown()) {
          below = *it;
          break;
        }
      fallback = above ? above : below;
    }
    m_firstShownRow = fallback;
  }
  const int count = static_cast<int>(m_shownRows.size());
  const int page = GetRowsPerPage();
  int first = IndexOfShown(m_firstShownRow);
  if (first > 0 && count - first < page) first = std::max(0, count - page);
  m_firstShownRow = first >= 0 ? m_shownRows[first] : nullptr;
  m_vbar->SetRange(0, static_cast<float>(count));
  UpdateVerticalPage();
  m_vbar->SetPos(static_cast<float>(std::max(first, 0)));
  if (m_vbar->GetSafeHwnd()) {
    m_vbar->RecalcLayout();
    m_vbar->Invalidate(TRUE);
  }
  if (redraw) RecalcRows(true, true);
}

void CZozurMainCtrl::UpdateVerticalPage() {
  const int count = static_cast<int>(m_shownRows.size());
  m_vbar->m_page = static_cast<float>(std::max(0, std::min(count, GetRowsPerPage())));
  if (m_vbar->GetSafeHwnd()) m_vbar->RecalcLayout();
}

void CZozurMainCtrl::SetFirstShownIndex(int index) {
  if (m_shownRows.empty()) return;
  index = std::min(std::max(index, 0), static_cast<int>(m_shownRows.size()) - 1);
  m_firstShownRow = m_shownRows[index];
  SyncVertScroll();
}

void CZozurMainCtrl::SyncVertScroll() {
  m_vbar->SetPos(static_cast<float>(std::max(IndexOfShown(m_firstShownRow), 0)));
  if (m_vbar->GetSafeHwnd()) {
    m_vbar->RecalcLayout();
    m_vbar->Invalidate(TRUE);
  }
  RecalcRows(true, true);
}

CTrackCtrl* CZozurMainCtrl::GetLastPageFirstRow() const {
  const int count = static_cast<int>(m_shownRows.size());
  const int page = GetRowsPerPage();
  if (count < page || page <= 0) return m_firstShownRow;
  return m_shownRows[count - page];
}

}  // namespace Zozur
