// An owner-drawn button that shows a grey image (a brush's bitmap) stretched
// over its face, converted to the screen's depth; the image comes from
// CurrentImage, which each plug-in's button gives.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/controls.h"

class CRawImage;

class CBitmapPreviewButton : public CButton {
 public:
  // How a button draws: the name its log line gives, whether 8 and 24 bits
  // a pixel are converted too (rows padded to even byte counts), and whether
  // nothing to show is filled with FillSolidRect instead of a black rectangle.
  struct Style {
    const char* name = "CBitmapPreviewButton";
    bool anyDepth = false;
    bool solidBlack = false;
  };

  CBitmapPreviewButton() = default;
  explicit CBitmapPreviewButton(const Style& style) : m_style(style) {}
  ~CBitmapPreviewButton() override = default;

  // Converts an 8-bit grey image for a screen of `bitsPerPixel`: 32 gives
  // (g, g, g, 255) a pixel, 16 the 5-6-5 word (with `anyDepth`, 24 gives
  // (g, g, g) and 8 the grey); other depths, and images that are not one
  // byte a pixel or have no pixels, give no buffer.
  void SetImage(const CRawImage* image, int bitsPerPixel);
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

  // The converted pixels (empty when none) and the depth they were made for.
  const std::vector<uint8_t>& GetPreviewBuffer() const { return m_buffer; }
  int GetPreviewDepth() const { return m_depth; }

 protected:
  // The image to show now (null: nothing, black); asked again at every
  // drawing.
  virtual const CRawImage* CurrentImage() const { return nullptr; }
  // After the source of the image changed: the cached preview is dropped.
  void SourceChanged();

 private:
  void FillBlack(CDC* dc, const RECT& rect) const;

  Style m_style;
  const CRawImage* m_image = nullptr;  // the image last converted
  unsigned m_width = 0, m_height = 0;  // its size then
  std::vector<uint8_t> m_buffer;
  int m_depth = 0;
};
