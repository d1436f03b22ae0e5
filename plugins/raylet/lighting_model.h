// Lighting models: sets of editor lights saved relative to a model object in
// "<model>_<n>.lmf" files, read back, cached and applied to other objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugins/raylet/chunk_reader.h"
#include "plugins/raylet/light_ed_object.h"
#include "shared/math/matrix4.h"

namespace Raylet {

enum : uint16_t {
  CHUNK_LMF_ROOT = 0,
  CHUNK_LMF_NAME = 1,
  CHUNK_LMF_LIGHT = 2,
  CHUNK_LMF_MATRIX = 3,
};

// The editor-information flag of lights made from a lighting model.
enum : unsigned { LIGHTING_MODEL_FLAG = 0x10 };

struct SLightingModelLight {
  std::unique_ptr<CLightEdObject> light;
  Matrix4 matrix;  // the light's transform relative to the model object
};

struct SLightingModel {
  std::string path;
  std::string name;  // at most 255 bytes
  std::vector<SLightingModelLight> lights;
};

class CLightingModel {
 public:
  CLightingModel() = default;
  CLightingModel(const CLightingModel&) = delete;
  CLightingModel& operator=(const CLightingModel&) = delete;
  virtual ~CLightingModel() = default;

  // The name stored in the file, or "" when it cannot be read.
  static std::string GetLightingModelName(const char* path);
  // Writes the lights attached to `object`; true when a file was written.
  bool Save(const char* path, const char* name, IEngineObject* object);
  // Selects the object, then applies the model of `path` (read once per
  // instance) to it. True when it made at least one light; otherwise *why
  // (when given) says why nothing was loaded.
  bool Load(const char* path, IEngineObject* object, std::string* why = nullptr);
  // The cached record of `path`, read now when needed; null when the file
  // does not exist or cannot be opened.
  SLightingModel* LoadModel(const char* path);
  // One chunk of `in`'s range; `current` is the entry a chunk 2 fills.
  // False for an id this level does not take.
  bool LoadChunk(ChunkReader& in, uint16_t id, SLightingModel* model, SLightingModelLight* current);
  // Creates the model's lights through "Control" and attaches them, after
  // deleting the lights of a model loaded onto the object before. The
  // number of lights made, nothing deleted when there is nothing to make or
  // "Control" is missing; -1, nothing made, when the old lights stay.
  int ApplyModelToObject(IEngineObject* object, SLightingModel* model);

  size_t CachedCount() const { return m_cache.size(); }

 private:
  void LoadLightPairs(ChunkReader& in, SLightingModel* model);

  std::vector<std::unique_ptr<SLightingModel>> m_cache;
  // Lines of each kind the file being read has given; past a few they are
  // only counted, and one line at the end says how many were left out.
  unsigned m_unknownChunks = 0;
  unsigned m_badMembers = 0;
};

// The children of `object` of class "LightEditorObject" that have editor
// lights, with those lights.
std::vector<std::pair<IEngineObject*, CLightEdObject*>> AttachedLights(IEngineObject* object);

// The children of `object` of class "LightEditorObject" that carry the
// lighting-model flag: the lights a loaded model made.
std::vector<IEngineObject*> ModelLightsOf(IEngineObject* object);

// "dir/box.3da" -> "dir/box"; a dot in a folder name is no extension.
std::string WithoutExtension(const std::string& path);

// An object's 3DA model file: its model path under the editor's data path,
// the one base of every operation on the model ("" without a path or when
// the joined path is too long).
std::string ModelFilePath(const char* modelPath);

// Where the lighting models of a 3DA model lie: its file (ModelFilePath)
// without extension, the one base for listing, writing and reading them.
std::string LightingModelBase(const char* modelPath);

}  // namespace Raylet
