// The recording device's resource objects: surfaces, volumes and textures
// with real storage (buffers: buffers.h).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/d3d9record/core.h"
#include "platform/d3d9record/formats.h"

namespace d3d9record {

// Forward declarations are enough because this header holds only pointers to these classes.
class Device;
class SpareBufferStorage;

// What a discard leaves in a dynamic resource's memory.
constexpr BYTE kDiscardFill = 0xCD;

// Returns the device with a reference, as GetDevice does.
HRESULT HandOutDevice(CallScope& call, Device* device, IDirect3DDevice9** out);

// Private data and priority, which every resource keeps.
struct ResourceExtras {
  // Ordered map from a string key to a byte blob. It is read and written only through SetPrivate,
  // GetPrivate and FreePrivate, which receive the whole struct by reference.
  std::map<std::string, std::vector<BYTE>> privateData;
  // Starts at 0, so the first SetPriority on a new resource returns 0.
  DWORD priority = 0;
};

// Shared IDirect3DResource9 behaviour on top of Object. Each method opens a CallScope with its
// name and formatted arguments, and reports the returned value or result through that scope.
template <class Interface>
class Resource : public Object<Interface> {
 public:
  Resource(const char* className, const char* prefix, Device* device, D3DRESOURCETYPE type, D3DPOOL pool)
      : Object<Interface>(className, prefix), device_(device), type_(type), pool_(pool) {
    // The this-> is required because defaultPool lives in the dependent base Object<Interface>. It
    // is true only for D3DPOOL_DEFAULT, so managed, system-memory and scratch resources all leave
    // it false.
    this->defaultPool = pool == D3DPOOL_DEFAULT;
  }

  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override {
    CallScope call(this, "GetDevice", Ptr(ppDevice));
    return HandOutDevice(call, device_, ppDevice);
  }
  HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override;
  HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* size) override;
  HRESULT FreePrivateData(REFGUID guid) override;
  // The new value is stored whatever the pool, and the previous one is returned and logged. For
  // example, SetPriority(5) followed by SetPriority(9) returns 0 and then 5.
  DWORD SetPriority(DWORD priority) override {
    CallScope call(this, "SetPriority", U(priority));
    const DWORD old = extras_.priority;
    extras_.priority = priority;
    call.Value(U(old));
    return old;
  }
  // Reads the value that the last SetPriority stored, or 0 if none was set.
  DWORD GetPriority() override {
    CallScope call(this, "GetPriority", "");
    call.Value(U(extras_.priority));
    return extras_.priority;
  }
  // Only records the call; no storage is touched.
  void PreLoad() override { CallScope call(this, "PreLoad", ""); }
  // Returns the type fixed by the constructor, which derived classes pass in.
  D3DRESOURCETYPE GetType() override {
    CallScope call(this, "GetType", "");
    call.Value(U(type_));
    return type_;
  }

  // Accessors for derived classes; TextureBase::SetLOD, for one, branches on Pool().
  Device* OwnerDevice() const { return device_; }
  D3DPOOL Pool() const { return pool_; }

 private:
  Device* device_;
  D3DRESOURCETYPE type_;
  D3DPOOL pool_;
  ResourceExtras extras_;
};

// The free helpers take the open CallScope so they can finish the call and report its result
// themselves.
HRESULT SetPrivate(CallScope& call, ResourceExtras& extras, REFGUID guid, const void* data, DWORD size,
                   DWORD flags);
HRESULT GetPrivate(CallScope& call, ResourceExtras& extras, REFGUID guid, void* data, DWORD* size);
HRESULT FreePrivate(CallScope& call, ResourceExtras& extras, REFGUID guid);
std::string GuidText(REFGUID guid);

template <class Interface>
HRESULT Resource<Interface>::SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) {
  // The argument text joins the GUID text, the data pointer, the size in decimal and the flags in
  // hex.
  CallScope call(this, "SetPrivateData", Join({GuidText(guid), Ptr(data), U(size), X(flags)}));
  return SetPrivate(call, extras_, guid, data, size, flags);
}

template <class Interface>
HRESULT Resource<Interface>::GetPrivateData(REFGUID guid, void* data, DWORD* size) {
  CallScope call(this, "GetPrivateData", Join({GuidText(guid), Ptr(data), Ptr(size)}));
  return GetPrivate(call, extras_, guid, data, size);
}

