// Surfaces, volumes and textures of the recording device.
#include "platform/d3d9record/resources.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d9record/buffers.h"
#include "platform/d3d9record/device.h"
#include "platform/d3d9record/names.h"

namespace d3d9record {

namespace {

// Lock flags appear in the record as a hexadecimal mask.
std::string LockFlags(DWORD flags) { return X(flags); }

std::string BoxText(const D3DBOX* box) {
  // The fields are printed in the order Left Top Right Bottom Front Back.
  if (!box) return "NULL";
  return "{" + U(box->Left) + " " + U(box->Top) + " " + U(box->Right) + " " + U(box->Bottom) + " " +
         U(box->Front) + " " + U(box->Back) + "}";
}

}  // namespace

// Private data

std::string GuidText(REFGUID guid) {
  // Shows only Data1 to Data3 and the first two bytes of Data4, so distinct GUIDs can print alike
  // in the record.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                guid.Data4[0], guid.Data4[1]);
  return text;
}

static std::string GuidKey(REFGUID guid) {
  // The GUID's raw bytes serve as the map key, so lookups compare every byte, unlike GuidText.
  return std::string(reinterpret_cast<const char*>(&guid), sizeof guid);
}

HRESULT SetPrivate(CallScope& call, ResourceExtras& extras, REFGUID guid, const void* data, DWORD size,
                   DWORD flags) {
  // An injected failure stores nothing.
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Interface-pointer data is not stored; it counts as an unimplemented call.
  if (flags & D3DSPD_IUNKNOWN) return call.NotImplemented();
  if (!data && size) return call.Invalid("null data");
  const BYTE* bytes = static_cast<const BYTE*>(data);
  // Setting a GUID again replaces its data; null data with size 0 stores an empty entry.
  extras.privateData[GuidKey(guid)] = std::vector<BYTE>(bytes, bytes + size);
  return call.Done(S_OK);
}

HRESULT GetPrivate(CallScope& call, ResourceExtras& extras, REFGUID guid, void* data, DWORD* size) {
  auto found = extras.privateData.find(GuidKey(guid));
  // The missing-GUID check comes first, so an unknown GUID answers D3DERR_NOTFOUND even when size
  // is null.
  if (found == extras.privateData.end()) return call.Done(D3DERR_NOTFOUND);
  if (!size) return call.Invalid("null size");
  const DWORD needed = static_cast<DWORD>(found->second.size());
  // Null data is a size query: *size receives the stored length, and the call succeeds.
  if (!data) {
    *size = needed;
    return call.Done(S_OK);
  }
  // Example: 12 bytes are stored and *size is 8. The call answers D3DERR_MOREDATA with *size set
  // to 12 and copies nothing.
  if (*size < needed) {
    *size = needed;
    return call.Done(D3DERR_MOREDATA);
  }
  if (needed) std::memcpy(data, found->second.data(), needed);
  *size = needed;
  return call.Done(S_OK);
}

HRESULT FreePrivate(CallScope& call, ResourceExtras& extras, REFGUID guid) {
  if (extras.privateData.erase(GuidKey(guid)) == 0) return call.Done(D3DERR_NOTFOUND);
  return call.Done(S_OK);
}

// Pixel storage

void PixelStore::Allocate(UINT w, UINT h, UINT d, D3DFORMAT f, SpareBufferStorage* spare) {
  // Sets the dimensions, then the pitches from the format's row pitch and row count; a volume
  // holds d slices of slicePitch bytes each.
  width = w;
  height = h;
  depth = d;
  format = f;
  GetFormatInfo(f, &info);
  rowPitch = RowPitch(info, w);
  slicePitch = rowPitch * RowCount(info, h);
  const size_t size = static_cast<size_t>(slicePitch) * d;
  // Only when the current buffer has a different size is a spare one taken. The old bytes go back
  // to the pool only if the spare matches exactly; otherwise the current buffer is reassigned
  // below.
  if (spare && bytes.size() != size) {
    // Kept storage was touched before: no fresh pages to fault in.
    std::vector<BYTE> kept = spare->Take(size);
    if (kept.size() == size) {
      Release(spare);
      bytes = std::move(kept);
    }
  }
  // Storage of the right size is zeroed in place, so no earlier pixels show.
  if (bytes.size() == size)
    std::fill(bytes.begin(), bytes.end(), 0);
  else
    bytes.assign(size, 0);
  locked = false;
  // The decoded copy is dropped wherever the bytes may have changed.
  decoded.clear();
}

void PixelStore::Release(SpareBufferStorage* spare) {
  // Without a pool the bytes are simply freed; assigning fresh vectors also drops the memory of
  // both buffers.
  if (spare)
    spare->Keep(std::move(bytes));
  bytes = std::vector<BYTE>();
  decoded = std::vector<D3DCOLOR>();
}

SurfaceView PixelStore::View() {
  SurfaceView view;
  view.width = width;
  view.height = height;
  view.format = format;
  view.pitch = static_cast<INT>(rowPitch);
  // The pointer is valid only until the next Allocate or Release of this store.
  view.bits = bytes.data();
  return view;
}

UINT FullChain(UINT width, UINT height, UINT depth) {
  // Halves the largest extent until it reaches 1. For 256 x 64 x 1: 256, 128, ..., 1 gives 9
  // levels. For 100: 100, 50, 25, 12, 6, 3, 1 gives 7. For 1 x 1 x 1 it gives 1.
  UINT largest = std::max(width, std::max(height, depth));
  UINT levels = 1;
  while (largest > 1) {
    largest /= 2;
    ++levels;
  }
  return levels;
}

HRESULT LockPixels(CallScope& call, PixelStore& store, bool lockable, bool dynamic, D3DLOCKED_RECT* out,
                   const RECT* rect, DWORD flags) {
  // The output is cleared first, so every failure, injected ones included, leaves a null pointer
  // and pitch 0.
  if (out) *out = D3DLOCKED_RECT{0, nullptr};
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!out) return call.Invalid("null lock description");
  if (!lockable) return call.Invalid("the surface cannot be locked");
  if (store.locked) return call.Invalid("already locked");
  if ((flags & D3DLOCK_DISCARD) && !dynamic)
    return call.Invalid("D3DLOCK_DISCARD on a resource that is not dynamic");
  UINT left = 0, top = 0;
  if (rect) {
    const UINT block = store.info.blockSize;
    // Right and bottom are exclusive, and the rectangle must not be empty: {0 0 4 4} on a 4 x 4
    // surface passes, {0 0 5 4} does not.
    if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
        static_cast<UINT>(rect->right) > store.width || static_cast<UINT>(rect->bottom) > store.height)
      return call.Invalid("rectangle " + RectText(rect) + " outside " + U(store.width) + " x " +
                          U(store.height));
    // Only left and top must sit on a block boundary; right and bottom are checked against the
    // size alone.
    if (block > 1 && (rect->left % block || rect->top % block))
      return call.Invalid("block-compressed lock not on a block boundary");
    // Offsets count in blocks for block formats, since bitsPerPixel then holds bits per block and
    // a row of the store is a row of blocks. For a 32-bit format, the rectangle {2 3 ...} starts
    // at 3 * rowPitch + 8.
    left = static_cast<UINT>(rect->left) / block;
    top = static_cast<UINT>(rect->top) / block;
  }
  // DISCARD overwrites the whole store, not just the rectangle, with kDiscardFill, so old contents
  // never survive.
  if (flags & D3DLOCK_DISCARD) std::fill(store.bytes.begin(), store.bytes.end(), kDiscardFill);
  // The whole store counts as locked whatever the rectangle, so a second lock of another region
  // fails too.
  store.locked = true;
  out->Pitch = static_cast<INT>(store.rowPitch);
  out->pBits = store.bytes.data() + static_cast<size_t>(top) * store.rowPitch +
               static_cast<size_t>(left) * store.info.bitsPerPixel / 8;
  return call.Done(S_OK);
}

