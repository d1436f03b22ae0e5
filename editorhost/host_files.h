// The test editor's own file formats: height maps ("HMAP", version 1) and
// binary STL surfaces. Both are written whole to a temporary file that then
// replaces the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace editorhost {

constexpr unsigned kHeightMapMinSide = 2;
constexpr unsigned kHeightMapMaxSide = 8193;

struct HeightMap {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<float> heights;  // width * height, rows of constant z outer
};

// Decodes the bytes of a height-map file; false with `error` set for a wrong
// magic or version, a side outside 2..8193, a length other than
// 16 + 4 * width * height, or a non-finite value.
bool DecodeHeightMap(const uint8_t* data, size_t size, HeightMap* out, std::string* error);
// The bytes of a height-map file; empty when the sides or values would be
// refused by the reader.
std::vector<uint8_t> EncodeHeightMap(const float* heights, unsigned width, unsigned height);
// The file's length is checked against its header before anything else is read.
bool ReadHeightMapFile(const std::string& path, HeightMap* out, std::string* error);

// A binary STL of the terrain cells whose four heights are not holes:
// vertices (x, z, height), two triangles a cell, rows z then x.
std::vector<uint8_t> EncodeTerrainStl(const std::vector<float>& heights, unsigned nx, unsigned nz, float sizeX,
                                      float sizeZ);

// Writes `bytes` to a temporary file beside `path` and puts it in place of
// the old file only after the whole write; false with `error` set.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace editorhost
