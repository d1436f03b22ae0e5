// Surfaces of 3DA mesh nodes: the creation flags per sub-mesh and the
// filling of each stream and index list, copy by copy for instanced
// materials.
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/model/file3da.h"
#include "engine/model/image3da.h"
#include "engine/model/stream_lock.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/material_records.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/stream_usage.h"
#include "platform/crt/crt.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

namespace {

// File name passed with every CEngineException raised here.
const char kFile[] = ".\\File3DA.cpp";

// Never returns, so callers need nothing after the call.
[[noreturn]] void ThrowStride(const char* format, int value, int line) {
  const std::string text = Log_Format(format, value);
  throw CEngineException(text.c_str(), kFile, line);
}

// 0 when the surface has no stream of that semantic and usage index; every caller takes 0 to mean
// skipping the stream.
uint32_t StreamStride(const CSurface* surface, int semantic, int usageIndex) {
  for (uint32_t i = 0; i < surface->num_streams; ++i)
    if (surface->streams[i].semantic == semantic && surface->streams[i].usage_index == usageIndex)
      return surface->streams[i].stride;
  return 0;
}

void PutF32(uint8_t* at, float value) { std::memcpy(at, &value, 4); }
void PutU16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, 2); }

// Little-endian reads that do not depend on host byte order; for example, bytes 0x34 0x12 give
// 0x1234.
uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
float LoadF32(const uint8_t* p) {
  const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                        static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// The first `width` bytes of each of V elements of the view, checked once;
// null for an empty view (a missing array reads as zeros).
const uint8_t* Elements(const View3DA& view, uint32_t vertexCount, uint32_t width) {
  const uint8_t* data = view.Data();
  // The single check, of at least vertexCount elements each of at least `width` bytes, keeps the
  // callers' loops inside the view while they step by ElementSize. A view with no data passes
  // unchecked.
  if (data && (view.Count() < vertexCount || view.ElementSize() < width))
    throw std::out_of_range("View3DA: element or field outside the view");
  return data;
}

// `floats` floats of each vertex, zeros for a missing array; the stored
// array is checked before anything is allocated.
std::vector<float> VertexFloats(const View3DA& view, uint32_t vertexCount, int floats) {
  const uint8_t* p = Elements(view, vertexCount, 4u * floats);
  std::vector<float> values(size_t(vertexCount) * floats, 0.0f);
  if (p)
    for (uint32_t v = 0; v < vertexCount; ++v, p += view.ElementSize())
      for (int c = 0; c < floats; ++c) values[size_t(v) * floats + c] = LoadF32(p + 4 * c);
  return values;
}

// Writes the `floats` values of each vertex into every copy, then, when the
// stride has room for one more, padValue(copy).
template <class Pad>
void WriteFloats(uint8_t* out, uint32_t stride, const std::vector<float>& values, int floats, uint32_t copies,
                 Pad padValue) {
  // The copies are written back to back, V vertices each, stride bytes apart. A pad float lands
  // after the values only when the stride is wider, as with 3 floats in stride 16.
  const size_t vertexCount = values.size() / floats;
  for (uint32_t i = 0; i < copies; ++i) {
    const float pad = padValue(i);
    for (size_t v = 0; v < vertexCount; ++v, out += stride) {
      std::memcpy(out, &values[v * floats], 4u * floats);
      if (stride > 4u * floats) PutF32(out + 4 * floats, pad);
    }
  }
}

std::vector<uint16_t> ReadIndices(const View3DA& view) {
  // A view with no data yields Count zeros.
  std::vector<uint16_t> indices(view.Count());
  if (const uint8_t* p = Elements(view, view.Count(), 2))
    for (uint32_t k = 0; k < view.Count(); ++k, p += view.ElementSize()) indices[k] = LoadU16(p);
  return indices;
}

// Copy i of the indices is offset by V x i, wrapping at 16 bits.
void WriteIndices(uint16_t* out, const std::vector<uint16_t>& indices, uint32_t vertexCount, uint32_t copies) {
  // Example: with V 100 and 3 copies, index 5 becomes 5, 105 and 205; the sum is truncated to 16
  // bits.
  for (uint32_t i = 0; i < copies; ++i)
    for (uint16_t index : indices) *out++ = static_cast<uint16_t>(index + vertexCount * i);
}

}  // namespace