HRESULT UnlockPixels(CallScope& call, PixelStore& store) {
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Unlocking a store that is not locked is a recorded error, not a silent success.
  if (!store.locked) return call.Invalid("not locked");
  store.locked = false;
  store.decoded.clear();
  return call.Done(S_OK);
}

HRESULT LockVoxels(CallScope& call, PixelStore& store, bool lockable, D3DLOCKED_BOX* out, const D3DBOX* box,
                   DWORD flags) {
  // The output is cleared first, so a failed lock leaves a null pointer and zero pitches.
  if (out) *out = D3DLOCKED_BOX{0, 0, nullptr};
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!out) return call.Invalid("null lock description");
  if (!lockable) return call.Invalid("the volume cannot be locked");
  if (store.locked) return call.Invalid("already locked");
  UINT left = 0, top = 0, front = 0;
  if (box) {
    const UINT block = store.info.blockSize;
    // Box extents are unsigned, so no negative check is needed; each span must be non-empty and
    // end within the store.
    if (box->Right <= box->Left || box->Bottom <= box->Top || box->Back <= box->Front ||
        box->Right > store.width || box->Bottom > store.height || box->Back > store.depth)
      return call.Invalid("box " + BoxText(box) + " outside " + U(store.width) + " x " + U(store.height) +
                          " x " + U(store.depth));
    if (block > 1 && (box->Left % block || box->Top % block))
      return call.Invalid("block-compressed lock not on a block boundary");
    left = box->Left / block;
    top = box->Top / block;
    // Depth is not blocked: front counts whole slices even for block formats.
    front = box->Front;
  }
  // Unlike LockPixels, a volume lock accepts DISCARD whatever the usage.
  if (flags & D3DLOCK_DISCARD) std::fill(store.bytes.begin(), store.bytes.end(), kDiscardFill);
  store.locked = true;
  out->RowPitch = static_cast<INT>(store.rowPitch);
  out->SlicePitch = static_cast<INT>(store.slicePitch);
  out->pBits = store.bytes.data() + static_cast<size_t>(front) * store.slicePitch +
               static_cast<size_t>(top) * store.rowPitch +
               static_cast<size_t>(left) * store.info.bitsPerPixel / 8;
  return call.Done(S_OK);
}

