/*
 * Turns an 8-bit grey CRawImage's first level into a device-dependent bitmap buffer for the
 * screen's current depth and stretches it over an owner-drawn button. SetImage converts and
 * records the image pointer, depth and size it converted for. DrawItem asks CurrentImage at each
 * paint and converts again when any of those changed or the buffer is empty. SourceChanged empties
 * the buffer to force that. With no image, or nothing that could be converted, FillBlack paints
 * the face.
 */
#include "shared/controls/bitmap_preview_button.h"

#include "platform/mfc/dc.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/log/log.h"

namespace {

// 16 and 32 bits a pixel always convert; 8 and 24 do only with anyDepth.
bool Converts(int bitsPerPixel, bool anyDepth) {
  return bitsPerPixel == 16 || bitsPerPixel == 32 || (anyDepth && (bitsPerPixel == 8 || bitsPerPixel == 24));
}

// Bytes of one converted row, padded to an even count.
uint64_t RowBytes(const CRawImage& image, int bitsPerPixel) {
  // Rounds up to even, as CreateBitmap wants word-aligned rows: width 3 at 24 bits is 9 bytes,
  // padded to 10.
  return (static_cast<uint64_t>(image.width) * static_cast<uint64_t>(bitsPerPixel / 8) + 1) & ~uint64_t(1);
}

// Bytes of the converted buffer, or 0 when the image cannot be shown.
uint64_t PreviewBytes(const CRawImage& image, int bitsPerPixel, bool anyDepth) {
  if (!Converts(bitsPerPixel, anyDepth)) return 0;
  // Only sources of one byte a pixel that have a level 0 are read.
  if (Image_GetBitsPerPixel(image.format) != 8 || !image.levels[0][0]) return 0;
  // The bitmap call takes int sides.
  if (image.width == 0 || image.height == 0 || image.width > 0x7FFFFFFF || image.height > 0x7FFFFFFF) return 0;
  uint64_t pixels = 0, bytes = 0;
  // width * height is what the loop reads and stride * height what it writes; either product
  // overflowing refuses the image.
  if (__builtin_mul_overflow(static_cast<uint64_t>(image.width), static_cast<uint64_t>(image.height), &pixels) ||
      __builtin_mul_overflow(RowBytes(image, bitsPerPixel), static_cast<uint64_t>(image.height), &bytes))
    return 0;
  // Level 0 must hold at least width * height bytes, since the source is read as rows packed with
  // no padding.
  if (image.GetLevelSize(0) < pixels) return 0;
  return bytes;
}

}  // namespace

void CBitmapPreviewButton::FillBlack(CDC* dc, const RECT& rect) const {
  if (m_style.solidBlack) {
    dc->FillSolidRect(&rect, RGB(0, 0, 0));
    return;
  }
  // The old brush and pen are put back, so the DC is left as it was found.
  const HGDIOBJ oldBrush = ::SelectObject(dc->m_hDC, GetStockObject(BLACK_BRUSH));
  const HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, GetStockObject(BLACK_PEN));
  dc->Rectangle(&rect);
  ::SelectObject(dc->m_hDC, oldPen);
  ::SelectObject(dc->m_hDC, oldBrush);
}

void CBitmapPreviewButton::SourceChanged() {
  // Keeps the capacity; the empty buffer alone makes the next DrawItem convert again.
  m_buffer.clear();
  m_image = CurrentImage();
}

void CBitmapPreviewButton::SetImage(const CRawImage* image, int bitsPerPixel) {
  m_buffer.clear();
  // The old buffer is released first, so an image that cannot be shown leaves GetPreviewBuffer
  // empty.
  m_buffer.shrink_to_fit();
  m_image = image;
  m_depth = bitsPerPixel;
  m_width = image ? image->width : 0;
  m_height = image ? image->height : 0;
  if (!image) return;
  const uint64_t bytes = PreviewBytes(*image, bitsPerPixel, m_style.anyDepth);
  if (bytes == 0) return;
  const uint8_t* grey = image->levels[0][0];
  const size_t stride = static_cast<size_t>(RowBytes(*image, bitsPerPixel));
  m_buffer.assign(static_cast<size_t>(bytes), 0);
  for (unsigned y = 0; y < image->height; ++y) {
    // Each row starts at its stride, so any padding byte stays 0, while the grey pointer runs
    // straight on because source rows are packed.
    uint8_t* out = m_buffer.data() + stride * y;
    for (unsigned x = 0; x < image->width; ++x) {
      const uint8_t g = *grey++;
      switch (bitsPerPixel) {
        case 8:
          *out++ = g;
          break;
        case 16: {
          // Grey g becomes 5-6-5 as g >> 3 for red and blue and g >> 2 for green: g = 128 gives 16
          // << 11 | 32 << 5 | 16 = 0x8410, stored low byte first.
          const unsigned word = ((g >> 3u) << 11u) | ((g >> 2u) << 5u) | (g >> 3u);
          *out++ = static_cast<uint8_t>(word & 0xFF);
          *out++ = static_cast<uint8_t>(word >> 8);
          break;
        }
        // Reached only for 24 and 32 bits, as Converts lets nothing else through.
        default:
          *out++ = g;
          *out++ = g;
          *out++ = g;
          if (bitsPerPixel == 32) *out++ = 255;
          break;
      }
    }
  }
}

void CBitmapPreviewButton::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  const RECT& rect = drawItem->rcItem;
  const CRawImage* image = CurrentImage();
  if (!image) {
    FillBlack(dc, rect);
    return;
  }
  CDC memory;
  memory.CreateCompatibleDC(dc);
  // The screen's bits a pixel: the buffer must be built for this depth, as CreateBitmap reads it
  // in that layout.
  const int depth = dc->GetDeviceCaps(BITSPIXEL);
  // The same record may have been refilled with another size.
  if (image != m_image || depth != m_depth || image->width != m_width || image->height != m_height ||
      m_buffer.empty())
    SetImage(image, depth);
  // Conversion can still give nothing, for example for a format that is not 8 bits a pixel, and
  // then the face is black.
  if (m_buffer.empty()) {
    FillBlack(dc, rect);
    return;
  }
  const int width = static_cast<int>(image->width), height = static_cast<int>(image->height);
  CBitmap bitmap;
  if (!bitmap.CreateBitmap(width, height, static_cast<UINT>(dc->GetDeviceCaps(PLANES)),
                           static_cast<UINT>(depth), m_buffer.data())) {
    Log_Printf("[%s::DrawItem] cannot create bitmap\n", m_style.name);
    // On failure the face is left undrawn; only the log line is written.
    return;
  }
  CBitmap* old = memory.SelectObject(&bitmap);
  dc->StretchBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &memory, 0, 0, width,
                 height, SRCCOPY);
  // The old bitmap goes back before `bitmap` is destroyed at the end of the scope, since a bitmap
  // still selected into a DC cannot be deleted.
  memory.SelectObject(old);
}
