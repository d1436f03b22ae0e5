// Test helpers for the software Direct3D 9 device's pictures.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/d3d9record/record.h"

namespace testkit {

// Reads an 8-bit PNG file with colour into an image; false when it cannot.
bool ReadPngImage(const std::string& path, d3d9record::Image* image);

// Compares `frame` with the golden PNG at `path`: at most 2 per channel, with
// at most 0.5 % of the pixels beyond it. A failure writes the frame as
// <name>.actual.png in the current directory; with SOFT_GOLDEN_UPDATE=1 the
// frame is written as the golden instead.
::testing::AssertionResult MatchesGolden(const d3d9record::Image& frame, const std::string& path);

}  // namespace testkit
