// One object's lightmap file: the base model read and decoded, every lit
// node's patches lit and written, the file put in place when complete.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/model/image3da.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "platform/crt/crt.h"
#include "platform/crt/paths.h"
#include "plugins/raylet/bitmaps_cache.h"
#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lgen_model.h"
#include "shared/file/file.h"
#include "shared/log/log.h"

namespace {

// What the file's 16-bit vertex indices and face numbers can address.
constexpr uint32_t kMaxStoredVertices = 65535;
constexpr uint32_t kMaxStoredFace = 65535;

// Matches mesh nodes by name without regard to case; the first match wins.
const S3DANode* FindMeshNode(const Image3DA& image, const std::string& name) {
  for (const S3DANode& node : image.nodes())
    if (node.type == NODE3DA_MESH && _stricmp(node.name.c_str(), name.c_str()) == 0) return &node;
  return nullptr;
}

// One unreadable sub-mesh in any mesh node rejects the whole base file before anything is written.
bool MeshesReadable(const Image3DA& image) {
  for (const S3DANode& node : image.nodes()) {
    if (node.type != NODE3DA_MESH) continue;
    for (const S3DASubMesh& sub : node.subMeshes)
      if (!lgen::SubMeshReadable(sub)) return false;
  }
  return true;
}

// A sub-mesh with strip indices but no list indices makes GenerateNode skip the whole node.
bool StripOnly(const S3DANode& node) {
  for (const S3DASubMesh& sub : node.subMeshes)
    if (sub.listIndices.Count() == 0 && sub.stripIndices.Count() > 0) return true;
  return false;
}

// The node record the writer takes: the node's own words, rebuilt sub-meshes.
S3DANode OutputNode(const S3DANode& node) {
  // Sub-meshes are left empty; GenerateNode appends the rebuilt ones.
  S3DANode out;
  out.type = node.type;
  out.name = node.name;
  for (int i = 0; i < 3; ++i) {
    out.boxA[i] = node.boxA[i];
    out.boxB[i] = node.boxB[i];
  }
  out.parent = node.parent;
  return out;
}

}  // namespace

int CLGen::GenerateNode(const S3DANode& node, int entityIndex, FILE* file, int* blocks) const {
  const char* name = node.name.c_str();
  if (StripOnly(node)) {
    Log_Printf("CLGen::Generate(..): '%s' has triangle strips only, skipped\n", name);
    return LGEN_DONE;
  }
  // Own geometry shadows only nodes whose names end in '0'.
  const int flag = node.name.empty() || node.name.back() != '0' ? 1 : 0;

  // The patches of all sub-meshes go into one vector, each keeping its subMesh index.
  std::vector<SLGenMesh> meshes(node.subMeshes.size());
  std::vector<SLGenPatch> patches;
  for (size_t i = 0; i < meshes.size(); ++i) {
    lgen::ReadSubMesh(node.subMeshes[i], true, &meshes[i]);
    BuildPatchFaces(meshes[i], static_cast<int>(i), &patches);
  }
  if (patches.empty()) return LGEN_DONE;

  // xform_ was checked non-null in Generate before any node is reached.
  const float* world = xform_(xformContext_, entityIndex);
  if (!world) {
    Log_Printf("CLGen::Generate(..): no world matrix for '%s', skipped\n", name);
    return LGEN_DONE;
  }
  uint64_t done = 0;
  std::vector<SLGenSample> samples;  // one patch's at a time, the memory reused
  for (SLGenPatch& patch : patches) {
    // The swaps lend each patch the shared sample buffer while it is lit and take it back, so only
    // its image stays per patch.
    patch.samples.swap(samples);
    PlaceSamples(&patch);
    LightPatch(&patch, world, flag);
    BuildPatchImage(&patch);
    patch.samples.swap(samples);
    ++done;
    // The percentage covers this node's patches only, e.g. patch 3 of 8 reports 37.
    if (progress_ && progress_(progressContext_, static_cast<int>(done * 100 / patches.size())))
      return LGEN_CANCELLED;
  }

  S3DANode out = OutputNode(node);
  for (size_t i = 0; i < meshes.size(); ++i) {
    SLGenMesh mesh;
    // A failing sub-mesh skips the whole node before any of its bytes are written.
    if (!BuildOutputMesh(meshes[i], static_cast<int>(i), patches, &mesh)) {
      Log_Printf("CLGen::Generate(..): '%s' has indices past its vertices, skipped\n", name);
      return LGEN_DONE;
    }
    if (mesh.vertexCount > kMaxStoredVertices) {
      Log_Printf("CLGen::Generate(..): '%s' has more than %u vertices in a sub-mesh, skipped\n", name,
                 kMaxStoredVertices);
      return LGEN_DONE;
    }
    out.subMeshes.push_back(lgen::WriteSubMesh(mesh, node.subMeshes[i].material));
  }
  std::vector<SLightmapFilePatch> stored(patches.size());
  for (size_t p = 0; p < patches.size(); ++p) {
    SLGenPatch& patch = patches[p];
    SLightmapFilePatch& s = stored[p];
    s.width = static_cast<uint32_t>(patch.width);
    s.height = static_cast<uint32_t>(patch.height);
    s.subMesh = static_cast<uint32_t>(patch.subMesh);
    for (const SLGenFace& face : patch.faces) {
      // Border faces are not stored, matching BuildOutputMesh, which keys only non-border faces.
      if (face.border) continue;
      if (face.index > kMaxStoredFace) {
        Log_Printf("CLGen::Generate(..): '%s' has face numbers above %u, skipped\n", name, kMaxStoredFace);
        return LGEN_DONE;
      }
      s.faces.push_back({static_cast<uint16_t>(face.index), 0});
    }
    s.texels = std::move(patch.image);
  }
  // A refused node is logged and left unlit.
  if (CLightmapMgr::WriteLightmapFile(file, out, stored)) ++*blocks;
  // A stream error fails the run even when the block was counted.
  return std::ferror(file) ? LGEN_FAILED : LGEN_DONE;
}

