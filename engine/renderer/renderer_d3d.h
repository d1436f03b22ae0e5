// The Direct3D 9 renderer: device creation, display modes and buffer
// formats, device loss and reset, shutdown; r_Initialize and r_Shutdown,
// which load Direct3D 9 and make and destroy the one renderer.
#pragma once

#include <string>
#include <vector>

#include "engine/renderer/render_list.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/renderer.h"
#include "platform/win32/module.h"

// State-dirty bits: what changed since the last material commit.
enum : uint32_t {
  r_STATE_MATERIAL = 0x01,      // current material
  r_STATE_PASS = 0x02,          // current pass
  r_STATE_USER = 0x04,          // a user-state value
  r_STATE_USER_COLOR = 0x08,    // the user colour
  r_STATE_LIGHTS_FIXED = 0x10,  // light table, fixed-function side
  r_STATE_LIGHTS_SHADER = 0x20, // light table, shader side
  r_STATE_LIGHT = 0x40,         // current light
  r_STATE_ALL = 0x7F,
};
// Matrix-dirty banks: fixed-function and shader side.
constexpr uint32_t r_BANK_FIXED = 0x000FFF00;
constexpr uint32_t r_BANK_SHADER = 0xFFF00000;

// Render-target levels of the user state.
enum { r_RENDER_TARGET_LEVELS = 8 };

// One render-target level of the user state.
struct SUserRenderTarget {
  SRenderTarget* target;  // null: the back buffer
  int cubeFace;
  D3DCOLOR clearColor;
  float clearDepth;
  int clearStencil;
  uint32_t clearFlags;         // configured: bits 0-3 channels, 0x10 depth, 0x20 stencil
  uint32_t currentClearFlags;  // configured flags AND the clear mask
  uint32_t clearSource;        // set bits take the level's clear value
};

// Values a caller sets between draws and passes refer to by keyword.
struct SUserState {
  Matrix4* texMatrices[8];
  CTexture* maps[8];
  CDynCubeMap* cubeMap;
  float color[4];
  uint32_t depthCompare;  // Compare map value
  uint8_t depthWrite;
  uint32_t blendSource;  // BlendFunc map values
  uint32_t blendDestination;
  SUserRenderTarget targets[r_RENDER_TARGET_LEVELS];
};

struct STmu;
struct SShaderConstBinding;

class CD3DRenderer : public CRenderer {
 public:
  // Copies the capabilities and enumerates the adapter's display modes.
  explicit CD3DRenderer(const D3DCAPS9& caps);
  ~CD3DRenderer() override;

