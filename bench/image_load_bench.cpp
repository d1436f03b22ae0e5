// Image loading and conversion speed, in bytes of output pixels per second of
// CPU time.
// Each loader is set against the plain library decode or the plain file read
// of the same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdlib>
#include <random>
#include <string>

#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/tests/image_fixtures.h"
#include "shared/file/file.h"

namespace {

using namespace fixtures;

constexpr unsigned kSide = 1024, kBigSide = 2048;

// A picture that compresses like a photograph more than like a flat fill.
Bytes Picture(unsigned side, unsigned channels) {
  std::mt19937 random(7);
  Bytes b(size_t(side) * side * channels);
  for (unsigned y = 0; y < side; ++y)
    for (unsigned x = 0; x < side; ++x)
      for (unsigned c = 0; c < channels; ++c)
        b[(size_t(y) * side + x) * channels + c] = uint8_t(x * (c + 1) / 4 + y / 3 + random() % 24);
  return b;
}

const Bytes& PngFile() {
  static Bytes file = Png(Spec(kSide, kSide, PNG_COLOR_TYPE_RGB, 8, Picture(kSide, 3)));
  return file;
}

const Bytes& JpegFile() {
  static Bytes file = Jpeg(kSide, kSide, 3, Picture(kSide, 3));
  return file;
}

// A file in a temporary folder, removed at exit.
std::string WriteTemp(const char* name, const Bytes& bytes) {
  static std::string dir = [] {
    char templ[] = "/tmp/imagebenchXXXXXX";
    return std::string(mkdtemp(templ));
  }();
  std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

const std::string& TgaPath() {
  static std::string path = WriteTemp("big.tga", Tga(kBigSide, kBigSide, 32, 0x28, Picture(kBigSide, 4)));
  return path;
}

const std::string& DdsPath() {
  static std::string path = [] {
    DdsHeader h;
    h.width = h.height = kBigSide, h.pfFlags = 0x4, h.fourCC = FourCC("DXT1");
    return WriteTemp("big.dds", Dds(h, Picture(kBigSide / 4, 8)));  // (2048/4)^2 blocks of 8 bytes
  }();
  return path;
}

void SetOutputBytes(benchmark::State& state, uint64_t bytes) {
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

void BM_LoadPng(benchmark::State& state) {
  PngFile();
  for (auto _ : state) {
    CMemoryImageSource source(PngFile().data(), PngFile().size());
    std::unique_ptr<CRawImage> image(CImageLib::Load(source));
    benchmark::DoNotOptimize(image.get());
  }
  SetOutputBytes(state, uint64_t(kSide) * kSide * 3);
}

struct PngMemory {
  const uint8_t* data;
  size_t size, position;
};

void PngReadMemory(png_structp png, png_bytep out, size_t count) {
  auto* m = static_cast<PngMemory*>(png_get_io_ptr(png));
  if (count > m->size - m->position) png_error(png, "read error.");
  std::memcpy(out, m->data + m->position, count);
  m->position += count;
}

void BM_RawLibpngDecode(benchmark::State& state) {
  PngFile();
  const size_t size = size_t(kSide) * kSide * 3;
  for (auto _ : state) {
    // A fresh output buffer each time, as a loader needs.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size]);
    std::vector<png_bytep> rows(kSide);
    for (unsigned y = 0; y < kSide; ++y) rows[y] = pixels.get() + size_t(y) * kSide * 3;
    PngMemory memory = {PngFile().data(), PngFile().size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &memory, PngReadMemory);
    png_read_info(png, info);
    png_set_bgr(png);
    png_read_update_info(png, info);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.get());
  }
  SetOutputBytes(state, size);
}

void BM_LoadJpeg(benchmark::State& state) {
  JpegFile();
  for (auto _ : state) {
    CMemoryImageSource source(JpegFile().data(), JpegFile().size());
    std::unique_ptr<CRawImage> image(CImageLib::Load(source));
    benchmark::DoNotOptimize(image.get());
  }
  SetOutputBytes(state, uint64_t(kSide) * kSide * 3);
}

void BM_RawLibjpegDecode(benchmark::State& state) {
  JpegFile();
  const size_t size = size_t(kSide) * kSide * 3;
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[size]);
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, JpegFile().data(), JpegFile().size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = pixels.get() + size_t(d.output_scanline) * kSide * 3;
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels.get());
  }
  SetOutputBytes(state, size);
}

void LoadFile(benchmark::State& state, const std::string& path, uint64_t outputBytes) {
  for (auto _ : state) {
    std::unique_ptr<CRawImage> image(CImageLib::Load(path.c_str()));
    if (!image) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.get());
  }
  SetOutputBytes(state, outputBytes);
}

void ReadFile(benchmark::State& state, const std::string& path, uint64_t outputBytes) {
  for (auto _ : state) {
    fs::file file;
    file.Open(path.c_str(), 0);
    int length = file.GetLength();
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(length)]);
    file.Read(bytes.get(), length);
    file.Close();
    benchmark::DoNotOptimize(bytes.get());
  }
  SetOutputBytes(state, outputBytes);
}

void BM_LoadTga(benchmark::State& state) { LoadFile(state, TgaPath(), uint64_t(kBigSide) * kBigSide * 4); }
void BM_ReadTgaFile(benchmark::State& state) {
  ReadFile(state, TgaPath(), uint64_t(kBigSide) * kBigSide * 4);
}
void BM_LoadDdsDxt1(benchmark::State& state) {
  LoadFile(state, DdsPath(), uint64_t(kBigSide) * kBigSide / 2);
}
void BM_ReadDdsFile(benchmark::State& state) {
  ReadFile(state, DdsPath(), uint64_t(kBigSide) * kBigSide / 2);
}

// Conversion of a 1024x1024 image; items are pixels.
void Convert(benchmark::State& state, ImageFormat from, ImageFormat to) {
  CRawImage source;
  source.Create(from, kSide, kSide, 1, false, false);
  Bytes noise = Picture(kSide, 4);
  std::memcpy(source.levels[0][0], noise.data(), source.GetLevelSize(0));
  for (auto _ : state) {
    state.PauseTiming();
    CRawImage image;
    image.Create(from, kSide, kSide, 1, false, false);
    std::memcpy(image.levels[0][0], source.levels[0][0], source.GetLevelSize(0));
    state.ResumeTiming();
    image.ConvertTo(to);
    benchmark::DoNotOptimize(image.levels[0][0]);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * Image_GetBitsPerPixel(to) / 8);
}

void BM_ConvertDxt1ToA8R8G8B8(benchmark::State& state) { Convert(state, IMG_DXT1, IMG_A8R8G8B8); }
void BM_ConvertDxt5ToA8R8G8B8(benchmark::State& state) { Convert(state, IMG_DXT5, IMG_A8R8G8B8); }
void BM_ConvertA8R8G8B8ToR5G6B5(benchmark::State& state) { Convert(state, IMG_A8R8G8B8, IMG_R5G6B5); }

BENCHMARK(BM_LoadPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibpngDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibjpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTgaFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDdsDxt1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDdsFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertDxt1ToA8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertDxt5ToA8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertA8R8G8B8ToR5G6B5)->Unit(benchmark::kMillisecond);

}  // namespace
