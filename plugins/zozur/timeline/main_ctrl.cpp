#include "plugins/zozur/timeline/main_ctrl.h"

#include <algorithm>
#include <cmath>

#include "platform/host/editor_app.h"
#include "platform/host/film.h"
#include "platform/mfc/msgbox.h"
#include "plugins/zozur/controls/paint_helpers.h"
#include "plugins/zozur/plugin/film_view_settings.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/key_params_file.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

namespace {

void InvalidateWindow(CWnd* window, BOOL erase) {
  if (window && window->GetSafeHwnd()) window->Invalidate(erase);
}

}  // namespace

BEGIN_MESSAGE_MAP(CZozurMainCtrl, CadvWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_KEYDOWN()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CZozurMainCtrl::CZozurMainCtrl()
    : m_hbar(new CTimeScrollbar),
      m_vbar(new CTimeScrollbar),
      m_ruler(new CMarkedGridCtrl),
      m_info(new CZozurInfoWnd),
      m_keyDescription(new CZozurKeyDescrWnd),
      m_duplicator(this),
      m_undo(this) {
  LoadDefaultKeysParams(m_displayParams);
  m_mouseTime = m_visibleBegin;
}

CZozurMainCtrl::~CZozurMainCtrl() { DeleteAllRows(); }

BOOL CZozurMainCtrl::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                            UINT id) {
  if (rect.right - rect.left < 60 || rect.bottom - rect.top < 70) return FALSE;
  if (!CadvWnd::Create(className, windowName, style, rect, parent, id)) return FALSE;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height(), W = m_nameColumnWidth;
  const DWORD child = WS_CHILD | WS_VISIBLE;

  if (!m_ruler->Create(nullptr, "", child, CRect(W, 0, w - m_sideBarWidth, m_rulerHeight), this, 20)) return FALSE;
  m_ruler->SetFlickerFree(TRUE);
  m_ruler->SetRange(m_rangeBegin, m_rangeEnd);
  m_ruler->SetVisibleRange(m_visibleBegin, m_visibleEnd);
  m_ruler->SetBaselineMode(2);
  m_ruler->SetTicStep(2.0f);
  m_ruler->SetBigTicEvery(5);

  if (!m_hbar->Create(nullptr, "", child, CRect(W, h - m_barHeight, w - m_sideBarWidth, h), this, 10)) return FALSE;
  m_hbar->SetFlickerFree(TRUE);
  m_hbar->m_orientation = 0;
  m_hbar->SetRange(m_rangeBegin, m_rangeEnd);
  m_hbar->m_page = std::max(0.0f, m_visibleEnd - m_visibleBegin);
  m_hbar->SetPos(m_visibleBegin);
  m_hbar->RecalcLayout();

  if (!m_vbar->Create(nullptr, "", child, CRect(w - m_sideBarWidth, m_rulerHeight, w, h - m_barHeight), this, 20))
    return FALSE;
  m_vbar->SetFlickerFree(TRUE);
  m_vbar->m_orientation = 1;
  m_vbar->SetRange(0, 0);
  m_vbar->m_page = 0;
  m_vbar->SetPos(0);
  m_vbar->RecalcLayout();

  if (!m_info->Create(nullptr, "", child, CRect(0, 0, W, m_rulerHeight), this, 30)) return FALSE;
  if (!m_keyDescription->Create("STATIC", "", WS_POPUP, CRect(0, 0, 200, 150), this, 0)) return FALSE;
  UpdateTimePerPixel();
  return TRUE;
}

void CZozurMainCtrl::Place(CWnd* window, int x, int y, int width, int height) {
  if (!window || !window->GetSafeHwnd()) return;
  CRect now;
  ::GetWindowRect(window->GetSafeHwnd(), &now);
  if (CWnd* parent = window->GetParent()) {
    POINT corner = {now.left, now.top};
    ::ScreenToClient(parent->GetSafeHwnd(), &corner);
    now = CRect(corner.x, corner.y, corner.x + now.Width(), corner.y + now.Height());
  }
  if (now == CRect(x, y, x + width, y + height)) return;
  window->MoveWindow(x, y, width, height, TRUE);
}

void CZozurMainCtrl::RecalcLayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height(), W = m_nameColumnWidth;
  Place(m_ruler.get(), W, 0, w - m_sideBarWidth - W, m_rulerHeight);
  Place(m_hbar.get(), W, h - m_barHeight, w - m_sideBarWidth - W, m_barHeight);
  m_hbar->RecalcLayout();
  Place(m_vbar.get(), w - m_sideBarWidth, m_rulerHeight, m_sideBarWidth, h - m_rulerHeight - m_barHeight);
  UpdateVerticalPage();
  InvalidateWindow(m_vbar.get(), TRUE);
  Place(m_info.get(), 0, 0, W, m_rulerHeight);
  UpdateTimePerPixel();
  Invalidate(TRUE);
}

