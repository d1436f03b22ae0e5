/*
 * Builds the scene shared by both renderers. MakeTriangles places seeded pseudo-random triangles
 * in screen pixels and maps them back into camera space with the same kScaleX and kScaleY the
 * projections use. A fixed seed makes every call with the same count return identical vertices.
 * MakeTexture builds a B G R A checker image and MakeMipChain box-filters it down to 1 × 1.
 */
#include "bench/soft_peer_scene.h"

#include <cmath>
#include <random>
#include <utility>

namespace peer {

std::vector<Vertex> MakeTriangles(int triangles) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  // Mean area of 3 * 800 * 600 / triangles pixels; each triangle's side
  // varies by 8x around it.
  const float meanSide = std::sqrt(2.f * 3.f * kWidth * kHeight / static_cast<float>(triangles));
  std::vector<Vertex> out;
  out.reserve(static_cast<size_t>(triangles) * 3);
  for (int t = 0; t < triangles; ++t) {
    const float cx = unit(random) * kWidth, cy = unit(random) * kHeight;
    const float z = 2.f + 6.f * unit(random);
    const float side = meanSide * std::exp2(3.f * unit(random) - 1.5f) * 0.6f;
    const float angle = 6.2831853f * unit(random);
    // A normal towards the camera, tilted.
    float nx = unit(random) - 0.5f, ny = unit(random) - 0.5f, nz = -1.f;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= length, ny /= length, nz /= length;
    const float u0 = unit(random) * 4.f, v0 = unit(random) * 4.f;
    for (int k = 0; k < 3; ++k) {
      // 2.0943951 is 2π / 3, so the three corners sit about 120° apart, each jittered by up to
      // ±0.25 radians.
      const float a = angle + 2.0943951f * static_cast<float>(k) + 0.5f * (unit(random) - 0.5f);
      const float px = cx + side * std::cos(a), py = cy + side * std::sin(a);
      const float vz = z + 0.4f * (unit(random) - 0.5f);
      Vertex v;
      // Turns a pixel into the range −1..1 and scales by depth over kScaleX, so projecting and
      // dividing by z lands back on px. With px = 600 and vz = 4: 0.5 × 4 / 1 gives x = 2.
      v.x = (px / (kWidth * 0.5f) - 1.f) * vz / kScaleX;
      // Pixel rows run downward while camera y runs upward, hence 1 minus the ratio.
      v.y = (1.f - py / (kHeight * 0.5f)) * vz / kScaleY;
      v.z = vz;
      v.nx = nx, v.ny = ny, v.nz = nz;
      // One u unit per 128 screen pixels of corner offset, and 256 texels per unit. That is about
      // 2 texels per pixel whatever the triangle's size.
      v.u = u0 + side / 128.f * std::cos(a);
      v.v = v0 + side / 128.f * std::sin(a);
      out.push_back(v);
    }
  }
  return out;
}

std::vector<uint8_t> MakeTexture() {
  std::vector<uint8_t> bytes(static_cast<size_t>(kTextureSize) * kTextureSize * 4);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      uint8_t* p = &bytes[(static_cast<size_t>(y) * kTextureSize + x) * 4];
      // Squares alternate every 32 texels in x and y.
      const bool check = ((x >> 5) ^ (y >> 5)) & 1;
      p[0] = static_cast<uint8_t>(check ? 255 - x : x);  // B
      p[1] = static_cast<uint8_t>(y);                    // G
      p[2] = static_cast<uint8_t>(check ? 200 : 60);     // R
      p[3] = 255;
    }
  }
  return bytes;
}

std::vector<std::vector<uint8_t>> MakeMipChain() {
  std::vector<std::vector<uint8_t>> chain{MakeTexture()};
  for (int size = kTextureSize / 2; size >= 1; size /= 2) {
    // The reference to the previous level is used only before the push_back below, which may
    // reallocate the chain.
    const std::vector<uint8_t>& above = chain.back();
    const int from = size * 2;
    std::vector<uint8_t> level(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int dx, int dy) { return above[((static_cast<size_t>(y) * 2 + dy) * from + x * 2 + dx) * 4 + c]; };
          // Adding 2 before dividing by 4 rounds to nearest: 1, 2, 2 and 2 give (7 + 2) / 4 = 2.
          level[(static_cast<size_t>(y) * size + x) * 4 + c] =
              static_cast<uint8_t>((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
        }
    chain.push_back(std::move(level));
  }
  return chain;
}

}  // namespace peer
