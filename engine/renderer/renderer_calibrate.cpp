// Fog sign calibration and the precache pass: both draw a quad surface of
// their own, made here.
#include <algorithm>
#include <cstring>
#include <set>

#include "engine/renderer/camera.h"
#include "engine/renderer/material_records.h"
#include "engine/renderer/render_math.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/stream_usage.h"
#include "engine/renderer/surface.h"
#include "engine/renderer/surface_pool.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/texture_manager.h"
#include "engine/renderer/vertex_banks.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

namespace {

// Linear fog mode of SetFogParams.
constexpr int kFogLinear = 1;

// Writes `count` vertices of `floats` floats each into the stream of
// `semantic`, when the surface has it.
void FillStream(CSurface* surface, int semantic, const void* values, uint32_t count, uint32_t bytes) {
  // A stride of 0 means the surface has no stream for this semantic, so nothing is locked.
  const uint32_t stride = surface->GetStreamStride(semantic);
  if (!stride) return;
  // Each vertex copies min(bytes, stride) bytes, so a 12-byte position fits a 12-byte stride
  // exactly and is cut short by a smaller one.
  auto* out = static_cast<uint8_t*>(g_pRenderer->LockSurface(surface, semantic, 0, static_cast<int>(count), 0, false));
  if (out) {
    for (uint32_t v = 0; v < count; ++v)
      std::memcpy(out + v * stride, static_cast<const uint8_t*>(values) + v * bytes, std::min(bytes, stride));
  }
  // Unlock is called even when the lock gave null.
  g_pRenderer->UnlockSurface(surface, semantic, 0);
}

}  // namespace

// Builds a four-vertex, six-index surface and fills its position, diffuse and texcoord streams. On
// any failure it returns null and leaves *outMaterial null. On success the caller owns both the
// surface and the material and gives them back with DestroyQuadSurface.
CSurface* CD3DRenderer::MakeQuadSurface(const char* material, const float (*positions)[3], D3DCOLOR color,
                                        const float (*uv)[2], SMaterial** outMaterial) {
  *outMaterial = nullptr;
  SMBundle bundle;
  try {
    // CreateSurface can fail either by returning false or by throwing; both cases end with null.
    if (!CreateSurface(material, 4, 6, 0, 0, 0, 0, 0, &bundle, nullptr) || !bundle.surface) return nullptr;
  } catch (const CEngineException&) {
    return nullptr;
  }
  CSurface* surface = bundle.surface;
  const D3DCOLOR colors[4] = {color, color, color, color};
  try {
    FillStream(surface, SS_POSITION, positions, 4, 12);
    FillStream(surface, SS_DIFFUSE, colors, 4, 4);
    FillStream(surface, SS_TEXCOORD, uv, 4, 8);
    // Two triangles over the corners in order, 0-1-2 and 0-2-3, sharing the diagonal 0-2.
    static const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    if (uint16_t* indices = surface->LockTriListIndices(0, 6, true, false)) {
      std::memcpy(indices, kIndices, sizeof kIndices);
      surface->UnlockIndices();
    }
  } catch (const CEngineException&) {
    // A throw while filling gives back the surface and its material, so the caller gets nothing to
    // free.
    DestroySurface(surface);
    if (bundle.material) ReleaseMaterial(bundle.material);
    return nullptr;
  }
  *outMaterial = bundle.material;
  return surface;
}

// Works with either pointer null and nulls both, so calling it twice does no harm.
void CD3DRenderer::DestroyQuadSurface(CSurface** surface, SMaterial** material) {
  if (*surface) DestroySurface(*surface);
  if (*material) ReleaseMaterial(*material);
  *surface = nullptr;
  *material = nullptr;
}

namespace {

// Places the fog test quad on the far plane of the test camera.
class CFogQuadEntity : public CEntity {
 public:
  // The test camera's far plane is at 100, so z -100 puts the quad where linear fog ending at 100
  // is full. It returns 0: neither call again nor requests consumed.
  uint32_t Render(SDrawRequest*) override {
    g_pD3DRenderer->m_mWorld.SetTranslation(0.0f, 0.0f, -100.0f);
    g_pD3DRenderer->m_uMatrixDirty |= r_WORLD_CHANGED;
    return 0;
  }
};

// `sign` points at the renderer flag that this quad's rounds calibrate.
struct SFogQuad {
  CSurface* surface = nullptr;
  SMaterial* material = nullptr;
  uint8_t* sign = nullptr;
};

}  // namespace

