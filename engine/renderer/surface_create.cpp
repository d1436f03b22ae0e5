// CreateSurface: the material and its instanced variant, each turned into an
// element list and a surface built from it.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/assertion.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/material_records.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/surface.h"
#include "engine/renderer/surface_pool.h"
#include "engine/renderer/vertex_banks.h"
#include "platform/filesystem/filesystem.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

// `name` must be non-null; CreateSurface checks this first. The cut is at the last '.' anywhere in
// the text, so "a.b/c" gives "aInst.mat".
std::string InstancedMaterialName(const char* name) {
  std::string text = name;
  const size_t dot = text.rfind('.');
  if (dot != std::string::npos) text.erase(dot);
  return text + "Inst.mat";
}

namespace {

// BuildSurface clears these low 16 bits before storing flags, so r_CS_BANKED is never kept in a
// surface's flags.
const uint32_t kLowFlags = 0xFFFFu;
// Any of these flags keeps CreateSurface from trying the instanced slot.
const uint32_t kNoInstancedSlot = r_CS_VERTEX_BLENDING | r_CS_VERTEX_MORPHING | r_CS_SOFTWARE_EXPAND;

struct SRefusedPair {
  uint32_t a, b;
  const char* text;
  int line;
};
// Each pair is tested in order and the first pair whose flags are both set throws. The line field
// is only the location handed to the exception.
const SRefusedPair kRefusedPairs[] = {
    {r_CS_DYNAMIC, r_CS_VERTEX_BLENDING,
     "CD3DRenderer::CreateSurface(..): inclusive use of r_CS_DYNAMIC with r_CS_VERTEX_BLENDING flags. '%s'", 518},
    {r_CS_DYNAMIC, r_CS_VERTEX_MORPHING,
     "CD3DRenderer::CreateSurface(..): inclusive use of r_CS_DYNAMIC with r_CS_VERTEX_MORPHING flags. '%s'", 521},
    {r_CS_VERTEX_MORPHING, r_CS_VERTEX_BLENDING,
     "CD3DRenderer::CreateSurface(..): inclusive use of r_CS_VERTEX_MORPHING with r_CS_VERTEX_BLENDING flags. '%s'",
     524},
    {r_CS_VERTEX_MORPHING_HW, r_CS_VERTEX_BLENDING,
     "CD3DRenderer::CreateSurface(..): inclusive use of r_CS_VERTEX_MORPHING_HW with r_CS_VERTEX_BLENDING flags. "
     "'%s'",
     527},
    {r_CS_VERTEX_MORPHING_HW, r_CS_VERTEX_MORPHING,
     "CD3DRenderer::CreateSurface(..): inclusive use of r_CS_VERTEX_MORPHING_HW with r_CS_VERTEX_MORPHING flags. "
     "'%s'",
     530},
};

[[noreturn]] void ThrowNamed(const char* format, const char* name, const char* file, int line) {
  char text[512];
  // `format` takes exactly one %s; the message is cut at 511 characters.
  std::snprintf(text, sizeof text, format, name);
  throw CEngineException(text, file, line);
}

// True when every pass and light pass has a vertex shader.
bool AllPassesShaded(const SMaterial* m) {
  // Null passes are skipped, so a material with no passes counts as fully shaded.
  for (const SMaterialPass* pass : m->passes)
    if (pass && !pass->vertex_shader) return false;
  for (const auto& group : m->light_passes)
    for (const SMaterialPass* pass : group)
      if (pass && !pass->vertex_shader) return false;
  return true;
}

bool HasUsage(const std::vector<SStreamElement>& list, int usage) {
  for (const SStreamElement& e : list)
    if (e.usage == usage) return true;
  return false;
}

}  // namespace

