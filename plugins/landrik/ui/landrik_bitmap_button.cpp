#include "plugins/landrik/ui/landrik_bitmap_button.h"

#include "plugins/landrik/brush/brush_files.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "shared/controls/tavisk_file_dialog.h"

namespace Landrik {

BEGIN_MESSAGE_MAP(CLandrikBitmapButton, CBitmapPreviewButton)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CLandrikBitmapButton::CLandrikBitmapButton() : CBitmapPreviewButton(Style{"CLandrikBitmapButton", false, true}) {}

void CLandrikBitmapButton::SetBrush(ILandrikBrush* brush) {
  m_brush = brush;
  SetImage(nullptr, 0);
}

const CRawImage* CLandrikBitmapButton::CurrentImage() const {
  return m_brush ? m_brush->GetBitmapImage() : nullptr;
}

void CLandrikBitmapButton::OnLButtonUp(UINT, CPoint) {
  Default();
  if (!m_brush) return;
  CWnd* panel = GetParent();
  if (panel) panel->UpdateData(TRUE);
  // Brush bitmaps are named under the data folder, where the brush looks:
  // the dialog starts at the bitmap's file, and the answer is named so.
  const char* path = m_brush->GetBitmapPath();
  const std::string start = path ? BrushBitmapFile(path) : std::string();
  CTaviskFileDialog dialog(TRUE, nullptr, start.c_str(), OFN_FILEMUSTEXIST,
                           "Bitmap files (*.jpg;*.png;*.dat;*.mip)|*.jpg;*.png;*.dat;*.mip", this);
  if (dialog.DoModal() != IDOK) return;
  m_brush->LoadBitmap(BrushBitmapPath(dialog.GetPathName()).c_str());
  SetBrush(m_brush);
  Invalidate();
  if (panel) panel->UpdateData(FALSE);
}

}  // namespace Landrik