// Surface

Surface::Surface(Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage_, D3DPOOL pool,
                 D3DMULTISAMPLE_TYPE multiSample_, DWORD quality_, bool lockable_)
    : Resource<IDirect3DSurface9>("Surface", "surf", device, D3DRTYPE_SURFACE, pool),
      usage(usage_),
      multiSample(multiSample_),
      quality(quality_),
      lockable(lockable_),
      dynamic((usage_ & D3DUSAGE_DYNAMIC) != 0) {
  // Pixels come from the device's spare pool when there is a device.
  store.Allocate(width, height, 1, format, device ? &device->SpareBuffers() : nullptr);
}

void Surface::Resize(UINT width, UINT height, D3DFORMAT format) {
  Device* device = OwnerDevice();
  // The pool is used only while the device lives, so nothing goes into the storage of a destroyed
  // device.
  store.Allocate(width, height, 1, format, device && !device->dead ? &device->SpareBuffers() : nullptr);
}

void Surface::OnDeath() {
  Device* device = OwnerDevice();
  // With the device dead or absent the bytes are just freed.
  store.Release(device && !device->dead ? &device->SpareBuffers() : nullptr);
}

void Surface::FillDesc(D3DSURFACE_DESC* desc) const {
  desc->Format = store.format;
  // Type is always D3DRTYPE_SURFACE, texture levels included.
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage;
  desc->Pool = Pool();
  desc->MultiSampleType = multiSample;
  desc->MultiSampleQuality = quality;
  desc->Width = store.width;
  desc->Height = store.height;
}

