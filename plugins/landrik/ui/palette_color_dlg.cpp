/*
 * Draws a palette as a grid of 16 columns of cells and picks an entry from it for the colour
 * dialog. The grid window holds no data: OnPaint and OnLButtonDown read the palette and selection
 * through the dialog, and a click writes the selection back and repaints. SetCurrentColor chooses
 * the starting entry, and GetColor reads the chosen entry's bytes after DoModal.
 */
#include "plugins/landrik/ui/palette_color_dlg.h"

#include "platform/gdi/gdi.h"
#include "platform/mfc/dc.h"
#include "shared/ImageLib/image_palette.h"
#include "shared/log/log.h"

namespace Landrik {
namespace {

// Cell width and height of a client area: (size - 17) / 16; 0 or less
// leaves no room for cells.
CSize CellSize(const CRect& client) { return CSize((client.Width() - 17) / 16, (client.Height() - 17) / 16); }

// Entry bytes are read as R, G, B in that order.
COLORREF EntryColour(const uint8_t* entry) { return RGB(entry[0], entry[1], entry[2]); }

}  // namespace

BEGIN_MESSAGE_MAP(CPaletteColorWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CPaletteColorWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const CSize cell = CellSize(client);
  CPen dots(PS_DOT, 0, RGB(0, 0, 0));
  CPen* oldPen = dc.SelectObject(&dots);
  // Eighteen dotted lines are drawn each way at multiples of cell+1, so cells sit between lines
  // one pixel apart.
  for (int k = 0; k <= 17; ++k) {
    dc.MoveTo(k * (cell.cx + 1), client.top);
    dc.LineTo(k * (cell.cx + 1), client.bottom);
    dc.MoveTo(client.left, k * (cell.cy + 1));
    dc.LineTo(client.right, k * (cell.cy + 1));
  }
  dc.SelectObject(oldPen);
  const CImagePalette* palette = m_dialog.GetPalette();
  // Grid lines are drawn even when no cells can be, for example with no palette or more than 256
  // entries.
  if (!palette || palette->count > 256 || cell.cx <= 0 || cell.cy <= 0) return;
  // grow widens the rectangle by that many pixels on every side. The selection uses 1, so it
  // covers its neighbours' borders.
  const auto draw = [&](int index, int grow) {
    const uint8_t* entry = palette->GetEntry(static_cast<unsigned>(index));
    if (!entry) return;
    // With 20-pixel cells, index 37 is column 5, row 2: left = 1 + 5*21 = 106 and top = 1 + 2*21 =
    // 43.
    const int left = client.left + 1 + (index % 16) * (cell.cx + 1);
    const int top = client.top + 1 + (index / 16) * (cell.cy + 1);
    CPen pen(PS_SOLID, 1, EntryColour(entry));
    CBrush brush(EntryColour(entry));
    CPen* savedPen = dc.SelectObject(&pen);
    CBrush* savedBrush = dc.SelectObject(&brush);
    dc.Rectangle(left - grow, top - grow, left + cell.cx + grow, top + cell.cy + grow);
    dc.SelectObject(savedBrush);
    dc.SelectObject(savedPen);
  };
  for (int j = 0; j < palette->count; ++j) draw(j, 0);
  // The selection is drawn last, so it stays on top of the cells around it.
  if (m_dialog.GetSelection() != CPaletteColorDlg::kNone) draw(m_dialog.GetSelection(), 1);
}

void CPaletteColorWnd::OnLButtonDown(UINT flags, CPoint point) {
  CWnd::OnLButtonDown(flags, point);
  CRect client;
  GetClientRect(&client);
  const CSize cell = CellSize(client);
  const CImagePalette* palette = m_dialog.GetPalette();
  if (!palette || cell.cx <= 0 || cell.cy <= 0) return;
  // This inverts the cell origins: x from 106 to 125 gives (105..124)/21 = 5.
  const int column = (point.x - 1) / (cell.cx + 1);
  const int row = (point.y - 1) / (cell.cy + 1);
  const uint16_t index = static_cast<uint16_t>(row * 16 + column);
  // A click past the last entry leaves the selection unchanged.
  if (index >= palette->count) return;
  m_dialog.SetSelection(index);
  Invalidate();
}

CPaletteColorDlg::CPaletteColorDlg(CWnd* parent) : CDialog(IDD_PALETTE_COLOR, parent) {}

void CPaletteColorDlg::SetCurrentColor(int r, int g, int b) {
  // The selection resets to 0 first, so without a palette entry 0 stays selected.
  m_selection = 0;
  if (!m_palette) return;
  const uint8_t colour[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
  // The colour is searched for with a zero fourth byte. Any negative result becomes kNone.
  m_selection = m_palette->FindColor(colour);
  if (m_selection < 0) {
    m_selection = kNone;
    Console_Printf("[CPaletteColorDlg::SetCurrentColor] failed to find color in palette\n");
  }
}

void CPaletteColorDlg::GetColor(uint8_t* r, uint8_t* g, uint8_t* b) const {
  // Without a palette, without a selection, or without an entry, the outputs keep the caller's
  // values.
  const uint8_t* entry =
      m_palette && m_selection != kNone ? m_palette->GetEntry(static_cast<unsigned>(m_selection)) : nullptr;
  if (!entry) return;
  if (r) *r = entry[0];
  if (g) *g = entry[1];
  if (b) *b = entry[2];
}

BOOL CPaletteColorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // 337 = 16*20 + 17, so CellSize gives 20-pixel cells.
  m_grid.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(2, 2, 2 + 337, 2 + 337), this, 0);
  return TRUE;
}

}  // namespace Landrik