// The element list of a slot, and the flags and index mode the case table
// leaves. Throws for a refused flag pair.
void CD3DRenderer::MakeSurfaceElements(SMaterial* material, const uint32_t* typeOverrides,
                                       std::vector<SStreamElement>* list, uint32_t* flags, uint32_t* indexMode) {
  // Copies num_streams records, not the end record; the end record is appended last.
  const int count = material->num_streams;
  for (int k = 0; k < count; ++k) list->push_back(material->streams[size_t(k)]);
  // Overrides are triples {semantic, usage index, type}, ended by a triple holding any ~0u, and a
  // null pointer means none. Each triple retypes only the first matching element.
  for (const uint32_t* o = typeOverrides; o && o[0] != ~0u && o[1] != ~0u && o[2] != ~0u; o += 3)
    for (SStreamElement& e : *list)
      if (uint32_t(e.semantic) == o[0] && uint32_t(e.usage_index) == o[1]) {
        e.type = int32_t(o[2]);
        break;
      }
  // Every position of an instanced material becomes FLOAT4, even one that an override set.
  if (material->instance_count > 0)
    for (SStreamElement& e : *list)
      if (e.usage == D3DDECLUSAGE_POSITION) e.type = D3DDECLTYPE_FLOAT4;
  // Adds a normal only when streams are not write-only and none exists. It goes after the leading
  // elements with usage up to normal, so [position, texcoord] becomes [position, normal,
  // texcoord]. 0x202 equals STREAM_MODE_MATERIAL.
  if (!m_bWriteOnlyStreams && !HasUsage(*list, D3DDECLUSAGE_NORMAL)) {
    auto at = list->begin();
    while (at != list->end() && at->usage <= D3DDECLUSAGE_NORMAL) ++at;
    list->insert(at, SStreamElement{D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3, 0x202, SS_NORMAL, 0});
  }
  // The vblend and vmorph elements start as system-copy only; the case table below keeps that mode
  // by passing their usage as the exception.
  if (*flags & (r_CS_VERTEX_BLENDING | r_CS_SOFTWARE_EXPAND))
    list->push_back({14, 0, DECLTYPE_VBLEND, SM_SYSTEM_COPY, SS_VBLEND, 0});
  if (*flags & (r_CS_VERTEX_MORPHING | r_CS_VERTEX_MORPHING_HW))
    list->push_back({15, 0, D3DDECLTYPE_FLOAT1, SM_SYSTEM_COPY, SS_VMORPH, 0});

  // 0 selects 0xa02, which is SM_BANKED | SM_DEVICE_BUFFER | SM_DIRECT_LOCK.
  if (*indexMode == 0) *indexMode = 0xa02;
  // Throws before any mode is set, so a refused pair changes nothing beyond the list.
  for (const SRefusedPair& pair : kRefusedPairs)
    if ((*flags & pair.a) && (*flags & pair.b)) ThrowNamed(pair.text, material->name.c_str(), "RD3DSurfaces", pair.line);

  // `except` names one usage to leave alone, and -1 means none. The end record is not in the list
  // yet, so its mode is never touched.
  auto setModes = [list](int32_t mode, int except) {
    for (SStreamElement& e : *list)
      if (e.usage != except) e.mode = mode;
  };
  *flags |= r_CS_BANKED;
  if (*flags & r_CS_DYNAMIC) {
    *flags &= ~(r_CS_DYNAMIC | r_CS_BANKED);
    // 0x603 is dynamic, direct lock, device buffer and default pool, so CreateStreamBuffer puts
    // these streams in the default pool.
    setModes(0x603, -1);
  } else if (*flags & r_CS_VERTEX_BLENDING) {
    *flags &= ~r_CS_BANKED;
    *indexMode = (*indexMode & ~SM_DIRECT_LOCK) | SM_SYSTEM_COPY;
    // 0x701 is dynamic, system copy, device buffer and default pool for every element but vblend.
    // Indices get a system copy in place of the direct lock.
    setModes(0x701, 14);
  } else if (*flags & r_CS_SOFTWARE_EXPAND) {
    *flags = (*flags & ~r_CS_BANKED) | r_CS_DYNAMIC;
    *indexMode = SM_SYSTEM_COPY;
    setModes(0x100, -1);
  } else if (*flags & r_CS_VERTEX_MORPHING) {
    *flags &= ~r_CS_BANKED;
    *indexMode = (*indexMode & ~SM_DIRECT_LOCK) | SM_SYSTEM_COPY;
    setModes(0x701, 15);
  } else if (*flags & r_CS_VERTEX_MORPHING_HW) {
    *flags &= ~r_CS_BANKED;
    // Only position and blend weight change mode: position gets a system copy plus a managed
    // device buffer, and the weight gets the dynamic mode. The other elements keep the material's
    // modes.
    for (SStreamElement& e : *list) {
      if (e.usage == D3DDECLUSAGE_POSITION) e.mode = 0x300;
      if (e.usage == D3DDECLUSAGE_BLENDWEIGHT) e.mode = 0x603;
    }
  }
  // Applied after the case table, so it overrides any mode chosen there.
  if (*flags & r_CS_SYSTEM_ONLY) setModes(0x100, -1);
  list->push_back(SStreamElement::End());
}