HRESULT Surface::GetContainer(REFIID riid, void** ppContainer) {
  CallScope call(this, "GetContainer", Join({GuidText(riid), Ptr(ppContainer)}));
  // The out pointer is cleared before the call is reported as unimplemented.
  if (ppContainer) *ppContainer = nullptr;
  return call.NotImplemented();
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* pDesc) {
  CallScope call(this, "GetDesc", Ptr(pDesc));
  if (!pDesc) return call.Invalid("null description");
  FillDesc(pDesc);
  return call.Done(S_OK);
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  CallScope call(this, "LockRect", Join({Ptr(pLockedRect), RectText(pRect), LockFlags(Flags)}));
  // Default-pool surfaces lock only when made lockable or dynamic.
  const bool canLock = Pool() != D3DPOOL_DEFAULT || lockable || dynamic;
  // dynamic is passed on its own because only it permits D3DLOCK_DISCARD; lockable alone does not.
  return LockPixels(call, store, canLock, dynamic, pLockedRect, pRect, Flags);
}

HRESULT Surface::UnlockRect() {
  CallScope call(this, "UnlockRect", "");
  return UnlockPixels(call, store);
}

HRESULT Surface::GetDC(HDC* phdc) {
  CallScope call(this, "GetDC", Ptr(phdc));
  // The out pointer is cleared; the call is reported as unimplemented.
  if (phdc) *phdc = nullptr;
  return call.NotImplemented();
}

HRESULT Surface::ReleaseDC(HDC hdc) {
  CallScope call(this, "ReleaseDC", Ptr(hdc));
  return call.NotImplemented();
}

// Volume

Volume::Volume(Device* owner, ObjectCore* parent, UINT width, UINT height, UINT depth, D3DFORMAT format,
               DWORD usage_, D3DPOOL pool_)
    : Object<IDirect3DVolume9>("Volume", "volume"), device(owner), usage(usage_), pool(pool_) {
  // The parent becomes the container, so references on a volume level count on its volume texture.
  container = parent;
  store.Allocate(width, height, depth, format, owner ? &owner->SpareBuffers() : nullptr);
}

// As with surfaces, bytes return to the pool only while the device lives.
void Volume::OnDeath() { store.Release(device && !device->dead ? &device->SpareBuffers() : nullptr); }

void Volume::FillDesc(D3DVOLUME_DESC* desc) const {
  desc->Format = store.format;
  desc->Type = D3DRTYPE_VOLUME;
  desc->Usage = usage;
  desc->Pool = pool;
  desc->Width = store.width;
  desc->Height = store.height;
  desc->Depth = store.depth;
}

HRESULT Volume::GetDevice(IDirect3DDevice9** ppDevice) {
  CallScope call(this, "GetDevice", Ptr(ppDevice));
  return HandOutDevice(call, device, ppDevice);
}

HRESULT Volume::SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) {
  // The shared helpers do the work; each call is recorded under the volume's id.
  CallScope call(this, "SetPrivateData", Join({GuidText(guid), Ptr(data), U(size), X(flags)}));
  return SetPrivate(call, extras, guid, data, size, flags);
}

HRESULT Volume::GetPrivateData(REFGUID guid, void* data, DWORD* size) {
  CallScope call(this, "GetPrivateData", Join({GuidText(guid), Ptr(data), Ptr(size)}));
  return GetPrivate(call, extras, guid, data, size);
}

HRESULT Volume::FreePrivateData(REFGUID guid) {
  CallScope call(this, "FreePrivateData", GuidText(guid));
  return FreePrivate(call, extras, guid);
}

HRESULT Volume::GetContainer(REFIID riid, void** ppContainer) {
  CallScope call(this, "GetContainer", Join({GuidText(riid), Ptr(ppContainer)}));
  if (ppContainer) *ppContainer = nullptr;
  return call.NotImplemented();
}

