/*
 * Reads PNG pictures and compares rendered frames with golden ones. ReadPngImage decodes a file
 * through CPngReader into opaque ARGB pixels. With SOFT_GOLDEN_UPDATE set to 1, MatchesGolden
 * rewrites the golden from the frame. Otherwise it reads the golden and counts pixels whose colour
 * bytes differ by more than 2, and when the sizes differ or too many pixels do, it fails and saves
 * the frame.
 */
#include "testkit/d3d9_soft.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/d3d9soft/png_output.h"
#include "shared/ImageLib/png_reader.h"

namespace testkit {

bool ReadPngImage(const std::string& path, d3d9record::Image* image) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  try {
    CPngReader reader(bytes.data(), bytes.size());
    reader.ReadInfo();
    reader.SetEightBitTransforms();
    const unsigned channels = reader.Channels();
    // Pictures with fewer than three channels are refused; with a fourth channel that byte is
    // skipped and alpha is set to 255.
    if (channels < 3) return false;
    std::vector<uint8_t> pixels(reader.RowBytes() * reader.Height());
    reader.ReadImage(pixels.data(), reader.RowBytes());
    // The image is written only after the whole picture has been decoded, so a throw leaves it
    // untouched.
    image->width = reader.Width();
    image->height = reader.Height();
    image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0);
    for (UINT y = 0; y < image->height; ++y) {
      for (UINT x = 0; x < image->width; ++x) {
        const uint8_t* p = pixels.data() + y * reader.RowBytes() + x * channels;  // blue, green, red
        image->pixels[static_cast<size_t>(y) * image->width + x] = D3DCOLOR_ARGB(255, p[2], p[1], p[0]);
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

::testing::AssertionResult MatchesGolden(const d3d9record::Image& frame, const std::string& path) {
  std::string error;
  if (const char* update = std::getenv("SOFT_GOLDEN_UPDATE"); update && std::string(update) == "1") {
    if (!d3d9soft::WritePngFile(path, frame, &error))
      return ::testing::AssertionFailure() << "cannot write " << path << ": " << error;
    return ::testing::AssertionSuccess();
  }
  d3d9record::Image golden;
  if (!ReadPngImage(path, &golden)) return ::testing::AssertionFailure() << "cannot read golden " << path;
  size_t beyond = 0;
  if (golden.width == frame.width && golden.height == frame.height) {
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
      // Shifts 0, 8 and 16 cover the three colour bytes, so alpha is not compared; a pixel counts
      // once however many channels differ.
      for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>(frame.pixels[i] >> shift & 0xFF);
        const int b = static_cast<int>(golden.pixels[i] >> shift & 0xFF);
        if (std::abs(a - b) > 2) {
          ++beyond;
          break;
        }
      }
    }
    // The test beyond * 200 <= size allows 0.5 %, so a 100x100 frame passes with up to 50
    // differing pixels. Mismatched sizes go straight to failure with a count of 0.
    if (beyond * 200 <= frame.pixels.size()) return ::testing::AssertionSuccess();
  }
  const size_t slash = path.find_last_of('/');
  std::string actual = path.substr(slash == std::string::npos ? 0 : slash + 1);
  // Drops the last four characters when the name is longer than four, so "golden/quad.png" gives
  // "quad.actual.png" in the current folder; a write error here is not reported.
  actual = actual.substr(0, actual.size() - (actual.size() > 4 ? 4 : 0)) + ".actual.png";
  d3d9soft::WritePngFile(actual, frame, &error);
  return ::testing::AssertionFailure() << path << ": " << frame.width << "x" << frame.height << " against "
                                       << golden.width << "x" << golden.height << ", " << beyond
                                       << " pixels differ; the picture is in " << actual;
}

}  // namespace testkit
