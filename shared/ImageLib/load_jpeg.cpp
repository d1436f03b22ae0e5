// JPEG (JFIF) through the IJG library, decoded from memory. The library's
// fatal errors longjmp back into the guarded step that called it; only plain
// C frames lie between. Its messages are silent. A file whose data ends
// before the last row, or whose scan data is corrupt or cut short by a
// marker, fails like any other damaged file: the library would fill the
// rest grey, and a few hundred bytes could claim a gigabyte. A baseline
// file whose scan is whole but whose end-of-image marker is missing loads
// as the library decodes it. Stray bytes
// before a marker load as the library gives them when no scan lost rows to
// them.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>

#include "shared/ImageLib/image_limits.h"
#include "shared/ImageLib/image_loaders.h"

namespace {

struct JpegContext {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  std::jmp_buf jump;
  bool created;
  bool decoding;  // rows are being read
};

// Rows are decoded into bands allocated as they fill, so that memory follows
// the rows the data really holds; the image is put together at the end.
constexpr size_t kBandBytes = size_t(4) << 20;

struct DecodeTarget {
  std::vector<std::unique_ptr<uint8_t[]>>* bands;
  size_t stride;
  unsigned bandRows;
};

uint8_t* RowOf(DecodeTarget* target, unsigned row, unsigned height) {
  const size_t band = row / target->bandRows;
  if (band >= target->bands->size()) {
    const unsigned rows = std::min(target->bandRows, height - unsigned(band) * target->bandRows);
    target->bands->emplace_back(new uint8_t[rows * target->stride]);
  }
  return (*target->bands)[band].get() + (row % target->bandRows) * target->stride;
}

void OnFatalError(j_common_ptr info) { std::longjmp(static_cast<JpegContext*>(info->client_data)->jump, 1); }
void OnMessage(j_common_ptr) {}

// Stray bytes between markers where no scan is cut short by them: before
// the frame starts, or once the scan read last has all its rows.
bool StrayBytesOnly(const jpeg_decompress_struct& info) {
  return !info.comp_info || (info.total_iMCU_rows > 0 && info.input_iMCU_row >= info.total_iMCU_rows);
}

// Warnings of missing or corrupt data.
bool DataDamaged(const jpeg_decompress_struct& info, int code) {
  switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
      return true;
    case JWRN_EXTRANEOUS_DATA:
      return !StrayBytesOnly(info);
    default:
      return false;
  }
}

// The end of the data inside the one scan of a sequential file with every
// component in it: the decoder reads ahead, so a file that lacks only its
// end-of-image marker ends here too. Bits really missing from the scan are
// reported apart (JWRN_HIT_MARKER).
bool EndInTheOnlyScan(const jpeg_decompress_struct& info) {
  return !info.progressive_mode && info.comps_in_scan == info.num_components && info.input_scan_number == 1;
}

// Warnings count as usual, except damaged data, and the end of the data
// before the last row where scans may be missing: those stop the load.
void OnEmitMessage(j_common_ptr info, int level) {
  auto* c = static_cast<JpegContext*>(info->client_data);
  if (level >= 0) return;
  const int code = info->err->msg_code;
  if (DataDamaged(c->info, code) || (code == JWRN_JPEG_EOF && c->decoding &&
                                     c->info.output_scanline < c->info.image_height && !EndInTheOnlyScan(c->info)))
    std::longjmp(c->jump, 1);
  ++info->err->num_warnings;
}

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
  c->errors.emit_message = OnEmitMessage;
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
  c->decoding = true;
  jpeg_start_decompress(&c->info);
  while (c->info.output_scanline < c->info.output_height) {
    JSAMPROW row = RowOf(target, c->info.output_scanline, c->info.output_height);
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
  std::vector<std::unique_ptr<uint8_t[]>> bands;
  unsigned width = 0, height = 0, components = 0;
  size_t stride = 0;
  unsigned bandRows = 1;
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
    stride = size_t(width) * components;
    bandRows = unsigned(std::max<size_t>(1, kBandBytes / stride));
    DecodeTarget target = {&bands, stride, bandRows};
    ok = Guard(&context, StepDecode, &target) && context.info.output_width == width &&
         context.info.output_height == height && unsigned(context.info.output_components) == components &&
         context.info.output_scanline == height;
  }
  if (context.created) jpeg_destroy_decompress(&context.info);
  if (!ok) return nullptr;
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * height]);
  for (size_t band = 0; band < bands.size(); ++band) {
    const size_t first = band * bandRows;
    const size_t rows = std::min<size_t>(bandRows, height - first);
    std::memcpy(pixels.get() + first * stride, bands[band].get(), rows * stride);
    bands[band].reset();
  }
  auto image = std::make_unique<CRawImage>();
  image->InitFromData(width, height, components * 8, pixels.release());
  return image;
}

bool Image_ReadJPEGSize(CImageSource& source, unsigned* width, unsigned* height) {
  std::vector<uint8_t> storage;
  MemoryInput input = {nullptr, size_t(source.Remaining())};
  input.data = source.ReadView(input.size, storage);
  JpegContext context;
  std::memset(&context, 0, sizeof context);
  const bool ok = Guard(&context, StepReadHeader, &input);
  if (ok) *width = context.info.image_width, *height = context.info.image_height;
  if (context.created) jpeg_destroy_decompress(&context.info);
  return ok;
}
