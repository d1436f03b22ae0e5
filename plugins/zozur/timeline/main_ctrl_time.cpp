// The timeline's time edits of the whole film: inserted and stretched time.
#include <algorithm>
#include <cmath>

#include "platform/host/film.h"
#include "plugins/zozur/plugin/film_view_settings.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"

namespace Zozur {

std::vector<CTrackCtrl*> CZozurMainCtrl::RowsForTimeEdit() const {
  if (m_selectedRow && std::find(m_allRows.begin(), m_allRows.end(), m_selectedRow) != m_allRows.end())
    return {m_selectedRow};
  std::vector<CTrackCtrl*> rows;
  for (CTrackCtrl* row : m_allRows)
    if (row->GetKind() != FILMKEY_NONE) rows.push_back(row);
  return rows;
}

void CZozurMainCtrl::StoreTimeAxis(IEngineFilm* film) {
  FilmViewSettings axis = {};
  axis.mask = 1;
  axis.axisBegin = m_rangeBegin;
  axis.axisEnd = m_rangeEnd;
  FilmLink().SetFilmViewSettings(film->index, &axis);
}

void CZozurMainCtrl::InsertTime(float at, float length) {
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  if (!film || !std::isfinite(at) || !std::isfinite(length)) return;
  const float newLength = std::max(0.0f, film->length + length);
  if (!std::isfinite(newLength)) return;
  const bool own = BeginTimeEdit();
  film->length = newLength;
  m_rangeEnd = newLength;
  StoreTimeAxis(film);
  for (CTrackCtrl* row : RowsForTimeEdit()) row->ShiftKeys(at, length);
  CaptureTimeEdit();
  SetFilm(film, true);
  if (own) EndTimeEdit();
}

void CZozurMainCtrl::AdjustTime(float at, float oldLength, float newLength) {
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  if (!film || !std::isfinite(at) || !std::isfinite(oldLength) || !std::isfinite(newLength)) return;
  const bool own = BeginTimeEdit();
  const float growth = newLength - oldLength;
  if (growth > 0.0f && std::isfinite(film->length + growth)) {
    film->length += growth;
    SetTimeAxis(m_rangeBegin, film->length);
    StoreTimeAxis(film);
  }
  for (CTrackCtrl* row : RowsForTimeEdit()) row->ScaleTimeSpan(at, oldLength, newLength);
  if (own) EndTimeEdit();
}

bool CZozurMainCtrl::BeginTimeEdit() {
  if (m_timeEdit) return false;
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  if (!film) return false;
  m_timeEdit = std::make_unique<CFUATimeEdit>(this, film, m_rangeBegin, m_rangeEnd);
  return true;
}

void CZozurMainCtrl::CaptureTimeEdit() {
  if (m_timeEdit && !m_timeEdit->IsCaptured()) m_timeEdit->Capture(m_rangeBegin, m_rangeEnd);
}

void CZozurMainCtrl::EndTimeEdit() {
  CaptureTimeEdit();
  std::unique_ptr<CFUATimeEdit> edit = std::move(m_timeEdit);
  if (!edit || !edit->Changed()) return;
  // The actions before it name key visuals and times the edit replaced.
  m_undo.Reset();
  m_undo.AddAction(edit.release());
}

void CZozurMainCtrl::ShowFilmTimes(IEngineFilm* film, float length, float axisBegin, float axisEnd) {
  if (!film) return;
  film->length = length;
  SetTimeAxis(axisBegin, axisEnd);
  StoreTimeAxis(film);
  m_keepUndo = true;
  SetFilm(film, true);
  m_keepUndo = false;
}

}  // namespace Zozur