CSurface* CD3DRenderer::BuildSurface(const SStreamElement* elements, uint32_t vertexCount, uint32_t listCount,
                                     uint32_t stripCount, uint32_t indexMode, uint32_t flags) {
  // A software-expand surface comes from GetVertexDeclaration, which already holds a declaration
  // and a layout; any other surface is a fresh one from the pool.
  CSurface* surface =
      (flags & r_CS_SOFTWARE_EXPAND) ? GetVertexDeclaration(elements) : g_SurfacePool.Take();
  try {
    // Overwrites the r_CS_DYNAMIC that GetVertexDeclaration set; the caller's flags carry it again
    // for software expand.
    surface->flags = flags & ~kLowFlags;
    if (flags & r_CS_BANKED) {
      g_VBManager.AllocVertices(surface, elements, vertexCount, flags);
    } else {
      uint32_t n = 0;
      while (!elements[n].IsEnd()) ++n;
      surface->streams = new SSurfaceStream[n];
      // num_streams is set before any buffer is made, so DestroySurface after a failure visits
      // every stream. Streams start with null buffers, so the ones not yet built are skipped.
      surface->num_streams = n;
      surface->num_vertices = vertexCount;
      // Software-expand surfaces already received a dynamic declaration.
      if (!(flags & r_CS_SOFTWARE_EXPAND)) surface->decl = g_VBManager.CreateDeclaration(elements, false);
      for (uint32_t k = 0; k < n; ++k) {
        SSurfaceStream& s = surface->streams[k];
        SetStreamFromElement(&s, elements[k]);
        CreateStreamBuffer(&s, vertexCount, m_bWriteOnlyStreams);
      }
    }
    surface->indices.mode = indexMode;
    g_IBManager.AllocIndices(&surface->indices, listCount, stripCount);
  } catch (...) {
    DestroySurface(surface);
    throw;
  }
  return surface;
}

