// The device's render targets, clears, copies and draws.
#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/d3d9record/device.h"
#include "platform/d3d9record/names.h"
#include "platform/d3d9record/raster_input.h"

namespace d3d9record {

namespace {

// A half-open rectangle: left and top are inside, right and bottom are one past the last column
// and row.
struct Area {
  LONG left, top, right, bottom;
  // An area with zero or negative width or height is empty, which includes the inverted results
  // Intersect gives for disjoint rectangles.
  bool Empty() const { return right <= left || bottom <= top; }
};

// The overlap of two areas. If they do not overlap the result is inverted, and Empty reports it.
Area Intersect(const Area& a, const Area& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

Area Whole(const PixelStore& store) {
  return {0, 0, static_cast<LONG>(store.width), static_cast<LONG>(store.height)};
}

// Byte address of a pixel: for a 32-bit format with rowPitch 64, pixel (3, 2) is at 2 * 64 + 3 * 4
// = 140. This addressing holds for formats of whole bytes per pixel, not for block-compressed
// stores.
BYTE* PixelAt(PixelStore& store, UINT x, UINT y) {
  return store.bytes.data() + static_cast<size_t>(y) * store.rowPitch +
         static_cast<size_t>(x) * store.info.bitsPerPixel / 8;
}

// Fills an area of the store with one pixel's code: the first row pixel by
// pixel, the others copied from it.
void FillArea(PixelStore& store, const Area& area, const BYTE* code, UINT bytes) {
  // An empty or inverted area writes nothing, so callers may pass unclipped intersections.
  if (area.Empty()) return;
  BYTE* first = PixelAt(store, static_cast<UINT>(area.left), static_cast<UINT>(area.top));
  const size_t width = static_cast<size_t>(area.right - area.left);
  // The 4-byte case copies from a word held in a local, so the common 32-bit formats avoid a
  // per-pixel call with a variable size.
  if (bytes == 4) {
    uint32_t word;
    std::memcpy(&word, code, 4);
    for (size_t x = 0; x < width; ++x) std::memcpy(first + 4 * x, &word, 4);
  } else {
    for (size_t x = 0; x < width; ++x) std::memcpy(first + bytes * x, code, bytes);
  }
  // Each later row is one memcpy of the finished first row, width * bytes long.
  for (LONG y = area.top + 1; y < area.bottom; ++y)
    std::memcpy(PixelAt(store, static_cast<UINT>(area.left), static_cast<UINT>(y)), first, width * bytes);
}

// Sets the bits `set` of every pixel of an area where `keep` is clear, the
// others kept (depth beside stencil).
template <typename Word>
void MaskArea(PixelStore& store, const Area& area, const BYTE* set, const BYTE* keep) {
  // s holds the bits to write and k the bits to keep; each pixel becomes (old & k) | s.
  Word s, k;
  std::memcpy(&s, set, sizeof s);
  std::memcpy(&k, keep, sizeof k);
  for (LONG y = area.top; y < area.bottom; ++y) {
    BYTE* p = PixelAt(store, static_cast<UINT>(area.left), static_cast<UINT>(y));
    LONG x = area.left;
#ifdef __SSE2__
    // With SSE2 and 32-bit pixels, four pixels (16 bytes) are combined per step using unaligned
    // loads and stores; the scalar loop below handles the remaining 0 to 3 pixels of the row.
    if (sizeof(Word) == 4) {
      const __m128i s4 = _mm_set1_epi32(static_cast<int>(s)), k4 = _mm_set1_epi32(static_cast<int>(k));
      for (; x + 4 <= area.right; x += 4, p += 16) {
        __m128i* at = reinterpret_cast<__m128i*>(p);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), k4), s4));
      }
    }
#endif
    // Pixels are read and written through memcpy, so rows need no particular alignment.
    for (; x < area.right; ++x, p += sizeof(Word)) {
      Word v;
      std::memcpy(&v, p, sizeof v);
      v = static_cast<Word>((v & k) | s);
      std::memcpy(p, &v, sizeof v);
    }
  }
}

// The number of vertices a draw reads for a primitive count: 4 triangles in a strip read 4 + 2 = 6
// vertices, in a list 12. Unknown types give 0.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST:
      return primitives;
    case D3DPT_LINELIST:
      return primitives * 2;
    case D3DPT_LINESTRIP:
      return primitives + 1;
    case D3DPT_TRIANGLELIST:
      return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return primitives + 2;
    default:
      return 0;
  }
}

// True when either side is block-compressed, which limits a copy to the exact block moves of
// BlockCopyFits.
bool Blocked(const PixelStore& src, const PixelStore& dst) {
  return src.info.blockSize > 1 || dst.info.blockSize > 1;
}