HRESULT Volume::GetDesc(D3DVOLUME_DESC* pDesc) {
  CallScope call(this, "GetDesc", Ptr(pDesc));
  if (!pDesc) return call.Invalid("null description");
  FillDesc(pDesc);
  return call.Done(S_OK);
}

HRESULT Volume::LockBox(D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) {
  CallScope call(this, "LockBox", Join({Ptr(pLockedVolume), BoxText(pBox), LockFlags(Flags)}));
  // Like texture levels, a volume locks when it is not in the default pool or is dynamic.
  return LockVoxels(call, store, pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC), pLockedVolume, pBox,
                    Flags);
}

HRESULT Volume::UnlockBox() {
  CallScope call(this, "UnlockBox", "");
  return UnlockPixels(call, store);
}

// Texture

Texture::Texture(Device* device, UINT width, UINT height, UINT levelCount, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool)
    : TextureBase<IDirect3DTexture9>("Texture", "tex", device, D3DRTYPE_TEXTURE, pool, usage, levelCount) {
  // levelCount is used as given, so 0 makes a texture without levels. Each level halves the
  // previous one down to a minimum of 1: 256 x 4 with 4 levels gives 256 x 4, 128 x 2, 64 x 1 and
  // 32 x 1.
  for (UINT i = 0; i < levelCount; ++i) {
    // A level locks as its texture does: by pool, or when dynamic.
    Surface* level =
        Rec().Make<Surface>(device, std::max(1u, width >> i), std::max(1u, height >> i), format,
                            usage & ~D3DUSAGE_AUTOGENMIPMAP, pool, D3DMULTISAMPLE_NONE, 0, false);
    // Levels count references on the texture, and only the texture keeps the default-pool mark.
    level->container = this;
    level->defaultPool = false;
    levels.push_back(level);
  }
}

std::vector<BYTE>* Texture::Storage(UINT level, UINT) {
  // The face argument is ignored; a plain texture has one.
  return level < levels.size() ? &levels[level]->store.bytes : nullptr;
}

void Texture::OnDeath() {
  for (Surface* level : levels) {
    // Levels are marked dead directly because they share the texture's count and die with it.
    level->dead = true;
    level->OnDeath();
  }
}

HRESULT Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  CallScope call(this, "GetLevelDesc", Join({U(Level), Ptr(pDesc)}));
  // A null description and a level out of range give the same invalid-call result.
  if (!pDesc || Level >= levels.size()) return call.Invalid("bad level or null description");
  levels[Level]->FillDesc(pDesc);
  return call.Done(S_OK);
}

HRESULT Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
  CallScope call(this, "GetSurfaceLevel", Join({U(Level), Ptr(ppSurfaceLevel)}));
  if (ppSurfaceLevel) *ppSurfaceLevel = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!ppSurfaceLevel || Level >= levels.size()) return call.Invalid("bad level or null out pointer");
  *ppSurfaceLevel = levels[Level];
  // The texture's count rises because the handed-out level counts through its container; releasing
  // the level later lowers the same count.
  ++refs;
  return call.Done(S_OK, levels[Level]->Id());
}

HRESULT Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  CallScope call(this, "LockRect", Join({U(Level), Ptr(pLockedRect), RectText(pRect), LockFlags(Flags)}));
  // The output is cleared here as well, since LockPixels is not reached for a level out of range.
  if (Level >= levels.size()) {
    if (pLockedRect) *pLockedRect = D3DLOCKED_RECT{0, nullptr};
    return call.Invalid("level " + U(Level) + " of " + U(static_cast<UINT>(levels.size())));
  }
  const bool dynamic = (Usage() & D3DUSAGE_DYNAMIC) != 0;
  // Lockability follows the texture's pool and usage; the level's own lockable flag, false, plays
  // no part here.
  return LockPixels(call, levels[Level]->store, Pool() != D3DPOOL_DEFAULT || dynamic, dynamic, pLockedRect,
                    pRect, Flags);
}

