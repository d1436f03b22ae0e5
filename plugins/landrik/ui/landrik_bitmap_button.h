// The owner-drawn button that shows the current brush's bitmap in grey and
// lets the user choose another bitmap file.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/controls.h"

class CRawImage;

namespace Landrik {

class ILandrikBrush;

class CLandrikBitmapButton : public CButton {
 public:
  // Shows `brush` (not owned); the cached preview is dropped.
  void SetBrush(ILandrikBrush* brush);
  ILandrikBrush* GetBrush() const { return m_brush; }
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  void OnLButtonUp(UINT flags, CPoint point);

  // The preview last converted: 4 bytes a pixel at 32 bits, 2 at 16.
  const std::vector<uint8_t>& Converted() const { return m_converted; }
  int ConvertedDepth() const { return m_depth; }

 private:
  // Converts the brush image for `depth` bits a pixel; false for other depths.
  bool Convert(const CRawImage& image, int depth);

  ILandrikBrush* m_brush = nullptr;
  const CRawImage* m_image = nullptr;  // the image last converted
  std::vector<uint8_t> m_converted;
  int m_depth = 0;

  DECLARE_MESSAGE_MAP()
};

}  // namespace Landrik
