// The renderer interface: the one renderer object of the process behind
// g_pRenderer, its virtual slots in their fixed order, and the state every
// renderer keeps. CD3DRenderer (renderer_d3d.h) is the implementation.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "shared/math/matrix4.h"

class CCamera;
class CLight;
class CTexture;
class CSurface;
class CEntity;
class CDynCubeMap;
class CFile3DA;
struct SMaterial;
struct SMaterialPass;
struct SMBundle;
struct SStreamElement;
struct SRenderTarget;
struct RadixRecord;

// Mode flags of Initialize.
enum {
  r_MODE_FULLSCREEN = 1,
  r_MODE_STENCIL = 2,
  r_MODE_KEEP_WINDOW_STYLE = 4,
  r_MODE_LIGHTMAPS = 8,  // handed to the lightmap manager
};

// Available-buffers mask: bits 0-3 the colour channels, then depth and
// stencil.
enum {
  r_BUFFER_COLOR = 0x0F,
  r_BUFFER_DEPTH = 0x10,
  r_BUFFER_STENCIL = 0x20,
};

// Matrix-dirty bits of the cached products.
enum {
  r_DIRTY_WORLDVIEW = 0x01,
  r_DIRTY_INV_WORLDVIEW = 0x02,
  r_DIRTY_INV_WORLD = 0x04,
  r_DIRTY_WORLDVIEWPROJ = 0x10,
};
constexpr uint32_t r_CAMERA_CHANGED = 0x0F60F61B;
constexpr uint32_t r_WORLD_CHANGED = 0x09F09F1F;

// One display mode of the adapter, all fields 32-bit.
struct SDisplayMode {
  int32_t width;
  int32_t height;
  int32_t colorBits;
  int32_t refresh;  // Hz
  D3DFORMAT format;
};

// Debug model slots.
enum { r_DEBUG_MODELS = 6, r_TEST_MIPMAPS = 12 };

class CRenderer {
 public:
  CRenderer();

  // --- slots 0-3: state, life cycle ---
  virtual void ResetState();
  virtual ~CRenderer();
  // The base part reads "r_init.scr" and makes the debug resources; the
  // device renderer creates its device first. Mode flags: r_MODE_*.
  virtual bool Initialize(HWND window, int width, int height, int bitsPerPixel, int multiSample, int modeFlags);
  // The base part releases the debug resources and the managers.
  virtual void Shutdown();

  // --- slots 4-13: device ---
  virtual bool RestoreDevice() = 0;
  virtual void Precache() = 0;
  virtual int GetMaxTextureWidth() = 0;
  virtual int GetMaxTextureHeight() = 0;
  virtual int GetMaxCubeTextureSize() = 0;
  virtual int GetMaxAnisotropy() = 0;
  virtual int GetMaxSimultaneousTextures() = 0;
  virtual int GetVertexShaderVersion() = 0;
  virtual int GetPixelShaderVersion() = 0;
  virtual bool IsDisplayModeSupported(int width, int height, int bitsPerPixel, int multiSample,
                                      bool fullScreen) = 0;

  // --- slots 14-21: clears, present, viewport, back-buffer format ---
  virtual void SetClearColor(float r, float g, float b, float a) = 0;
  virtual void SetClearDepth(float depth) = 0;
  virtual void SetClearStencil(int stencil) = 0;
  virtual void SetClearMask(uint32_t mask) = 0;
  virtual bool Present(HWND target) = 0;
  virtual void SetViewport(int x, int y, int width, int height) = 0;
  virtual int GetColorBits() = 0;
  virtual int GetAlphaBits() = 0;

  // --- slots 22-29: render targets, capture, gamma ---
  virtual void BeginRenderToTexture(SRenderTarget* target, int cubeFace) = 0;
  virtual void EndRenderToTexture() = 0;
  virtual bool GetFrontBuffer(int width, int height, int bitsPerPixel, void* buffer, int pitch) = 0;
  virtual bool GetBackBuffer(int width, int height, int bitsPerPixel, void* buffer, int pitch) = 0;
  virtual void SetGamma(float gamma) = 0;
  virtual void ApplyGammaRamp() = 0;
  virtual SRenderTarget* CreateRenderTarget(int width, int height, int textureKind, int colorBits, int alphaBits,
                                            int flags) = 0;
  virtual void DestroyRenderTarget(SRenderTarget* target) = 0;