HRESULT Texture::UnlockRect(UINT Level) {
  CallScope call(this, "UnlockRect", U(Level));
  if (Level >= levels.size())
    return call.Invalid("level " + U(Level) + " of " + U(static_cast<UINT>(levels.size())));
  return UnlockPixels(call, levels[Level]->store);
}

HRESULT Texture::AddDirtyRect(const RECT* pDirtyRect) {
  // Dirty regions are only recorded: the call always succeeds, even with an injected fault.
  CallScope call(this, "AddDirtyRect", RectText(pDirtyRect));
  return call.Done(S_OK);
}

// Cube texture

CubeTexture::CubeTexture(Device* device, UINT edge, UINT levelCount, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : TextureBase<IDirect3DCubeTexture9>("CubeTexture", "cube", device, D3DRTYPE_CUBETEXTURE, pool, usage,
                                         levelCount) {
  // Builds six faces, each holding levelCount square levels of edge >> i, minimum 1; ids are
  // assigned face by face.
  for (auto& face : faces) {
    for (UINT i = 0; i < levelCount; ++i) {
      Surface* level =
          Rec().Make<Surface>(device, std::max(1u, edge >> i), std::max(1u, edge >> i), format,
                              usage & ~D3DUSAGE_AUTOGENMIPMAP, pool, D3DMULTISAMPLE_NONE, 0, false);
      level->container = this;
      level->defaultPool = false;
      face.push_back(level);
    }
  }
}

Surface* CubeTexture::Face(UINT face, UINT level) {
  // The face value indexes the array directly; anything from 6 up, or a level past the chain,
  // gives null.
  return face < 6 && level < faces[face].size() ? faces[face][level] : nullptr;
}

std::vector<BYTE>* CubeTexture::Storage(UINT level, UINT face) {
  Surface* surface = Face(face, level);
  return surface ? &surface->store.bytes : nullptr;
}

void CubeTexture::OnDeath() {
  for (auto& face : faces) {
    for (Surface* level : face) {
      level->dead = true;
      level->OnDeath();
    }
  }
}

HRESULT CubeTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  CallScope call(this, "GetLevelDesc", Join({U(Level), Ptr(pDesc)}));
  // All faces share sizes, so face 0 describes every face at this level.
  if (!pDesc || !Face(0, Level)) return call.Invalid("bad level or null description");
  Face(0, Level)->FillDesc(pDesc);
  return call.Done(S_OK);
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                                       IDirect3DSurface9** ppCubeMapSurface) {
  CallScope call(this, "GetCubeMapSurface", Join({CubeFaceName(FaceType), U(Level), Ptr(ppCubeMapSurface)}));
  if (ppCubeMapSurface) *ppCubeMapSurface = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  Surface* surface = Face(FaceType, Level);
  if (!ppCubeMapSurface || !surface) return call.Invalid("bad face or level, or null out pointer");
  *ppCubeMapSurface = surface;
  // As with GetSurfaceLevel, the reference goes on the cube texture that counts for the face.
  ++refs;
  return call.Done(S_OK, surface->Id());
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect,
                              const RECT* pRect, DWORD Flags) {
  CallScope call(
      this, "LockRect",
      Join({CubeFaceName(FaceType), U(Level), Ptr(pLockedRect), RectText(pRect), LockFlags(Flags)}));
  Surface* surface = Face(FaceType, Level);
  if (!surface) {
    if (pLockedRect) *pLockedRect = D3DLOCKED_RECT{0, nullptr};
    // A bad face or level clears the output here, since LockPixels is not reached.
    return call.Invalid("bad face or level");
  }
  const bool dynamic = (Usage() & D3DUSAGE_DYNAMIC) != 0;
  return LockPixels(call, surface->store, Pool() != D3DPOOL_DEFAULT || dynamic, dynamic, pLockedRect, pRect,
                    Flags);
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) {
  CallScope call(this, "UnlockRect", Join({CubeFaceName(FaceType), U(Level)}));
  Surface* surface = Face(FaceType, Level);
  if (!surface) return call.Invalid("bad face or level");
  return UnlockPixels(call, surface->store);
}