  void ResetState() override;
  bool Initialize(HWND window, int width, int height, int bitsPerPixel, int multiSample, int modeFlags) override;
  void Shutdown() override;
  // Resets the device unless it is lost and cannot be reset yet.
  bool RestoreDevice() override;
  void Precache() override;
  int GetMaxTextureWidth() override;
  int GetMaxTextureHeight() override;
  int GetMaxCubeTextureSize() override;
  int GetMaxAnisotropy() override;
  int GetMaxSimultaneousTextures() override;
  int GetVertexShaderVersion() override;
  int GetPixelShaderVersion() override;
  // Chooses formats for the mode without changing anything.
  bool IsDisplayModeSupported(int width, int height, int bitsPerPixel, int multiSample, bool fullScreen) override;
  void SetClearColor(float r, float g, float b, float a) override;
  void SetClearDepth(float depth) override;
  void SetClearStencil(int stencil) override;
  void SetClearMask(uint32_t mask) override;
  bool Present(HWND target) override;
  void SetViewport(int x, int y, int width, int height) override;
  int GetColorBits() override;
  int GetAlphaBits() override;
  void BeginRenderToTexture(SRenderTarget* target, int cubeFace) override;
  void EndRenderToTexture() override;
  bool GetFrontBuffer(int width, int height, int bitsPerPixel, void* buffer, int pitch) override;
  bool GetBackBuffer(int width, int height, int bitsPerPixel, void* buffer, int pitch) override;
  void SetGamma(float gamma) override;
  void ApplyGammaRamp() override;
  SRenderTarget* CreateRenderTarget(int width, int height, int textureKind, int colorBits, int alphaBits,
                                    int flags) override;
  void DestroyRenderTarget(SRenderTarget* target) override;
  // Fills the bundle with the material's surface and, where allowed, its
  // instanced variant's; false (bundle untouched) for a null bundle or a
  // plain slot too large for 16-bit indices. Throws CEngineException for a
  // missing material, a refused flag pair or a device failure, with
  // everything made so far given back.
  bool CreateSurface(const char* material, uint32_t vertexCount, uint32_t listIndexCount, uint32_t stripIndexCount,
                     uint32_t indexMemoryMode, uint32_t flags, int materialVariant, int loadArgument,
                     SMBundle* pSMBundle, const uint32_t* typeOverrides) override;
  // A surface of the element list: banked, own streams or (software expand)
  // an interleaved layout with system-memory streams, plus its indices.
  CSurface* BuildSurface(const SStreamElement* elements, uint32_t vertexCount, uint32_t listCount,
                         uint32_t stripCount, uint32_t indexMode, uint32_t flags);
  void DestroySurface(CSurface* surface) override;
  HRESULT BeginFrame() override;
  void EndFrame() override;
  void NoOperation() override;
  int FlushRenderList(bool sort) override;
  RadixRecord* AddToRenderList(CSurface* surface, SMaterial* material, CEntity* entity, void* user,
                               bool flag) override;
  uint32_t AddToRenderList(CSurface* surface, SMaterial* material, CEntity* entity, void* user, float viewDistance,
                           bool flag) override;
  void* LockSurface(CSurface* surface, int semantic, int usageIndex, int vertexCount, uint32_t firstVertex,
                    bool read) override;
  void UnlockSurface(CSurface* surface, int semantic, int usageIndex) override;
  SMaterial* LoadMaterial(const char* name, int variant, bool deferTextures) override;
  void ReleaseMaterial(SMaterial* material) override;
  CSurface* GetVertexDeclaration(const SStreamElement* elements) override;
  bool CreateDynamicSurface(const char* material, CSurface** layout, SMaterial** outMaterial,
                            const uint32_t* typeOverrides) override;
  bool BeginDynamic(CSurface* layout, SMaterial* material, int type, uint32_t primitiveCount) override;
  void DrawDynamic() override;
  void SetUserTexMatrix(int index, Matrix4* matrix) override;
  void SetUserMap(int index, CTexture* texture) override;
  void SetDynamicCubeMap(CDynCubeMap* cubeMap) override;
  void SetUserColor(float r, float g, float b, float a) override;
  void SetUserBlendFunc(uint32_t source, uint32_t destination) override;
  void SetUserDepthFunc(uint32_t compare, uint8_t write) override;
  void SetUserRenderTarget(int index, SRenderTarget* target, int cubeFace, uint32_t clearFlags) override;
  void SetRenderTargetClearColor(int index, float r, float g, float b, float a) override;
  void SetRenderTargetClearDepth(int index, float depth) override;
  void SetRenderTargetClearStencil(int index, int stencil) override;
  void SetRenderTargetClearSource(int index, uint32_t mask) override;
  Matrix4* SetOrtho2D() override;
  void SetFogEnabled(bool enabled) override;
  void SetFogParams(float r, float g, float b, float start, float end, float density, int mode) override;
  void SetupFog() override;
  void SetLights(CLight** lights, int count) override;
  // Reads "r_device.scr" into the tweak word.
  void SetupDeviceInformation() override;
  // Slot 67: all user state to its defaults.
  virtual void ResetUserState();

  // --- material commit (material_commit*.cpp) ---