template <class Interface>
HRESULT Resource<Interface>::FreePrivateData(REFGUID guid) {
  CallScope call(this, "FreePrivateData", GuidText(guid));
  return FreePrivate(call, extras_, guid);
}

// Pixel storage of one surface or volume, with its lock state.
struct PixelStore {
  UINT width = 0;
  UINT height = 0;
  // Depth defaults to 1, so a 2D surface is stored as a single slice.
  UINT depth = 1;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  FormatInfo info;
  // Byte distances between rows and between depth slices within bytes.
  UINT rowPitch = 0;
  UINT slicePitch = 0;
  std::vector<BYTE> bytes;
  // Lock state of this store, handed to LockPixels and UnlockPixels along with the store.
  bool locked = false;
  // A8R8G8B8 copy of block-compressed pixels, made by whoever samples them
  // first; every write through the device drops it.
  std::vector<D3DCOLOR> decoded;

  // Zero pixels of the size and format; `spare`, when given, lends kept
  // storage of that size.
  void Allocate(UINT w, UINT h, UINT d, D3DFORMAT f, SpareBufferStorage* spare = nullptr);
  // Hands the storage to `spare` (when given) for a later store; the store
  // is empty after.
  void Release(SpareBufferStorage* spare);
  SurfaceView View();
};

class Surface : public Resource<IDirect3DSurface9> {
 public:
  Surface(Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
          D3DMULTISAMPLE_TYPE multiSample, DWORD quality, bool lockable);

  HRESULT GetContainer(REFIID riid, void** ppContainer) override;
  HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
  HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect() override;
  HRESULT GetDC(HDC* phdc) override;
  HRESULT ReleaseDC(HDC hdc) override;

  // A surface has one store, so both level and face arguments are ignored.
  std::vector<BYTE>* Storage(UINT, UINT) override { return &store.bytes; }
  void OnDeath() override;
  void Resize(UINT width, UINT height, D3DFORMAT format);
  void FillDesc(D3DSURFACE_DESC* desc) const;

  // Public so that LockPixels, texture levels and the device can reach the pixels directly.
  PixelStore store;
  DWORD usage;
  D3DMULTISAMPLE_TYPE multiSample;
  DWORD quality;
  bool lockable;
  // Passed to LockPixels alongside lockable; LockVoxels takes no such flag.
  bool dynamic;
};

// Locks a surface's pixels with the Direct3D checks; used by surfaces and
// texture levels.
HRESULT LockPixels(CallScope& call, PixelStore& store, bool lockable, bool dynamic, D3DLOCKED_RECT* out,
                   const RECT* rect, DWORD flags);
HRESULT UnlockPixels(CallScope& call, PixelStore& store);

// IDirect3DVolume9 is not an IDirect3DResource9, so Volume derives from Object directly. It
// therefore keeps its own device, pool and extras fields and implements GetDevice and the
// private-data methods itself rather than inheriting them.
class Volume : public Object<IDirect3DVolume9> {
 public:
  Volume(Device* device, ObjectCore* container, UINT width, UINT height, UINT depth, D3DFORMAT format,
         DWORD usage, D3DPOOL pool);

  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
  HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override;
  HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* size) override;
  HRESULT FreePrivateData(REFGUID guid) override;
  HRESULT GetContainer(REFIID riid, void** ppContainer) override;
  HRESULT GetDesc(D3DVOLUME_DESC* pDesc) override;
  HRESULT LockBox(D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) override;
  HRESULT UnlockBox() override;

  // Like Surface, a volume has a single store and ignores both arguments.
  std::vector<BYTE>* Storage(UINT, UINT) override { return &store.bytes; }
  void OnDeath() override;
  void FillDesc(D3DVOLUME_DESC* desc) const;

  PixelStore store;
  Device* device;
  DWORD usage;
  D3DPOOL pool;
  ResourceExtras extras;
};

HRESULT LockVoxels(CallScope& call, PixelStore& store, bool lockable, D3DLOCKED_BOX* out, const D3DBOX* box,
                   DWORD flags);

// Level count of a full chain down to 1 x 1.
UINT FullChain(UINT width, UINT height, UINT depth);