// Block-compressed pixels move as whole 4 x 4 blocks, unscaled and in one
// format: each area starts on a block boundary and ends on one or at the
// edge of its surface.
bool BlockCopyFits(const PixelStore& src, const Area& from, const PixelStore& dst, const Area& to) {
  // An edge may stop short of a block boundary only at the surface edge: with 4 x 4 blocks and a
  // surface 10 wide, right = 10 is accepted but right = 9 is not.
  const auto aligned = [](const Area& area, const PixelStore& store) {
    const LONG block = static_cast<LONG>(store.info.blockSize);
    return area.left % block == 0 && area.top % block == 0 &&
           (area.right % block == 0 || area.right == static_cast<LONG>(store.width)) &&
           (area.bottom % block == 0 || area.bottom == static_cast<LONG>(store.height));
  };
  // No scaling and no format change: both areas must have the same size and the two stores the
  // same format.
  return src.format == dst.format && from.right - from.left == to.right - to.left &&
         from.bottom - from.top == to.bottom - to.top && aligned(from, src) && aligned(to, dst);
}

void CopyBlocks(PixelStore& src, const Area& from, PixelStore& dst, const Area& to) {
  const LONG block = static_cast<LONG>(src.info.blockSize);
  // For block formats info.bitsPerPixel / 8 is used as the byte size of one whole block, and
  // rowPitch as the byte distance between block rows.
  const size_t blockBytes = src.info.bitsPerPixel / 8;
  // Widths and heights are rounded up to whole blocks: a 10-pixel-wide area with 4-pixel blocks
  // copies (10 + 3) / 4 = 3 blocks per row.
  const size_t rowBytes = static_cast<size_t>((from.right - from.left + block - 1) / block) * blockBytes;
  const LONG rows = (from.bottom - from.top + block - 1) / block;
  for (LONG r = 0; r < rows; ++r) {
    // Source and destination rows start at the area's top-left divided by the block size, which
    // BlockCopyFits has made a whole block.
    const BYTE* in = src.bytes.data() + static_cast<size_t>(from.top / block + r) * src.rowPitch +
                     static_cast<size_t>(from.left / block) * blockBytes;
    BYTE* out = dst.bytes.data() + static_cast<size_t>(to.top / block + r) * dst.rowPitch +
                static_cast<size_t>(to.left / block) * blockBytes;
    std::memcpy(out, in, rowBytes);
  }
}

// Point-sampled copy of src area to dst area, converting the colour code when
// the formats differ. Block-compressed areas must pass BlockCopyFits.
bool CopyPixels(PixelStore& src, const Area& from, PixelStore& dst, const Area& to) {
  // Empty areas count as success and leave the destination untouched, including its decoded cache.
  if (from.Empty() || to.Empty()) return true;
  // The decoded copy of the destination is dropped before writing, so nothing reads pixels decoded
  // before this copy.
  dst.decoded.clear();
  if (Blocked(src, dst)) {
    // A misfitting block copy returns false without writing; callers also check BlockCopyFits
    // beforehand to report their own reason.
    if (!BlockCopyFits(src, from, dst, to)) return false;
    CopyBlocks(src, from, dst, to);
    return true;
  }
  const bool same = src.format == dst.format;
  const UINT bytes = src.info.bitsPerPixel / 8;
  const LONG fw = from.right - from.left, fh = from.bottom - from.top;
  const LONG tw = to.right - to.left, th = to.bottom - to.top;
  for (LONG y = 0; y < th; ++y) {
    // Nearest-pixel sampling at each destination pixel's centre: copying 4 source rows into 2
    // picks rows (0 * 4 + 2) / 2 = 1 and (1 * 4 + 2) / 2 = 3.
    const UINT sy = static_cast<UINT>(from.top + (y * fh + fh / 2) / th);
    for (LONG x = 0; x < tw; ++x) {
      const UINT sx = static_cast<UINT>(from.left + (x * fw + fw / 2) / tw);
      const BYTE* in = PixelAt(src, sx, sy);
      BYTE* out = PixelAt(dst, static_cast<UINT>(to.left + x), static_cast<UINT>(to.top + y));
      // Equal formats copy raw bytes; different ones go through Rgba with DecodeColor and
      // EncodeColor.
      if (same) {
        std::memcpy(out, in, bytes);
        continue;
      }
      Rgba color;
      // false means one of the two formats has no colour conversion; StretchRect reports this as
      // not implemented.
      if (!DecodeColor(src.format, in, &color) || !EncodeColor(dst.format, color, out)) return false;
    }
  }
  return true;
}

// The one rejection text shared by UpdateSurface and StretchRect when BlockCopyFits refuses.
constexpr const char* kBlockCopy = "block-compressed copies move whole blocks, unscaled, in one format";

// A null rectangle means the whole store.
Area AreaOf(const RECT* rect, const PixelStore& store) {
  return rect ? Area{rect->left, rect->top, rect->right, rect->bottom} : Whole(store);
}

// Unlike Intersect, this rejects any rectangle that leaves the surface or is empty, rather than
// clipping it.
bool Inside(const Area& area, const PixelStore& store) {
  return area.left >= 0 && area.top >= 0 && area.right <= static_cast<LONG>(store.width) &&
         area.bottom <= static_cast<LONG>(store.height) && !area.Empty();
}

}  // namespace

