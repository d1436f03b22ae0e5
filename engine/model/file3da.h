// A loaded 3DA model: one entity per node (name, type, parent, box, cloned
// tracks, matrices, surface bundles), the model's material slots, its
// collision data, its skins and its node matrices. Models are made and
// shared by the model manager (file3da_mgr.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/track.h"
#include "engine/model/collision3da.h"
#include "engine/renderer/render_list.h"
#include "engine/renderer/surface.h"
#include "shared/math/matrix4.h"

class Image3DA;
class CFile3DA;
struct S3DANode;
struct SMaterial;
struct StringPoolNode;

// Longest normalised model name, terminator included.
constexpr size_t k3DANameSize = 260;

// Skips leading '.', '/' and '\\', turns '/' into '\\' and lower-cases
// (ASCII). Returns the length of `out`.
size_t NormalizeModelPath(std::string* out, const char* in);

class CEntity3DA : public CEntity {
 public:
  CEntity3DA() = default;
  // Destroys the surfaces and releases the materials of every bundle.
  ~CEntity3DA() override;
  CEntity3DA(const CEntity3DA&) = delete;
  CEntity3DA& operator=(const CEntity3DA&) = delete;

  // Called back by the render list: the world matrix (a skinned entity: the
  // model's node matrices as bone palette, identity world). Returns 0.
  uint32_t Render(SDrawRequest* request) override;

  CFile3DA* model = nullptr;  // the owner
  uint32_t type = 0;
  uint32_t index = 0;
  char name[32] = {};
  StringPoolNode* nameId = nullptr;
  CEntity3DA* parent = nullptr;
  // Position and rotation always exist (identity when the node had none).
  std::unique_ptr<Track_c> position;
  std::unique_ptr<Track_c> rotation;
  std::unique_ptr<Track_c> scale;
  float boxMin[3] = {};
  float boxMax[3] = {};
  Matrix4 current = {};
  Matrix4 offset = {};
  std::vector<SMBundle> bundles;
};

// One skin: material replacements by name group and nodes to hide.
struct S3DASkinReplace {
  uint32_t nameGroupId = 0;
  std::string material;
};
struct S3DASkinHide {
  std::string node;
  uint32_t word = 3;
};
struct S3DASkin {
  std::string name;
  std::vector<S3DASkinReplace> replaces;
  std::vector<S3DASkinHide> hides;
};

class CFile3DA {
 public:
  CFile3DA() = default;
  ~CFile3DA();
  CFile3DA(const CFile3DA&) = delete;
  CFile3DA& operator=(const CFile3DA&) = delete;

  // Reads the file, builds entities, surfaces (with lightmaps when the
  // renderer and the lightmap manager provide them) and collision data
  // (shared with `sharedFrom` when it holds data of the same kind), then the
  // skins. False, after a log line, for a file that cannot be read or
  // decoded. CEngineException from the parent check or surface building
  // passes on; whatever was built is then freed by the destructor.
  bool Initialize(const char* name, int mode, int objectId, const CFile3DA* sharedFrom, int surfaceArg);
  // Frees entities, node matrices, the collision share and material slots.
  void Release();
  // Reads "<name without extension>.skn" when it exists, then appends the
  // "Default" skin when a material slot is filled.
  void LoadSkins(const char* name);

  // Entity matrices at `time` (frames), node matrices of bones, and the
  // bundles of the entities whose names end in the digit `lod` on the render
  // list with (entity, this), or (entityOverride, userData) when given.
  void Render(float time, CEntity* entityOverride, void* userData, int lod);

  // Builds the bundles of `node` into `entity`; `lightmapped` when the
  // node is a mesh read from a lightmap file.
  void CreateSurface(CEntity3DA* entity, const S3DANode& node, const Image3DA& image, int mode, bool lightmapped,
                     int surfaceArg);
  // Writes the sub-mesh's streams and indices into one surface.
  void CreateSurfaces(int subMeshIndex, CSurface* surface, const struct S3DASubMesh& subMesh,
                      const SMaterial* material, uint32_t flags, bool lightmapped);

  const std::vector<std::unique_ptr<CEntity3DA>>& Entities() const { return m_Entities; }
  uint32_t AnimationLength() const { return m_uAnimationLength; }
  const std::vector<SMaterial*>& MaterialSlots() const { return m_MaterialSlots; }
  const std::vector<S3DASkin>& Skins() const { return m_Skins; }
  const std::shared_ptr<Collision3DA>& Collision() const { return m_Collision; }
  // Node matrices: one per node, 16-byte aligned.
  Matrix4* NodeMatrices() const { return m_pNodeMatrices.get(); }
  size_t NodeCount() const { return m_Entities.size(); }

  int m_iRefCount = 0;
  bool m_bDefault = false;
  std::string m_Name;
  int m_iObjectId = -1;
  // Growth of the renderer's byte totals during the load.
  int64_t m_iVertexBytes = 0;
  int64_t m_iIndexBytes = 0;
  int64_t m_iSystemBytes = 0;

 private:
  struct AlignedFree {
    void operator()(Matrix4* p) const;
  };

  std::vector<std::unique_ptr<CEntity3DA>> m_Entities;
  uint32_t m_uAnimationLength = 0;
  std::shared_ptr<Collision3DA> m_Collision;
  std::vector<SMaterial*> m_MaterialSlots;  // not owned: the bundles hold them
  std::vector<S3DASkin> m_Skins;
  std::unique_ptr<Matrix4, AlignedFree> m_pNodeMatrices;
};
