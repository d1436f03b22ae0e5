/*
 * Encodes an 8-bit greyscale image into PNG bytes in memory with libpng. Bad input or an encoder
 * error becomes a non-fatal GoogleTest failure, and the result is then an empty string. GreyPng
 * copies the pixels and points one row pointer at each row of the copy. It then makes libpng's
 * write and info structs and hands them to Encode, whose write callback appends each chunk of
 * output to the result string. The file writers encode first and write only when bytes came back.
 */
#include "testkit/grey_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>

#include "testkit/testkit.h"

namespace testkit {

namespace {

// libpng calls this for each piece of output; the io pointer is the std::string that Encode gave
// to png_set_write_fn.
void Append(png_structp png, png_bytep data, size_t count) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
}

// Output goes to memory, so a flush has nothing to do, but libpng still takes a flush callback.
void Flush(png_structp) {}

// The frames between this setjmp and libpng's longjmp hold nothing that
// needs destroying.
bool Encode(png_structp png, png_infop info, unsigned width, unsigned height, png_bytepp rows, std::string* out) {
  // On a libpng error, control comes back here with a nonzero value and Encode returns false; the
  // caller still destroys both structs.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, Append, Flush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string GreyPng(unsigned width, unsigned height, const std::vector<uint8_t>& grey) {
  // The product is taken in size_t. For example, 2 x 2 with 3 bytes fails here with "3 bytes for 2
  // x 2".
  if (width == 0 || height == 0 || grey.size() != static_cast<size_t>(width) * height) {
    ADD_FAILURE() << "GreyPng: " << grey.size() << " bytes for " << width << " x " << height;
    return std::string();
  }
  // The copy gives writable bytes for the png_bytep row pointers without casting away the const of
  // `grey`.
  std::vector<uint8_t> pixels(grey);
  std::vector<png_bytep> rows(height);
  // Row y starts y * width bytes in; with width 3, row 1 starts at byte 3.
  for (unsigned y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width;
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // The info struct is made only when the write struct was, and Encode runs only when both exist.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = info && Encode(png, info, width, height, rows.data(), &out);
  // This runs on success and on failure alike, so both structs are freed whatever Encode returned.
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    ADD_FAILURE() << "GreyPng: libpng cannot write " << width << " x " << height;
    return std::string();
  }
  return out;
}

std::string GreyPng(unsigned width, unsigned height, uint8_t value) {
  // A zero width or height still reaches the size check of the other overload and fails there.
  return GreyPng(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, value));
}

void WriteGreyPng(const std::string& path, unsigned width, unsigned height, const std::vector<uint8_t>& grey) {
  const std::string png = GreyPng(width, height, grey);
  // An empty result means GreyPng has already reported the failure, so no file is written.
  if (!png.empty()) WriteFile(path, png);
}

void WriteGreyPng(const std::string& path, unsigned width, unsigned height, uint8_t value) {
  const std::string png = GreyPng(width, height, value);
  if (!png.empty()) WriteFile(path, png);
}

}  // namespace testkit
