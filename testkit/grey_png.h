// Small grey test pictures as PNG files (8-bit greyscale), such as the white
// brush bitmaps and masks the plug-ins' tests load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// PNG bytes of a width x height picture, `grey` row by row from the top
// (width * height bytes).
std::string GreyPng(unsigned width, unsigned height, const std::vector<uint8_t>& grey);
// Every pixel `value` (255: white).
std::string GreyPng(unsigned width, unsigned height, uint8_t value);

// The same, written to `path` on the real disk (replacing the file).
void WriteGreyPng(const std::string& path, unsigned width, unsigned height, const std::vector<uint8_t>& grey);
void WriteGreyPng(const std::string& path, unsigned width, unsigned height, uint8_t value);

}  // namespace testkit