int CZozurMainCtrl::GetRowsPerPage() const {
  if (m_rowHeight <= 0 || !m_hWnd) return 0;
  CRect client;
  GetClientRect(&client);
  const int h = client.Height();
  int n = (h - m_rulerHeight - m_barHeight) / m_rowHeight;
  if (n * m_rowHeight < h) --n;
  return std::max(0, n);
}

void CZozurMainCtrl::RecalcRows(bool invalidate, bool relayout) {
  if (!m_hWnd || (!invalidate && !relayout)) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  bool reached = false, fits = true;
  int y = m_rulerHeight + 1;
  for (CTrackCtrl* row : m_shownRows) {
    if (!reached) {
      if (row != m_firstShownRow) {
        if (relayout) row->ShowRowWindow(false);
        continue;
      }
      reached = true;
    }
    if (!row->IsShown()) {
      if (relayout) row->ShowRowWindow(false);
      continue;
    }
    fits = fits && y + m_rowHeight < h - m_rulerHeight;
    if (!fits) {
      if (!relayout) break;
      row->ShowRowWindow(false);
      continue;
    }
    if (relayout) {
      Place(row, 0, y, w - m_sideBarWidth, m_rowHeight);
      row->ShowRowWindow(true);
    }
    if (invalidate) row->Invalidate(true);
    y += m_rowHeight;
  }
}

void CZozurMainCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  OutlinedRectangle(&dc, client, 0xFFFFFF);
  InvalidateWindow(m_hbar.get(), TRUE);
  InvalidateWindow(m_vbar.get(), TRUE);
  InvalidateWindow(m_ruler.get(), TRUE);
  InvalidateWindow(m_info.get(), FALSE);
  RecalcRows(false, true);
}