  // The drawers' current objects. Each stores the pointer and, when it
  // changed, sets r_STATE_MATERIAL, r_STATE_PASS or r_STATE_LIGHT.
  void SetCurrentMaterial(SMaterial* material);
  void SetCurrentPass(SMaterialPass* pass);
  void SetCurrentLight(CLight* light);
  // Makes the device state match the current material, pass, light and
  // camera, sending only what the dirty masks and the FORCE_RS_* tweaks ask.
  void CommitMaterialPass();
  // The steps of the commit, each setting the device states of one area.
  void CommitMaterialStep();
  void CommitPassStep();
  void CommitColorStep();
  void CommitTexCoordStep();
  void CommitTransformStep();
  void CommitLightStep();
  // Texture stages the commit sets: the device's, at most 8.
  int StageCount() const;
  // Binds a stage's texture through the stage cache; null is always sent.
  void BindStageTexture(DWORD stage, CTexture* texture);
  // The frame of a unit at the current time; 0 for a single frame and for
  // a product of time and AnimFPS that is not finite or below 0.
  int UnitFrame(const STmu& unit) const;
  // Texture binding and sampler states of a used unit on `stage`; false when
  // the unit has nothing to sample (the stage is then unbound and its ops
  // are the caller's to disable).
  bool SetMaterialPass(DWORD stage, const STmu& unit);
  // The matrix of a used unit at the current time into stage matrix
  // `stage`: user matrix, then texture matrix, then modifiers. True when a
  // modifier slot was used.
  bool BuildUnitMatrix(int stage, const STmu& unit);
  // Texture generation of a used unit; the fixed-function form answers the
  // number of generated coordinates (3 for modes 1-17, else 0).
  int FixedTexGen(DWORD stage, const STmu& unit);
  void ShaderTexGen(DWORD stage, const STmu& unit);

  // --- shader constants (shader_values.cpp) ---

  // Uploads `count` vec4 registers from `first`.
  typedef void (*ConstUpload)(CD3DRenderer* renderer, UINT first, const float* values, UINT count);
  static void UploadVertexConstants(CD3DRenderer* renderer, UINT first, const float* values, UINT count);
  // With ZERO_SMALL_PS_CONSTS, uploads of at most 4 registers have values
  // below 0.001 replaced by 0.
  static void UploadPixelConstants(CD3DRenderer* renderer, UINT first, const float* values, UINT count);
  // Evaluates and uploads each binding in array order.
  void SetShaderConstants(ConstUpload upload, const SShaderConstBinding* bindings, size_t count);
  // The value of a table entry other than the palette into `out` (room for
  // 4 registers); answers its registers.
  UINT ShaderConstValue(const SShaderConstBinding& binding, float* out);

  // --- cached products of the world matrix and the current camera ---

  // Each is recomputed when its matrix-dirty bit is set, and clears it:
  // world x the camera's view (bit 0), its inverse (bit 1), the inverse world
  // (bit 2), world x the camera's view-projection or x the 2D projection
  // without a camera (bit 4).
  const Matrix4& GetWorldView();
  const Matrix4& GetInvWorldView();
  const Matrix4& GetInvWorld();
  const Matrix4& GetWorldViewProj();

  // --- display modes and formats ---

  // Chooses the display mode, formats and multisampling into the present
  // parameters, styles the window and stores the mode fields.
  bool SetupPresentParameters(int width, int height, int bitsPerPixel, int multiSample, int modeFlags);
  // Fills `pp` and the out formats and mask for a request; writes nothing
  // else of the renderer.
  bool ChooseDisplayMode(D3DPRESENT_PARAMETERS* pp, D3DFORMAT* frameFormat, D3DFORMAT* backFormat,
                         D3DFORMAT* depthFormat, uint32_t* availableBuffers, int width, int height,
                         int bitsPerPixel, int multiSample, int modeFlags);
  // Whether the adapter multisamples both formats at `level`: the level's
  // own type first, then NONMASKABLE with quality = level.
  bool CheckMultiSample(D3DFORMAT format1, D3DFORMAT format2, bool windowed, int level,
                        D3DMULTISAMPLE_TYPE* type, DWORD* quality);

  // --- frame, clears, fog ---

