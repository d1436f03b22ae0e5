// The null device's resources: buffers and textures that lock the shared
// scratch block, declarations and shaders that keep nothing.
#pragma once

#include "engine/renderer/dx_wrapper.h"

namespace dxwrapper {

// The IDirect3DResource9 part every buffer and texture shares.
template <class Derived, class Interface, D3DRESOURCETYPE kType>
class Resource : public Counted<Derived, Interface> {
 public:
  // Reports success without returning a device object: the out pointer only goes through Clear.
  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override {
    Clear(ppDevice);
    return S_OK;
  }
  // Private data is never stored: Set reports success, and Get succeeds while leaving the caller's
  // buffer and size as they were.
  HRESULT SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return S_OK; }
  HRESULT GetPrivateData(REFGUID, void*, DWORD*) override { return S_OK; }
  HRESULT FreePrivateData(REFGUID) override { return S_OK; }
  // Priority is not kept; SetPriority and GetPriority both return 0 whatever was set.
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  // Returns the kType template argument, so each wrapper reports the resource type named in its
  // own base list, e.g. D3DRTYPE_VERTEXBUFFER for the vertex buffer.
  D3DRESOURCETYPE GetType() override { return kType; }
};

// The IDirect3DBaseTexture9 part; the level count the wrapper reports is 0.
template <class Derived, class Interface, D3DRESOURCETYPE kType>
class BaseTexture : public Resource<Derived, Interface, kType> {
 public:
  // Level of detail is not kept; SetLOD and GetLOD both return 0.
  DWORD SetLOD(DWORD) override { return 0; }
  DWORD GetLOD() override { return 0; }
  DWORD GetLevelCount() override { return 0; }
  // The filter passed in is dropped: GetAutoGenFilterType returns D3DTEXF_POINT whatever was set,
  // and GenerateMipSubLevels does nothing.
  HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return S_OK; }
  D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return D3DTEXF_POINT; }
  void GenerateMipSubLevels() override {}
};

// What a texture remembers of its creation, so that its locks can hand out
// memory of the right size.
struct TextureShape {
  // Size of level 0 in pixels; LockLevel and the level descriptions halve it once per level, never
  // going below 1.
  UINT width;
  UINT height;
  // 1 for 2D and cube textures, whose constructors pass depth 1 to MakeShape.
  UINT depth;
  UINT levels;  // the real chain length, 0 asked for a full chain
  // Picks the bits per pixel or per 4 x 4 block that LockLevel uses for its pitches.
  D3DFORMAT format;
};

// Derives the chain length from the largest of the three sizes by counting halvings down to 1,
// then stores levels clamped to it; for 256 x 64 x 1 the chain is 9, so levels 0 or 12 become 9
// and levels 4 stays 4.
TextureShape MakeShape(UINT width, UINT height, UINT depth, UINT levels, D3DFORMAT format);
// The scratch block as a lock of one level: pitches by pixel or by 4 x 4
// block; D3DERR_INVALIDCALL for a level the texture does not have, and
// E_OUTOFMEMORY when the block cannot grow.
HRESULT LockLevel(const TextureShape& shape, UINT level, void** bits, INT* rowPitch, INT* slicePitch);

}  // namespace dxwrapper

// Null-device vertex buffer; its constructor takes the length, usage, FVF and pool that a
// D3DVERTEXBUFFER_DESC, the type of m_desc, carries.
class CDirect3DVertexBuffer9Wrapper final
    : public dxwrapper::Resource<CDirect3DVertexBuffer9Wrapper, IDirect3DVertexBuffer9,
                                 D3DRTYPE_VERTEXBUFFER> {
 public:
  CDirect3DVertexBuffer9Wrapper(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

  HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

 private:
  D3DVERTEXBUFFER_DESC m_desc;
};

// Index buffer counterpart of the vertex buffer, with an index format in place of the FVF.
class CDirect3DIndexBuffer9Wrapper final
    : public dxwrapper::Resource<CDirect3DIndexBuffer9Wrapper, IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER> {
 public:
  CDirect3DIndexBuffer9Wrapper(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

 private:
  D3DINDEXBUFFER_DESC m_desc;
};

// 2D texture; its constructor keeps only the shape, built with depth 1, and drops usage and pool.
class CDirect3DTexture9Wrapper final
    : public dxwrapper::BaseTexture<CDirect3DTexture9Wrapper, IDirect3DTexture9, D3DRTYPE_TEXTURE> {
 public:
  CDirect3DTexture9Wrapper(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  // Fires a false assertion and returns S_OK without writing the description.
  HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  // Never gives out a surface: the out pointer goes through Clear and the result is
  // D3DERR_NOTAVAILABLE.
  HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
  // Locks the whole level through LockLevel; the rectangle and flags are ignored.
  HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect(UINT Level) override;
  HRESULT AddDirtyRect(const RECT* pDirtyRect) override;

 private:
  dxwrapper::TextureShape m_shape;
};

// Cube texture with one shape for all six faces; LockRect and UnlockRect ignore the face, so each
// face of a level gets the same size and pitch.
class CDirect3DCubeTexture9Wrapper final
    : public dxwrapper::BaseTexture<CDirect3DCubeTexture9Wrapper, IDirect3DCubeTexture9,
                                    D3DRTYPE_CUBETEXTURE> {
 public:
  CDirect3DCubeTexture9Wrapper(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                            IDirect3DSurface9** ppCubeMapSurface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                   DWORD Flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override;
  HRESULT AddDirtyRect(D3DCUBEMAP_FACES FaceType, const RECT* pDirtyRect) override;

 private:
  dxwrapper::TextureShape m_shape;
  // Kept only for GetLevelDesc, which copies usage and pool into each level's description.
  DWORD m_usage;
  D3DPOOL m_pool;
};

// Volume texture whose shape keeps the real depth, so LockBox also reports a slice pitch.
class CDirect3DVolumeTexture9Wrapper final
    : public dxwrapper::BaseTexture<CDirect3DVolumeTexture9Wrapper, IDirect3DVolumeTexture9,
                                    D3DRTYPE_VOLUMETEXTURE> {
 public:
  CDirect3DVolumeTexture9Wrapper(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool);

  HRESULT GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) override;
  HRESULT GetVolumeLevel(UINT Level, IDirect3DVolume9** ppVolumeLevel) override;
  HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) override;
  HRESULT UnlockBox(UINT Level) override;
  HRESULT AddDirtyBox(const D3DBOX* pDirtyBox) override;

 private:
  dxwrapper::TextureShape m_shape;
  DWORD m_usage;
  D3DPOOL m_pool;
};

// Vertex declaration that keeps no elements; GetDeclaration only fires an assertion and writes
// nothing.
class CDirect3DVertexDeclaration9Wrapper final
    : public dxwrapper::Counted<CDirect3DVertexDeclaration9Wrapper, IDirect3DVertexDeclaration9> {
 public:
  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;
};

// Vertex shader that keeps no bytecode; GetFunction only fires an assertion and writes nothing.
class CDirect3DVertexShader9Wrapper final
    : public dxwrapper::Counted<CDirect3DVertexShader9Wrapper, IDirect3DVertexShader9> {
 public:
  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
  HRESULT GetFunction(void* pData, UINT* pSizeOfData) override;
};

// Pixel shader counterpart of the vertex shader, with the same empty GetFunction.
class CDirect3DPixelShader9Wrapper final
    : public dxwrapper::Counted<CDirect3DPixelShader9Wrapper, IDirect3DPixelShader9> {
 public:
  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
  HRESULT GetFunction(void* pData, UINT* pSizeOfData) override;
};