// Maps an interface back to this recorder's object: anything that is not a Surface, or was already
// destroyed, is reported through call.Fault with its role and gives nullptr.
Surface* Device::SurfaceOf(CallScope& call, IDirect3DSurface9* surface, const char* role) {
  ObjectCore* core = CoreOf(surface);
  Surface* ours = core ? dynamic_cast<Surface*>(core) : nullptr;
  if (!ours || ours->dead) {
    call.Fault(std::string(role) + " surface is not a live surface of this device");
    return nullptr;
  }
  return ours;
}

HRESULT Device::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) {
  CallScope call(this, "SetRenderTarget", Join({U(RenderTargetIndex), IdText(pRenderTarget)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // The index must fit both the fixed slot array and the scripted NumSimultaneousRTs, which counts
  // as at least 1 even when the caps say 0.
  if (RenderTargetIndex >= kRenderTargets ||
      RenderTargetIndex >= std::max(1u, Rec().config.caps.NumSimultaneousRTs))
    return call.Invalid("render target " + U(RenderTargetIndex) + " does not exist");
  // Only slots above 0 may be unbound with NULL.
  if (!pRenderTarget && RenderTargetIndex == 0) return call.Invalid("render target 0 cannot be NULL");
  Surface* surface = nullptr;
  if (pRenderTarget) {
    surface = SurfaceOf(call, pRenderTarget, "render target");
    if (!surface) return call.Done(D3DERR_INVALIDCALL);
    // The surface must have been created with RENDERTARGET usage.
    if (!(surface->usage & D3DUSAGE_RENDERTARGET))
      return call.Invalid(surface->Id() + " is not a render target");
  }
  // SetBinding receives both the live binding and the state copy, so state_ snapshots taken by
  // later draws see the new target.
  SetBinding(renderTargets_[RenderTargetIndex], state_.renderTargets[RenderTargetIndex], surface);
  // surface cannot be null here, since NULL for slot 0 was rejected above; the scissor is reset
  // along with the viewport.
  if (RenderTargetIndex == 0) {
    // Setting render target 0 resets the viewport to the whole target.
    state_.viewport = {0, 0, surface->store.width, surface->store.height, 0.f, 1.f};
    state_.scissor = {0, 0, static_cast<LONG>(surface->store.width),
                      static_cast<LONG>(surface->store.height)};
  }
  return call.Done(S_OK);
}

HRESULT Device::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) {
  CallScope call(this, "GetRenderTarget", Join({U(RenderTargetIndex), Ptr(ppRenderTarget)}));
  if (ppRenderTarget) *ppRenderTarget = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  // The index is checked against the slot array only, not against NumSimultaneousRTs.
  if (!ppRenderTarget || RenderTargetIndex >= kRenderTargets)
    return call.Invalid("bad render target or null out pointer");
  // An empty slot is D3DERR_NOTFOUND, not an invalid call.
  if (!renderTargets_[RenderTargetIndex]) return call.Done(D3DERR_NOTFOUND);
  return HandOut(call, InterfaceOf<IDirect3DSurface9>(renderTargets_[RenderTargetIndex]), ppRenderTarget);
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) {
  CallScope call(this, "SetDepthStencilSurface", IdText(pNewZStencil));
  if (call.Injected()) return call.Done(call.InjectedResult());
  Surface* surface = nullptr;
  // NULL unbinds the depth-stencil; any other surface must have DEPTHSTENCIL usage.
  if (pNewZStencil) {
    surface = SurfaceOf(call, pNewZStencil, "depth-stencil");
    if (!surface) return call.Done(D3DERR_INVALIDCALL);
    if (!(surface->usage & D3DUSAGE_DEPTHSTENCIL))
      return call.Invalid(surface->Id() + " is not a depth-stencil");
  }
  SetBinding(depthStencil_, state_.depthStencil, surface);
  return call.Done(S_OK);
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
  CallScope call(this, "GetDepthStencilSurface", Ptr(ppZStencilSurface));
  if (ppZStencilSurface) *ppZStencilSurface = nullptr;
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (!ppZStencilSurface) return call.Invalid("null out pointer");
  if (!depthStencil_) return call.Done(D3DERR_NOTFOUND);
  return HandOut(call, InterfaceOf<IDirect3DSurface9>(depthStencil_), ppZStencilSurface);
}

HRESULT Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                      DWORD Stencil) {
  // At most 8 rectangles are written into the log, with " ..." when more were passed; all of them
  // are still cleared.
  std::string rects = "NULL";
  if (pRects) {
    rects = "{";
    for (DWORD i = 0; i < Count && i < 8; ++i) {
      const D3DRECT& r = pRects[i];
      rects +=
          (i ? " " : "") + std::string("(") + I(r.x1) + " " + I(r.y1) + " " + I(r.x2) + " " + I(r.y2) + ")";
    }
    rects += Count > 8 ? " ...}" : "}";
  }
  CallScope call(this, "Clear", Join({U(Count), rects, X(Flags), X(Color), F(Z), U(Stencil)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // A count with no pointer, or a pointer with a count of 0, is rejected before anything is
  // cleared.
  if ((Count && !pRects) || (!Count && pRects)) return call.Invalid("rectangle count and pointer disagree");
  if (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return call.Invalid("unknown flags");
  Surface* depth = static_cast<Surface*>(depthStencil_);
  if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth)
    return call.Invalid("depth or stencil clear without a depth-stencil surface");
  // depth is known to be bound here, because any stencil flag without a depth-stencil surface was
  // already rejected.
  if ((Flags & D3DCLEAR_STENCIL) && depth->store.info.stencilBits == 0)
    return call.Invalid("stencil clear of " + FormatName(depth->store.format));
  if ((Flags & D3DCLEAR_ZBUFFER) && (Z < 0.f || Z > 1.f))
    return call.Invalid("depth " + F(Z) + " outside 0..1");

  // The cleared region starts as the viewport, in pixels.
  const D3DVIEWPORT9& vp = state_.viewport;
  Area bounds = {static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                 static_cast<LONG>(vp.Y + vp.Height)};
  // The scissor narrows the region only while D3DRS_SCISSORTESTENABLE is set.
  if (state_.renderStates[D3DRS_SCISSORTESTENABLE]) {
    const RECT& s = state_.scissor;
    bounds = Intersect(bounds, {s.left, s.top, s.right, s.bottom});
  }
  std::vector<Area> areas;
  // Each rectangle is clipped to the region; with no rectangles the whole region is cleared once.
  if (Count) {
    for (DWORD i = 0; i < Count; ++i)
      areas.push_back(Intersect(bounds, {pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2}));
  } else {
    areas.push_back(bounds);
  }

  const Rgba color = FromD3DColor(Color);
  if (Flags & D3DCLEAR_TARGET) {
    // Every bound render target is cleared, each area clipped again to that target's own size.
    for (UINT t = 0; t < kRenderTargets; ++t) {
      Surface* target = static_cast<Surface*>(renderTargets_[t]);
      if (!target) continue;
      BYTE code[16];
      // A target format with no colour encoding stops the clear; targets before it in the loop are
      // already filled.
      if (!EncodeColor(target->store.format, color, code)) {
        call.NotImplemented();
        return call.Done(D3DERR_INVALIDCALL);
      }
      const UINT bytes = target->store.info.bitsPerPixel / 8;
      for (const Area& a : areas) FillArea(target->store, Intersect(a, Whole(target->store)), code, bytes);
    }
  }
  if (Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
    // The cleared pixel encoded over all-zero and all-one bits: where the two
    // differ the old bits stay.
    const UINT bytes = depth->store.info.bitsPerPixel / 8;
    // zeros and ones are the same cleared pixel built over all-zero and all-one bytes; only the
    // first bytes of each are used.
    BYTE zeros[16] = {}, ones[16], keep[16];
    std::memset(ones, 0xFF, sizeof ones);
    for (BYTE* pixel : {zeros, ones}) {
      // The same encodes run over both buffers, so only the bits the encoders write become equal
      // in zeros and ones.
      if ((Flags & D3DCLEAR_ZBUFFER) && !EncodeDepth(depth->store.format, Z, pixel)) {
        call.NotImplemented();
        return call.Done(D3DERR_INVALIDCALL);
      }
      if (Flags & D3DCLEAR_STENCIL) EncodeStencil(depth->store.format, Stencil, pixel);
    }
    bool kept = false;
    // For example, with only the stencil cleared, the depth bits stay 0 in zeros and 1 in ones, so
    // keep marks them and the old depth survives.
    for (UINT i = 0; i < bytes; ++i) kept |= (keep[i] = zeros[i] ^ ones[i]) != 0;
    for (const Area& a : areas) {
      const Area area = Intersect(a, Whole(depth->store));
      // When nothing is kept, or the area is empty, the clear is a plain fill with zeros.
      if (!kept || area.Empty())
        FillArea(depth->store, area, zeros, bytes);
      else if (bytes == 4)
        MaskArea<uint32_t>(depth->store, area, zeros, keep);
      else if (bytes == 2)
        MaskArea<uint16_t>(depth->store, area, zeros, keep);
      else
        for (LONG y = area.top; y < area.bottom; ++y)
          for (LONG x = area.left; x < area.right; ++x) {
            BYTE* p = PixelAt(depth->store, static_cast<UINT>(x), static_cast<UINT>(y));
            for (UINT i = 0; i < bytes; ++i) p[i] = static_cast<BYTE>((p[i] & keep[i]) | zeros[i]);
          }
    }
  }
  return call.Done(S_OK);
}

HRESULT Device::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                              IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) {
  CallScope call(this, "UpdateSurface",
                 Join({IdText(pSourceSurface), RectText(pSourceRect), IdText(pDestinationSurface),
                       pDestPoint ? "(" + I(pDestPoint->x) + " " + I(pDestPoint->y) + ")" : "NULL"}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  Surface* src = SurfaceOf(call, pSourceSurface, "source");
  Surface* dst = SurfaceOf(call, pDestinationSurface, "destination");
  if (!src || !dst) return call.Done(D3DERR_INVALIDCALL);
  // Only system-memory to default-pool copies are accepted, and the formats must match exactly.
  if (src->Pool() != D3DPOOL_SYSTEMMEM || dst->Pool() != D3DPOOL_DEFAULT)
    return call.Invalid("UpdateSurface copies from system memory to the default pool");
  if (src->store.format != dst->store.format) return call.Invalid("formats differ");
  const Area from = AreaOf(pSourceRect, src->store);
  // Without a destination point the copy lands at the source rectangle's own position.
  const LONG dx = pDestPoint ? pDestPoint->x : from.left, dy = pDestPoint ? pDestPoint->y : from.top;
  // The destination has the source's size: source (8, 8)-(24, 16) copied to point (0, 0) gives (0,
  // 0)-(16, 8).
  const Area to = {dx, dy, dx + from.right - from.left, dy + from.bottom - from.top};
  if (!Inside(from, src->store) || !Inside(to, dst->store))
    return call.Invalid("rectangle outside a surface");
  // Block-compressed copies are checked here so that a misfit is reported as an invalid call
  // rather than passing silently.
  if (Blocked(src->store, dst->store) && !BlockCopyFits(src->store, from, dst->store, to))
    return call.Invalid(kBlockCopy);
  CopyPixels(src->store, from, dst->store, to);
  return call.Done(S_OK);
}

HRESULT Device::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                              IDirect3DBaseTexture9* pDestinationTexture) {
  CallScope call(this, "UpdateTexture", Join({IdText(pSourceTexture), IdText(pDestinationTexture)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // Only 2D textures are handled; other texture kinds, and destroyed ones, give a not-implemented
  // result.
  Texture* src = dynamic_cast<Texture*>(CoreOf(pSourceTexture));
  Texture* dst = dynamic_cast<Texture*>(CoreOf(pDestinationTexture));
  if (!src || !dst || src->dead || dst->dead) return call.NotImplemented();
  if (src->Pool() != D3DPOOL_SYSTEMMEM || dst->Pool() != D3DPOOL_DEFAULT)
    return call.Invalid("UpdateTexture copies from system memory to the default pool");
  // Extra top levels of the source are skipped: a 5-level source into a 3-level destination gives
  // skip 2, so source level 2 feeds destination level 0.
  const UINT skip = static_cast<UINT>(src->levels.size()) -
                    static_cast<UINT>(std::min(src->levels.size(), dst->levels.size()));
  // When the destination has more levels than the source, skip is 0 and only the source's levels
  // are copied.
  for (size_t i = 0; i < dst->levels.size() && i + skip < src->levels.size(); ++i) {
    PixelStore& from = src->levels[i + skip]->store;
    PixelStore& to = dst->levels[i]->store;
    // Each pair of levels must match in format and size; an earlier pair may already have been
    // copied when a later one fails.
    if (from.format != to.format || from.width != to.width || from.height != to.height)
      return call.Invalid("textures do not match");
    // Whole levels are copied as bytes, and each destination level's decoded cache is dropped.
    to.bytes = from.bytes;
    to.decoded.clear();
  }
  return call.Done(S_OK);
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) {
  CallScope call(this, "GetRenderTargetData", Join({IdText(pRenderTarget), IdText(pDestSurface)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  Surface* src = SurfaceOf(call, pRenderTarget, "render target");
  Surface* dst = SurfaceOf(call, pDestSurface, "destination");
  if (!src || !dst) return call.Done(D3DERR_INVALIDCALL);
  // The source must be a render target and the destination a system-memory surface.
  if (!(src->usage & D3DUSAGE_RENDERTARGET) || dst->Pool() != D3DPOOL_SYSTEMMEM)
    return call.Invalid("GetRenderTargetData copies a render target into system memory");
  if (src->store.width != dst->store.width || src->store.height != dst->store.height ||
      src->store.format != dst->store.format)
    return call.Invalid("size or format differs");
  // Equal size and format let the whole byte store be copied at once.
  dst->store.bytes = src->store.bytes;
  return call.Done(S_OK);
}

HRESULT Device::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) {
  CallScope call(this, "GetFrontBufferData", Join({U(iSwapChain), IdText(pDestSurface)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  Surface* dst = SurfaceOf(call, pDestSurface, "destination");
  // Only swap chain 0 exists.
  if (!dst || iSwapChain != 0) return call.Done(D3DERR_INVALIDCALL);
  const D3DDISPLAYMODE& desktop = Rec().config.desktop;
  if (dst->store.format != D3DFMT_A8R8G8B8 || dst->store.width != desktop.Width ||
      dst->store.height != desktop.Height ||
      (dst->Pool() != D3DPOOL_SYSTEMMEM && dst->Pool() != D3DPOOL_SCRATCH))
    return call.Invalid("the destination must be a desktop-sized A8R8G8B8 system-memory surface");
  // The destination is zeroed first, so any part not covered by the front image reads as 0.
  std::fill(dst->store.bytes.begin(), dst->store.bytes.end(), 0);
  const Image& front = Rec().front;
  // Only the overlap of the recorded front image and the destination is copied, one D3DCOLOR per
  // pixel.
  for (UINT y = 0; y < front.height && y < dst->store.height; ++y) {
    for (UINT x = 0; x < front.width && x < dst->store.width; ++x) {
      const D3DCOLOR pixel = front.At(x, y);
      std::memcpy(PixelAt(dst->store, x, y), &pixel, 4);
    }
  }
  return call.Done(S_OK);
}

HRESULT Device::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                            IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                            D3DTEXTUREFILTERTYPE Filter) {
  CallScope call(this, "StretchRect",
                 Join({IdText(pSourceSurface), RectText(pSourceRect), IdText(pDestSurface),
                       RectText(pDestRect), FilterName(Filter)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // StretchRect is refused while a scene is open.
  if (inScene_) return call.Invalid("StretchRect inside BeginScene/EndScene");
  Surface* src = SurfaceOf(call, pSourceSurface, "source");
  Surface* dst = SurfaceOf(call, pDestSurface, "destination");
  if (!src || !dst) return call.Done(D3DERR_INVALIDCALL);
  if (src == dst) return call.Invalid("source and destination are the same surface");
  // Both surfaces must be in the default pool.
  if (src->Pool() != D3DPOOL_DEFAULT || dst->Pool() != D3DPOOL_DEFAULT)
    return call.Invalid("StretchRect works between default-pool surfaces");
  const Area from = AreaOf(pSourceRect, src->store);
  const Area to = AreaOf(pDestRect, dst->store);
  if (!Inside(from, src->store) || !Inside(to, dst->store))
    return call.Invalid("rectangle outside a surface");
  // Depth-stencil surfaces may only be copied whole and in the same format; any rectangle is
  // rejected.
  if (src->store.info.depth || dst->store.info.depth) {
    if (src->store.format != dst->store.format || pSourceRect || pDestRect)
      return call.Invalid("depth-stencil copies need equal formats and whole surfaces");
  }
  if (Blocked(src->store, dst->store) && !BlockCopyFits(src->store, from, dst->store, to))
    return call.Invalid(kBlockCopy);
  // false here means a colour conversion is missing, since block misfits were rejected just above.
  if (!CopyPixels(src->store, from, dst->store, to)) return call.NotImplemented();
  return call.Done(S_OK);
}

HRESULT Device::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) {
  CallScope call(this, "ColorFill", Join({IdText(pSurface), RectText(pRect), X(color)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  Surface* surface = SurfaceOf(call, pSurface, "target");
  if (!surface) return call.Done(D3DERR_INVALIDCALL);
  // Only default-pool surfaces can be colour-filled; the rectangle must lie inside the surface,
  // and it is not clipped.
  if (surface->Pool() != D3DPOOL_DEFAULT) return call.Invalid("ColorFill needs a default-pool surface");
  const Area area = AreaOf(pRect, surface->store);
  if (!Inside(area, surface->store)) return call.Invalid("rectangle outside the surface");
  BYTE code[16];
  // The colour is encoded once in the surface's format; formats without an encoding report not
  // implemented.
  if (!EncodeColor(surface->store.format, FromD3DColor(color), code)) return call.NotImplemented();
  FillArea(surface->store, area, code, surface->store.info.bitsPerPixel / 8);
  return call.Done(S_OK);
}

// Draws

HRESULT Device::DrawChecks(CallScope& call, D3DPRIMITIVETYPE type, UINT primitives) {
  // Checks shared by every draw. Each failure is reported through call.Invalid and its result
  // returned; callers test it with FAILED and return D3DERR_INVALIDCALL.
  if (!inScene_) return call.Invalid("draw outside BeginScene/EndScene");
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return call.Invalid("primitive type " + U(type));
  if (primitives == 0) return call.Invalid("no primitives");
  // A MaxPrimitiveCount of 0 in the caps means no limit is enforced.
  if (primitives > Rec().config.caps.MaxPrimitiveCount && Rec().config.caps.MaxPrimitiveCount)
    return call.Invalid(U(primitives) + " primitives, at most " + U(Rec().config.caps.MaxPrimitiveCount));
  // A draw needs some vertex layout: a declaration, an FVF, or a bound vertex shader.
  if (!declaration_ && !state_.fvf && !vertexShader_) return call.Invalid("no vertex declaration or FVF");
  return S_OK;
}

HRESULT Device::CheckStreams(CallScope& call, UINT firstVertex, UINT vertexCount) {
  // Streams the draw reads: those named by the declaration's elements, or stream 0 alone for FVF
  // drawing.
  bool used[kStreams] = {};
  if (declaration_) {
    for (const D3DVERTEXELEMENT9& e : static_cast<VertexDeclaration*>(declaration_)->elements) {
      // The end element's stream 0xFF fails the kStreams test, so it marks no stream.
      if (e.Stream < kStreams) used[e.Stream] = true;
    }
  } else {
    used[0] = true;
  }
  for (UINT s = 0; s < kStreams; ++s) {
    if (!used[s]) continue;
    if (!streams_[s]) return call.Invalid("stream " + U(s) + " is used but not set");
    // Instanced streams repeat their data; the vertex range does not apply.
    if (state_.streams[s].frequency & D3DSTREAMSOURCE_INSTANCEDATA) continue;
    // The offset and stride come from state_, the same copy RecordDraw snapshots.
    const VertexBuffer* buffer = static_cast<VertexBuffer*>(streams_[s]);
    const StreamSlot& slot = state_.streams[s];
    // Computed in 64 bits so large counts cannot wrap: offset 0, stride 32, first vertex 10 and 6
    // vertices need 0 + 16 * 32 = 512 bytes.
    const uint64_t end =
        static_cast<uint64_t>(slot.offset) + (static_cast<uint64_t>(firstVertex) + vertexCount) * slot.stride;
    if (end > buffer->length)
      return call.Invalid("vertices " + U(firstVertex) + "+" + U(vertexCount) + " read past the end of " +
                          buffer->Id());
  }
  return S_OK;
}

void Device::RecordDraw(CallScope& call, DrawCall draw) {
  Recorder& rec = Rec();
  // The draw is stamped with the call's sequence number and a copy of the whole state at this
  // moment.
  draw.seq = call.Seq();
  draw.state = state_;
  if (rec.config.keepRecords) rec.draws.push_back(std::move(draw));
  // recorded refers to the stored copy when records are kept, otherwise to the local draw, which
  // is then never moved from.
  const DrawCall& recorded = rec.config.keepRecords ? rec.draws.back() : draw;
  Surface* target = static_cast<Surface*>(renderTargets_[0]);
  Surface* depth = static_cast<Surface*>(depthStencil_);
  // The draw hook sees views of render target 0 and the depth-stencil, passed as nullptr when
  // unbound.
  if (rec.drawHook) {
    SurfaceView targetView, depthView;
    if (target) targetView = target->store.View();
    if (depth) depthView = depth->store.View();
    rec.drawHook(recorded, target ? &targetView : nullptr, depth ? &depthView : nullptr);
  }
  // Without a rasterizer the draw ends at the record and the hook.
  if (!rec.rasterizer) return;
  RasterInput input;
  input.draw = &recorded;
  input.target = target;
  input.depth = depth;
  // The rasterizer gets the live bound objects, not pointers from the state snapshot.
  for (UINT s = 0; s < kStreams; ++s) input.streams[s] = static_cast<VertexBuffer*>(streams_[s]);
  input.indices = static_cast<IndexBuffer*>(indices_);
  input.declaration = static_cast<VertexDeclaration*>(declaration_);
  for (UINT t = 0; t < kSamplerSlots; ++t) input.textures[t] = textures_[t];
  // Only whether a shader is bound is passed, not the shader objects.
  input.shaderBound = vertexShader_ || pixelShader_;
  rec.rasterizer(input);
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
  CallScope call(this, "DrawPrimitive",
                 Join({PrimitiveName(PrimitiveType), U(StartVertex), U(PrimitiveCount)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // The vertex range is the start vertex and the count derived from the primitive type.
  if (FAILED(DrawChecks(call, PrimitiveType, PrimitiveCount)) ||
      FAILED(CheckStreams(call, StartVertex, VertexCount(PrimitiveType, PrimitiveCount))))
    return D3DERR_INVALIDCALL;
  DrawCall draw;
  draw.method = "DrawPrimitive";
  draw.type = PrimitiveType;
  draw.primitives = PrimitiveCount;
  draw.startVertex = StartVertex;
  RecordDraw(call, std::move(draw));
  return call.Done(S_OK);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                     UINT NumVertices, UINT startIndex, UINT primCount) {
  CallScope call(this, "DrawIndexedPrimitive",
                 Join({PrimitiveName(PrimitiveType), I(BaseVertexIndex), U(MinVertexIndex), U(NumVertices),
                       U(startIndex), U(primCount)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (FAILED(DrawChecks(call, PrimitiveType, primCount))) return D3DERR_INVALIDCALL;
  if (!indices_) return call.Invalid("no index buffer set");
  IndexBuffer* ib = static_cast<IndexBuffer*>(indices_);
  // Any format other than INDEX32 is read as 16-bit indices.
  const UINT indexSize = ib->format == D3DFMT_INDEX32 ? 4 : 2;
  const UINT count = VertexCount(PrimitiveType, primCount);
  // The index range is checked in 64 bits against the buffer's byte length before any index is
  // read.
  if ((static_cast<uint64_t>(startIndex) + count) * indexSize > ib->length)
    return call.Invalid("indices " + U(startIndex) + "+" + U(count) + " read past the end of " + ib->Id());
  // Every index must fall inside the declared vertex range.
  const BYTE* indices = ib->store.Range(static_cast<size_t>(startIndex) * indexSize,
                                        (static_cast<size_t>(startIndex) + count) * indexSize);
  for (UINT i = 0; i < count; ++i) {
    DWORD index = 0;
    // Each index is read into a zeroed DWORD, so 16-bit indices come out as their plain value.
    std::memcpy(&index, indices + static_cast<size_t>(i) * indexSize, indexSize);
    if (index < MinVertexIndex || index >= static_cast<uint64_t>(MinVertexIndex) + NumVertices)
      return call.Invalid("index " + U(index) + " outside " + U(MinVertexIndex) + "+" + U(NumVertices));
  }
  // Indices are checked relative to MinVertexIndex, and the streams relative to BaseVertexIndex +
  // MinVertexIndex: base -4 with min 4 reads the buffers from vertex 0.
  const int64_t first = static_cast<int64_t>(BaseVertexIndex) + MinVertexIndex;
  if (first < 0) return call.Invalid("negative first vertex");
  // The stream check covers NumVertices vertices from that first vertex.
  if (FAILED(CheckStreams(call, static_cast<UINT>(first), NumVertices))) return D3DERR_INVALIDCALL;
  DrawCall draw;
  draw.method = "DrawIndexedPrimitive";
  draw.type = PrimitiveType;
  draw.primitives = primCount;
  draw.baseVertexIndex = BaseVertexIndex;
  draw.minIndex = MinVertexIndex;
  draw.numVertices = NumVertices;
  draw.startIndex = startIndex;
  RecordDraw(call, std::move(draw));
  return call.Done(S_OK);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  CallScope call(this, "DrawPrimitiveUP",
                 Join({PrimitiveName(PrimitiveType), U(PrimitiveCount), Ptr(pVertexStreamZeroData),
                       U(VertexStreamZeroStride)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  // The shared draw checks run before the user pointer is looked at; there is no CheckStreams,
  // because the vertices are not in a buffer.
  if (FAILED(DrawChecks(call, PrimitiveType, PrimitiveCount))) return D3DERR_INVALIDCALL;
  if (!pVertexStreamZeroData || VertexStreamZeroStride == 0) return call.Invalid("no vertex data");
  // The user-pointer draws leave stream 0 and the indices unset.
  SetBinding(streams_[0], state_.streams[0].buffer, nullptr);
  // Offset and stride are set for the duration of the draw, so the snapshot and the rasterizer see
  // the user stride.
  state_.streams[0].offset = 0;
  state_.streams[0].stride = VertexStreamZeroStride;
  DrawCall draw;
  draw.method = "DrawPrimitiveUP";
  draw.type = PrimitiveType;
  draw.primitives = PrimitiveCount;
  draw.userVertices = pVertexStreamZeroData;
  draw.userStride = VertexStreamZeroStride;
  RecordDraw(call, std::move(draw));
  // The stride goes back to 0 after recording; the unbound stream 0 remains.
  state_.streams[0].stride = 0;
  return call.Done(S_OK);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                       UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                       const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  CallScope call(this, "DrawIndexedPrimitiveUP",
                 Join({PrimitiveName(PrimitiveType), U(MinVertexIndex), U(NumVertices), U(PrimitiveCount),
                       Ptr(pIndexData), FormatName(IndexDataFormat), Ptr(pVertexStreamZeroData),
                       U(VertexStreamZeroStride)}));
  if (call.Injected()) return call.Done(call.InjectedResult());
  if (FAILED(DrawChecks(call, PrimitiveType, PrimitiveCount))) return D3DERR_INVALIDCALL;
  if (!pIndexData || !pVertexStreamZeroData || VertexStreamZeroStride == 0 ||
      (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32))
    return call.Invalid("no index or vertex data");
  // The user index format was already limited to INDEX16 or INDEX32.
  const UINT indexSize = IndexDataFormat == D3DFMT_INDEX32 ? 4 : 2;
  const BYTE* indices = static_cast<const BYTE*>(pIndexData);
  // Every index the primitive count implies is read from the caller's memory and checked against
  // the declared vertex range.
  for (UINT i = 0; i < VertexCount(PrimitiveType, PrimitiveCount); ++i) {
    DWORD index = 0;
    std::memcpy(&index, indices + static_cast<size_t>(i) * indexSize, indexSize);
    if (index < MinVertexIndex || index >= static_cast<uint64_t>(MinVertexIndex) + NumVertices)
      return call.Invalid("index " + U(index) + " outside " + U(MinVertexIndex) + "+" + U(NumVertices));
  }
  SetBinding(streams_[0], state_.streams[0].buffer, nullptr);
  // Unlike DrawPrimitiveUP, this also unbinds the index buffer.
  SetBinding(indices_, state_.indices, nullptr);
  state_.streams[0].offset = 0;
  state_.streams[0].stride = VertexStreamZeroStride;
  DrawCall draw;
  draw.method = "DrawIndexedPrimitiveUP";
  draw.type = PrimitiveType;
  draw.primitives = PrimitiveCount;
  draw.minIndex = MinVertexIndex;
  draw.numVertices = NumVertices;
  draw.userVertices = pVertexStreamZeroData;
  draw.userStride = VertexStreamZeroStride;
  draw.userIndices = pIndexData;
  draw.userIndexFormat = IndexDataFormat;
  RecordDraw(call, std::move(draw));
  // As in DrawPrimitiveUP, the stride is reset to 0 once the draw is recorded.
  state_.streams[0].stride = 0;
  return call.Done(S_OK);
}

}  // namespace d3d9record