  // Clears the bound target for one render-target level (0-7): the level's
  // current flags within the available buffers, each value from the level
  // or the defaults by its clear-source bits.
  void ClearTarget(int level);
  // Sets the fog render states for `scale` and stores it; a mode without
  // fog turns fog off.
  void ApplyFogScale(float scale);

  // --- debug drawing, fog calibration, precache ---

  // Draws debug model `kind` (0-5) around the box, placed by `matrix`;
  // nothing when that model is not loaded. Throws CEngineException for an
  // unknown kind.
  void DebugRender(int kind, const float* boxMin, const float* boxMax, const Matrix4* matrix);
  // A quad of four vertices (positions, colour and texture coordinates as
  // its material's streams take them) with indices 0 1 2 0 2 3; null, with
  // nothing kept, when it cannot be made.
  CSurface* MakeQuadSurface(const char* material, const float (*positions)[3], D3DCOLOR color,
                            const float (*uv)[2], SMaterial** outMaterial);
  // Destroys a quad and releases its material; both set to null.
  void DestroyQuadSurface(CSurface** surface, SMaterial** material);

  // --- render targets ---

  // Binds a render target (a face 0-5 of a cube target) or, for null, the
  // back buffer; the multisampled target bound so far is resolved first.
  void SetRenderTarget(SRenderTarget* target, int cubeFace);
  // Copies the back buffer into the current target when it is drawn
  // multisampled.
  void FinishFSAARenderTarget();
  // Whether the device's back buffer is multisampled.
  bool DeviceMultisamples() const;
  // Whether the target counts on the shared depth-stencil surface.
  bool UsesSharedDepth(const SRenderTarget* target) const;

  // --- device reset ---

  // Releases the default-pool resources, resets the device and restores
  // them; false when the reset fails.
  bool ResetRenderer();

  // --- the shared depth-stencil surface of render targets ---

  // Makes it at least width x height; false with the error logged.
  bool CreateRTDepthStencil(int width, int height);
  // Releases it and forgets its size.
  void DestroyRTDepthStencil();

  // --- hooks of other parts of the renderer, called around device creation,
  // reset and shutdown ---

  // The dynamic vertex buffer (false, logged, when the device refuses it)
  // and the built-in dynamic layouts r_DYN_LAYOUT_*.
  bool CreateDynamicBuffer();
  void ReleaseDynamicBuffer();
  bool CreateDynamicLayouts();
  void ReleaseDynamicLayouts();
  void MakeSurfaceElements(SMaterial* material, const uint32_t* typeOverrides, std::vector<SStreamElement>* list,
                           uint32_t* flags, uint32_t* indexMode);
  // Default-pool buffers of every surface of the pool.
  void ReleaseSurfaceBuffers();
  void RestoreSurfaceBuffers();

  // Default device states; run after creation and after each reset.
  void SetDefaultStates();

  // --- device state shadow (device_states.cpp) ---

  // Render, texture stage and sampler states go to the device only when they
  // differ from what was last sent (always with the FORCE_RS_ALL tweak);
  // every state is unknown again after creation and each reset.
  void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  void SetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  void ForgetDeviceStates();

  // --- dynamic geometry (dynamic_geometry.cpp, dynamic_geometry.h) ---

  // Ends the current vertex of the open batch (written at the cursor,
  // g_DynamicStaging): the cursor moves on in the locked buffer, and a
  // vertex beyond the plan draws and restarts the batch. Nothing without an
  // open batch. Defined in dynamic_geometry.h.
  inline void NextDynamicVertex();
  // The same for a writer that keeps the cursor itself: ends the vertex at
  // `vertex` and gives where the next goes. Before DrawDynamic the writer
  // leaves its cursor in g_DynamicStaging.cursor.
  inline uint8_t* NextDynamicVertex(uint8_t* vertex);
  // The built-in layout `index` (r_DYN_LAYOUT_*), null outside.
  CSurface* GetDynamicLayout(int index) const;

  // --- software deformation (vertex_deform.cpp) ---

