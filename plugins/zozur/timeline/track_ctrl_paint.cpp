// Painting a track row.
#include <algorithm>
#include <cmath>

#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "platform/mfc/dc.h"
#include "plugins/zozur/controls/film_time.h"
#include "plugins/zozur/controls/paint_helpers.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/key_selection.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

namespace {

// Spans the full height of r at x.
void VerticalLine(CDC* dc, int x, const CRect& r) {
  dc->MoveTo(x, r.top);
  dc->LineTo(x, r.bottom);
}

}  // namespace

void CTrackCtrl::OnDraw() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  const int W = GetNameColumnWidth();
  // The stock pen and brush go in first and the old ones are kept, so the DC is restored at the
  // end.
  const HGDIOBJ previousPen = ::SelectObject(dc.m_hDC, GetStockObject(BLACK_PEN));
  const HGDIOBJ previousBrush = ::SelectObject(dc.m_hDC, GetStockObject(WHITE_BRUSH));
  {
    CPen pen(PS_SOLID, 1, 0xFAFAFA);
    CBrush brush(0xFAFAFA);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    dc.Rectangle(&r);
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
  }
  // Key-kind rows get a left rule and a 20 px indent; head rows leave that strip to the expand
  // button, which sits at x 1 with width 20.
  if (m_kind != FILMKEY_NONE) {
    VerticalLine(&dc, r.left, r);
    r.left += 20;
  }
  OutlinedRectangle(&dc, r, 0xFAFAFA);
  CFont font;
  CreateInfoFont(&font, &dc);
  CFont* previousFont = dc.SelectObject(&font);
  const CRect nameCell(r.left, r.top, W, r.bottom);
  const CRect timeArea(W, r.top, r.right, r.bottom);
  const float vb = m_visibleBegin, ve = m_visibleEnd;
  auto* main = dynamic_cast<CZozurMainCtrl*>(GetParent());
  // With a zero visible span or a parent that is not the main control, only the background is
  // drawn.
  if (ve - vb != 0.0f && W >= 0 && main) {
    DrawGrid(&dc, &timeArea, -1);
    m_pixelsPerSecond = PixelsPerSecond(r);
    const float pps = m_pixelsPerSecond;
    CTrackKey* selected = nullptr;
    // Keys wholly outside the visible span are skipped. A selected key is drawn after the loop so
    // it lies on top; if several are selected, only the last one in the list gets this.
    for (CTrackKey* key : m_keys) {
      if (key->GetTime() > ve || key->GetTime() + key->GetDuration() < vb) continue;
      if (key->IsSelected()) {
        selected = key;
        continue;
      }
      key->Draw(&dc, TimeToPixel(key->GetTime(), pps), GetKeyTop(key, &r), pps, &timeArea, false);
    }
    if (selected)
      selected->Draw(&dc, TimeToPixel(selected->GetTime(), pps), GetKeyTop(selected, &r), pps, &timeArea, false);
    // The copy a Shift drag carries.
    const CFilmKeyDuplicator& copy = main->Duplicator();
    const float drop = copy.GetPasteTime();
    // The copy is drawn only in its source row, only while its drop time is on the time axis, and
    // with the last argument true.
    if (copy.GetSourceKey() && copy.IsNewKeyMode() && copy.GetSourceRow() == this &&
        drop >= main->GetTimeAxisBegin() && drop < main->GetTimeAxisEnd())
      copy.GetSourceKey()->Draw(&dc, TimeToPixel(drop, pps), GetKeyTop(copy.GetSourceKey(), &r), pps, &timeArea, true);

    // Drawn after the keys, so the name cell covers any key reaching left of the column.
    dc.Rectangle(&nameCell);
    // The name appears only when the column is at least 110 px wide. It is black by default, blue
    // for a selected object, and green for the selected camera track, which wins.
    if (W >= 110) {
      COLORREF text = 0;
      IEngineObject* object = m_track ? TrackLink().FindObjectByTrack(m_track) : nullptr;
      if (object && (object->GetFlags() & 1)) text = 0xFF0000;
      if (m_track && m_track->trackClass == FILMTRACK_CAMERA && TrackLink().GetSelectedTrack() == m_track)
        text = 0x8000;
      const COLORREF previousText = dc.SetTextColor(text);
      dc.TextOut(r.left + 25, r.top + r.Height() / 3, m_name + ":");
      dc.SetTextColor(previousText);
    }
    const CMarkedGridCtrl* ruler = main->Ruler();
    // Marks inside the visible span get dotted lines, with the dragged mark in its own colour.
    for (const auto& mark : ruler->Marks()) {
      if (!(mark->time >= vb && mark->time <= ve)) continue;
      CPen dotted(PS_DOT, 0, mark.get() == ruler->DraggedMark() ? ruler->DraggedMarkColor() : ruler->MarkColor());
      dc.SelectObject(&dotted);
      VerticalLine(&dc, SaturatingInt(static_cast<double>(SaturatingInt((mark->time - vb) * pps)) + W), r);
      dc.SelectStockObject(BLACK_PEN);
    }
    const float cursor = main->CurrentFilmTime();
    // The current-time line is drawn only strictly inside the span.
    if (vb < cursor && cursor < ve) {
      CPen dotted(PS_DOT, 0, ruler->TimeMarkColor());
      dc.SelectObject(&dotted);
      VerticalLine(&dc, SaturatingInt(static_cast<double>(SaturatingInt((cursor - vb) * pps)) + W), r);
      dc.SelectStockObject(BLACK_PEN);
    }
    if (m_kind == FILMKEY_NONE && m_expandButton.GetSafeHwnd()) {
      const char* caption = m_expanded ? "-" : "+";
      if (m_expandButton.GetWindowText() != caption) m_expandButton.SetWindowText(caption);
      RECT now;
      ::GetWindowRect(m_expandButton.GetSafeHwnd(), &now);
      POINT corner = {now.left, now.top};
      ::ScreenToClient(m_hWnd, &corner);
      const int height = r.Height() - 2;
      // Position and caption are set only when they differ, so a repaint does not keep resizing
      // the button.
      if (corner.x != 1 || corner.y != r.top + 1 || now.right - now.left != 20 || now.bottom - now.top != height)
        ::SetWindowPos(m_expandButton.GetSafeHwnd(), HWND_TOP, 1, r.top + 1, 20, height, SWP_NOACTIVATE);
      if (!(m_expandButton.GetStyle() & WS_VISIBLE)) m_expandButton.ShowWindow(SW_SHOW);
    } else if (m_kind != FILMKEY_NONE && m_expandButton.GetSafeHwnd() && (m_expandButton.GetStyle() & WS_VISIBLE)) {
      m_expandButton.ShowWindow(SW_HIDE);
    }
  }
  dc.SelectObject(previousFont);
  ::SelectObject(dc.m_hDC, previousPen);
  ::SelectObject(dc.m_hDC, previousBrush);
}

}  // namespace Zozur
