#include "plugins/landrik/ui/landrik_bitmap_button.h"

#include "platform/mfc/dc.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/log/log.h"

namespace Landrik {

BEGIN_MESSAGE_MAP(CLandrikBitmapButton, CButton)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CLandrikBitmapButton::SetBrush(ILandrikBrush* brush) {
  m_brush = brush;
  m_converted.clear();
  m_depth = 0;
  m_image = brush ? brush->GetBitmapImage() : nullptr;
}

bool CLandrikBitmapButton::Convert(const CRawImage& image, int depth) {
  const size_t count = static_cast<size_t>(image.width) * image.height;
  const uint8_t* grey = image.levels[0][0];
  m_converted.clear();
  m_image = &image;
  m_depth = depth;
  if (!grey || (depth != 32 && depth != 16)) return false;
  if (depth == 32) {
    m_converted.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      uint8_t* out = &m_converted[i * 4];
      out[0] = out[1] = out[2] = grey[i];
      out[3] = 255;
    }
  } else {
    m_converted.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
      const unsigned g = grey[i];
      const unsigned word = ((g >> 3) << 11) | ((g >> 2) << 5) | (g >> 3);
      m_converted[i * 2] = static_cast<uint8_t>(word & 0xFF);
      m_converted[i * 2 + 1] = static_cast<uint8_t>(word >> 8);
    }
  }
  return true;
}

void CLandrikBitmapButton::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  if (!dc) return;
  const RECT& face = drawItem->rcItem;
  CRawImage* image = m_brush ? m_brush->GetBitmapImage() : nullptr;
  if (!image || image->width == 0 || image->height == 0) {
    dc->FillSolidRect(&face, RGB(0, 0, 0));
    return;
  }
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  const int depth = memory.GetDeviceCaps(BITSPIXEL) * memory.GetDeviceCaps(PLANES);
  if (image != m_image || depth != m_depth || m_converted.empty()) Convert(*image, depth);
  if (m_converted.empty()) return;
  CBitmap bitmap;
  if (!bitmap.CreateBitmap(static_cast<int>(image->width), static_cast<int>(image->height), 1,
                           static_cast<UINT>(depth), m_converted.data())) {
    Debug_Printf("[CLandrikBitmapButton::DrawItem] cannot create bitmap\n");
    return;
  }
  CBitmap* old = memory.SelectObject(&bitmap);
  dc->StretchBlt(face.left, face.top, face.right - face.left, face.bottom - face.top, &memory, 0, 0,
                 static_cast<int>(image->width), static_cast<int>(image->height), SRCCOPY);
  memory.SelectObject(old);
}

void CLandrikBitmapButton::OnLButtonUp(UINT, CPoint) {
  Default();
  if (!m_brush) return;
  CWnd* panel = GetParent();
  if (panel) panel->UpdateData(TRUE);
  CTaviskFileDialog dialog(TRUE, nullptr, m_brush->GetBitmapPath(), OFN_FILEMUSTEXIST,
                           "Bitmap files (*.jpg;*.png;*.dat;*.mip)|*.jpg;*.png;*.dat;*.mip", this);
  if (dialog.DoModal() != IDOK) return;
  m_brush->LoadBitmap(dialog.GetRelativePathName().c_str());
  SetBrush(m_brush);
  Invalidate();
  if (panel) panel->UpdateData(FALSE);
}

}  // namespace Landrik