// What the three texture kinds share.
template <class Interface>
class TextureBase : public Resource<Interface> {
 public:
  // The level count is stored as given, and the LOD starts at 0.
  TextureBase(const char* className, const char* prefix, Device* device, D3DRESOURCETYPE type, D3DPOOL pool,
              DWORD usage, UINT levels)
      : Resource<Interface>(className, prefix, device, type, pool), usage_(usage), levels_(levels) {}

  // Only a managed texture changes its LOD; any other pool keeps 0 and returns it. A request past
  // the last level is clamped, so with 5 levels SetLOD(9) stores 4 and returns the previous LOD.
  DWORD SetLOD(DWORD lod) override {
    CallScope call(this, "SetLOD", U(lod));
    const DWORD old = lod_;
    if (this->Pool() == D3DPOOL_MANAGED) lod_ = lod < levels_ ? lod : levels_ - 1;
    call.Value(U(old));
    return old;
  }
  DWORD GetLOD() override {
    CallScope call(this, "GetLOD", "");
    call.Value(U(lod_));
    return lod_;
  }
  DWORD GetLevelCount() override {
    CallScope call(this, "GetLevelCount", "");
    call.Value(U(levels_));
    return levels_;
  }
  // An injected result ends the call before any check, leaving the filter unchanged. D3DTEXF_NONE
  // is rejected; any other value is stored as given.
  HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override {
    CallScope call(this, "SetAutoGenFilterType", U(filter));
    if (call.Injected()) return call.Done(call.InjectedResult());
    if (filter == D3DTEXF_NONE) return call.Invalid("auto-generation filter D3DTEXF_NONE");
    autoGenFilter_ = filter;
    return call.Done(S_OK);
  }
  D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override {
    CallScope call(this, "GetAutoGenFilterType", "");
    call.Value(U(autoGenFilter_));
    return autoGenFilter_;
  }
  // Only records the call; level contents are left as they are.
  void GenerateMipSubLevels() override { CallScope call(this, "GenerateMipSubLevels", ""); }

  DWORD Usage() const { return usage_; }
  UINT Levels() const { return levels_; }

 private:
  DWORD usage_;
  UINT levels_;
  DWORD lod_ = 0;
  // Reported by GetAutoGenFilterType until a successful SetAutoGenFilterType replaces it.
  D3DTEXTUREFILTERTYPE autoGenFilter_ = D3DTEXF_LINEAR;
};

class Texture : public TextureBase<IDirect3DTexture9> {
 public:
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
  HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect(UINT Level) override;
  HRESULT AddDirtyRect(const RECT* pDirtyRect) override;

  std::vector<BYTE>* Storage(UINT level, UINT) override;
  void OnDeath() override;
  // Bounds-checked: a level at or past levels.size() yields nullptr instead of indexing out of
  // range.
  Surface* Level(UINT level) { return level < levels.size() ? levels[level] : nullptr; }

  // One surface per mip level, where index 0 is the largest.
  std::vector<Surface*> levels;
};

class CubeTexture : public TextureBase<IDirect3DCubeTexture9> {
 public:
  CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                            IDirect3DSurface9** ppCubeMapSurface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                   DWORD Flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override;
  HRESULT AddDirtyRect(D3DCUBEMAP_FACES FaceType, const RECT* pDirtyRect) override;

  // Note the argument order: Storage takes the level first and the face second, while Face takes
  // the face first.
  std::vector<BYTE>* Storage(UINT level, UINT face) override;
  void OnDeath() override;
  Surface* Face(UINT face, UINT level);

  // One level chain per cube face, six in all.
  std::vector<Surface*> faces[6];
};

class VolumeTexture : public TextureBase<IDirect3DVolumeTexture9> {
 public:
  VolumeTexture(Device* device, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                D3DFORMAT format, D3DPOOL pool);

  HRESULT GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) override;
  HRESULT GetVolumeLevel(UINT Level, IDirect3DVolume9** ppVolumeLevel) override;
  HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) override;
  HRESULT UnlockBox(UINT Level) override;
  HRESULT AddDirtyBox(const D3DBOX* pDirtyBox) override;

  std::vector<BYTE>* Storage(UINT level, UINT) override;
  void OnDeath() override;

  // One volume per mip level, where index 0 is the largest.
  std::vector<Volume*> levels;
};

}  // namespace d3d9record