void CFile3DA::CreateSurface(CEntity3DA* entity, const S3DANode& node, const Image3DA& image, int mode,
                             bool lightmapped, int surfaceArg) {
  // Helpers, bones, the collision hull (name matched case-insensitively) and nodes without
  // sub-meshes get no bundles.
  if (entity->type == NODE3DA_HELPER || entity->type == NODE3DA_BONE) return;
  if (_stricmp(entity->name, "CollisionHull_0") == 0 || node.subMeshes.empty()) return;
  // One default bundle per sub-mesh, so bundle j always belongs to sub-mesh j.
  entity->bundles.assign(node.subMeshes.size(), SMBundle());

  for (size_t j = 0; j < node.subMeshes.size(); ++j) {
    const S3DASubMesh& sub = node.subMeshes[j];
    uint32_t flags = 0;
    // A skinned sub-mesh with fewer than 128 list indices is expanded in software, one with more
    // uses vertex blending; for example, 90 indices gives r_CS_SOFTWARE_EXPAND.
    if (entity->type == NODE3DA_SKINNED)
      flags = sub.listIndices.Count() < 128 ? r_CS_SOFTWARE_EXPAND : r_CS_VERTEX_BLENDING;
    if (mode != 0) {
      // Any nonzero mode morphs, and morphing cannot be combined with vertex blending, so a
      // skinned sub-mesh of 128 or more list indices throws. Mode 1 also keeps the surface in
      // system memory only.
      if (flags & r_CS_VERTEX_BLENDING)
        throw CEngineException(
            "CFile3DA::CreateSurface(..): cannot apply morphing and vertex blending at the same time!!!", kFile,
            928);
      flags |= r_CS_VERTEX_MORPHING;
      if (mode == 1) flags |= r_CS_SYSTEM_ONLY;
    }
    int bank = -1;
    if (lightmapped) {
      flags |= r_CS_LIGHTMAPPED;
      bank = g_LightmapMgr.GetSubMeshBank(static_cast<int>(j));
    }
    SMBundle& bundle = entity->bundles[j];
    const char* material = image.materials()[sub.material].name.c_str();
    // A missing renderer or a failed creation throws. The bundles already made stay in the entity
    // and are freed by its destructor.
    if (!g_pRenderer ||
        !g_pRenderer->CreateSurface(material, sub.vertexCount, sub.listIndices.Count(), sub.stripIndices.Count(), 0,
                                    flags, bank, surfaceArg, &bundle, nullptr))
      throw CEngineException("CFile3DA::CreateSurface(..): can not create surface!", kFile, 963);
    // The slot takes the material the renderer returned; a later sub-mesh using the same material
    // overwrites it.
    m_MaterialSlots[sub.material] = bundle.material;
    CreateSurfaces(static_cast<int>(j), bundle.surface, sub, bundle.material, flags, lightmapped);
    // The instanced surface gets the same sub-mesh data but takes its copy count from its own
    // material.
    if (bundle.instanced_surface)
      CreateSurfaces(static_cast<int>(j), bundle.instanced_surface, sub, bundle.instanced_material, flags,
                     lightmapped);
  }
}

