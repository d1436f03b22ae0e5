/*
 * Loads a 3DA model file into a CFile3DA. Initialize reads and relocates the image, then builds
 * one CEntity3DA per node in node order, each with its surfaces, cloned tracks, box and matrices.
 * A mesh's surfaces come from the object's lightmap file when it opens and its mesh fits,
 * otherwise from the node itself. Bone entities also write current times offset into the model's
 * node matrix array. Collision data is then either shared from `sharedFrom` or read and remapped
 * through the filled material slots. LoadSkins finally reads the optional .skn file and appends a
 * "Default" skin built from the slots; Release empties all of this and runs first in every
 * Initialize.
 */
#include "engine/model/file3da.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/string_pool.h"
#include "engine/model/image3da.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/renderer.h"
#include "platform/crt/crt.h"
#include "platform/crt/paths.h"
#include "platform/filesystem/filesystem.h"
#include "shared/file/file.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"
#include "shared/parser/parser.h"

namespace {

// Declarations handed to the parser for the .skn tree: Skin takes one string, Replace two and Hide
// one.
const char kSkinDeclarations[] = "!Skin(s)\r\n!Replace(s, s)\r\n!Hide(s)\r\n";

// Closes the lightmap file whenever the handle leaves scope, including when Initialize throws part
// way through the nodes.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using LightmapFile = std::unique_ptr<FILE, FileCloser>;

// Owns the root keyword returned by the parser, so the tree is deleted on every path out of
// LoadSkins.
struct TreeDeleter {
  void operator()(CTCPARSE_KEYWORD* k) const { delete k; }
};

// Argument `at` of a keyword call when it is a string, else "".
const char* StringArg(const CTCPARSE_KEYWORD* node, int at) {
  // Follows `at` links down the parameter list; a list with fewer than at+1 parameters ends at
  // null and yields "". Example: at 1 of Replace("a", "b") gives "b".
  const CTCPARSE_PARAM* p = node->params;
  for (int i = 0; p && i < at; ++i) p = p->next;
  return p && p->type == CTCPARSE_TYPE_STRING ? static_cast<const CTCPARSE_STRING*>(p)->value : "";
}

// Opens the object's lightmap file and checks its header; null when there
// is none to use. An unreadable file is deleted, another object's is kept.
LightmapFile OpenLightmapFile(const char* modelName, int objectId) {
  // Without a renderer, or with lightmaps disabled, every mesh is built from the model's own data.
  if (!g_pRenderer || !g_pRenderer->LightmapsEnabled()) return nullptr;
  char path[k3DANameSize];
  if (!g_LightmapMgr.GetLightmapFileName(path, sizeof path, modelName, objectId)) return nullptr;
  LightmapFile file(std::fopen(path, "rb"));
  if (!file) return nullptr;
  const int id = g_LightmapMgr.LoadHeader(file.get());
  // LoadHeader's -1 and -2 both reject the file, but only -1 deletes it, and only after reset has
  // closed it. An id that is valid but differs from objectId belongs to another object, so that
  // file stays on disk.
  if (id == -1 || id == -2) {
    Log_Printf("CFile3DA::Initialize(..): cannot load lightmap file '%s'\n", path);
    file.reset();
    if (id == -1) std::remove(crt::TranslatePath(path).c_str());
    return nullptr;
  }
  if (id != objectId) {
    file.reset();
    Log_Printf("CFile3DA::Initialize(..): cannot load lightmap file '%s': uknown object id!\n", path);
    return nullptr;
  }
  return file;
}

// A lightmap mesh is used only when its materials and indices fit.
bool LightmapMeshFits(const S3DANode& mesh, uint32_t materialCount) {
  // Every sub-mesh must use an existing material slot, and each list and strip index must address
  // one of that sub-mesh's own vertices; a single bad value rejects the whole mesh.
  for (const S3DASubMesh& s : mesh.subMeshes) {
    if (s.material >= materialCount) return false;
    for (const View3DA* indices : {&s.listIndices, &s.stripIndices})
      for (uint32_t k = 0; k < indices->Count(); ++k)
        if (indices->U16(k) >= s.vertexCount) return false;
  }
  return true;
}

}  // namespace

