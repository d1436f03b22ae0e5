// The scene both renderers of soft_peer_bench draw: triangles of mixed sizes
// scattered over an 800 x 600 frame at depths 2..8, camera-space vertices
// with +z into the screen, one 256 x 256 texture (bytes B G R A per texel).
#pragma once

#include <cstdint>
#include <vector>

namespace peer {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kTextureSize = 256;
// x and y scales of the perspective projection (x / z and y / z to -1..1).
constexpr float kScaleX = 1.f, kScaleY = 4.f / 3.f;
constexpr float kNear = 1.f, kFar = 20.f;
// Where the light shines to, camera space, and the ambient level.
constexpr float kLightDir[3] = {0.3f, -0.5f, 1.f};
constexpr float kAmbient = 64.f / 255.f;
constexpr uint32_t kClearColor = 0xFF203040u;

struct Vertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

// 3 * triangles vertices, a list; the covered area is about three frames
// whatever the count, so fewer triangles are larger.
std::vector<Vertex> MakeTriangles(int triangles);
std::vector<uint8_t> MakeTexture();
// The texture's mip chain down to 1 x 1, each level the 2 x 2 box mean of
// the one above (rounded), level 0 first.
std::vector<std::vector<uint8_t>> MakeMipChain();

}  // namespace peer
