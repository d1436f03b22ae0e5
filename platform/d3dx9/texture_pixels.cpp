/*
 * Copies a box of texels from one block of memory into a box of another, converting the format,
 * applying a color key and scaling. CopyPixels picks one of three paths. When formats and sizes
 * match and there is no key, it copies raw rows of bytes. When neither side is DXT, it streams one
 * destination row at a time through ResampleRows. Otherwise ReadBox decodes the whole source box
 * into float texels, Resample scales it and WriteBox re-encodes it, DXT blocks included. Callers
 * are expected to validate both boxes with CheckBox, CheckRect or CheckSourceBox before
 * CopyPixels, since the helpers do no bounds checks of their own.
 */
#include "platform/d3dx9/texture_pixels.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "platform/d3dx9/d3dx9tex.h"
#include "platform/d3dx9/dxt_encode.h"
#include "platform/d3dx9/texel_codes.h"

namespace d3dx {

namespace {

// Scratch texels beyond this count are refused rather than allocated.
constexpr uint64_t kMaxTexels = uint64_t(1) << 28;

// Extent of a box along each axis; Count is the number of texels in the box, computed in size_t.
struct Size3 {
  UINT w, h, d;
  size_t Count() const { return size_t(w) * h * d; }
};

// The box must be non-empty on every axis, or the unsigned subtraction wraps.
Size3 SizeOf(const D3DBOX& box) { return {box.Right - box.Left, box.Bottom - box.Top, box.Back - box.Front}; }

// Only called for DXT formats: a 4 x 4 block takes 8 bytes in DXT1 and 16 in DXT3 and DXT5.
size_t BlockBytes(ImageFormat format) { return format == IMG_DXT1 ? 8 : 16; }

// Bytes from the start of a row to texel (or block) column x.
size_t ColumnOffset(ImageFormat format, UINT x) {
  // For DXT, x is rounded down to its block: in DXT1, x = 9 gives 2 * 8 = 16 bytes. For a 16-bit
  // format, x = 3 gives 6 bytes.
  return Image_IsDXT(format) ? size_t(x / 4) * BlockBytes(format) : size_t(x) * Image_GetBitsPerPixel(format) / 8;
}

// Returns the box as float texels, slice by slice and row by row, with index (z * h + y) * w + x
// relative to the box corner.
std::vector<Texel> ReadBox(const PixelMemory& src, const D3DBOX& box, Channels channels) {
  const Size3 size = SizeOf(box);
  std::vector<Texel> texels(size.Count());
  for (UINT z = 0; z < size.d; ++z) {
    const uint8_t* slice = src.bits + size_t(box.Front + z) * src.slicePitch;
    Texel* out = texels.data() + size_t(z) * size.w * size.h;
    if (!Image_IsDXT(src.format)) {
      for (UINT y = 0; y < size.h; ++y)
        ReadTexels(src.format, slice + size_t(box.Top + y) * src.rowPitch + ColumnOffset(src.format, box.Left),
                         size.w, out + size_t(y) * size.w, channels);
      continue;
    }
    // DXT can only be decoded a whole block at a time. Every block the box touches is decoded, and
    // only its texels inside the box are kept. With Left = 2 and Right = 6, block columns 0 and 1
    // are decoded, and texels 2 to 5 are kept.
    Texel block[16];
    for (UINT by = box.Top / 4; by <= (box.Bottom - 1) / 4; ++by)
      for (UINT bx = box.Left / 4; bx <= (box.Right - 1) / 4; ++bx) {
        DecodeBlock(src.format, slice + size_t(by) * src.rowPitch + ColumnOffset(src.format, bx * 4), block);
        for (UINT k = 0; k < 16; ++k) {
          // k runs through the block in row order: k = 5 is column 1, row 1 of the block.
          const UINT x = bx * 4 + k % 4, y = by * 4 + k / 4;
          if (x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom)
            out[size_t(y - box.Top) * size.w + (x - box.Left)] = block[k];
        }
      }
  }
  return texels;
}

// A key of 0 means no keying. Otherwise only an exact ARGB match is replaced by transparent black,
// so near colors survive the conversion.
void ApplyColorKey(std::vector<Texel>& texels, D3DCOLOR key) {
  if (key == 0) return;
  for (Texel& t : texels)
    if (ToArgb(t) == key) t = {0, 0, 0, 0};
}

// Source span [first, last) of each destination index along one axis.
struct Span {
  UINT first, last;
};

// Point: each destination index takes the source texel under its center, (2i + 1) * from / (2 *
// to). From 4 to 2, that gives texels 1 and 3. Box: the span covers every source texel the
// destination cell overlaps. From 4 to 2, that gives [0,2) and [2,4); from 3 to 2, it gives [0,2)
// and [1,3). When enlarging, each span is widened to at least one texel.
std::vector<Span> Spans(UINT from, UINT to, Filter filter) {
  std::vector<Span> spans(to);
  for (UINT i = 0; i < to; ++i) {
    if (filter == Filter::kPoint) {
      const UINT s = UINT((uint64_t(2 * i + 1) * from) / (uint64_t(2) * to));
      spans[i] = {s, s + 1};
    } else {
      const UINT first = UINT(uint64_t(i) * from / to);
      const UINT last = UINT((uint64_t(i + 1) * from + to - 1) / to);
      spans[i] = {first, last > first ? last : first + 1};
    }
  }
  return spans;
}

// The whole box in memory, as needed for DXT. The same size returns the input unchanged for any
// filter.
std::vector<Texel> Resample(std::vector<Texel> in, Size3 from, Size3 to, Filter filter) {
  if (from.w == to.w && from.h == to.h && from.d == to.d) return in;
  std::vector<Texel> out(to.Count());
  // No filter: the source is cropped or padded with transparent black, aligned at the origin, and
  // never scaled.
  if (filter == Filter::kNone) {
    for (UINT z = 0; z < to.d; ++z)
      for (UINT y = 0; y < to.h; ++y)
        for (UINT x = 0; x < to.w; ++x)
          out[(size_t(z) * to.h + y) * to.w + x] = x < from.w && y < from.h && z < from.d
                                                       ? in[(size_t(z) * from.h + y) * from.w + x]
                                                       : Texel{0, 0, 0, 0};
    return out;
  }
  const std::vector<Span> xs = Spans(from.w, to.w, filter), ys = Spans(from.h, to.h, filter),
                          zs = Spans(from.d, to.d, filter);
  for (UINT z = 0; z < to.d; ++z)
    for (UINT y = 0; y < to.h; ++y)
      for (UINT x = 0; x < to.w; ++x) {
        double r = 0, g = 0, b = 0, a = 0, n = 0;
        for (UINT sz = zs[z].first; sz < zs[z].last; ++sz)
          for (UINT sy = ys[y].first; sy < ys[y].last; ++sy)
            for (UINT sx = xs[x].first; sx < xs[x].last; ++sx) {
              const Texel& t = in[(size_t(sz) * from.h + sy) * from.w + sx];
              r += t.r, g += t.g, b += t.b, a += t.a, ++n;
            }
        // n is the product of the three span lengths and is never zero, because Spans gives each
        // span at least one texel.
        out[(size_t(z) * to.h + y) * to.w + x] = {float(r / n), float(g / n), float(b / n), float(a / n)};
      }
  return out;
}

// Box and point filters (and copies of the same size) between formats
// other than DXT, a destination row at a time: the same sums as Resample,
// with one source row in memory instead of the whole box.
void ResampleRows(const PixelMemory& dst, const D3DBOX& dstBox, const PixelMemory& src, const D3DBOX& srcBox,
                  Filter filter, D3DCOLOR colorKey, Channels channels) {
  const Size3 from = SizeOf(srcBox), to = SizeOf(dstBox);
  // CopyPixels only sends kNone here for boxes of equal size. There, box spans of equal length
  // cover exactly one texel each.
  const Filter spans = filter == Filter::kNone ? Filter::kBox : filter;  // equal sizes: one texel each
  const std::vector<Span> xs = Spans(from.w, to.w, spans), ys = Spans(from.h, to.h, spans),
                          zs = Spans(from.d, to.d, spans);
  const bool sameSize = from.w == to.w && from.h == to.h && from.d == to.d;
  std::vector<Texel> row(from.w), out(to.w);
  // Four running sums (r, g, b, a) per destination column, cleared for each destination row.
  std::vector<double> sums(size_t(to.w) * 4);
  for (UINT z = 0; z < to.d; ++z) {
    uint8_t* slice = dst.bits + size_t(dstBox.Front + z) * dst.slicePitch;
    for (UINT y = 0; y < to.h; ++y) {
      uint8_t* target = slice + size_t(dstBox.Top + y) * dst.rowPitch + ColumnOffset(dst.format, dstBox.Left);
      if (sameSize) {
        const uint8_t* source = src.bits + size_t(srcBox.Front + z) * src.slicePitch +
                                size_t(srcBox.Top + y) * src.rowPitch + ColumnOffset(src.format, srcBox.Left);
        // A keyless row is first offered to the direct converter. Only when ConvertTexels reports
        // failure is the row read as floats and written back.
        if (colorKey == 0 && ConvertTexels(src.format, source, dst.format, target, to.w)) continue;
        ReadTexels(src.format, source, from.w, row.data(), channels);
        ApplyColorKey(row, colorKey);
        WriteTexels(dst.format, target, to.w, row.data(), channels);
        continue;
      }
      std::fill(sums.begin(), sums.end(), 0);
      for (UINT sz = zs[z].first; sz < zs[z].last; ++sz) {
        const uint8_t* from_slice = src.bits + size_t(srcBox.Front + sz) * src.slicePitch;
        for (UINT sy = ys[y].first; sy < ys[y].last; ++sy) {
          // Each source row in the span is read once and folded into every destination column that
          // covers it. This gives the same average as Resample without keeping the source box.
          ReadTexels(src.format,
                     from_slice + size_t(srcBox.Top + sy) * src.rowPitch + ColumnOffset(src.format, srcBox.Left),
                     from.w, row.data(), channels);
          ApplyColorKey(row, colorKey);
          for (UINT x = 0; x < to.w; ++x) {
            double* sum = &sums[size_t(x) * 4];
            for (UINT sx = xs[x].first; sx < xs[x].last; ++sx) {
              const Texel& t = row[sx];
              sum[0] += t.r, sum[1] += t.g, sum[2] += t.b, sum[3] += t.a;
            }
          }
        }
      }
      // The texel count per column is the slices times rows of the span, times the column's span
      // length.
      const double rows = double(zs[z].last - zs[z].first) * (ys[y].last - ys[y].first);
      for (UINT x = 0; x < to.w; ++x) {
        const double n = rows * (xs[x].last - xs[x].first);
        const double* sum = &sums[size_t(x) * 4];
        out[x] = {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n), float(sum[3] / n)};
      }
      WriteTexels(dst.format, target, to.w, out.data(), channels);
    }
  }
}

// width and height are the whole destination surface. DXT blocks at its right and bottom edge
// reach past it.
void WriteBox(const PixelMemory& dst, UINT width, UINT height, const D3DBOX& box,
              const std::vector<Texel>& texels, Channels channels) {
  const Size3 size = SizeOf(box);
  for (UINT z = 0; z < size.d; ++z) {
    uint8_t* slice = dst.bits + size_t(box.Front + z) * dst.slicePitch;
    const Texel* in = texels.data() + size_t(z) * size.w * size.h;
    if (!Image_IsDXT(dst.format)) {
      for (UINT y = 0; y < size.h; ++y)
        WriteTexels(dst.format, slice + size_t(box.Top + y) * dst.rowPitch + ColumnOffset(dst.format, box.Left),
                    size.w, in + size_t(y) * size.w, channels);
      continue;
    }
    // Texels of a block outside the box keep their old value; those outside
    // the surface repeat the nearest edge texel so they do not widen the fit.
    Texel old[16], block[16];
    for (UINT by = box.Top / 4; by <= (box.Bottom - 1) / 4; ++by)
      for (UINT bx = box.Left / 4; bx <= (box.Right - 1) / 4; ++bx) {
        uint8_t* target = slice + size_t(by) * dst.rowPitch + ColumnOffset(dst.format, bx * 4);
        // Blocks are re-encoded whole, so the current contents are decoded first to keep texels
        // outside the box.
        DecodeBlock(dst.format, target, old);
        for (UINT k = 0; k < 16; ++k) {
          UINT x = bx * 4 + k % 4, y = by * 4 + k / 4;
          // Example: with width = 6, block column 1 covers x = 4 to 7. Columns 6 and 7 read the
          // texel at x = 5.
          if (x >= width) x = width - 1;
          if (y >= height) y = height - 1;
          if (x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom)
            block[k] = in[size_t(y - box.Top) * size.w + (x - box.Left)];
          else
            block[k] = old[(y - by * 4) * 4 + (x - bx * 4)];
        }
        // The edited block is re-encoded in place, so a box that covers only part of a block also
        // changes the encoding of its untouched texels.
        EncodeDXTBlock(dst.format, block, target);
      }
  }
}

// Same format and size: rows of bytes (rows of whole blocks for DXT, which
// must then start on block edges in both and end on them or on the
// destination's edge).
bool CanCopyBytes(const PixelMemory& dst, UINT width, UINT height, const D3DBOX& dstBox, const PixelMemory& src,
                  const D3DBOX& srcBox) {
  const Size3 a = SizeOf(dstBox), b = SizeOf(srcBox);
  if (dst.format != src.format || a.w != b.w || a.h != b.h || a.d != b.d) return false;
  if (!Image_IsDXT(dst.format)) return true;
  // A partial last block is only allowed when the box reaches the destination's right or bottom
  // edge. There, the block's extra texels lie outside the surface.
  return dstBox.Left % 4 == 0 && dstBox.Top % 4 == 0 && srcBox.Left % 4 == 0 && srcBox.Top % 4 == 0 &&
         (a.w % 4 == 0 || dstBox.Right == width) && (a.h % 4 == 0 || dstBox.Bottom == height);
}

void CopyBytes(const PixelMemory& dst, const D3DBOX& dstBox, const PixelMemory& src, const D3DBOX& srcBox) {
  const Size3 size = SizeOf(dstBox);
  const bool dxt = Image_IsDXT(dst.format);
  // Bytes per copied row: whole blocks for DXT, rounded up, so a width of 6 in DXT1 copies 2 * 8 =
  // 16 bytes.
  const size_t rowBytes = dxt ? size_t((size.w + 3) / 4) * BlockBytes(dst.format)
                              : size_t(size.w) * Image_GetBitsPerPixel(dst.format) / 8;
  // For DXT, a copied row is one row of blocks, so the row pitch steps four texel rows.
  const UINT rows = dxt ? (size.h + 3) / 4 : size.h;
  const UINT unit = dxt ? 4 : 1;
  for (UINT z = 0; z < size.d; ++z) {
    // Top is a multiple of 4 for DXT (checked by CanCopyBytes), so Top / 4 is its block row.
    uint8_t* to = dst.bits + size_t(dstBox.Front + z) * dst.slicePitch + size_t(dstBox.Top / unit) * dst.rowPitch +
                  ColumnOffset(dst.format, dstBox.Left);
    const uint8_t* from = src.bits + size_t(srcBox.Front + z) * src.slicePitch +
                          size_t(srcBox.Top / unit) * src.rowPitch + ColumnOffset(src.format, srcBox.Left);
    for (UINT r = 0; r < rows; ++r) std::memcpy(to + r * dst.rowPitch, from + r * src.rowPitch, rowBytes);
  }
}

}  // namespace

