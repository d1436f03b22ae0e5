// A 64 x 64 device of the software Direct3D 9 device for drawing tests, and
// golden-image comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9soft/soft.h"

namespace softtest {

// Position and colour, drawn unlit (D3DFVF_XYZ | D3DFVF_DIFFUSE).
struct ColorVertex {
  float x, y, z;
  D3DCOLOR color;
};
constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class SoftScene : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A device of the given back-buffer size and format with a D24S8 depth
  // buffer, cleared to black (alpha 0) and depth 1, lighting off, culling
  // off, inside BeginScene.
  void Start(UINT width = 64, UINT height = 64, D3DFORMAT format = D3DFMT_A8R8G8B8,
             const d3d9record::Config& config = d3d9soft::SoftConfig());
  // EndScene and Present; the presented frame.
  const d3d9record::Image& Finish();

  void Draw(D3DPRIMITIVETYPE type, const std::vector<ColorVertex>& vertices);
  // A quad from (x0, y0) to (x1, y1) in clip space, two triangles.
  static std::vector<ColorVertex> Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR color);
  IDirect3DTexture9* MakeTexture(UINT width, UINT height, D3DFORMAT format, const std::vector<BYTE>& bytes,
                                 UINT levels = 1);

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

inline DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Pixels of `frame` equal to `color`.
size_t CountColor(const d3d9record::Image& frame, D3DCOLOR color);

// testkit::MatchesGolden with platform/d3d9soft/tests/golden/<name>.png.
::testing::AssertionResult MatchesGolden(const d3d9record::Image& frame, const std::string& name);

}  // namespace softtest