  // Two-bone blending of a blended surface's positions (and normals) from
  // its system copies into its device buffers, with the bone palette.
  void BlendVertices(CSurface* surface);
  // A software-expand surface written through the dynamic buffer as a
  // triangle list of its first draw_list_count indices, blended.
  void ExpandSoftwareSurface(CSurface* surface);
  // Interpolation toward `target` by the morph weights (or, for
  // r_CS_VERTEX_MORPHING_HW, the weights handed to the weight stream).
  void MorphVertices(CSurface* surface, CSurface* target);
  // Whole matrices in the bone palette (its register count over four).
  unsigned PaletteMatrices() const { return m_iBoneCount > 0 ? unsigned(m_iBoneCount) / 4 : 0; }

  // --- render list (render_list.cpp) ---

  // The arrays with room for 1024 requests; freed by the destructor.
  void AllocRenderList();
  void FreeRenderList();
  // Room for one more request in both arrays (grown to the count + 1
  // rounded up to 1024); false when memory runs out.
  bool GrowRenderList();
  // Appends a request and its sort record; null when there is no room.
  RadixRecord* AppendRequest(CSurface* surface, SMaterial* material, CEntity* entity, void* user, uint32_t key);
  // The per-flush reset of step 4 (counters, current objects, stage slots,
  // fill mode, sRGB states).
  void BeginFlush();
  // The stream and declaration caches forgotten (the device's bindings are
  // no longer known).
  void ClearStreamCaches();
  // Draws the current surface with the current material's passes, then the
  // outline when it is on.
  void DrawSurface();
  // Binds the surface's streams and its declaration through the caches;
  // throws CEngineException when the device refuses.
  void SetStreamSource(CSurface* surface);
  // The surface's list and strip parts.
  void DrawIndexedSurface(CSurface* surface);
  // Walks the current material's passes as every drawer does (skipped pass,
  // pass limit, lightmap passes, light passes per light with the user colour
  // set and restored); each draw commits the pass, then draws `surface` or,
  // for null, `dynamicPrimitives` of the open dynamic batch.
  void DrawWithPasses(CSurface* surface, uint32_t dynamicPrimitives);
  // One draw of the open dynamic batch with the committed pass.
  void DrawDynamicPass(uint32_t primitives);
  // Locks the batch's bytes behind the used bytes (NOOVERWRITE), or at 0
  // with DISCARD when they do not fit; false, logged, when the lock fails.
  bool LockDynamicBatch();