HRESULT CubeTexture::AddDirtyRect(D3DCUBEMAP_FACES FaceType, const RECT* pDirtyRect) {
  // Recorded only; it succeeds whatever the face.
  CallScope call(this, "AddDirtyRect", Join({CubeFaceName(FaceType), RectText(pDirtyRect)}));
  return call.Done(S_OK);
}

// Volume texture

VolumeTexture::VolumeTexture(Device* device, UINT width, UINT height, UINT depth, UINT levelCount,
                             DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : TextureBase<IDirect3DVolumeTexture9>("VolumeTexture", "voltex", device, D3DRTYPE_VOLUMETEXTURE, pool,
                                           usage, levelCount) {
  for (UINT i = 0; i < levelCount; ++i) {
    // Each volume takes this texture as its container through its constructor, and keeps the usage
    // unchanged.
    levels.push_back(Rec().Make<Volume>(device, this, std::max(1u, width >> i), std::max(1u, height >> i),
                                        std::max(1u, depth >> i), format, usage, pool));
  }
}

std::vector<BYTE>* VolumeTexture::Storage(UINT level, UINT) {
  return level < levels.size() ? &levels[level]->store.bytes : nullptr;
}

void VolumeTexture::OnDeath() {
  for (Volume* level : levels) {
    // Volume levels die with their texture without running Kill.
    level->dead = true;
    level->OnDeath();
  }
}

HRESULT VolumeTexture::GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) {
  CallScope call(this, "GetLevelDesc", Join({U(Level), Ptr(pDesc)}));
  if (!pDesc || Level >= levels.size()) return call.Invalid("bad level or null description");
  levels[Level]->FillDesc(pDesc);
  return call.Done(S_OK);
}

HRESULT VolumeTexture::GetVolumeLevel(UINT Level, IDirect3DVolume9** ppVolumeLevel) {
  CallScope call(this, "GetVolumeLevel", Join({U(Level), Ptr(ppVolumeLevel)}));
  if (ppVolumeLevel) *ppVolumeLevel = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!ppVolumeLevel || Level >= levels.size()) return call.Invalid("bad level or null out pointer");
  *ppVolumeLevel = levels[Level];
  // The reference is counted on the volume texture, which holds the count for its levels.
  ++refs;
  return call.Done(S_OK, levels[Level]->Id());
}

HRESULT VolumeTexture::LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) {
  CallScope call(this, "LockBox", Join({U(Level), Ptr(pLockedVolume), BoxText(pBox), LockFlags(Flags)}));
  if (Level >= levels.size()) {
    // The output is cleared here, since LockVoxels is not reached for a level out of range.
    if (pLockedVolume) *pLockedVolume = D3DLOCKED_BOX{0, 0, nullptr};
    return call.Invalid("level " + U(Level) + " of " + U(static_cast<UINT>(levels.size())));
  }
  return LockVoxels(call, levels[Level]->store, Pool() != D3DPOOL_DEFAULT || (Usage() & D3DUSAGE_DYNAMIC),
                    pLockedVolume, pBox, Flags);
}

HRESULT VolumeTexture::UnlockBox(UINT Level) {
  CallScope call(this, "UnlockBox", U(Level));
  if (Level >= levels.size())
    return call.Invalid("level " + U(Level) + " of " + U(static_cast<UINT>(levels.size())));
  return UnlockPixels(call, levels[Level]->store);
}

HRESULT VolumeTexture::AddDirtyBox(const D3DBOX* pDirtyBox) {
  // Recorded only; the call always succeeds.
  CallScope call(this, "AddDirtyBox", BoxText(pDirtyBox));
  return call.Done(S_OK);
}

}  // namespace d3d9record
