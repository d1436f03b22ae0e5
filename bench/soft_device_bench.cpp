// The software Direct3D 9 device at 800 x 600 with PNG output off: a frame
// like the viewer's (a lit, textured model of ~2,300 triangles over the
// clear colour and three axis lines) against a clear and a Present alone.
// The goal is a frame of at most ten times the clear and Present.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d9soft/soft.h"
#include "testkit/soft_device.h"

namespace {

// Field order matches the FVF XYZ | NORMAL | TEX1 that Frame sets: position, normal, then one 2D
// texture coordinate, 32 bytes. sizeof(ModelVertex) is also the stream stride.
struct ModelVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

// Field order matches the FVF XYZ | DIFFUSE used for the axis lines. D3DCOLOR is one 32-bit ARGB
// word, so a vertex is 16 bytes.
struct LineVertex {
  float x, y, z;
  D3DCOLOR color;
};

// Owns the device and the resources made from it. The constructor builds everything once, so each
// benchmark loop only issues per-frame calls.
class Scene {
 public:
  Scene() {
    // Resets with a default-constructed SoftConfig before any device exists, so both benchmarks
    // start from the same configuration.
    d3d9soft::Reset(d3d9soft::SoftConfig());
    d3d9record::CurrentConfig().keepRecords = false;
    // BuildModel and BuildTexture below both call device_, so they must follow this call.
    testkit::CreateWindowedDevice(800, 600, D3DFMT_X8R8G8B8, D3DFMT_D24S8, reinterpret_cast<HWND>(1), &d3d_, &device_);
    BuildModel();
    BuildTexture();
  }
  ~Scene() {
    // Resources created from the device are released before the device, and the device before the
    // IDirect3D9 that made it.
    texture_->Release();
    vb_->Release();
    ib_->Release();
    device_->Release();
    d3d_->Release();
  }