// Each format listed here has a matching image-core code. Any other format gives IMG_NONE.
ImageFormat ToImageFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8: return IMG_R8G8B8;
    case D3DFMT_A8R8G8B8: return IMG_A8R8G8B8;
    case D3DFMT_X8R8G8B8: return IMG_X8R8G8B8;
    case D3DFMT_A8B8G8R8: return IMG_A8B8G8R8;
    case D3DFMT_X8B8G8R8: return IMG_X8B8G8R8;
    case D3DFMT_R5G6B5: return IMG_R5G6B5;
    case D3DFMT_X1R5G5B5: return IMG_X1R5G5B5;
    case D3DFMT_A1R5G5B5: return IMG_A1R5G5B5;
    case D3DFMT_A4R4G4B4: return IMG_A4R4G4B4;
    case D3DFMT_X4R4G4B4: return IMG_X4R4G4B4;
    case D3DFMT_A8: return IMG_A8;
    case D3DFMT_L8: return IMG_L8;
    case D3DFMT_A8L8: return IMG_A8L8;
    case D3DFMT_A4L4: return IMG_A4L4;
    case D3DFMT_DXT1: return IMG_DXT1;
    case D3DFMT_DXT3: return IMG_DXT3;
    case D3DFMT_DXT5: return IMG_DXT5;
    case D3DFMT_V8U8: return IMG_V8U8;
    case D3DFMT_L6V5U5: return IMG_L6V5U5;
    case D3DFMT_X8L8V8U8: return IMG_X8L8V8U8;
    case D3DFMT_Q8W8V8U8: return IMG_Q8W8V8U8;
    case D3DFMT_CxV8U8: return IMG_CxV8U8;
    default: return IMG_NONE;
  }
}

