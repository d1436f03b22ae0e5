/*
 * Decodes a PNG held in memory through libpng; callers go ReadInfo, optionally
 * SetEightBitTransforms, the getters, then ReadImage. One Context is both libpng's error pointer
 * and its I/O pointer: OnRead serves bytes from the buffer, and OnError saves the message and
 * longjmps. Each libpng call runs inside Guard, which turns that longjmp into false. Check then
 * throws CEngineException from plain C++ frames.
 */
#include "shared/ImageLib/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "shared/ImageLib/image_limits.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

struct CPngReader::Context {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const uint8_t* data = nullptr;
  // position is the next byte handed to libpng; it starts at 8 because the constructor has already
  // checked the signature, and it never passes size.
  size_t size = 0, position = 0;
  std::jmp_buf jump;
  char message[256] = {};
};

namespace {

using Context = CPngReader::Context;

[[noreturn]] void Fail(const char* text, int line) {
  throw CEngineException(Log_Format("read_png(..): %s", text), __FILE__, line);
}

void OnError(png_structp png, png_const_charp message) {
  auto* c = static_cast<Context*>(png_get_error_ptr(png));
  std::snprintf(c->message, sizeof c->message, "%s", message ? message : "");
  std::longjmp(c->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, size_t count) {
  auto* c = static_cast<Context*>(png_get_io_ptr(png));
  // The subtraction cannot wrap, as position never exceeds size. Asking for 100 bytes with 40 left
  // goes through png_error to OnError's longjmp, so the memcpy never over-reads.
  if (count > c->size - c->position) png_error(png, "read error.");
  std::memcpy(out, c->data + c->position, count);
  c->position += count;
}

// Runs `step` with libpng's errors landing here. The frames between this
// setjmp and the longjmp hold nothing that needs destroying.
bool Guard(Context* c, void (*step)(Context*, void*), void* arg) {
  if (setjmp(c->jump)) return false;
  step(c, arg);
  return true;
}

void Check(Context* c, bool ok) {
  // Throws only after Guard has returned, so no exception passes through libpng's C frames.
  if (!ok) Fail(c->message, __LINE__);
}

void StepReadInfo(Context* c, void*) { png_read_info(c->png, c->info); }

void StepTransforms(Context* c, void*) {
  if (png_get_valid(c->png, c->info, PNG_INFO_tRNS)) png_set_expand(c->png);
  // Grey of 1, 2 or 4 bits scales to the full 0-255 range.
  if (png_get_color_type(c->png, c->info) == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(c->png, c->info) < 8)
    png_set_expand_gray_1_2_4_to_8(c->png);
  png_set_strip_16(c->png);
  png_set_packing(c->png);
  png_set_bgr(c->png);
  png_set_interlace_handling(c->png);
  // Must follow the setters above: it recomputes channels and row bytes from them, which Width,
  // Channels and RowBytes then report.
  png_read_update_info(c->png, c->info);
}

void StepReadImage(Context* c, void* rows) { png_read_image(c->png, static_cast<png_bytepp>(rows)); }

}  // namespace

CPngReader::CPngReader(const uint8_t* data, size_t size) : context_(new Context) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) Fail("Not PNG", __LINE__);
  Context* c = context_.get();
  c->data = data;
  c->size = size;
  c->position = 8;
  c->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, c, OnError, OnWarning);
  if (c->png) c->info = png_create_info_struct(c->png);
  // Reached if either creation failed; the read struct is released here because a constructor that
  // throws never runs the destructor.
  if (!c->info) {
    png_destroy_read_struct(&c->png, nullptr, nullptr);
    Fail("Cannot initialize png library", __LINE__);
  }
  png_set_read_fn(c->png, c, OnRead);
  // The signature check above consumed 8 bytes, matching position = 8.
  png_set_sig_bytes(c->png, 8);
  png_set_user_limits(c->png, kMaxImageDim, kMaxImageDim);
}

CPngReader::~CPngReader() { png_destroy_read_struct(&context_->png, &context_->info, nullptr); }

void CPngReader::ReadInfo() { Check(context_.get(), Guard(context_.get(), StepReadInfo, nullptr)); }

void CPngReader::SetEightBitTransforms() {
  Check(context_.get(), Guard(context_.get(), StepTransforms, nullptr));
}

unsigned CPngReader::Width() const { return png_get_image_width(context_->png, context_->info); }
unsigned CPngReader::Height() const { return png_get_image_height(context_->png, context_->info); }
unsigned CPngReader::Channels() const { return png_get_channels(context_->png, context_->info); }
unsigned CPngReader::BitDepth() const { return png_get_bit_depth(context_->png, context_->info); }
size_t CPngReader::RowBytes() const { return png_get_rowbytes(context_->png, context_->info); }

unsigned CPngReader::GetPalette(const uint8_t** rgb) const {
  png_colorp palette = nullptr;
  int count = 0;
  if (!png_get_PLTE(context_->png, context_->info, &palette, &count) || count <= 0) return 0;
  *rgb = reinterpret_cast<const uint8_t*>(palette);
  return unsigned(count);
}

void CPngReader::ReadImage(uint8_t* pixels, size_t stride) {
  // Height is read after the transforms; pixels must hold that many rows of stride bytes, with
  // stride at least RowBytes.
  std::vector<png_bytep> rows(Height());
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = pixels + y * stride;
  Check(context_.get(), Guard(context_.get(), StepReadImage, rows.data()));
}