bool CD3DRenderer::CreateSurface(const char* material, uint32_t vertexCount, uint32_t listIndexCount,
                                 uint32_t stripIndexCount, uint32_t indexMemoryMode, uint32_t flags,
                                 int materialVariant, int loadArgument, SMBundle* pSMBundle,
                                 const uint32_t* typeOverrides) {
  CASSERT_INFO(pSMBundle, "CreateSurface: null pointer!");
  // A null bundle or name returns false before anything is loaded.
  if (!pSMBundle || !material) return false;
  const std::string instancedName = InstancedMaterialName(material);
  // Counts multiplied by instance counts, in 64 bits: a product that does
  // not fit is refused, never wrapped.
  uint64_t vertices = vertexCount, listIndices = listIndexCount, stripIndices = stripIndexCount;
  // Collects the results; the caller's bundle is written only on success, so any failure leaves it
  // unchanged.
  SMBundle made;
  // Gives up the slot's material: the instanced slot is skipped (true), the
  // plain one refused after a log line (false).
  auto dropSlot = [&](int slot, SMaterial* m, const char* format) {
    (slot ? made.instanced_material : made.material) = nullptr;
    g_MaterialMgr.ReleaseMaterial(m);
    // The instanced slot is the last one, so `continue` simply ends the loop, keeping the plain
    // surface.
    if (slot == 1) return true;
    Log_Printf(format, static_cast<unsigned long long>(vertices), static_cast<unsigned long long>(listIndices),
               static_cast<unsigned long long>(stripIndices), material);
    return false;
  };
  try {
    // Slot 0 is the plain material and slot 1 its "Inst.mat" variant.
    for (int slot = 0; slot < 2; ++slot) {
      SMaterial* m = nullptr;
      if (slot == 1) {
        // The instanced slot is tried only when no variant is asked for (-1), no blending,
        // morphing or expand flag is set, there are at most 192 list indices and the file exists.
        if (materialVariant != -1 || (flags & kNoInstancedSlot) || listIndices > 192 ||
            !FS_exists(instancedName.c_str()))
          break;
        m = g_MaterialMgr.LoadMaterial(instancedName.c_str(), -1, loadArgument != 0);
        if (!m) break;
        // A returned default material counts as missing and is released at once.
        if (m == g_MaterialMgr.DefaultMaterial()) {
          g_MaterialMgr.ReleaseMaterial(m);
          break;
        }
      } else {
        m = g_MaterialMgr.LoadMaterial(material, materialVariant, loadArgument != 0);
        // A plain material that fails to load throws; `made` is still empty, so the catch releases
        // nothing.
        if (!m) ThrowNamed("CD3DRenderer::CreateSurface(..): cant load material '%s'", material, "RD3DSurfaces", 292);
      }
      (slot ? made.instanced_material : made.material) = m;

      if (m->instance_count > 0) {
        // For example, 100 vertices and 300 list indices with an instance count of 4 become 400
        // and 1200.
        vertices *= m->instance_count;
        listIndices *= m->instance_count;
        stripIndices *= m->instance_count;
        // A surface this large cannot be indexed: the caller hears of it.
        if (listIndices >= 0x10000 || stripIndices >= 0x10000) {
          if (dropSlot(slot, m, "CD3DRenderer::CreateSurface(..): %llu vertices, %llu list / %llu strip indices "
                                "too many for 16 bits, '%s'\n"))
            continue;
          return false;
        }
      }
      uint32_t slotFlags = flags;
      // The blend weights are widened in the material's own stream records, not in a copy.
      if (slotFlags & r_CS_VERTEX_BLENDING)
        for (SStreamElement& e : m->streams)
          if (!e.IsEnd() && e.usage == D3DDECLUSAGE_BLENDWEIGHT) e.type = D3DDECLTYPE_FLOAT4;
      // Software morphing becomes hardware morphing only when every pass has a vertex shader and
      // the material has a blend-weight stream.
      if ((slotFlags & r_CS_VERTEX_MORPHING) && AllPassesShaded(m)) {
        bool weight = false;
        for (int k = 0; k < m->num_streams; ++k) weight = weight || m->streams[size_t(k)].usage == D3DDECLUSAGE_BLENDWEIGHT;
        if (weight) slotFlags = (slotFlags & ~r_CS_VERTEX_MORPHING) | r_CS_VERTEX_MORPHING_HW;
      }
      CASSERT_INFO((m)->num_streams < r_MAT_MAX_STREAMS, "%s", m->name.c_str());

      std::vector<SStreamElement> list;
      // The index mode is copied per slot because MakeSurfaceElements may rewrite it.
      uint32_t indexMode = indexMemoryMode;
      MakeSurfaceElements(m, typeOverrides, &list, &slotFlags, &indexMode);
      // Checked on the final list, including any added normal, vblend or vmorph element.
      if (!VertexCountFits(list.data(), vertices)) {
        if (dropSlot(slot, m, "CD3DRenderer::CreateSurface(..): %llu vertices (%llu list / %llu strip indices) "
                              "do not fit one vertex buffer, '%s'\n"))
          continue;
        return false;
      }
      // The casts keep all values: VertexCountFits bounded the vertices, and the index counts are
      // either the 32-bit inputs or were held under 0x10000.
      CSurface* surface =
          BuildSurface(list.data(), static_cast<uint32_t>(vertices), static_cast<uint32_t>(listIndices),
                       static_cast<uint32_t>(stripIndices), indexMode, slotFlags);
      (slot ? made.instanced_surface : made.surface) = surface;
    }
  } catch (...) {
    // Nothing half made stays behind.
    DestroySurface(made.surface);
    DestroySurface(made.instanced_surface);
    if (made.material) g_MaterialMgr.ReleaseMaterial(made.material);
    if (made.instanced_material) g_MaterialMgr.ReleaseMaterial(made.instanced_material);
    throw;
  }
  *pSMBundle = made;
  return true;
}