  // --- slots 30-45: surfaces, frames, the render list, materials ---
  virtual bool CreateSurface(const char* material, uint32_t vertexCount, uint32_t listIndexCount,
                             uint32_t stripIndexCount, uint32_t indexMemoryMode, uint32_t flags,
                             int materialVariant, int loadArgument, SMBundle* pSMBundle,
                             const uint32_t* typeOverrides) = 0;
  virtual void DestroySurface(CSurface* surface) = 0;
  virtual HRESULT BeginFrame();
  virtual void EndFrame();
  virtual void NoOperation() = 0;
  // Draws and empties the render list; the primitives this flush drew.
  virtual int FlushRenderList(bool sort) = 0;
  virtual RadixRecord* AddToRenderList(CSurface* surface, SMaterial* material, CEntity* entity, void* user,
                                       bool flag) = 0;
  virtual uint32_t AddToRenderList(CSurface* surface, SMaterial* material, CEntity* entity, void* user,
                                   float viewDistance, bool flag) = 0;
  virtual void* LockSurface(CSurface* surface, int semantic, int usageIndex, int vertexCount,
                            uint32_t firstVertex, bool read) = 0;
  virtual void UnlockSurface(CSurface* surface, int semantic, int usageIndex) = 0;
  virtual SMaterial* LoadMaterial(const char* name, int variant, bool deferTextures) = 0;
  virtual void ReleaseMaterial(SMaterial* material) = 0;
  virtual CSurface* GetVertexDeclaration(const SStreamElement* elements) = 0;
  virtual bool CreateDynamicSurface(const char* material, CSurface** layout, SMaterial** outMaterial,
                                    const uint32_t* typeOverrides) = 0;
  // `type` is a batch type r_DYN_* (dynamic_geometry.h).
  virtual bool BeginDynamic(CSurface* layout, SMaterial* material, int type, uint32_t primitiveCount) = 0;
  virtual void DrawDynamic() = 0;

  // --- slots 46-57: user state ---
  virtual void SetUserTexMatrix(int index, Matrix4* matrix) = 0;
  virtual void SetUserMap(int index, CTexture* texture) = 0;
  virtual void SetDynamicCubeMap(CDynCubeMap* cubeMap) = 0;
  virtual void SetUserColor(float r, float g, float b, float a) = 0;
  virtual void SetUserBlendFunc(uint32_t source, uint32_t destination) = 0;
  virtual void SetUserDepthFunc(uint32_t compare, uint8_t write) = 0;
  virtual void SetUserRenderTarget(int index, SRenderTarget* target, int cubeFace, uint32_t clearFlags) = 0;
  virtual void SetRenderTargetClearColor(int index, float r, float g, float b, float a) = 0;
  virtual void SetRenderTargetClearDepth(int index, float depth) = 0;
  virtual void SetRenderTargetClearStencil(int index, int stencil) = 0;
  virtual void SetRenderTargetClearSource(int index, uint32_t mask) = 0;
  virtual Matrix4* SetOrtho2D() = 0;

  // --- slots 58-66: fog, lights, switches, device information ---
  virtual void SetFogEnabled(bool enabled) = 0;
  virtual void SetFogParams(float r, float g, float b, float start, float end, float density, int mode) = 0;
  virtual void SetupFog() = 0;
  virtual void SetLights(CLight** lights, int count) = 0;
  virtual void EnableLightmaps(bool enable);
  virtual bool LightmapsEnabled();
  virtual void EnableLighting(bool enable);
  virtual bool LightingEnabled();
  virtual void SetupDeviceInformation() = 0;

  // 1. Matrix set and bone palette.
  Matrix4 m_mWorldView;
  Matrix4 m_mInvWorldView;
  Matrix4 m_mWorld;
  Matrix4 m_mInvWorld;
  Matrix4 m_mWorldCamera;
  Matrix4 m_mWorldViewProj;
  const Matrix4* m_pBonePalette = nullptr;
  // Palette size in constant registers: four per matrix.
  int m_iBoneCount = 0;
  // 2. User shader constants.
  float m_UserConstants[256][4];
  // 3. Current and parked camera.
  CCamera* m_pCamera = nullptr;
  CCamera* m_pParkedCamera = nullptr;
  // 4. Matrix-dirty mask.
  uint32_t m_uMatrixDirty = 0;
  // 5. Mode fields.
  int m_iWidth = 0;
  int m_iHeight = 0;
  int m_iBitsPerPixel = 0;
  int m_iMultiSample = 0;
  uint32_t m_uAvailableBuffers = 0;
  float m_fGamma = 1.0f;
  uint8_t m_bFullScreen = 0;
  // 6. Time and statistics.
  float m_fTime = 0.0f;
  int m_iStatTriangles = 0;
  int m_iStatBatches = 0;
  int m_iStatClears = 0;
  float m_fStatDrawTime = 0.0f;
  // 7. Flags.
  uint8_t m_bWireframe = 0;
  uint8_t m_bFillModeApplies = 0;
  int m_iMaxFilter = 6;
  int m_iMaxRefreshRate = 100;
  // 8. Debug resources.
  CFile3DA* m_pDebugModels[r_DEBUG_MODELS] = {};
  SMaterial* m_pOutlineMaterial = nullptr;
  CSurface* m_pLineSurface = nullptr;
  SMaterial* m_pLineMaterial = nullptr;
  CSurface* m_pPointSurface = nullptr;
  SMaterial* m_pPointMaterial = nullptr;
  SMaterial* m_pDebugMaterial = nullptr;
  CTexture* m_pTestMipmaps[r_TEST_MIPMAPS] = {};
  // 9. Display modes, sorted (filled by the device renderer).
  SDisplayMode* m_pDisplayModes = nullptr;
  int m_iDisplayModeCount = 0;
  // 10. Switches.
  uint8_t m_bLightmapsEnabled = 1;
  uint8_t m_bWriteOnlyStreams = 1;
  uint8_t m_bLightingEnabled = 1;
  // 11. Tweak word (r_TWEAK_*, device_config.h).
  uint32_t m_uTweaks = 0;

 private:
  CRenderer(const CRenderer&) = delete;
  CRenderer& operator=(const CRenderer&) = delete;
};

extern CRenderer* g_pRenderer;