  // 12. Capabilities, patched at device creation.
  D3DCAPS9 m_Caps;
  // 13. Present parameters.
  D3DPRESENT_PARAMETERS m_PresentParams;
  // 14. The gamma ramp found at start-up.
  D3DGAMMARAMP m_GammaRamp;
  // 15. Formats; the render-target depth-stencil surface and its size (0
  // when none is wanted).
  D3DFORMAT m_DesktopFormat = D3DFMT_UNKNOWN;
  D3DFORMAT m_FrameFormat = D3DFMT_UNKNOWN;
  D3DFORMAT m_BackFormat = D3DFMT_UNKNOWN;
  D3DFORMAT m_DepthFormat = D3DFMT_UNKNOWN;
  IDirect3DSurface9* m_pRTDepthStencil = nullptr;
  int m_iRTDepthWidth = 0;
  int m_iRTDepthHeight = 0;
  int m_iRTDepthRefs = 0;
  // 16. Default clear values.
  D3DCOLOR m_ClearColor = 0;
  float m_fClearDepth = 1.0f;
  int m_iClearStencil = 0;
  // 17. Viewport, and whether the material commit still has to apply it.
  D3DVIEWPORT9 m_Viewport;
  uint8_t m_bViewportPending = 0;
  uint8_t m_bRenderToTexture = 0;
  // 18. Projective texture flags.
  DWORD m_dwProjectiveFlags = 0x104;
  // 19. Power-of-two rounding of post-process buffers.
  uint8_t m_bPow2Rounding = 1;
  // 20. Commit state.
  uint32_t m_uStateDirty = 0;
  IDirect3DVertexShader9* m_pCachedVS = nullptr;
  IDirect3DPixelShader9* m_pCachedPS = nullptr;
  CTexture* m_pStageTextures[8] = {};
  // What was last sent of each state, and whether it is known.
  struct SStateShadow {
    static constexpr unsigned kRender = 256, kStages = 8, kStageTypes = 33, kSamplers = 16, kSamplerTypes = 14;
    DWORD render[kRender];
    DWORD stage[kStages][kStageTypes];
    DWORD sampler[kSamplers][kSamplerTypes];
    bool renderKnown[kRender];
    bool stageKnown[kStages][kStageTypes];
    bool samplerKnown[kSamplers][kSamplerTypes];
    uint8_t nullTextures;  // stages known to hold no texture
  } m_StateShadow = {};
  CLight* m_pLightTable[6][8] = {};
  int m_LightCounts[6] = {};
  float m_TextureFactor[4] = {};
  Matrix4 m_mTextureMatrices[8];
  uint8_t m_bClearDepthStencilLatch = 0;
  // What the drawers set before each commit; the current key is the sort key
  // of the draw request being drawn (its top bit asks for ClearDepthStencil).
  SMaterial* m_pCurrentMaterial = nullptr;
  SMaterialPass* m_pCurrentPass = nullptr;
  CLight* m_pCurrentLight = nullptr;
  uint32_t m_uCurrentKey = 0;
  SUserState m_UserState;
  Matrix4 m_mOrtho2D;
  // 21. Device surfaces held while the device lives.
  IDirect3DSurface9* m_pBackBuffer = nullptr;
  IDirect3DSurface9* m_pDepthStencil = nullptr;
  // The quad Precache draws with; made on first use, destroyed at Shutdown.
  CSurface* m_pPrecacheSurface = nullptr;
  SMaterial* m_pPrecacheMaterial = nullptr;
  // 22. Fog; the sign flags say whether fog distances are passed as they
  // are (set) or negated, for the fixed-function and the shader path.
  uint8_t m_bFogEnabled = 0;
  D3DCOLOR m_FogColor = 0;
  float m_fFogStart = 0.0f;
  float m_fFogEnd = 0.0f;
  float m_fFogDensity = 0.0f;
  int m_iFogMode = 0;
  float m_fFogScale = 1.0f;
  uint8_t m_bFogSignFixed = 0;
  uint8_t m_bFogSignShader = 0;
  // 23. Frame pacing: query A = m_pQueries[m_iCurrentQuery], B the other.
  // Failed: no pacing (creation failed, or a wait failed).
  IDirect3DQuery9* m_pQueries[2] = {};
  int m_iCurrentQuery = 0;
  uint8_t m_bQueryFailed = 0;
  // 24. Render targets: the bound one (null: the back buffer), its face and
  // the number of switches.
  SRenderTarget* m_pCurrentTarget = nullptr;
  int m_iCurrentFace = 0;
  int m_iStatTargetSwitches = 0;
  // 25. Dynamic vertex buffer: the buffer, its size, the bytes used since
  // the last discard; the open batch: its first vertex, lock pointer and
  // locked bytes, vertex count rounded to 8, layout, material and type.
  IDirect3DVertexBuffer9* m_pDynamicVB = nullptr;
  uint32_t m_uDynamicBufferSize = 0;
  uint32_t m_uDynamicBufferUsed = 0;
  uint32_t m_uDynamicFirstVertex = 0;
  uint8_t* m_pDynamicLock = nullptr;
  uint32_t m_uDynamicLockBytes = 0;
  uint32_t m_uDynamicBatchVertices = 0;
  CSurface* m_pDynamicBatchLayout = nullptr;
  SMaterial* m_pDynamicBatchMaterial = nullptr;
  int m_iDynamicBatchType = 0;
  uint8_t m_bDynamicLocked = 0;
  CSurface* m_pDynamicLayouts[7] = {};
  // 26. Render list: the draw requests and their sort records, with the
  // scratch the sort borrows (as large as the sort records); how often the
  // arrays grew.
  SDrawRequest* m_pRequests = nullptr;
  uint32_t m_uRequestCount = 0;
  uint32_t m_uRequestCapacity = 0;
  RadixRecord* m_pSortRecords = nullptr;
  RadixRecord* m_pSortScratch = nullptr;
  uint32_t m_uSortCount = 0;
  uint32_t m_uSortCapacity = 0;
  int m_iRenderListGrowths = 0;
  // 27. The flush: the request being drawn, the entity's result word, the
  // flush's primitive and draw-call counters.
  CSurface* m_pCurrentSurface = nullptr;
  CEntity* m_pCurrentEntity = nullptr;
  void* m_pCurrentUser = nullptr;
  uint32_t m_uCurrentResult = 0;
  int m_iFlushPrimitives = 0;
  int m_iFlushDrawCalls = 0;
  // 28. Draw switches (off after ResetState): material-name filters (empty:
  // none), the skipped pass index and the pass limit (-1: none), light and
  // lightmap passes off, outline, sRGB, draw suppression.
  std::string m_sExcludeFilter;
  std::string m_sIncludeFilter;
  int32_t m_iSkipPass = -1;
  int32_t m_iPassLimit = -1;
  uint8_t m_bNoLightPasses = 0;
  uint8_t m_bNoLightmapPasses = 0;
  uint8_t m_bOutline = 0;
  uint8_t m_bSRGBTexture = 0;
  uint8_t m_bSRGBWrite = 0;
  uint8_t m_bNoIndexedDraws = 0;
  uint8_t m_bNoPlainDraws = 0;
  // 29. Stream and declaration caches with their change counters; the time
  // spent on software deformation (performance-counter ticks).
  IDirect3DVertexBuffer9* m_pStreamCache[16] = {};
  IDirect3DVertexDeclaration9* m_pDeclarationCache = nullptr;
  IDirect3DIndexBuffer9* m_pIndexCache = nullptr;
  int m_iStatStreamChanges = 0;
  int m_iStatDeclarationChanges = 0;
  int64_t m_iDeformTicks = 0;

