// The software Direct3D 9 device beside Mesa's llvmpipe (off-screen, in the
// calling thread) on one scene: lit, textured (bilinear, wrap), depth-tested
// triangles of mixed sizes at 800 x 600, the frame ending in memory. Goal:
// BM_PeerSoft at most 2x BM_PeerLlvmpipe at every size, also with the
// texture's mip chain (BM_PeerSoftMips, BM_PeerLlvmpipeMips; point mip filter).
// And Clear + Present against a plain fill of the same colour and depth
// buffers: goal at most 3x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "bench/soft_peer_scene.h"
#include "platform/d3d9record/core.h"
#include "platform/d3d9soft/soft.h"
#include "testkit/soft_device.h"
#ifdef SOFT_PEER_OSMESA
#include "bench/soft_peer_gl.h"
#endif

namespace {

using peer::kHeight;
using peer::kWidth;

// Builds the device, vertex buffer, texture and every render state once in the constructor. Frame
// then only clears, draws and presents, like GlRenderer::Frame.
class SoftRenderer {
 public:
  // With `mips` the texture has its whole chain, sampled with a point mip filter.
  SoftRenderer(const std::vector<peer::Vertex>& vertices, bool mips) : vertices_(static_cast<UINT>(vertices.size())) {
    d3d9soft::OutputOptions output;  // no window, no PNG
    d3d9soft::Reset(d3d9soft::SoftConfig(), output);
    d3d9record::CurrentConfig().keepRecords = false;
    testkit::CreateWindowedDevice(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DFMT_D24S8, reinterpret_cast<HWND>(1), &d3d_,
                                  &device_);
    // On failure vb_ and texture_ stay null. ok() reports false and the destructor skips them;
    // d3d_ is still released.
    if (!device_) return;
    // An empty list (BM_SoftClearPresent) makes no buffer. SetStates then binds no stream, and
    // Frame draws nothing because vertices_ / 3 is 0.
    if (!vertices.empty()) {
      void* data = nullptr;
      const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(peer::Vertex));
      device_->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &vb_, nullptr);
      vb_->Lock(0, 0, &data, 0);
      std::memcpy(data, vertices.data(), bytes);
      vb_->Unlock();
    }
    const std::vector<std::vector<uint8_t>> chain =
        mips ? peer::MakeMipChain() : std::vector<std::vector<uint8_t>>{peer::MakeTexture()};
    device_->CreateTexture(peer::kTextureSize, peer::kTextureSize, static_cast<UINT>(chain.size()), 0,
                           D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr);
    for (size_t level = 0; level < chain.size(); ++level) {
      const int size = peer::kTextureSize >> level;
      D3DLOCKED_RECT locked;
      texture_->LockRect(static_cast<UINT>(level), &locked, nullptr, 0);
      // Copies row by row because locked.Pitch may exceed the packed source row. At level 1 a row
      // is 128 texels, or 512 bytes. The source bytes B G R A are the little-endian layout of
      // A8R8G8B8.
      for (int y = 0; y < size; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &chain[level][static_cast<size_t>(y) * size * 4],
                    static_cast<size_t>(size) * 4);
      texture_->UnlockRect(static_cast<UINT>(level));
    }
    SetStates(mips);
  }
  ~SoftRenderer() {
    if (texture_) texture_->Release();
    if (vb_) vb_->Release();
    if (device_) device_->Release();
    d3d_->Release();
  }
  bool ok() const { return device_ != nullptr; }

  void Clear() { device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, peer::kClearColor, 1.f, 0); }
  void Present() { device_->Present(nullptr, nullptr, nullptr, nullptr); }

  void Frame() {
    Clear();
    device_->BeginScene();
    constexpr UINT kBatch = 65535;  // MaxPrimitiveCount
    // Draws in batches of at most 65,535 triangles. For 100,000 the first call covers 65,535 from
    // vertex 0, and the second covers 34,465 from vertex 196,605.
    for (UINT first = 0; first < vertices_ / 3; first += kBatch)
      device_->DrawPrimitive(D3DPT_TRIANGLELIST, first * 3, std::min(kBatch, vertices_ / 3 - first));
    device_->EndScene();
    Present();
  }

  // The presented frame, top row first, words 0xAARRGGBB.
  const uint32_t* Pixels() const { return d3d9record::Rec().front.pixels.data(); }

 private:
  void SetStates(bool mips) {
    // Left-handed projection mapping camera z = kNear to depth 0 and kFar to 1. At z = 2, clip z
    // is (2 × 20 − 20) / 19 = 20 / 19, and dividing by w = 2 gives 10 / 19 ≈ 0.526. World and view
    // stay identity, so the scene's camera-space vertices are used as they are.
    D3DMATRIX projection = {};
    projection._11 = peer::kScaleX, projection._22 = peer::kScaleY;
    projection._33 = peer::kFar / (peer::kFar - peer::kNear), projection._34 = 1.f;
    projection._43 = -peer::kNear * peer::kFar / (peer::kFar - peer::kNear);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    // Culling is off, as in GlRenderer, so neither renderer drops triangles by winding.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DMATERIAL9 material = {};
    material.Diffuse = {1, 1, 1, 1};
    // With a white material ambient and no light ambient, the ambient term equals D3DRS_AMBIENT.
    // kAmbient × 255 + 0.5 = 64.5 truncates to 64, so the colour is 0xFF404040, matching GL's
    // light-model ambient.
    material.Ambient = {1, 1, 1, 1};
    device_->SetMaterial(&material);
    const DWORD a = static_cast<DWORD>(peer::kAmbient * 255.f + 0.5f);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF000000u | a << 16 | a << 8 | a);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    // Direct3D takes the direction the light travels; GlRenderer passes the negated vector as a
    // position at infinity.
    light.Direction = {peer::kLightDir[0], peer::kLightDir[1], peer::kLightDir[2]};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    device_->SetTexture(0, texture_);
    // Texture times lit vertex colour, the same as GL_MODULATE on the GL side.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // NONE samples level 0 only. POINT picks the nearest level, matching GL_LINEAR_MIPMAP_NEAREST.
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, mips ? D3DTEXF_POINT : D3DTEXF_NONE);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    if (vb_) device_->SetStreamSource(0, vb_, 0, sizeof(peer::Vertex));
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DVertexBuffer9* vb_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  UINT vertices_;
};