bool ParseFilter(DWORD filter, Filter* out) {
  // D3DX_DEFAULT counts as triangle. Otherwise only the low 16 bits choose the filter, so higher
  // flag bits do not make it unknown. Linear, triangle and box all become the box average.
  switch (filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : filter & 0xFFFF) {
    case D3DX_FILTER_NONE: *out = Filter::kNone; return true;
    case D3DX_FILTER_POINT: *out = Filter::kPoint; return true;
    case D3DX_FILTER_LINEAR:
    case D3DX_FILTER_TRIANGLE:
    case D3DX_FILTER_BOX: *out = Filter::kBox; return true;
    default: return false;
  }
}

// With no box, the whole resource is used, and it fails only when a dimension is zero. A given box
// is copied to out even when it is rejected.
bool CheckBox(const D3DBOX* box, UINT width, UINT height, UINT depth, D3DBOX* out) {
  if (!box) {
    *out = {0, 0, width, height, 0, depth};
    return width > 0 && height > 0 && depth > 0;
  }
  *out = *box;
  return box->Left < box->Right && box->Top < box->Bottom && box->Front < box->Back && box->Right <= width &&
         box->Bottom <= height && box->Back <= depth;
}

bool CheckRect(const RECT* rect, UINT width, UINT height, D3DBOX* out) {
  if (!rect) return CheckBox(nullptr, width, height, 1, out);
  // Negative coordinates are rejected here, before the cast to UINT would turn them into large
  // values.
  if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top) return false;
  const D3DBOX box = {UINT(rect->left), UINT(rect->top), UINT(rect->right), UINT(rect->bottom), 0, 1};
  return CheckBox(&box, width, height, 1, out);
}

