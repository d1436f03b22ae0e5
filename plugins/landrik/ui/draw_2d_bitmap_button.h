// The painting dialog's owner-drawn brush button: shows the 2D brush
// picture in grey and lets the user choose another file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "shared/ImageLib/raw_image.h"
#include "shared/controls/bitmap_preview_button.h"

namespace Landrik {

class ITerrain2DDrawDlgUser;

class CTerrain2DDrawDlgBitmapButton : public CBitmapPreviewButton {
 public:
  CTerrain2DDrawDlgBitmapButton();
  ~CTerrain2DDrawDlgBitmapButton() override;

  void SetUser(ITerrain2DDrawDlgUser* user) { m_user = user; }
  // Without an image the path is loaded (nothing happens when that fails);
  // the user gets image and path, the button a grey copy, drawn at the
  // screen's depth (8, 16, 24 or 32 bits).
  void SetBitmap(const CRawImage* image, const char* path);
  void OnClicked();

  const CRawImage* Preview() const { return m_preview.get(); }
  int BufferBits() const { return GetPreviewBuffer().empty() ? 0 : GetPreviewDepth(); }
  const std::vector<uint8_t>& Buffer() const { return GetPreviewBuffer(); }
  DECLARE_MESSAGE_MAP()

 protected:
  const CRawImage* CurrentImage() const override { return m_preview.get(); }

 private:
  ITerrain2DDrawDlgUser* m_user = nullptr;
  std::unique_ptr<CRawImage> m_preview;  // IMG_L8
};

}  // namespace Landrik
