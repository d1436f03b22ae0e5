#include "editorhost/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "shared/ImageLib/image_palette.h"
#include "shared/ImageLib/raw_image.h"

namespace editorhost {

namespace {

// One context serves as both libpng's error pointer and its io pointer, so the error and write
// callbacks share it.
struct WriteContext {
  std::jmp_buf jump;
  char message[256] = {};
  std::vector<uint8_t>* out = nullptr;
};

void OnError(png_structp png, png_const_charp message) {
  auto* c = static_cast<WriteContext*>(png_get_error_ptr(png));
  // The message is copied into the context, cut to 255 characters, because the longjmp leaves
  // libpng before EncodePng reads it.
  std::snprintf(c->message, sizeof c->message, "%s", message ? message : "");
  std::longjmp(c->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, size_t count) {
  // Appends only; EncodePng clears `out` before writing, so the vector ends up holding just this
  // image.
  static_cast<WriteContext*>(png_get_io_ptr(png))->out->insert(
      static_cast<WriteContext*>(png_get_io_ptr(png))->out->end(), data, data + count);
}

void OnFlush(png_structp) {}

struct PngShape {
  unsigned width, height;
  int colourType;
  const png_color* palette;
  int paletteCount;
  png_bytepp rows;
};

// The frames between this setjmp and libpng's longjmp hold nothing that
// needs destroying.
bool Write(png_structp png, png_infop info, WriteContext* c, const PngShape& shape) {
  // setjmp returns nonzero only when OnError jumps back here; that path reports failure.
  if (setjmp(c->jump)) return false;
  png_set_write_fn(png, c, OnWrite, OnFlush);
  png_set_IHDR(png, info, shape.width, shape.height, 8, shape.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A PLTE chunk is written only for the paletted L8 case.
  if (shape.palette) png_set_PLTE(png, info, shape.palette, shape.paletteCount);
  png_write_info(png, info);
  png_write_image(png, shape.rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

bool EncodePng(const CRawImage& image, const CImagePalette* palette, std::vector<uint8_t>* out, std::string* error) {
  const uint8_t* pixels = image.levels[0][0];
  if (!pixels || image.width == 0 || image.height == 0 || image.cube || image.depth > 1)
    return *error = "not a 2D image", false;
  int colourType;
  unsigned channels;
  switch (image.format) {
    case IMG_L8:
      colourType = palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
      channels = 1;
      break;
    case IMG_R8G8B8:
      colourType = PNG_COLOR_TYPE_RGB;
      channels = 3;
      break;
    case IMG_A8R8G8B8:
      colourType = PNG_COLOR_TYPE_RGB_ALPHA;
      channels = 4;
      break;
    default:
      return *error = "image format " + std::to_string(image.format) + " cannot be saved", false;
  }
  std::vector<png_color> entries;
  if (palette) {
    if (image.format != IMG_L8) return *error = "a palette needs an L8 image", false;
    // Entries lie bits/8 bytes apart, and only their first three bytes are taken, as R, G, B. A
    // 32-bit palette has a 4-byte stride, and anything under 24 bits is refused.
    const unsigned entryBytes = palette->bits / 8u;
    if (palette->count == 0 || palette->count > 256 || entryBytes < 3 || !palette->entries)
      return *error = "palette of " + std::to_string(palette->count) + " entries cannot be saved", false;
    for (unsigned i = 0; i < palette->count; ++i) {
      const uint8_t* e = palette->entries + static_cast<size_t>(i) * entryBytes;
      entries.push_back({e[0], e[1], e[2]});
    }
  }
  // Rows in PNG order: the image's B, G, R bytes become R, G, B.
  const size_t rowBytes = static_cast<size_t>(image.width) * channels;
  // Rows are read as packed, each width times channels bytes, so a 3x2 RGB image takes 18 bytes.
  std::vector<uint8_t> data(pixels, pixels + rowBytes * image.height);
  if (channels > 1)
    for (size_t i = 0; i + 2 < data.size(); i += channels) std::swap(data[i], data[i + 2]);
  std::vector<png_bytep> rows(image.height);
  for (unsigned y = 0; y < image.height; ++y) rows[y] = data.data() + y * rowBytes;

  WriteContext context;
  context.out = out;
  // The vector is cleared before libpng starts; on failure it may hold part of a stream.
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    // This frees the write struct when only the info struct could not be made.
    png_destroy_write_struct(&png, nullptr);
    return *error = "libpng cannot start", false;
  }
  const PngShape shape = {image.width,
                          image.height,
                          colourType,
                          entries.empty() ? nullptr : entries.data(),
                          static_cast<int>(entries.size()),
                          rows.data()};
  // `data`, `rows` and `entries` live until after Write, and libpng reads the pixels and palette
  // from them.
  const bool ok = Write(png, info, &context, shape);
  // The structs are destroyed on both outcomes, after Write has returned, so no cleanup runs in
  // the frames that the longjmp skips.
  png_destroy_write_struct(&png, &info);
  if (!ok) return *error = std::string("libpng: ") + context.message, false;
  return true;
}

}  // namespace editorhost
