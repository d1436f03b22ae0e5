// Sample textures: "white.png", a checker TGA, a DXT1 DDS and a PNG with
// alpha, all small and made from fixed patterns.
#include <png.h>

#include <stdexcept>

#include "sample_data.h"

namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// 8-bit RGB or RGBA rows, top row first.
std::vector<uint8_t> Png(uint32_t width, uint32_t height, bool alpha, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("make_sample_data: PNG encoding failed");
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t row = size_t(width) * (alpha ? 4 : 3);
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels.data() + y * row));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> WhitePng() { return Png(4, 4, false, std::vector<uint8_t>(4 * 4 * 3, 0xFF)); }

// Leaves: a green disc, opaque inside and transparent outside.
std::vector<uint8_t> LeavesPng() {
  const int size = 16;
  std::vector<uint8_t> pixels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int dx = 2 * x - size + 1, dy = 2 * y - size + 1;
      const bool inside = dx * dx + dy * dy <= size * size;
      pixels.insert(pixels.end(), {40, static_cast<uint8_t>(120 + 8 * (x % 8)), 30, inside ? uint8_t(255) : uint8_t(0)});
    }
  return Png(size, size, true, pixels);
}

// 16 x 16 24-bit uncompressed TGA, 4-texel cells, top-left origin.
std::vector<uint8_t> CheckerTga() {
  const int size = 16;
  std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutU16(out, size);
  PutU16(out, size);
  out.push_back(24);
  out.push_back(0x20);  // top-left origin
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool light = ((x / 4) + (y / 4)) % 2 == 0;
      out.insert(out.end(), {light ? uint8_t(220) : uint8_t(40), light ? uint8_t(220) : uint8_t(40),
                             light ? uint8_t(220) : uint8_t(90)});  // blue, green, red
    }
  return out;
}

// 16 x 16 DXT1 without mips: 4 x 4 blocks, two colours each, a stone-like
// pattern of grey shades.
std::vector<uint8_t> StoneDds() {
  const uint32_t size = 16;
  std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
  PutU32(out, 124);
  PutU32(out, 0x1 | 0x2 | 0x4 | 0x1000);  // caps, height, width, pixel format
  PutU32(out, size);
  PutU32(out, size);
  PutU32(out, 0);  // pitch
  PutU32(out, 0);  // depth
  PutU32(out, 0);  // mip count
  for (int i = 0; i < 11; ++i) PutU32(out, 0);
  PutU32(out, 32);   // pixel format size
  PutU32(out, 0x4);  // FourCC
  out.insert(out.end(), {'D', 'X', 'T', '1'});
  for (int i = 0; i < 5; ++i) PutU32(out, 0);
  PutU32(out, 0x1000);  // caps: texture
  for (int i = 0; i < 4; ++i) PutU32(out, 0);
  for (uint32_t b = 0; b < (size / 4) * (size / 4); ++b) {
    const uint32_t grey = 10 + 3 * (b % 5);
    PutU16(out, (grey << 11) | (2 * grey << 5) | grey);
    PutU16(out, ((grey - 6) << 11) | (2 * (grey - 6) << 5) | (grey - 6));
    PutU32(out, 0x1B1B4E4Eu ^ (b * 0x01010101u));
  }
  return out;
}

}  // namespace

std::vector<SampleFile> SampleTextures() {
  return {{"white.png", WhitePng()},
          {"textures/checker.tga", CheckerTga()},
          {"textures/stone.dds", StoneDds()},
          {"textures/leaves.png", LeavesPng()}};
}
