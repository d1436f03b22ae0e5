// JPEG (JFIF) through the IJG library, decoded from memory. The library's
// fatal errors longjmp back into the guarded step that called it; only plain
// C frames lie between. Its messages are silent.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "shared/ImageLib/image_limits.h"
#include "shared/ImageLib/image_loaders.h"

namespace {

struct JpegContext {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  std::jmp_buf jump;
  bool created;
};

struct DecodeTarget {
  uint8_t* pixels;
  size_t stride;
};

void OnFatalError(j_common_ptr info) { std::longjmp(static_cast<JpegContext*>(info->client_data)->jump, 1); }
void OnMessage(j_common_ptr) {}

bool Guard(JpegContext* c, void (*step)(JpegContext*, void*), void* arg) {
  if (setjmp(c->jump)) return false;
  step(c, arg);
  return true;
}

struct MemoryInput {
  const uint8_t* data;
  size_t size;
};

void StepReadHeader(JpegContext* c, void* arg) {
  auto* input = static_cast<MemoryInput*>(arg);
  c->info.err = jpeg_std_error(&c->errors);
  c->errors.error_exit = OnFatalError;
  c->errors.output_message = OnMessage;
  c->info.client_data = c;
  c->created = true;  // destroying a half-made decompressor is safe
  jpeg_create_decompress(&c->info);
  c->info.mem->max_memory_to_use = long(kMaxImageBytes);
  // Skips stop at the end of the buffer; past it the source gives a fake EOI.
  jpeg_mem_src(&c->info, input->data, static_cast<unsigned long>(input->size));
  jpeg_read_header(&c->info, TRUE);
}

void StepDecode(JpegContext* c, void* arg) {
  auto* target = static_cast<DecodeTarget*>(arg);
  jpeg_start_decompress(&c->info);
  while (c->info.output_scanline < c->info.output_height) {
    JSAMPROW row = target->pixels + size_t(c->info.output_scanline) * target->stride;
    if (jpeg_read_scanlines(&c->info, &row, 1) != 1) break;  // finish then reports the gap
  }
  jpeg_finish_decompress(&c->info);
}

}  // namespace

std::unique_ptr<CRawImage> Image_LoadJPEG(CImageSource& source) {
  std::vector<uint8_t> storage;
  MemoryInput input = {nullptr, size_t(source.Remaining())};
  input.data = source.ReadView(input.size, storage);

  JpegContext context;
  std::memset(&context, 0, sizeof context);
  std::unique_ptr<uint8_t[]> pixels;
  unsigned width = 0, height = 0, components = 0;
  bool ok = Guard(&context, StepReadHeader, &input);
  if (ok) {
    width = context.info.image_width;
    height = context.info.image_height;
    components = unsigned(context.info.num_components);
    ImageFormat format = components == 1 ? IMG_L8 : IMG_R8G8B8;
    ok = (components == 1 || components == 3) && Image_SizeAllowed(format, width, height, 1, false, false);
  }
  if (ok) {
    // Three components come out as B, G, R per pixel.
    context.info.out_color_space = components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    pixels.reset(new uint8_t[size_t(width) * height * components]);
    DecodeTarget target = {pixels.get(), size_t(width) * components};
    ok = Guard(&context, StepDecode, &target) && context.info.output_width == width &&
         context.info.output_height == height && unsigned(context.info.output_components) == components;
  }
  if (context.created) jpeg_destroy_decompress(&context.info);
  if (!ok) return nullptr;
  auto image = std::make_unique<CRawImage>();
  image->InitFromData(width, height, components * 8, pixels.release());
  return image;
}
