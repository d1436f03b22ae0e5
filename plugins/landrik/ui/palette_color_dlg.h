// The modal "Choose color" dialog: a palette's entries as a grid of 16
// columns of cells, one of which is selected.
#pragma once

#include <cstdint>

#include "platform/mfc/dialog.h"

class CImagePalette;

namespace Landrik {

enum { IDD_PALETTE_COLOR = 2114 };

class CPaletteColorDlg;

// The cell grid; reads palette and selection from its dialog.
class CPaletteColorWnd : public CWnd {
 public:
  explicit CPaletteColorWnd(CPaletteColorDlg& dialog) : m_dialog(dialog) {}
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CPaletteColorDlg& m_dialog;
};

class CPaletteColorDlg : public CDialog {
 public:
  static constexpr int kNone = -1;

  explicit CPaletteColorDlg(CWnd* parent = nullptr);

  void SetPalette(const CImagePalette* palette) { m_palette = palette; }
  const CImagePalette* GetPalette() const { return m_palette; }
  // Selects the entry FindColor gives; none (and a console line) when the
  // palette cannot answer.
  void SetCurrentColor(int r, int g, int b);
  // The selected entry's R, G, B; the outputs stay as they are without one.
  void GetColor(uint8_t* r, uint8_t* g, uint8_t* b) const;
  int GetSelection() const { return m_selection; }
  void SetSelection(int index) { m_selection = index; }
  CPaletteColorWnd& Grid() { return m_grid; }

  BOOL OnInitDialog() override;

 private:
  const CImagePalette* m_palette = nullptr;
  int m_selection = 0;
  CPaletteColorWnd m_grid{*this};
};

}  // namespace Landrik