void CFile3DA::CreateSurfaces(int subMeshIndex, CSurface* surface, const S3DASubMesh& sub,
                              const SMaterial* material, uint32_t, bool lightmapped) {
  if (!surface || !material) return;
  const uint32_t V = sub.vertexCount;
  // An instance_count of 0 or 1 both give one copy. `step` is the per-copy value written into the
  // position pad and the instance stream.
  const uint32_t N = material->instance_count > 1 ? material->instance_count : 1;
  const uint32_t step = material->instance_step;
  const View3DA* arrays = sub.arrays;

  // Only strides 4 and 16 are filled; any other blend-weight stride is left alone. Stride 4 gets
  // zeros, and stride 16 gets four weights per vertex, each a 16-bit value from the blend record
  // over 32768, so 16384 gives 0.5.
  if (const uint32_t stride = StreamStride(surface, SS_BLENDWEIGHT, 0); stride == 4 || stride == 16) {
    std::vector<float> weights;
    if (stride == 16) {
      const uint8_t* p = Elements(arrays[ARRAY3DA_BLEND], V, k3DABlendSize);
      weights.assign(size_t(V) * 4, 0.0f);
      if (p)
        for (uint32_t v = 0; v < V; ++v, p += k3DABlendSize)
          for (int w = 0; w < 4; ++w) weights[4 * v + w] = LoadU16(p + 4 + 2 * w) * (1.0f / 32768.0f);
    }
    StreamLock lock(surface, SS_BLENDWEIGHT, 0);
    if (uint8_t* out = lock.data()) {
      if (stride == 4)
        std::memset(out, 0, size_t(V) * N * 4);
      else
        WriteFloats(out, 16, weights, 4, N, [](uint32_t) { return 0.0f; });
    }
  }

  for (int index = 0; index < 2; ++index) {
    // Usage indices 0 and 1 each receive the same positions.
    const uint32_t stride = StreamStride(surface, SS_POSITION, index);
    if (stride == 0) continue;
    if (stride != 12 && stride != 16)
      ThrowStride("CFile3DA::CreateSurfaces(..): Unsupported position stream stride: %d", int(stride), 1077);
    const std::vector<float> positions = VertexFloats(arrays[ARRAY3DA_POSITIONS], V, 3);
    StreamLock lock(surface, SS_POSITION, index);
    if (lock.data())
      WriteFloats(lock.data(), stride, positions, 3, N, [&](uint32_t i) { return N <= 1 ? 1.0f : float(i * step); });
  }

  for (int index = 0; index < 2; ++index) {
    const uint32_t stride = StreamStride(surface, SS_NORMAL, index);
    if (stride == 0) continue;
    if (stride != 12 && stride != 16)
      ThrowStride("CFile3DA::CreateSurfaces(..): Unsupported normal stream stride: %d", int(stride), 1106);
    const std::vector<float> normals = VertexFloats(arrays[ARRAY3DA_NORMALS], V, 3);
    StreamLock lock(surface, SS_NORMAL, index);
    // The normal pad, written when the stride is 16, is always 0.
    if (lock.data()) WriteFloats(lock.data(), stride, normals, 3, N, [](uint32_t) { return 0.0f; });
  }

  if (const uint32_t stride = StreamStride(surface, SS_TANGENT, 0)) {
    // Tangents accept only stride 12, so they have no pad.
    if (stride != 12)
      ThrowStride("CFile3DA::CreateSurfaces(..): Unsupported tangent stream stride: %d", int(stride), 1116);
    const std::vector<float> tangents = VertexFloats(arrays[ARRAY3DA_TANGENTS], V, 3);
    StreamLock lock(surface, SS_TANGENT, 0);
    if (lock.data()) WriteFloats(lock.data(), 12, tangents, 3, N, [](uint32_t) { return 0.0f; });
  }

  if (const uint32_t stride = StreamStride(surface, SS_DIFFUSE, 0)) {
    if (stride != 4) ThrowStride("CFile3DA::CreateSurfaces(..): Unsupported color stream stride: %d", int(stride), 1127);
    // Colours are copied as raw 4-byte values, zeros when the array is missing, and every copy is
    // identical.
    const uint8_t* p = Elements(arrays[ARRAY3DA_COLOURS], V, 4);
    std::vector<uint8_t> colours(size_t(V) * 4, 0);
    if (p) std::memcpy(colours.data(), p, colours.size());
    StreamLock lock(surface, SS_DIFFUSE, 0);
    if (uint8_t* out = lock.data())
      for (uint32_t i = 0; i < N; ++i, out += colours.size())
        if (V) std::memcpy(out, colours.data(), colours.size());
  }

  for (int set = 0; set < 4; ++set) {
    const uint32_t stride = StreamStride(surface, SS_TEXCOORD, set);
    if (stride == 0) continue;
    // Each of the four UV sets accepts only stride 8.
    if (stride != 8) {
      const std::string text = Log_Format("CFile3DA::CreateSurfaces(..): Unsupported uv(%d) stream stride: %d", set,
                                          int(stride));
      throw CEngineException(text.c_str(), kFile, 1140);
    }
    std::vector<float> values = VertexFloats(arrays[ARRAY3DA_UV0 + set], V, 2);
    // For lightmapped surfaces only, set 3 is remapped by the lightmap manager with the list
    // indices before it is copied.
    if (set == 3 && lightmapped) {
      const std::vector<uint16_t> list = ReadIndices(sub.listIndices);
      g_LightmapMgr.Remap(subMeshIndex, values.data(), V, list.data(), static_cast<unsigned>(list.size()));
    }
    StreamLock lock(surface, SS_TEXCOORD, set);
    if (uint8_t* out = lock.data())
      for (uint32_t i = 0; i < N; ++i, out += size_t(V) * 8)
        if (V) std::memcpy(out, values.data(), size_t(V) * 8);
  }

  if (const uint32_t stride = StreamStride(surface, SS_VBLEND, 0)) {
    if (stride != 12)
      ThrowStride("CFile3DA::CreateSurface(..): Unsupported vblend stream stride: %d", int(stride), 1157);
    const uint8_t* p = Elements(arrays[ARRAY3DA_BLEND], V, k3DABlendSize);
    std::vector<uint8_t> records(size_t(V) * k3DABlendSize, 0);
    if (p)
      for (uint32_t v = 0; v < V; ++v, p += k3DABlendSize) {
        uint8_t* r = &records[size_t(v) * k3DABlendSize];
        std::memcpy(r, p, 4);
        for (int w = 0; w < 4; ++w) PutU16(r + 4 + 2 * w, LoadU16(p + 4 + 2 * w));
      }
    StreamLock lock(surface, SS_VBLEND, 0);
    if (uint8_t* out = lock.data())
      for (uint32_t i = 0; i < N; ++i, out += records.size())
        if (V) std::memcpy(out, records.data(), records.size());
  }

  if (const uint32_t stride = StreamStride(surface, SS_INSTANCE, 0)) {
    if (stride != 4)
      ThrowStride("CFile3DA::CreateSurfaces(..): Unsupported instance stream stride: %d", int(stride), 1168);
    StreamLock lock(surface, SS_INSTANCE, 0);
    if (uint8_t* out = lock.data())
      for (uint32_t i = 0; i < N; ++i)
        for (uint32_t v = 0; v < V; ++v, out += 4) {
          // Every vertex of copy i carries i times step in both 16-bit halves, truncated to 16
          // bits.
          PutU16(out, static_cast<uint16_t>(i * step));
          PutU16(out + 2, static_cast<uint16_t>(i * step));
        }
  }

  if (const uint32_t count = sub.listIndices.Count()) {
    const std::vector<uint16_t> indices = ReadIndices(sub.listIndices);
    // Locks count times N indices so that all copies fit; a failed lock throws before anything is
    // written.
    uint16_t* out = surface->LockTriListIndices(0, count * N, true, false);
    if (!out) throw CEngineException("CFile3DA::CreateSurfaces(..): Cant lock indices", kFile, 1187);
    WriteIndices(out, indices, V, N);
    surface->UnlockIndices();
  }
  if (const uint32_t count = sub.stripIndices.Count()) {
    const std::vector<uint16_t> indices = ReadIndices(sub.stripIndices);
    // Strips follow the list rule: N offset copies, and a throw when the lock fails.
    uint16_t* out = surface->LockTriStripIndices(0, count * N, true, false);
    if (!out) throw CEngineException("CFile3DA::CreateSurfaces(..): Cant lock indices", kFile, 1203);
    WriteIndices(out, indices, V, N);
    surface->UnlockIndices();
  }
}
