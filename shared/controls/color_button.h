// An owner-drawn button showing a colour as a filled face with its byte
// values, or a cross and "undefined" when the colour is mixed (red -1).
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/mfc/controls.h"

class CColorButton : public CButton {
 public:
  CColorButton() = default;

  void SetColor(float r, float g, float b, float a = 1.0f);
  void GetColor(float rgba[4]) const;
  // Each byte / 255, alpha 1.
  void SetColorBytes(BYTE r, BYTE g, BYTE b);
  void SetColorRef(COLORREF color);
  // 0x808080 when undefined; else each channel x 255, truncated and held
  // to 0-255 (a channel that is not a number counts as 0).
  COLORREF GetColorRef() const;
  bool IsUndefined() const { return m_color[0] == -1.0f; }

  // Bits 1 red, 2 green, 4 blue: the channels that fill the face; the text
  // shows only with all three.
  void SetChannelMask(BYTE mask) { m_mask = mask; }
  void SetShowText(bool show) { m_showText = show ? 1 : 0; }

  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

 private:
  float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  BYTE m_showText = 1;
  BYTE m_mask = 7;
};
