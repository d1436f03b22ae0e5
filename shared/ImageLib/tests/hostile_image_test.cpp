// Small files and conversions that claim images near the size bound: each
// fails, and memory follows the input, not the claim.
#include <gtest/gtest.h>

#include "testkit/testkit.h"
#include "shared/ImageLib/tests/image_fixtures.h"

namespace {

using namespace fixtures;

constexpr int64_t kSmall = 64 << 20;  // far below the gigabyte the headers claim

TEST(HostileImages, TinyFilesClaimingHugeImagesGiveNull) {
  for (const NamedFile& f : HostileFiles()) {
    std::unique_ptr<CRawImage> image;
    const int64_t growth = testkit::PeakMemoryGrowth([&] { image = Load(f.file); });
    EXPECT_EQ(image, nullptr) << f.name;
    EXPECT_LT(growth, kSmall) << f.name;
  }
}

// An image whose fields claim a size, without its storage: conversion and
// saving must refuse before touching any level.
struct ClaimedImage {
  CRawImage image;
  ClaimedImage(ImageFormat format, unsigned width, unsigned height) {
    image.format = format;
    image.width = width, image.height = height, image.depth = 1;
    image.mipCount = 1;
    image.levels[0][0] = new uint8_t[16]();
  }
};

TEST(HostileImages, ConversionPastTheBoundIsRefused) {
  ClaimedImage grey(IMG_L8, 32768, 32768);  // 1 GiB, 4 GiB as A8R8G8B8
  int64_t growth = testkit::PeakMemoryGrowth([&] { EXPECT_FALSE(grey.image.ConvertTo(IMG_A8R8G8B8)); });
  EXPECT_EQ(grey.image.format, IMG_L8);
  EXPECT_LT(growth, kSmall);

  // A small image still converts.
  CRawImage edge;
  ASSERT_TRUE(edge.Create(IMG_L8, 64, 64, 1, false, false));
  EXPECT_TRUE(edge.ConvertTo(IMG_A8R8G8B8));
}

}  // namespace
