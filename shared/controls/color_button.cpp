/*
 * Keeps a button's colour as four floats and paints it on an owner-drawn face. The face gets a
 * pushed or raised frame and a rectangle in the channels the mask allows. It adds a black cross
 * when the colour is undefined, and the byte values in the inverse colour when text is on and all
 * three channels show. Byte and COLORREF setters scale by 1/255 into the floats, and GetColorRef
 * scales back.
 */
#include "shared/controls/color_button.h"

#include <cmath>
#include <cstdio>

#include "platform/mfc/dc.h"

namespace {

// About 1 / 255, so byte 255 maps to about 1.0.
const float kByteToFloat = 0.003921569f;

BYTE ChannelByte(float value) {
  if (!std::isfinite(value)) return 0;
  const float scaled = value * 255.0f;
  // Truncates rather than rounds: 0.5 scales to 127.5 and gives 127; infinities and NaN give 0.
  if (scaled <= 0.0f) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<BYTE>(scaled);
}

}  // namespace

void CColorButton::SetColor(float r, float g, float b, float a) {
  m_color[0] = r;
  m_color[1] = g;
  m_color[2] = b;
  m_color[3] = a;
}

void CColorButton::GetColor(float rgba[4]) const {
  for (int i = 0; i < 4; ++i) rgba[i] = m_color[i];
}

void CColorButton::SetColorBytes(BYTE r, BYTE g, BYTE b) {
  // Alpha is reset to 1, and the undefined mark (red -1) cannot be reached through bytes.
  SetColor(r * kByteToFloat, g * kByteToFloat, b * kByteToFloat, 1.0f);
}

void CColorButton::SetColorRef(COLORREF color) { SetColorBytes(GetRValue(color), GetGValue(color), GetBValue(color)); }

COLORREF CColorButton::GetColorRef() const {
  if (IsUndefined()) return RGB(128, 128, 128);
  return RGB(ChannelByte(m_color[0]), ChannelByte(m_color[1]), ChannelByte(m_color[2]));
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  RECT rect = drawItem->rcItem;
  dc->DrawFrameControl(&rect, DFC_BUTTON,
                       DFCS_BUTTONPUSH | ((drawItem->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));

  const COLORREF color = GetColorRef();
  const COLORREF fill = RGB((m_mask & 1) ? GetRValue(color) : 0, (m_mask & 2) ? GetGValue(color) : 0,
                            (m_mask & 4) ? GetBValue(color) : 0);
  CBrush brush(fill);
  // A pen of the fill colour keeps Rectangle's border the same as the face.
  CPen pen(PS_SOLID, 0, fill);
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->Rectangle(&rect);

  const bool undefined = IsUndefined();
  // Declared outside the if so it outlives its selection; the original pen is selected back at the
  // end before this one is destroyed.
  CPen cross;
  if (undefined) {
    cross.CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
    dc->SelectObject(&cross);
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.right, rect.bottom);
    dc->MoveTo(rect.right, rect.top);
    dc->LineTo(rect.left, rect.bottom);
  }

  if (m_showText && (m_mask & 7) == 7) {
    char text[48] = "undefined";
    COLORREF inverse = RGB(0, 0, 0);
    if (!undefined) {
      std::snprintf(text, sizeof text, "%d, %d, %d", GetRValue(color), GetGValue(color), GetBValue(color));
      // The inverse keeps the text readable on the fill: (200, 100, 50) gives (55, 155, 205).
      inverse = RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
    }
    const COLORREF oldText = dc->SetTextColor(inverse);
    const COLORREF oldBack = dc->SetBkColor(fill);
    dc->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
  }

  // Restoring the saved objects also deselects the local brush, pen and cross before they are
  // destroyed.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}
