// Every fixture cut at every length and with seeded byte flips: each load
// ends in an image, null, or (PNG only) CEngineException, never a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/tests/image_fixtures.h"
#include "shared/log/engine_exception.h"

namespace {

using namespace fixtures;

// truncationGivesNull is set where every proper prefix of the file must load as null; the PNG and
// JPEG fixtures leave it false.
struct Fixture {
  const char* name;
  Bytes file;
  bool truncationGivesNull;  // formats that never accept a cut file
};

// Builds one valid file for each loader path: three TGA depths, DDS with mips, a cube and a volume
// stored with a pitch, TMAP, the DXT container, PNGs with a palette and tRNS or with interlacing,
// and colour and grey JPEGs.
std::vector<Fixture> AllFixtures() {
  DdsHeader mips;
  mips.width = 8, mips.height = 8, mips.pfFlags = 0x4, mips.fourCC = FourCC("DXT5");
  mips.flags |= 0x20000, mips.caps = 0x401008;
  DdsHeader cube;
  cube.width = cube.height = 2, cube.caps2 = 0xFE00;
  DdsHeader volume;
  volume.width = 2, volume.flags |= 0x800008, volume.caps2 = 0x200000, volume.depth = 2,
  volume.pitchOrLinearSize = 12;
  PngSpec palette = Spec(3, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 1, 0, 0}, {9, 8, 7, 6, 5, 4}, {0});
  PngSpec interlaced = Spec(5, 5, PNG_COLOR_TYPE_GRAY, 8, Ramp(25));
  interlaced.interlaced = true;
  return {
      {"tga24", Tga(3, 2, 24, 0x00, Ramp(18)), true},
      {"tga16", Tga(2, 2, 16, 0x21, Ramp(8)), true},
      {"tga32", Tga(2, 2, 32, 0x28, Ramp(16)), true},
      {"dds-dxt5-mips", Dds(mips, Ramp(64 + 16 + 16 + 16)), true},
      {"dds-cube", Dds(cube, Ramp(6 * 16)), true},
      {"dds-volume-pitch", Dds(volume, Ramp(2 * 4 * 12)), true},
      {"tmap", Tmap({{2, 2, Ramp(12)}, {1, 1, Ramp(3)}}), true},
      {"container", Container(3, 8, 8, {Ramp(64), Ramp(16), Ramp(16), Ramp(16)}), true},
      {"png-rgb", Png(Spec(3, 3, PNG_COLOR_TYPE_RGB, 8, Ramp(27))), false},
      {"png-palette-trns", Png(palette), false},
      {"png-interlaced", Png(interlaced), false},
      {"jpeg-colour", Jpeg(9, 9, 3, Ramp(243)), false},
      {"jpeg-grey", Jpeg(8, 8, 1, Ramp(64)), false},
  };
}

// Loads `file`; true when an image came back.
bool LoadSurvives(const Bytes& file, bool mayThrow, const char* what) {
  // Only CEngineException is caught, so any other exception fails the test. A returned image is
  // also converted to A8R8G8B8 so that its pixel data is read.
  try {
    std::unique_ptr<CRawImage> image = Load(file);
    if (image) {
      EXPECT_TRUE(image->ConvertTo(IMG_A8R8G8B8)) << what;
    }
    return image != nullptr;
  } catch (const CEngineException& e) {
    EXPECT_TRUE(mayThrow) << what << ": " << e.text;
    return false;
  }
}

TEST(ImageRobustness, EveryFixtureLoads) {
  for (const Fixture& f : AllFixtures()) EXPECT_TRUE(Load(f.file)) << f.name;
}

TEST(ImageRobustness, TruncatedAtEveryLength) {
  for (const Fixture& f : AllFixtures()) {
    // Only the PNG fixtures have 'P' as their second byte, and PNG is the one format allowed to
    // throw.
    bool png = f.file[1] == 'P';
    // n stops one below the full size, so the complete file is never part of this loop.
    for (size_t n = 0; n < f.file.size(); ++n) {
      Bytes cut(f.file.begin(), f.file.begin() + n);
      bool loaded = LoadSurvives(cut, png, f.name);
      if (f.truncationGivesNull) {
        EXPECT_FALSE(loaded) << f.name << " cut at " << n;
      }
    }
  }
}

TEST(ImageRobustness, SeededByteFlips) {
  // A fixed seed makes every run flip the same bytes, so a failure reproduces.
  std::mt19937 random(20061011);
  for (const Fixture& f : AllFixtures()) {
    bool png = f.file[1] == 'P';
    for (int i = 0; i < 200; ++i) {
      Bytes flipped = f.file;
      size_t at = random() % flipped.size();
      // XOR with a value from 1 to 255 always changes the byte.
      flipped[at] ^= uint8_t(1 + random() % 255);
      LoadSurvives(flipped, png, f.name);
    }
  }
}

}  // namespace

namespace {

// Regenerates the fuzz seeds from the fixtures:
// shared_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzSeeds'
TEST(ImageRobustness, DISABLED_WriteFuzzSeeds) {
  // The corpus is written under the source tree named by this variable; the test stops if it is
  // unset.
  const char* root = std::getenv("TAVISK_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  for (const Fixture& f : AllFixtures()) {
    std::string path = std::string(root) + "/fuzz/corpus/image_load/" + f.name;
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::fwrite(f.file.data(), 1, f.file.size(), out);
    std::fclose(out);
  }
  // The fixtures' hostile files join the corpus under their own names.
  for (const NamedFile& f : HostileFiles()) {
    std::string path = std::string(root) + "/fuzz/corpus/image_load/" + f.name;
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::fwrite(f.file.data(), 1, f.file.size(), out);
    std::fclose(out);
  }
}

}  // namespace