void CD3DRenderer::SetupFog() {
  static const float kCorners[4][3] = {{-110, 110, 0}, {110, 110, 0}, {110, -110, 0}, {-110, -110, 0}};
  SFogQuad quads[2];
  quads[0].sign = &m_bFogSignFixed;
  quads[1].sign = &m_bFogSignShader;
  // The shader quad is made only when the vertex shader version is above 0x100; otherwise its slot
  // stays empty and is skipped.
  const char* names[2] = {"fog.mat", GetVertexShaderVersion() > 0x100 ? "fogvs.mat" : nullptr};
  // The quads are given back however the rounds end.
  struct Release {
    CD3DRenderer* r;
    SFogQuad* quads;
    ~Release() {
      for (int i = 0; i < 2; ++i) r->DestroyQuadSurface(&quads[i].surface, &quads[i].material);
    }
  } release{this, quads};
  for (int i = 0; i < 2; ++i) {
    if (!names[i]) continue;
    quads[i].surface = MakeQuadSurface(names[i], kCorners, 0xFFFF0000u, nullptr, &quads[i].material);
    if (!quads[i].surface) Log_Printf("Unable to create fog test surface!\n");
  }

  CFogQuadEntity entity;
  for (SFogQuad& quad : quads) {
    if (!quad.surface) continue;
    for (int round = 0; round < 4; ++round) {
      m_fTime = 0.0f;
      SetClearColor(1.0f, 1.0f, 1.0f, 1.0f);
      SetClearDepth(1.0f);
      // 0x3F is colour 0x0F plus depth 0x10 plus stencil 0x20: every buffer.
      SetClearMask(0x3F);
      BeginFrame();
      CCamera camera;
      camera.SetPerspective(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 100.0f);
      m_pCamera = &camera;
      m_uMatrixDirty |= r_CAMERA_CHANGED;
      // With the flag at 0, the sign is -1, giving a fog end of -100 and a density of -1.
      const float sign = m_bFogSignFixed ? 1.0f : -1.0f;
      m_FogColor = 0;
      m_fFogStart = 0.0f;
      m_fFogEnd = 100.0f * sign;
      m_fFogDensity = sign;
      m_iFogMode = kFogLinear;
      SetFogEnabled(true);
      ApplyFogScale(1.0f);
      AddToRenderList(quad.surface, quad.material, &entity, nullptr, false);
      FlushRenderList(true);
      EndFrame();
      // The camera is local to this round, so the pointer must be cleared before it goes out of
      // scope.
      m_pCamera = nullptr;  // the camera ends with this round
      // A capture that fails leaves the buffer as zeroed here.
      uint8_t pixels[16 * 16 * 3] = {};
      GetBackBuffer(16, 16, 24, pixels, 16 * 3);
      // Blue, green, red: the red quad came through unfogged.
      if (pixels[0] == 0 && pixels[1] == 0 && pixels[2] > 128) *quad.sign = !*quad.sign;
      SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
      ClearTarget(0);
    }
  }
  Log_Printf("[Renderer] fog: %d : %d\n", m_bFogSignFixed, m_bFogSignShader);
  for (int i = 0; i < 2; ++i) {
    ClearTarget(0);
    Present(nullptr);
  }
  // The next user's camera products are recomputed rather than taken from the test camera.
  m_uMatrixDirty |= r_CAMERA_CHANGED;
  m_pCamera = nullptr;
}

// Makes the precache quad once and keeps it. It then preloads each device buffer of the live
// surfaces, and draws the quad once with each managed texture on stage 0 so that each texture is
// used.
void CD3DRenderer::Precache() {
  Debug_Printf("PRECACHE\n");
  if (!m_pPrecacheSurface) {
    static const float kCorners[4][3] = {{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}};
    static const float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m_pPrecacheSurface = MakeQuadSurface("precache.mat", kCorners, 0xFFFFFFFFu, kUV, &m_pPrecacheMaterial);
  }
  // Without a device, only the quad creation above takes place.
  if (!g_pD3DDevice) return;

  // Each buffer once, though banked surfaces share theirs.
  std::set<IDirect3DResource9*> buffers;
  g_SurfacePool.ForEachLive([&buffers](CSurface* surface) {
    for (uint32_t i = 0; i < surface->num_streams; ++i)
      if (surface->streams && surface->streams[i].dx_data) buffers.insert(surface->streams[i].dx_data);
    if (surface->bank)
      for (const SSurfaceStream& stream : surface->bank->streams)
        if (stream.dx_data) buffers.insert(stream.dx_data);
    if (surface->indices.dx_data) buffers.insert(surface->indices.dx_data);
  });
  // The set makes each buffer preload once, even when surfaces share it through a bank.
  for (IDirect3DResource9* buffer : buffers) buffer->PreLoad();

  CSurface* quad = m_pPrecacheSurface;
  SMaterial* material = m_pPrecacheMaterial;
  // Drawing needs the material's first pass.
  if (!quad || !material || !material->passes[0]) return;
  g_pD3DDevice->BeginScene();
  m_mWorld = IdentityMatrix;
  m_uMatrixDirty |= r_WORLD_CHANGED;
  SetCurrentMaterial(material);
  SetCurrentPass(material->passes[0]);
  CommitMaterialPass();
  SetStreamSource(quad);
  for (CTexture* texture = g_TextureMgr.GetFirstTexture(); texture; texture = texture->m_pNext) {
    IDirect3DBaseTexture9* device = texture->GetBaseTexture();
    if (!device) continue;
    device->PreLoad();
    g_pD3DDevice->SetTexture(0, device);
    DrawIndexedSurface(quad);
  }
  // SetTexture went around the stage cache, so clearing its entry makes the next material bind
  // stage 0 again.
  m_pStageTextures[0] = nullptr;  // stage 0 no longer holds what the cache says
  g_pD3DDevice->EndScene();
}