 private:
  void EnumerateDisplayModes();
  // Initialize on a running device.
  bool ChangeMode(int width, int height, int bitsPerPixel, int multiSample, int modeFlags);
  void ReleaseQueries();
  // Takes the device's back buffer and depth-stencil surface.
  void AcquireDeviceSurfaces();
  void ReleaseDeviceSurfaces();
  // Converts the top-left corner of `source` into the caller's buffer and
  // releases `source`.
  bool CopySurfaceToMemory(IDirect3DSurface9* source, int width, int height, int bitsPerPixel, void* buffer,
                           int pitch, bool front);
};

// The renderer, null outside r_Initialize .. r_Shutdown.
extern CD3DRenderer* g_pD3DRenderer;
// The Direct3D object and the loaded "d3d9.dll" (null for the null device).
extern IDirect3D9* g_pD3D;
extern HMODULE g_hD3DModule;
// The device, null before Initialize and after Shutdown.
extern IDirect3DDevice9* g_pD3DDevice;

// Measures the processor, gets Direct3D 9 (the do-nothing device when
// `nullDevice`), checks its hardware device and makes the renderer and the
// variable manager. False with a "FATAL ERROR" line in the log.
bool r_Initialize(bool nullDevice);
// Destroys what r_Initialize made.
void r_Shutdown();

// True for a failing result, which then becomes the current error text.
bool DXFailed(HRESULT hr);
// The DirectX name of the last failing result.
const char* DXErrorText();

// Sets the texture manager's default quality unless it is `level` already
// or 1 (dont_care).
void SetTextureQuality(int level);

// Multisample type of an FSAA level and back: 0 and 1 none, 2-16 the type
// of that number, other levels none; an unknown type gives level 0.
D3DMULTISAMPLE_TYPE FsaaLevelToMultiSample(int level);
int MultiSampleToFsaaLevel(D3DMULTISAMPLE_TYPE type);
