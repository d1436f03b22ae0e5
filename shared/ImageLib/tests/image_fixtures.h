// Image files made in memory for the loader tests: a little-endian byte
// writer, the headers of the simple formats, and PNG and JPEG files written
// with libpng and libjpeg.
#pragma once

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shared/ImageLib/image_lib.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

struct ByteWriter {
  Bytes bytes;
  ByteWriter& U8(unsigned v) {
    bytes.push_back(uint8_t(v));
    return *this;
  }
  ByteWriter& U16(unsigned v) { return U8(v).U8(v >> 8); }
  ByteWriter& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  ByteWriter& Raw(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  ByteWriter& Text(const char* s) {
    bytes.insert(bytes.end(), s, s + std::strlen(s));
    return *this;
  }
  ByteWriter& Zeros(size_t n) {
    bytes.resize(bytes.size() + n, 0);
    return *this;
  }
};

inline std::unique_ptr<CRawImage> Load(const Bytes& file) {
  CMemoryImageSource source(file.data(), file.size());
  return std::unique_ptr<CRawImage>(CImageLib::Load(source));
}

inline Bytes Level(const CRawImage& image, unsigned face = 0, unsigned level = 0) {
  return Bytes(image.levels[face][level], image.levels[face][level] + image.GetLevelSize(level));
}

// Pixels 0, 1, 2, ... (mod 256), `count` bytes.
inline Bytes Ramp(size_t count, unsigned start = 0) {
  Bytes b(count);
  for (size_t i = 0; i < count; ++i) b[i] = uint8_t(start + i * 7);
  return b;
}

// Type-2 TGA; `topFirst` rows are stored bottom-up unless the descriptor has
// the top-left bit (0x20).
inline Bytes Tga(unsigned width, unsigned height, unsigned bits, unsigned descriptor, const Bytes& topFirst) {
  ByteWriter w;
  w.U8(0).U8(0).U8(2).Zeros(5).U16(0).U16(0).U16(width).U16(height).U8(bits).U8(descriptor);
  size_t row = topFirst.size() / (height ? height : 1);
  if (descriptor & 0x20 || height == 0) return w.Raw(topFirst).bytes;
  for (unsigned y = height; y-- > 0;)
    w.bytes.insert(w.bytes.end(), topFirst.begin() + y * row, topFirst.begin() + (y + 1) * row);
  return w.bytes;
}

struct DdsHeader {
  uint32_t flags = 0x1007;  // caps, height, width, pixel format
  uint32_t width = 4, height = 4, pitchOrLinearSize = 0, depth = 0, mipCount = 0;
  uint32_t pfFlags = 0x41, fourCC = 0, bits = 32;
  uint32_t r = 0xFF0000, g = 0xFF00, b = 0xFF, a = 0xFF000000;
  uint32_t caps = 0x1000, caps2 = 0;
};

inline Bytes Dds(const DdsHeader& h, const Bytes& data) {
  ByteWriter w;
  w.Text("DDS ").U32(124).U32(h.flags).U32(h.height).U32(h.width).U32(h.pitchOrLinearSize).U32(h.depth);
  w.U32(h.mipCount).Zeros(44).U32(32).U32(h.pfFlags).U32(h.fourCC).U32(h.bits);
  w.U32(h.r).U32(h.g).U32(h.b).U32(h.a).U32(h.caps).U32(h.caps2).Zeros(12);
  return w.Raw(data).bytes;
}

inline uint32_t FourCC(const char* s) {
  return uint32_t(s[0]) | s[1] << 8 | s[2] << 16 | uint32_t(s[3]) << 24;
}

struct TmapLevel {
  uint32_t width, height;
  Bytes pixels;
};

// Records with offsets counted from the start of the file.
inline Bytes Tmap(const std::vector<TmapLevel>& levels) {
  ByteWriter w;
  w.Text("TMAP").U32(0).U32(uint32_t(levels.size()));
  uint32_t offset = uint32_t(12 + 12 * levels.size());
  for (const TmapLevel& l : levels) {
    w.U32(l.width).U32(l.height).U32(offset);
    offset += uint32_t(l.pixels.size());
  }
  for (const TmapLevel& l : levels) w.Raw(l.pixels);
  return w.bytes;
}

// The DXT container with one size word per level.
inline Bytes Container(uint32_t kind, uint32_t width, uint32_t height, const std::vector<Bytes>& levels) {
  ByteWriter w;
  w.U32(0xBCDAAF01).U32(kind).U32(width).U32(height);
  for (const Bytes& l : levels) w.U32(0).U32(uint32_t(l.size())).Raw(l);
  return w.bytes;
}

struct PngSpec {
  unsigned width = 2, height = 2;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  Bytes rows;         // packed as the file stores them, top row first
  Bytes palette;      // R, G, B triples
  Bytes trnsAlpha;    // palette alphas
  int trnsGrey = -1;  // grey key
};

inline PngSpec Spec(unsigned width, unsigned height, int colorType, int bitDepth, const Bytes& rows,
                    const Bytes& palette = {}, const Bytes& trnsAlpha = {}) {
  PngSpec s;
  s.width = width, s.height = height, s.colorType = colorType, s.bitDepth = bitDepth;
  s.rows = rows, s.palette = palette, s.trnsAlpha = trnsAlpha;
  return s;
}

inline void PngWriteToVector(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

inline Bytes Png(const PngSpec& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngWriteToVector, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty())
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(s.palette.data()), int(s.palette.size() / 3));
  png_color_16 key = {};
  if (s.trnsGrey >= 0) key.gray = png_uint_16(s.trnsGrey);
  if (!s.trnsAlpha.empty() || s.trnsGrey >= 0)
    png_set_tRNS(png, info, s.trnsAlpha.empty() ? nullptr : s.trnsAlpha.data(), int(s.trnsAlpha.size()),
                 s.trnsGrey >= 0 ? &key : nullptr);
  png_write_info(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows(s.height);
  Bytes copy = s.rows;
  copy.resize(rowBytes * s.height);
  for (unsigned y = 0; y < s.height; ++y) rows[y] = copy.data() + y * rowBytes;
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// JFIF JPEG at quality 90 from R, G, B (or grey, or C, M, Y, K) pixels.
inline Bytes Jpeg(unsigned width, unsigned height, int components, const Bytes& pixels,
                  bool progressive = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  c.write_JFIF_header = TRUE;  // also for CMYK, so that the loader sees it
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < height) {
    JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(c.next_scanline) * width * components;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// Decodes a JPEG straight with libjpeg into R, G, B (or grey) bytes.
inline Bytes DecodeJpegDirect(const Bytes& file) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), file.size());
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  size_t stride = size_t(d.output_width) * d.output_components;
  Bytes out(stride * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.data() + d.output_scanline * stride;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

// The whole marker segment at the first `FF code`; empty when there is none.
inline Bytes JpegSegment(const Bytes& file, uint8_t code) {
  for (size_t i = 2; i + 3 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == code) {
      const size_t end = i + 2 + ((size_t(file[i + 2]) << 8) | file[i + 3]);
      return Bytes(file.begin() + i, file.begin() + std::min(end, file.size()));
    }
  return {};
}

// A JPEG whose frame header claims `width` x `height`, cut `scanBytes` into
// its scan data, then followed by `tail` (a marker, or nothing).
inline Bytes CutJpeg(unsigned width, unsigned height, int components, size_t scanBytes = 16,
                     const Bytes& tail = {}) {
  Bytes file = Jpeg(16, 16, components, Ramp(16 * 16 * size_t(components)));
  for (size_t i = 2; i + 8 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      file[i + 5] = uint8_t(height >> 8), file[i + 6] = uint8_t(height);
      file[i + 7] = uint8_t(width >> 8), file[i + 8] = uint8_t(width);
      break;
    }
  for (size_t i = 2; i + 3 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == 0xDA) {
      const size_t scan = i + 2 + ((size_t(file[i + 2]) << 8) | file[i + 3]);
      file.resize(std::min(file.size(), scan + scanBytes));
      break;
    }
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

// Tiny files whose headers claim images near the size bound (also fuzz seeds).
struct NamedFile {
  const char* name;
  Bytes file;
};
inline std::vector<NamedFile> HostileFiles() {
  ByteWriter dxt5;  // level 0 says it holds no bytes
  dxt5.Raw(Container(4, 32764, 32764, {})).U32(0).U32(0);
  ByteWriter dxt3;  // level 0 holds 3 bytes
  dxt3.Raw(Container(3, 26376, 16136, {})).U32(0).U32(3).Raw({1, 2, 3});
  const Bytes grey = Jpeg(16, 16, 1, Ramp(16 * 16));
  return {
      {"hostile-container-dxt5", dxt5.bytes},
      {"hostile-container-dxt3", dxt3.bytes},
      {"hostile-jpeg-grey-cut", CutJpeg(32768, 32768, 1)},
      {"hostile-jpeg-colour-cut", CutJpeg(18918, 18918, 3)},
      // Scans that stop early, followed by a marker.
      {"hostile-jpeg-grey-end", CutJpeg(32768, 32768, 1, 16, {0xFF, 0xD9})},
      {"hostile-jpeg-colour-end", CutJpeg(18918, 18918, 3, 16, {0xFF, 0xD9})},
      {"hostile-jpeg-scan-dht", CutJpeg(32768, 32768, 1, 38, JpegSegment(grey, 0xC4))},
      {"hostile-jpeg-scan-sof", CutJpeg(32768, 32768, 1, 38, JpegSegment(grey, 0xC0))},
  };
}

}  // namespace fixtures
