#include "plugins/landrik/ui/draw_2d_bitmap_button.h"

#include "platform/gdi/gdi.h"
#include "platform/mfc/dc.h"
#include "plugins/landrik/brush/image_file.h"
#include "plugins/landrik/ui/terrain_2d_draw_dlg_user.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/controls/tavisk_file_dialog.h"
#include "shared/log/log.h"

namespace Landrik {

BEGIN_MESSAGE_MAP(CTerrain2DDrawDlgBitmapButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CTerrain2DDrawDlgBitmapButton::CTerrain2DDrawDlgBitmapButton() = default;
CTerrain2DDrawDlgBitmapButton::~CTerrain2DDrawDlgBitmapButton() = default;

void CTerrain2DDrawDlgBitmapButton::SetBitmap(const CRawImage* image, const char* path) {
  std::unique_ptr<CRawImage> loaded;
  if (!image) {
    loaded = LoadImageFile(path);
    if (!loaded) {
      Log_Printf("[CTerrain2DDrawDlgBitmapButton::SetBitmap] unable to load bitmap file %s\n", path ? path : "");
      return;
    }
    image = loaded.get();
  }
  if (m_user) m_user->SetBrushBitmap(image, path);
  auto preview = std::make_unique<CRawImage>();
  preview->CopyFrom(*image);
  if (!preview->ConvertTo(IMG_L8) || !preview->levels[0][0]) {
    Log_Printf("[CTerrain2DDrawDlgBitmapButton::SetBitmap] cannot make a grey copy of %s\n", path ? path : "(image)");
    m_preview.reset();
    m_buffer.clear();
    m_bits = 0;
    return;
  }
  m_preview = std::move(preview);
  m_bits = 0;
  PrepareDrawBuffer(8);
}

bool CTerrain2DDrawDlgBitmapButton::PrepareDrawBuffer(int bits) {
  if (bits == 0) {
    Log_Printf("[CTerrain2DDrawDlgBitmapButton::PrepareDrawBuffer] bits per pixel not specified\n");
    return false;
  }
  if (!m_preview || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
  m_width = static_cast<int>(m_preview->width);
  m_height = static_cast<int>(m_preview->height);
  const size_t stride = (size_t(m_width) * (bits / 8) + 1) & ~size_t(1);
  m_buffer.assign(stride * m_height, 0);
  const uint8_t* grey = m_preview->levels[0][0];
  for (int y = 0; y < m_height; ++y) {
    uint8_t* out = m_buffer.data() + stride * y;
    for (int x = 0; x < m_width; ++x) {
      const unsigned g = *grey++;
      switch (bits) {
        case 8:
          *out++ = static_cast<uint8_t>(g);
          break;
        case 16: {
          const unsigned word = (g / 8) * 2049 + (g / 4) * 32;
          *out++ = static_cast<uint8_t>(word);
          *out++ = static_cast<uint8_t>(word >> 8);
          break;
        }
        default:
          *out++ = static_cast<uint8_t>(g);
          *out++ = static_cast<uint8_t>(g);
          *out++ = static_cast<uint8_t>(g);
          if (bits == 32) *out++ = 255;
          break;
      }
    }
  }
  m_bits = bits;
  return true;
}

void CTerrain2DDrawDlgBitmapButton::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  CDC* dc = drawItem ? CDC::FromHandle(drawItem->hDC) : nullptr;
  if (!dc) return;
  const RECT& face = drawItem->rcItem;
  const int screen = dc->GetDeviceCaps(BITSPIXEL);
  if (!m_buffer.empty() && screen != m_bits) PrepareDrawBuffer(screen);
  if (m_buffer.empty() || m_bits != screen) {
    dc->FillSolidRect(&face, RGB(0, 0, 0));
    return;
  }
  CBitmap bitmap;
  if (!bitmap.CreateBitmap(m_width, m_height, 1, static_cast<UINT>(m_bits), m_buffer.data())) {
    Log_Printf("[CTerrain2DDrawDlgBitmapButton::DrawItem] cannot create bitmap\n");
    return;
  }
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  CBitmap* old = memory.SelectObject(&bitmap);
  dc->StretchBlt(face.left, face.top, face.right - face.left, face.bottom - face.top, &memory, 0, 0, m_width,
                 m_height, SRCCOPY);
  memory.SelectObject(old);
}

void CTerrain2DDrawDlgBitmapButton::OnClicked() {
  if (!m_user) return;
  CTaviskFileDialog dialog(TRUE, nullptr, m_user->GetBrushBitmapPath(), OFN_FILEMUSTEXIST,
                           "Bitmap files (*.jpg;*.png;*.dds)| *.jpg;*.png;*.dat||", this);
  if (dialog.DoModal() != IDOK) return;
  SetBitmap(nullptr, dialog.GetRelativePathName().c_str());
  Invalidate();
}

}  // namespace Landrik
