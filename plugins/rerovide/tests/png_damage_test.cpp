// The damaged PNG copies the picture tests load: each damage lands in the
// image data, and a PNG without image data fails the test that asks for one.
#include "plugins/rerovide/tests/png_damage.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "testkit/grey_png.h"

namespace testing_rerovide {
namespace {

TEST(PngDamage, DamagesLandInTheImageData) {
  const std::string good = testkit::GreyPng(2, 2, 255);
  const size_t idat = good.find("IDAT");
  ASSERT_NE(idat, std::string::npos);

  const std::string notZlib = NotZlibPng(good);
  ASSERT_EQ(notZlib.size(), good.size());
  EXPECT_EQ(notZlib.compare(idat + 4, 2, std::string(2, '\0')), 0);
  std::string fixed = notZlib;
  FixChunkCrc(fixed, idat);
  EXPECT_EQ(fixed, notZlib);  // the chunk's CRC holds

  EXPECT_EQ(CutInImageDataPng(good), good.substr(0, idat + 6));
}

TEST(PngDamage, APngWithoutImageDataFailsTheTest) {
  const std::string good = testkit::GreyPng(2, 2, 255);
  std::string renamed = good;  // its only IDAT chunk renamed, CRC made good again
  const size_t idat = renamed.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  renamed.replace(idat, 4, "IDAX");
  FixChunkCrc(renamed, idat);
  const std::string inputs[] = {"", good.substr(0, 8), good.substr(0, idat + 1), renamed};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.size());
    EXPECT_NONFATAL_FAILURE(NotZlibPng(input), "no image data");
    EXPECT_NONFATAL_FAILURE(CutInImageDataPng(input), "no image data");
  }
}

}  // namespace
}  // namespace testing_rerovide
