/*
 * Shared drawing steps that select their GDI objects, draw, and then select back what the context
 * held, so no local brush is destroyed while still selected.
 */
#include "plugins/zozur/controls/paint_helpers.h"

namespace Zozur {

void OutlinedRectangle(CDC* dc, const CRect& rect, COLORREF fill) {
  CBrush brush(fill);
  const HGDIOBJ previousPen = ::SelectObject(dc->m_hDC, GetStockObject(BLACK_PEN));
  CBrush* previousBrush = dc->SelectObject(&brush);
  dc->Rectangle(&rect);
  dc->SelectObject(previousBrush);
  ::SelectObject(dc->m_hDC, previousPen);
}

void CreateInfoFont(CFont* font, CDC* dc) { font->CreatePointFont(80, "Arial", dc); }

}  // namespace Zozur
