// The drawing-test fixture (no tests of its own).
#include "platform/d3d9soft/tests/soft_scene.h"

#include <cstdlib>
#include <cstring>

#include "testkit/d3d9_record.h"
#include "testkit/d3d9_soft.h"
#include "testkit/soft_device.h"
#include "testkit/testkit.h"

namespace softtest {

namespace {

// A fixed non-null HWND value handed to device creation.
HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

}  // namespace

// Each test starts from reset platform state, whatever earlier tests left behind.
void SoftScene::SetUp() { testkit::ResetPlatformState(); }

// Releases the device before its Direct3D object. It also resets the recorder and clears the
// unsupported count, so the next test's UnsupportedCount starts from zero.
void SoftScene::TearDown() {
  if (device) device->Release();
  if (d3d) d3d->Release();
  d3d9record::Reset();
  d3d9soft::ClearUnsupported();
}

void SoftScene::Start(UINT width, UINT height, D3DFORMAT format, const d3d9record::Config& config) {
  testkit::UseSoftD3D9(config);
  ASSERT_EQ(testkit::CreateWindowedDevice(width, height, format, D3DFMT_D24S8, FakeWindow(), &d3d, &device), S_OK);
  // Colour 0 clears to black with alpha 0, and depth clears to 1 so that any depth in [0, 1]
  // passes LESSEQUAL.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0), S_OK);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Tests draw straight after Start; Finish ends the scene.
  ASSERT_EQ(device->BeginScene(), S_OK);
}

const d3d9record::Image& SoftScene::Finish() {
  // EXPECT rather than ASSERT, so the caller still gets the front image to check when EndScene or
  // Present fails.
  EXPECT_EQ(device->EndScene(), S_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  return d3d9record::FrontImage();
}

// Works out the primitive count from the vertex count for each type. Strips and fans take the
// default of count minus 2: the ten-vertex slivers fan draws 8 triangles.
void SoftScene::Draw(D3DPRIMITIVETYPE type, const std::vector<ColorVertex>& vertices) {
  UINT primitives = 0;
  switch (type) {
    case D3DPT_POINTLIST: primitives = static_cast<UINT>(vertices.size()); break;
    case D3DPT_LINELIST: primitives = static_cast<UINT>(vertices.size() / 2); break;
    case D3DPT_LINESTRIP: primitives = static_cast<UINT>(vertices.size() - 1); break;
    case D3DPT_TRIANGLELIST: primitives = static_cast<UINT>(vertices.size() / 3); break;
    default: primitives = static_cast<UINT>(vertices.size() - 2); break;
  }
  ASSERT_EQ(device->SetFVF(kColorFvf), S_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(type, primitives, vertices.data(), sizeof(ColorVertex)), S_OK);
}

// Top-left, top-right, bottom-left, then top-right, bottom-right, bottom-left. The two triangles
// share the diagonal from top right to bottom left.
std::vector<ColorVertex> SoftScene::Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR color) {
  return {{x0, y1, z, color}, {x1, y1, z, color}, {x0, y0, z, color},
          {x1, y1, z, color}, {x1, y0, z, color}, {x0, y0, z, color}};
}

IDirect3DTexture9* SoftScene::MakeTexture(UINT width, UINT height, D3DFORMAT format,
                                          const std::vector<BYTE>& bytes, UINT levels) {
  IDirect3DTexture9* texture = nullptr;
  // Created in the managed pool with the requested level count, 0 meaning the whole chain.
  EXPECT_EQ(device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  // A failed creation has already been reported by the EXPECT above; returning null here avoids
  // locking a missing texture.
  if (!texture) return nullptr;
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  // `bytes` must be laid out with the lock's pitch. Only whole pitch-sized rows are copied, and
  // only into level 0. A 2x2 A8R8G8B8 texture with a pitch of 8 copies its 16 bytes as 2 rows.
  const size_t rows = bytes.size() / static_cast<size_t>(locked.Pitch);
  for (size_t r = 0; r < rows; ++r)
    std::memcpy(static_cast<BYTE*>(locked.pBits) + r * locked.Pitch, bytes.data() + r * locked.Pitch,
                static_cast<size_t>(locked.Pitch));
  EXPECT_EQ(texture->UnlockRect(0), S_OK);
  return texture;
}

::testing::AssertionResult MatchesGolden(const d3d9record::Image& frame, const std::string& name) {
  // Golden files are found under the source directory when it is given, otherwise under the
  // current directory.
  const char* root = std::getenv("TAVISK_SOURCE_DIR");
  return testkit::MatchesGolden(
      frame, std::string(root ? root : ".") + "/platform/d3d9soft/tests/golden/" + name + ".png");
}

size_t CountColor(const d3d9record::Image& frame, D3DCOLOR color) {
  size_t count = 0;
  // Only the RGB bits are compared; alpha in either colour is ignored.
  for (D3DCOLOR c : frame.pixels) count += (c & 0xFFFFFF) == (color & 0xFFFFFF);
  return count;
}

}  // namespace softtest