// Example: "./Models/Tree.3DA" loses its leading "./" and becomes "models\\tree.3da", returning
// 15. A null input gives an empty string and 0.
size_t NormalizeModelPath(std::string* out, const char* in) {
  out->clear();
  if (!in) return 0;
  while (*in == '.' || *in == '/' || *in == '\\') ++in;
  for (; *in; ++in) {
    const char c = *in == '/' ? '\\' : *in;
    out->push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  return out->size();
}

CEntity3DA::~CEntity3DA() {
  // With no renderer nothing is destroyed. Otherwise each bundle's two surfaces go to
  // DestroySurface as they are, while materials are released only when set.
  if (!g_pRenderer) return;
  for (SMBundle& b : bundles) {
    g_pRenderer->DestroySurface(b.surface);
    g_pRenderer->DestroySurface(b.instanced_surface);
    if (b.material) g_pRenderer->ReleaseMaterial(b.material);
    if (b.instanced_material) g_pRenderer->ReleaseMaterial(b.instanced_material);
  }
}

// Must use the same 16-byte alignment as the aligned operator new in Initialize.
void CFile3DA::AlignedFree::operator()(Matrix4* p) const { ::operator delete(p, std::align_val_t{16}); }

CFile3DA::~CFile3DA() { Release(); }

void CFile3DA::Release() {
  // Children point at parents: destroy from the back.
  while (!m_Entities.empty()) m_Entities.pop_back();
  m_pNodeMatrices.reset();
  // Drops only this model's share of the collision data; other models sharing it keep theirs.
  m_Collision.reset();
  m_MaterialSlots.clear();
}

bool CFile3DA::Initialize(const char* name, int mode, int objectId, const CFile3DA* sharedFrom, int surfaceArg) {
  // Release comes first so a repeated Initialize starts from an empty model. A name of
  // k3DANameSize characters or more is refused before any file access.
  Release();
  if (!name || std::strlen(name) >= k3DANameSize) {
    Log_Printf("ERROR [CFile3DA::Initialize] Cannot open %s\n", name ? name : "");
    return false;
  }
  try {
    fs::file file;
    std::vector<uint8_t> bytes;
    file.Open(name, 0);
    // A failed read is thrown as fs::file_exception, so the catch below logs it and returns false.
    if (!Read3DAImage(file, &bytes)) throw fs::file_exception(1);
    Image3DA image(std::move(bytes));
    // A relocation failure returns false with no log line, before the name or any entity is set.
    if (!Relocate3DA(image, 0)) return false;
    const S3DAHeader& header = image.header();

    m_Name = name;
    m_iObjectId = objectId;
    m_uAnimationLength = header.animationLength;
    // One null slot per material. CreateSurface fills the slots the sub-meshes use; collision
    // remapping and the Default skin read them later.
    m_MaterialSlots.assign(header.materialCount, nullptr);
    LightmapFile lightmap = OpenLightmapFile(name, objectId);

    const std::vector<S3DANode>& nodes = image.nodes();
    const size_t count = nodes.size();
    // At least one matrix is allocated, so an empty model still has an aligned, non-null array.
    // Only `count` matrices are set to identity, and non-bone nodes keep that value.
    m_pNodeMatrices.reset(static_cast<Matrix4*>(::operator new((count ? count : 1) * sizeof(Matrix4),
                                                                std::align_val_t{16})));
    for (size_t i = 0; i < count; ++i) m_pNodeMatrices.get()[i] = IdentityMatrix;
    m_Entities.reserve(count);

    for (size_t i = 0; i < count; ++i) {
      const S3DANode& node = nodes[i];
      m_Entities.push_back(std::make_unique<CEntity3DA>());
      CEntity3DA* e = m_Entities.back().get();
      e->model = this;
      e->type = node.type;
      e->index = static_cast<uint32_t>(i);
      // Copies at most 31 characters, and the zero-initialised last byte stays the terminator, so
      // longer node names are cut. Render matches a name's last character against the level digit.
      std::strncpy(e->name, node.name.c_str(), sizeof e->name - 1);
      e->nameId = StringPool_Add(e->name);

      bool built = false;
      // The lightmap mesh is tried only for mesh nodes that have sub-meshes. A null result or too
      // many sub-meshes falls back to the node silently; a mesh that does not fit falls back after
      // a log line.
      if (lightmap && node.type == NODE3DA_MESH && !node.subMeshes.empty()) {
        std::unique_ptr<S3DANode> mesh = g_LightmapMgr.LoadEntity(lightmap.get(), name, e->name);
        if (mesh && mesh->subMeshes.size() <= header.materialCount) {
          if (LightmapMeshFits(*mesh, header.materialCount)) {
            CreateSurface(e, *mesh, image, mode, true, surfaceArg);
            built = true;
          } else {
            Log_Printf("CFile3DA::Initialize(..): lightmap mesh of '%s' in '%s' does not fit, built without "
                       "lightmaps\n",
                       e->name, name);
          }
        }
      }
      if (!built) CreateSurface(e, node, image, mode, false, surfaceArg);

      // A node without a position or rotation track stands still at identity.
      e->position = node.position ? node.position->Clone() : std::make_unique<LINEARTrack3D_c>();
      e->rotation = node.rotation ? node.rotation->Clone() : std::make_unique<LINEARTrack4D_c>();
      if (node.scale) e->scale = node.scale->Clone();
      Compute3DABox(node, e->boxMin, e->boxMax);
      if (node.parent != k3DANoParent) {
        // Parents must precede children, because the parent pointer is taken from an entity
        // already built and Render relies on the same order. On the throw, the entities built so
        // far are freed later by Release.
        if (node.parent >= i)
          throw CEngineException("CFile3DA::Initialize(..): 3da file format internal error!", ".\\File3DA.cpp", 573);
        e->parent = m_Entities[node.parent].get();
      }
      // current starts as the image's bind matrix; a bone's node matrix is current times offset,
      // the same product Render recomputes each frame.
      e->current = Compute3DABoneMatrix(image, i);
      e->offset = node.offsetMatrix;
      if (e->type == NODE3DA_BONE)
        MatrixMulTable[MATMUL_FULL_FULL](&m_pNodeMatrices.get()[i], &e->current, &e->offset);
    }

    // Written only when a lightmap file was opened, after all nodes, and the file is then closed.
    if (lightmap) {
      g_LightmapMgr.WriteCacheEntry(name, objectId);
      lightmap.reset();
    }

    const uint32_t kind = header.CollisionKind();
    // Kind 0 means no collision data. Data is shared only when `sharedFrom` holds data of the same
    // kind; otherwise it is read from this file.
    if (kind != 0 && sharedFrom && sharedFrom->m_Collision && sharedFrom->m_Collision->kind == kind) {
      m_Collision = sharedFrom->m_Collision;
    } else if (kind != 0) {
      m_Collision = Read3DACollision(file, header, name);
      // Only kind 1 remaps surface words. A failed remap is logged and the model still loads.
      if (m_Collision && kind == 1) {
        // Surface words by material slot; 0 where no sub-mesh used the material.
        std::vector<uint16_t> words(header.materialCount, 0);
        for (size_t m = 0; m < words.size(); ++m)
          if (m_MaterialSlots[m]) words[m] = m_MaterialSlots[m]->surface_flags;
        if (!Remap3DACollisionSurfaces(m_Collision->blob, words.data(), header.materialCount))
          Log3DABrokenCollision(name);
      }
    }
  } catch (const fs::file_exception&) {
    Log_Printf("ERROR [CFile3DA::Initialize] Cannot open %s\n", name);
    return false;
  }
  // Runs outside the try, only after a successful load.
  LoadSkins(name);
  return true;
}

// Example: "models\\tree.3da" gives "models\\tree.skn"; a name without a dot simply gets ".skn"
// appended. rfind takes the last dot anywhere in the path.
void CFile3DA::LoadSkins(const char* name) {
  m_Skins.clear();
  std::string skinFile = name ? name : "";
  const size_t dot = skinFile.rfind('.');
  if (dot != std::string::npos) skinFile.erase(dot);
  skinFile += ".skn";
  std::vector<char> normalized(skinFile.size() + 1);
  FS_path_normalize(normalized.data(), skinFile.c_str());

  if (FS_exists(normalized.data())) {
    std::unique_ptr<CTCPARSE_KEYWORD, TreeDeleter> tree(
        Parser_GetTreeFromTextFileDef(normalized.data(), kSkinDeclarations));
    // Only top-level Skin keywords are read, and within each only its Replace and Hide children.
    for (const CTCPARSE_KEYWORD* node = tree.get(); node; node = node->next) {
      if (!node->IsNamed("Skin")) continue;
      S3DASkin skin;
      skin.name = StringArg(node, 0);
      for (const CTCPARSE_KEYWORD* child = node->child; child; child = child->next) {
        if (child->IsNamed("Replace")) {
          const char* replaced = StringArg(child, 0);
          std::vector<char> material(std::strlen(replaced) + 1);
          FS_path_normalize(material.data(), replaced);
          // A Replace whose first argument names no known material is dropped. A kept one is keyed
          // by the material's name group.
          if (const SMaterial* m = g_MaterialMgr.FindMaterialByName(material.data()))
            skin.replaces.push_back({m->name_group_id, StringArg(child, 1)});
        } else if (child->IsNamed("Hide")) {
          // Every Hide entry gets word 3.
          skin.hides.push_back({StringArg(child, 0), 3});
        }
      }
      m_Skins.push_back(std::move(skin));
    }
  }

  // Pairs each filled slot's name group with that slot's own material name. It is appended after
  // any file skins and omitted when no slot is filled.
  S3DASkin restore;
  restore.name = "Default";
  for (const SMaterial* m : m_MaterialSlots)
    if (m) restore.replaces.push_back({m->name_group_id, m->name});
  if (!restore.replaces.empty()) m_Skins.push_back(std::move(restore));
}