void CZozurMainCtrl::OnSize(UINT type, int cx, int cy) {
  CadvWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CZozurMainCtrl::SetTimeAxis(float a, float b) {
  m_rangeBegin = std::min(a, b);
  m_rangeEnd = std::max(a, b);
  m_ruler->SetRange(m_rangeBegin, m_rangeEnd);
  for (CTrackCtrl* row : m_allRows) row->SetRange(m_rangeBegin, m_rangeEnd);
  m_hbar->SetRange(m_rangeBegin, m_rangeEnd);
  SetVisibleSpan(m_visibleBegin, m_visibleEnd, true);
}

void CZozurMainCtrl::SetVisibleSpan(float a, float b, bool redraw) {
  const auto clamp = [this](float t) { return std::min(std::max(t, m_rangeBegin), m_rangeEnd); };
  m_visibleBegin = clamp(std::min(a, b));
  m_visibleEnd = clamp(std::max(a, b));
  m_hbar->m_page = std::max(0.0f, m_visibleEnd - m_visibleBegin);
  ApplyVisibleRange(redraw);
}

void CZozurMainCtrl::ApplyVisibleRange(bool redraw) {
  m_hbar->SetPos(m_visibleBegin);
  if (m_hbar->GetSafeHwnd()) m_hbar->RecalcLayout();
  m_ruler->SetVisibleRange(m_visibleBegin, m_visibleEnd);
  for (CTrackCtrl* row : m_allRows) row->SetVisibleRange(m_visibleBegin, m_visibleEnd);
  if (!redraw) return;
  InvalidateWindow(m_ruler.get(), TRUE);
  InvalidateShownRows();
  InvalidateWindow(m_hbar.get(), TRUE);
}

void CZozurMainCtrl::UpdateTimePerPixel() {
  CRect client(0, 0, 0, 0);
  if (m_hWnd) GetClientRect(&client);
  int width = client.Width() - m_sideBarWidth - m_nameColumnWidth;
  // A time area without width counts as one pixel.
  if (width <= 0) width = 1;
  m_secondsPerPixel = std::fabs(m_visibleEnd - m_visibleBegin) / static_cast<float>(width);
}

void CZozurMainCtrl::SetTicStep(float seconds, bool redraw) {
  if (!(seconds > 0.0f)) seconds = 0.1f;
  const float before = m_ruler->GetTicStep();
  m_ruler->SetTicStep(seconds);
  if (m_ruler->GetTicStep() == before) return;
  for (CTrackCtrl* row : m_allRows) row->SetTicStep(m_ruler->GetTicStep());
  if (!redraw) return;
  InvalidateWindow(m_ruler.get(), TRUE);
  InvalidateShownRows();
}

void CZozurMainCtrl::SetBigTicEvery(int every, bool redraw) {
  const int before = m_ruler->GetBigTicEvery();
  m_ruler->SetBigTicEvery(every);
  if (m_ruler->GetBigTicEvery() == before) return;
  for (CTrackCtrl* row : m_allRows) row->SetBigTicEvery(m_ruler->GetBigTicEvery());
  if (!redraw) return;
  InvalidateWindow(m_ruler.get(), TRUE);
  InvalidateShownRows();
}

void CZozurMainCtrl::SetRowHeight(int pixels, bool redraw) {
  pixels = std::max(pixels, 20);
  if (pixels == m_rowHeight) return;
  m_rowHeight = pixels;
  UpdateVerticalPage();
  if (redraw) RecalcRows(true, true);
}

void CZozurMainCtrl::ApplyViewSettings(const FilmViewSettings* s) {
  if (!s) return;
  const uint32_t mask = s->mask;
  const auto finite = [](float a, float b = 0.0f) { return std::isfinite(a) && std::isfinite(b); };
  if ((mask & 1) && finite(s->axisBegin, s->axisEnd)) SetTimeAxis(s->axisBegin, s->axisEnd);
  if ((mask & 2) && finite(s->visibleBegin, s->visibleEnd)) {
    SetVisibleSpan(s->visibleBegin, s->visibleEnd, false);
    UpdateTimePerPixel();
  }
  if ((mask & 16) && finite(s->ticStep)) SetTicStep(s->ticStep, false);
  if (mask & 32) SetBigTicEvery(s->bigTicEvery, false);
  if (mask & 8) SetRowHeight(s->rowHeight, false);
  if (mask & 4) {
    const int width = std::max(0, static_cast<int>(s->nameColumnWidth));
    if (width != m_nameColumnWidth) {
      m_nameColumnWidth = width;
      RecalcLayout();
    }
  }
  if (mask & 64) m_ruler->SetLabelInterval(s->labelEvery, false);
  if ((mask & ~0x7Fu) && finite(s->timeCursor)) {
    m_timeCursor = s->timeCursor;
    m_ruler->TimeMark()->time = m_timeCursor;
  }
  if (m_hWnd) Invalidate(TRUE);
}

void CZozurMainCtrl::SetCurrentTime(float time, bool redraw) {
  time = FilmLink().SnapToFrame(time);
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  if (film && time <= film->length) {
    m_timeCursor = time;
    m_ruler->TimeMark()->time = time;
    const bool playing = FilmLink().IsPlaying();
    if (playing) FilmLink().StopMovie();
    FilmLink().SetCurrentTime(time, true);
    if (playing) FilmLink().PlayMovie(time);
  } else {
    m_ruler->TimeMark()->time = m_timeCursor;
  }
  if (!redraw) return;
  InvalidateWindow(m_ruler.get(), TRUE);
  InvalidateShownRows();
}

void CZozurMainCtrl::ShowTime(float time, bool redraw) {
  m_timeCursor = time;
  m_ruler->TimeMark()->time = time;
  if (!redraw) return;
  InvalidateWindow(m_ruler.get(), TRUE);
  InvalidateWindow(m_info.get(), FALSE);
}

void CZozurMainCtrl::InvalidateShownRows() { RecalcRows(true, false); }

void CZozurMainCtrl::OnMarkGrabbed() {
  for (CTrackCtrl* row : m_shownRows) row->SaveKeyTimes();
}

void CZozurMainCtrl::OnMarkMoved(float oldTime, float newTime) {
  for (CTrackCtrl* row : m_shownRows) row->MoveKeysAtTime(oldTime, newTime);
  InvalidateWindow(m_ruler.get(), TRUE);
  InvalidateShownRows();
}

void CZozurMainCtrl::OnMarkReleased(bool inside) {
  for (CTrackCtrl* row : m_shownRows) row->RestoreKeyTimes(inside);
  InvalidateShownRows();
}

const char* CZozurMainCtrl::GetKeyKindName(int kind) { return KeyKindName(kind); }

FilmKeyDisplayParams* CZozurMainCtrl::GetKeyDisplayParams(int kind) {
  return kind >= 0 && kind < KEY_KIND_RECORDS ? &m_displayParams[kind] : nullptr;
}

bool CZozurMainCtrl::WriteKeysParamsFile(const char* path) const {
  return WriteKeyParamsFile(path, m_displayParams);
}

bool CZozurMainCtrl::ReadKeysParamsFile(const char* path, FilmKeyDisplayParams* records) const {
  return ReadKeyParamsFile(path, records);
}

void CZozurMainCtrl::LoadDefaultKeysParams(FilmKeyDisplayParams* records) const {
  if (!records) return;
  IEditorApp* app = HostLink().GetApp();
  const char* path = app ? app->GetEditorDataPath("DefaultKeysParams.fkd") : nullptr;
  if (!ReadKeyParamsFile(path, records)) {
    AfxMessageBox("File DefaultKeysParams.fkd is corrupt or was deleted", MB_OK);
    ResetDisplayParams(records);
  }
  NameDisplayParams(records);
}

bool CZozurMainCtrl::Undo() { return m_undo.Undo(); }
bool CZozurMainCtrl::Redo() { return m_undo.Redo(); }

CTrackKey* CZozurMainCtrl::CreateKeyVisual(int kind) {
  return MakeKeyVisual(FilmLink().GetKeyFactory(), kind);
}

}  // namespace Zozur