bool CheckSourceBox(const D3DBOX& box, ImageFormat format, size_t rowPitch, size_t slicePitch) {
  if (box.Left >= box.Right || box.Top >= box.Bottom || box.Front >= box.Back) return false;
  const bool dxt = Image_IsDXT(format);
  // Bytes up to the box's right edge. For A8R8G8B8 with Right = 10, that is 40. For DXT1 with
  // Right = 10, it is 3 blocks, or 24.
  const uint64_t rowBytes = dxt ? (uint64_t(box.Right) + 3) / 4 * BlockBytes(format)
                                : uint64_t(box.Right) * Image_GetBitsPerPixel(format) / 8;
  if (rowBytes > rowPitch) return false;
  const uint64_t rows = dxt ? (uint64_t(box.Bottom) + 3) / 4 : box.Bottom;
  // A single slice needs no slice pitch. Otherwise the rows up to Bottom must fit in one slice:
  // for DXT with Bottom = 10, that is 3 block rows.
  return box.Back <= 1 || rows * rowPitch <= slicePitch;
}

HRESULT CopyPixels(const PixelMemory& dst, UINT width, UINT height, const D3DBOX& dstBox, const PixelMemory& src,
                   const D3DBOX& srcBox, Filter filter, D3DCOLOR colorKey) {
  if (colorKey == 0 && CanCopyBytes(dst, width, height, dstBox, src, srcBox)) {
    CopyBytes(dst, dstBox, src, srcBox);
    return S_OK;
  }
  const Size3 from = SizeOf(srcBox), to = SizeOf(dstBox);
  // Both boxes must be non-empty, since the depth is a divisor. The limit is compared per slice,
  // which keeps the product within 64 bits.
  if (uint64_t(from.w) * from.h > kMaxTexels / from.d || uint64_t(to.w) * to.h > kMaxTexels / to.d)
    return E_OUTOFMEMORY;
  const Channels channels = ChannelsOf(src.format, dst.format);
  try {
    const bool sameSize = from.w == to.w && from.h == to.h && from.d == to.d;
    // Streaming rows works for formats other than DXT, except for kNone between different sizes.
    // That case is handled by Resample's crop or pad.
    if (!Image_IsDXT(src.format) && !Image_IsDXT(dst.format) && (filter != Filter::kNone || sameSize)) {
      ResampleRows(dst, dstBox, src, srcBox, filter, colorKey, channels);
      return S_OK;
    }
    std::vector<Texel> texels = ReadBox(src, srcBox, channels);
    ApplyColorKey(texels, colorKey);
    // The texel vector is moved in. When the size is unchanged, Resample hands the same storage
    // back.
    texels = Resample(std::move(texels), from, to, filter);
    WriteBox(dst, width, height, dstBox, texels, channels);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace d3dx
