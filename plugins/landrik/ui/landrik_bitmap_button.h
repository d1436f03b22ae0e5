// The owner-drawn button that shows the current brush's bitmap in grey and
// lets the user choose another bitmap file.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/controls/bitmap_preview_button.h"

class CRawImage;

namespace Landrik {

class ILandrikBrush;

class CLandrikBitmapButton : public CBitmapPreviewButton {
 public:
  CLandrikBitmapButton();

  // Shows `brush` (not owned); the cached preview is dropped.
  void SetBrush(ILandrikBrush* brush);
  ILandrikBrush* GetBrush() const { return m_brush; }
  void OnLButtonUp(UINT flags, CPoint point);

  // The preview last converted: 4 bytes a pixel at 32 bits, 2 at 16.
  const std::vector<uint8_t>& Converted() const { return GetPreviewBuffer(); }
  int ConvertedDepth() const { return GetPreviewDepth(); }

 protected:
  const CRawImage* CurrentImage() const override;

 private:
  ILandrikBrush* m_brush = nullptr;

  DECLARE_MESSAGE_MAP()
};

}  // namespace Landrik
