// The painting dialog's owner-drawn brush button: shows the 2D brush
// picture in grey and lets the user choose another file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mfc/controls.h"
#include "shared/ImageLib/raw_image.h"

namespace Landrik {

class ITerrain2DDrawDlgUser;

class CTerrain2DDrawDlgBitmapButton : public CButton {
 public:
  CTerrain2DDrawDlgBitmapButton();
  ~CTerrain2DDrawDlgBitmapButton() override;

  void SetUser(ITerrain2DDrawDlgUser* user) { m_user = user; }
  // Without an image the path is loaded (nothing happens when that fails);
  // the user gets image and path, the button a grey copy.
  void SetBitmap(const CRawImage* image, const char* path);
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  void OnClicked();

  const CRawImage* Preview() const { return m_preview.get(); }
  int BufferBits() const { return m_bits; }
  const std::vector<uint8_t>& Buffer() const { return m_buffer; }
  DECLARE_MESSAGE_MAP()

 private:
  // Rebuilds the buffer from the grey preview at `bits` per pixel (16, 24,
  // 32; 8 keeps the grey), rows padded to even byte counts; false for
  // another depth.
  bool PrepareDrawBuffer(int bits);

  ITerrain2DDrawDlgUser* m_user = nullptr;
  std::unique_ptr<CRawImage> m_preview;  // IMG_L8
  int m_bits = 0;
  int m_width = 0, m_height = 0;
  std::vector<uint8_t> m_buffer;
};

}  // namespace Landrik