// One scene per triangle count, made once.
const std::vector<peer::Vertex>& Scene(int triangles) {
  // A cached vector is reused, so the soft and llvmpipe benchmarks at the same Arg draw identical
  // vertices and generation stays out of the timed loop. std::map never moves its nodes on insert,
  // so returned references stay valid; GlRenderer relies on this because it keeps a reference.
  static std::map<int, std::vector<peer::Vertex>> scenes;
  auto it = scenes.find(triangles);
  if (it == scenes.end()) it = scenes.emplace(triangles, peer::MakeTriangles(triangles)).first;
  return it->second;
}

void PeerSoft(benchmark::State& state, bool mips) {
  SoftRenderer soft(Scene(static_cast<int>(state.range(0))), mips);
  // SkipWithError returns void, so returning its call ends the benchmark with no timing.
  if (!soft.ok()) return state.SkipWithError("no device");
  for (auto _ : state) soft.Frame();
  // Iterations times triangles per frame, divided by elapsed seconds through kIsRate.
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_PeerSoft(benchmark::State& state) { PeerSoft(state, false); }
// The covered area is about three frames at every count, so 36 gives a few huge triangles and
// 100,000 gives tiny ones.
BENCHMARK(BM_PeerSoft)->Arg(36)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same scene with the texture's mip chain (few large triangles: the
// viewer's materials).
void BM_PeerSoftMips(benchmark::State& state) { PeerSoft(state, true); }
BENCHMARK(BM_PeerSoftMips)->Arg(36)->Arg(1000)->Unit(benchmark::kMillisecond);

#ifdef SOFT_PEER_OSMESA
// Pixels of the two frames where one shows the clear colour and the other
// does not, the pixels both drew and their mean channel difference.
void ComparePictures(const uint32_t* a, const uint32_t* b, double* coverage, double* covered, double* channel) {
  // Only RGB is compared; alpha is masked off. A pixel counts as drawn when it differs from the
  // clear colour, so a drawn pixel that equals it counts as empty. The channel figure averages
  // over blue, green and red of pixels drawn in both frames: one pixel differing by 3 in blue adds
  // 1 to the mean's numerator for that pixel.
  size_t differ = 0, both = 0;
  double sum = 0;
  const uint32_t clear = peer::kClearColor & 0xFFFFFFu;
  for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i) {
    const bool ca = (a[i] & 0xFFFFFFu) != clear, cb = (b[i] & 0xFFFFFFu) != clear;
    if (ca != cb) ++differ;
    if (!ca || !cb) continue;
    ++both;
    for (int s = 0; s < 24; s += 8) sum += std::abs(static_cast<int>(a[i] >> s & 0xFF) - static_cast<int>(b[i] >> s & 0xFF));
  }
  *coverage = static_cast<double>(differ);
  *covered = static_cast<double>(both);
  *channel = both ? sum / (3.0 * static_cast<double>(both)) : 0.0;
}