int CLGen::WriteFile(int objectId, const SLGenModel& model, FILE* file) const {
  const char* base = model.basePath.c_str();
  std::vector<uint8_t> bytes;
  if (!fs::read(base, &bytes)) {
    Log_Printf("CLGen::Generate(..): cannot read base file: '%s'\n", base);
    return LGEN_FAILED;
  }
  Image3DA image(std::move(bytes));
  // Only the lightmap exporter's version is taken, whatever the program's.
  if (!Relocate3DA(image, k3DALightmapVersion) || image.header().version != k3DALightmapVersion ||
      !MeshesReadable(image)) {
    Log_Printf("CLGen::Generate(..): cannot initialize base file: '%s'\n", base);
    return LGEN_FAILED;
  }
  if (!CLightmapMgr::WriteLightmapHeader(file, static_cast<uint32_t>(objectId))) return LGEN_FAILED;
  int lit = 0, blocks = 0;
  for (size_t e = 0; e < model.entities.size(); ++e) {
    const SLGenEntity& entity = model.entities[e];
    // Entities that are not meshes with bundles are ignored; a lit entity whose node is missing
    // still counts in `lit`.
    if (entity.nodeType != NODE3DA_MESH || entity.bundleCount < 1) continue;
    ++lit;
    const S3DANode* node = FindMeshNode(image, entity.name);
    if (!node) {
      Log_Printf("CLGen::Generate(..): cannot find entity '%s'. generation failed.\n", entity.name.c_str());
      continue;
    }
    const int status = GenerateNode(*node, static_cast<int>(e), file, &blocks);
    // A cancel or failure stops at once; Generate then discards the partial temporary file.
    if (status != LGEN_DONE) return status;
  }
  // A file of the header alone would replace a good one with nothing.
  if (blocks == 0) {
    if (lit == 0)
      Log_Printf("CLGen::Generate(..): no entity of object %d is lit; its lightmap file is kept\n", objectId);
    else
      Log_Printf("CLGen::Generate(..): no lightmap block written for object %d; its lightmap file is kept\n",
                 objectId);
    return LGEN_FAILED;
  }
  return LGEN_DONE;
}

int CLGen::Generate(int objectId, const SLGenModel& model) {
  // The destructor empties the lights and clears the cache on every return and on an exception.
  struct RunEnd {
    CLGen* gen;
    ~RunEnd() {
      gen->lights_.clear();
      BitmapsCache::Clear();  // the host may free its surface records
    }
  } runEnd{this};

  if (!xform_) {
    Log_Printf("CLGen::Generate(..): User func Xform not set!\n");
    return LGEN_FAILED;
  }
  const char* base = model.basePath.c_str();
  if (!FileExists(base)) {
    Log_Printf("CLGen::Generate(..): cannot open base file: '%s'\n", base);
    return LGEN_FAILED;
  }
  char target[1024] = "";
  // Without a manager the target stays empty, fopen is skipped, and the run fails.
  if (manager_) manager_->GetLightmapFileName(target, sizeof target, base, objectId);
  // Written aside, so that a failed or cancelled run leaves an older file.
  const std::string temporary = crt::SaveTemporary(target, ".tmp");
  FILE* file = *target ? std::fopen(temporary.c_str(), "wb") : nullptr;
  if (!file) {
    Log_Printf("CLGen::Generate(..): cannot open file: '%s'\n", target);
    return LGEN_FAILED;
  }
  auto discard = [&] {
    std::fclose(file);
    std::remove(crt::TranslatePath(temporary.c_str()).c_str());
  };

  int status;
  // An exception from reading or writing closes and deletes the temporary file, then propagates.
  try {
    status = WriteFile(objectId, model, file);
  } catch (...) {
    discard();
    throw;
  }
  // Logs only stream errors; the other failures were already logged where they arose.
  if (status == LGEN_FAILED && std::ferror(file))
    Log_Printf("CLGen::Generate(..): cannot write file: '%s'\n", target);
  if (status != LGEN_DONE) {
    discard();
    return status;
  }
  // fclose can fail while flushing, so it is checked before the temporary file replaces the
  // target.
  if (std::fclose(file) != 0) {
    Log_Printf("CLGen::Generate(..): cannot write file: '%s'\n", target);
    std::remove(crt::TranslatePath(temporary.c_str()).c_str());
    return LGEN_FAILED;
  }
  // On failure the temporary file is removed and any existing target stays as it was.
  if (!crt::ReplaceFile(temporary.c_str(), target)) {
    Log_Printf("CLGen::Generate(..): cannot replace file: '%s'\n", target);
    std::remove(crt::TranslatePath(temporary.c_str()).c_str());
    return LGEN_FAILED;
  }
  return LGEN_DONE;
}