  // Uses the same clear flags, colour and depth as Frame, so the gap between the two benchmarks is
  // the drawing alone.
  void ClearAndPresent() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF333A33, 1.f, 0);
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }

  // Every transform, light and sampler state is set again on each call, so the measured frame
  // includes the state changes and depends on nothing left by the previous frame.
  void Frame() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF333A33, 1.f, 0);
    device_->BeginScene();
    D3DMATRIX projection = {};
    // Row-vector clip w is -z (_34), so visible points have negative camera z. Clip z is -z - 0.1,
    // so depth is 1 + 0.1 / z. The sphere centre at z = -2.5 gives 2.4 / 2.5 = 0.96, and z = -0.1
    // gives depth 0.
    projection._11 = 1.f, projection._22 = 4.f / 3.f, projection._33 = -1.f, projection._34 = -1.f;
    projection._43 = -0.1f;
    D3DMATRIX view = {};
    view._11 = view._22 = view._33 = view._44 = 1.f;
    // Moves the unit sphere's centre to camera z = -2.5, so the model spans z -3.5..-1.5, all
    // beyond the near point at -0.1.
    view._43 = -2.5f;
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    // The model's triangles wind counter-clockwise seen from outside.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // The ambient term is material ambient times D3DRS_AMBIENT, about 0.3 × 64 / 255 ≈ 0.075 per
    // channel.
    D3DMATERIAL9 material = {};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {0.3f, 0.3f, 0.3f, 1};
    device_->SetMaterial(&material);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF404040);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    // Normals with positive x, y and z (towards the camera and upper right) face against this
    // direction and get the diffuse term.
    light.Direction = {-0.5f, -0.5f, -1.f};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    device_->SetTexture(0, texture_);
    // The texture has a full mip chain, so the point mip filter picks one level per pixel while
    // min and mag stay bilinear.
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    device_->SetStreamSource(0, vb_, 0, sizeof(ModelVertex));
    device_->SetIndices(ib_);
    // 25 × 49 = 1,225 vertices and 24 × 48 × 2 = 2,304 triangles, all in one indexed call.
    device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices_, 0, triangles_);
    // Lighting off and no texture, so the lines show their vertex colours unchanged.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetTexture(0, nullptr);
    // Three lines from the world origin (the sphere's centre) out 1.5 units along x, y and z in
    // red, green and blue. Only the parts outside the radius-1 sphere can show past its surface.
    const LineVertex axes[6] = {{0, 0, 0, 0xFFFF0000}, {1.5f, 0, 0, 0xFFFF0000}, {0, 0, 0, 0xFF00FF00},
                                {0, 1.5f, 0, 0xFF00FF00}, {0, 0, 0, 0xFF0000FF}, {0, 0, 1.5f, 0xFF0000FF}};
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Three line primitives, six vertices, read from this stack array rather than a vertex buffer.
    device_->DrawPrimitiveUP(D3DPT_LINELIST, 3, axes, sizeof(LineVertex));
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }

 private:
  // Builds a unit sphere on a (rings + 1) × (segments + 1) grid, so the normal equals the
  // position. The seam column s = 0 and s = 48 is duplicated with u = 0 and u = 4, so the texture
  // repeats four times around and twice from pole to pole.
  void BuildModel() {
    const int rings = 24, segments = 48;
    std::vector<ModelVertex> vertices;
    for (int r = 0; r <= rings; ++r) {
      const float theta = 3.14159265f * r / rings;
      for (int s = 0; s <= segments; ++s) {
        const float phi = 2.f * 3.14159265f * s / segments;
        const float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta), nz = std::sin(theta) * std::sin(phi);
        vertices.push_back({nx, ny, nz, nx, ny, nz, 4.f * s / segments, 2.f * r / rings});
      }
    }
    std::vector<WORD> indices;
    for (int r = 0; r < rings; ++r) {
      for (int s = 0; s < segments; ++s) {
        // a is grid vertex (r, s) and b is the one below it, (r + 1, s). Each quad becomes two
        // triangles. Pole rows collapse to one point, so their triangles have zero area. The
        // largest index, 1,224, fits a WORD.
        const WORD a = static_cast<WORD>(r * (segments + 1) + s), b = static_cast<WORD>(a + segments + 1);
        indices.insert(indices.end(), {a, static_cast<WORD>(a + 1), b, b, static_cast<WORD>(a + 1),
                                       static_cast<WORD>(b + 1)});
      }
    }
    vertices_ = static_cast<UINT>(vertices.size());
    triangles_ = static_cast<UINT>(indices.size() / 3);
    void* data = nullptr;
    // An FVF of 0 leaves the buffer untyped; the layout comes from SetFVF and the stride at draw
    // time.
    device_->CreateVertexBuffer(static_cast<UINT>(vertices.size() * sizeof(ModelVertex)), 0, 0, D3DPOOL_MANAGED,
                                &vb_, nullptr);
    // Offset and size 0 lock the whole buffer.
    vb_->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(ModelVertex));
    vb_->Unlock();
    // Two bytes per index, matching D3DFMT_INDEX16.
    device_->CreateIndexBuffer(static_cast<UINT>(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib_,
                               nullptr);
    ib_->Lock(0, 0, &data, 0);
    std::memcpy(data, indices.data(), indices.size() * 2);
    ib_->Unlock();
  }

  void BuildTexture() {
    // A level count of 0 asks for the full chain. A DXT1 block is 8 bytes covering 4 × 4 texels,
    // and the block count rounds up. Level 0 has 64 × 64 = 4,096 blocks, and the 2 × 2 and 1 × 1
    // levels still have one block each.
    device_->CreateTexture(256, 256, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture_, nullptr);
    for (UINT level = 0; level < texture_->GetLevelCount(); ++level) {
      D3DLOCKED_RECT locked;
      texture_->LockRect(level, &locked, nullptr, 0);
      D3DSURFACE_DESC desc;
      texture_->GetLevelDesc(level, &desc);
      const UINT blocks = ((desc.Width + 3) / 4) * ((desc.Height + 3) / 4);
      BYTE* out = static_cast<BYTE*>(locked.pBits);
      for (UINT b = 0; b < blocks; ++b) {
        // Every block has the same 8 bytes except the fifth, which takes b * 37 truncated to a
        // byte, so neighbouring blocks differ.
        const BYTE block[8] = {0x00, 0xF8, 0xE0, 0x07, static_cast<BYTE>(b * 37), 0x1B, 0xE4, 0x55};
        std::memcpy(out + b * 8, block, 8);
      }
      texture_->UnlockRect(level);
    }
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DVertexBuffer9* vb_ = nullptr;
  IDirect3DIndexBuffer9* ib_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  // Set by BuildModel and passed to DrawIndexedPrimitive in Frame.
  UINT vertices_ = 0, triangles_ = 0;
};

void BM_SoftClearAndPresent(benchmark::State& state) {
  Scene scene;
  // kIsRate divides the iteration count by elapsed seconds, so the counter reads as frames per
  // second.
  for (auto _ : state) scene.ClearAndPresent();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoftClearAndPresent)->Unit(benchmark::kMillisecond);

void BM_SoftViewerLikeFrame(benchmark::State& state) {
  Scene scene;
  // Same fps counter as the baseline, so the two rates compare directly.
  for (auto _ : state) scene.Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoftViewerLikeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
