/*
 * Paints the timeline's two text windows. The information window asks the owning timeline for the
 * film and mouse times and the film clock for the camera at the film time. The key window
 * word-wraps the text the timeline stored in it. Both put the device context's font back when
 * done.
 */
#include "plugins/zozur/controls/info_windows.h"

#include "platform/mfc/dc.h"
#include "plugins/zozur/controls/film_time.h"
#include "plugins/zozur/controls/paint_helpers.h"
#include "plugins/zozur/controls/film_clock.h"
#include "plugins/zozur/controls/timeline_owner.h"

BEGIN_MESSAGE_MAP(CZozurInfoWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CZozurInfoWnd::OnPaint() {
  CPaintDC dc(this);
  Zozur::ITimelineOwner* owner = Zozur::TimelineOwnerOf(this);
  // The CPaintDC already exists, so the area is validated even when nothing is drawn.
  if (!owner) return;
  CRect client;
  GetClientRect(&client);
  Zozur::OutlinedRectangle(&dc, client, 0xFAFAFA);
  CFont font;
  Zozur::CreateInfoFont(&font, &dc);
  CFont* previousFont = dc.SelectObject(&font);
  const float filmTime = owner->CurrentFilmTime();
  char film[kFilmTimeTextSize] = "";
  char mouse[kFilmTimeTextSize] = "";
  FormatFilmTime(filmTime, film, sizeof film);
  FormatFilmTime(owner->MouseTime(), mouse, sizeof mouse);
  // The film time is followed by the camera name in parentheses, which are empty when no camera is
  // active.
  const std::string first = std::string("Film: ") + film + "(" + Zozur::FilmClock().CameraNameAt(filmTime) + ")";
  dc.TextOut(2, 2, first);
  // The second line sits one text height of the first line below it.
  dc.TextOut(2, dc.GetTextExtent(first).cy + 2, std::string("Mouse: ") + mouse);
  dc.SelectObject(previousFont);
}

BEGIN_MESSAGE_MAP(CZozurKeyDescrWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CZozurKeyDescrWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Zozur::OutlinedRectangle(&dc, client, 0xC8FFFF);
  // A transparent mode keeps the text from painting boxes over the filled rectangle.
  const int previousMode = dc.SetBkMode(TRANSPARENT);
  CFont font;
  Zozur::CreateInfoFont(&font, &dc);
  CFont* previousFont = dc.SelectObject(&font);
  // Keeps the wrapped text two pixels inside the outline.
  client.DeflateRect(2, 2);
  dc.DrawText(m_description, &client, DT_WORDBREAK);
  dc.SelectObject(previousFont);
  dc.SetBkMode(previousMode);
}