// The GL renderer is built first. If it fails the benchmark is skipped before any soft device is
// made.
void PeerLlvmpipe(benchmark::State& state, bool mips) {
  const std::vector<peer::Vertex>& scene = Scene(static_cast<int>(state.range(0)));
  peer::GlRenderer gl(scene, mips);
  if (!gl.ok()) return state.SkipWithError("no OSMesa context");
  {
    // Both pictures cover the same pixels: checked once per scene.
    SoftRenderer soft(scene, mips);
    // Each renderer draws one frame before the comparison. The soft pixels come from its Present.
    soft.Frame();
    gl.Frame();
    double coverage = 0, covered = 0, channel = 0;
    ComparePictures(soft.Pixels(), gl.Pixels(), &coverage, &covered, &channel);
    state.counters["coverage differs px"] = coverage;
    state.counters["covered px"] = covered;
    state.counters["mean channel diff"] = channel;
  }
  for (auto _ : state) gl.Frame();
  state.counters["triangles/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

void BM_PeerLlvmpipe(benchmark::State& state) { PeerLlvmpipe(state, false); }
BENCHMARK(BM_PeerLlvmpipe)->Arg(36)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PeerLlvmpipeMips(benchmark::State& state) { PeerLlvmpipe(state, true); }
BENCHMARK(BM_PeerLlvmpipeMips)->Arg(36)->Arg(1000)->Unit(benchmark::kMillisecond);
#endif

void BM_SoftClearPresent(benchmark::State& state) {
  // An empty vertex list means no vertex buffer is made; only clear and present are measured.
  SoftRenderer soft({}, false);
  if (!soft.ok()) return state.SkipWithError("no device");
  for (auto _ : state) {
    soft.Clear();
    soft.Present();
  }
}
BENCHMARK(BM_SoftClearPresent)->Unit(benchmark::kMicrosecond);

// A colour and a depth buffer of the same size filled with constants.
void BM_PlainFill(benchmark::State& state) {
  std::vector<uint32_t> color(static_cast<size_t>(kWidth) * kHeight), depth(color.size());
  for (auto _ : state) {
    std::fill(color.begin(), color.end(), peer::kClearColor);
    std::fill(depth.begin(), depth.end(), 0xFFFFFF00u);
    // DoNotOptimize and ClobberMemory keep the compiler from dropping the stores to buffers that
    // are never read.
    benchmark::DoNotOptimize(color.data());
    benchmark::DoNotOptimize(depth.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMicrosecond);

}  // namespace
