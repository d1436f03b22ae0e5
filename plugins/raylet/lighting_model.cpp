/*
 * Saves, reads and applies lighting model files. A file has a root chunk holding a name chunk and
 * light chunks, and each light chunk pairs a light record without an engine object with a 64-byte
 * transform. Save writes the lights attached under an object. LoadModel parses a file into an
 * SLightingModel that m_cache keeps for reuse by path, counting the chunks it cannot use.
 * ApplyModelToObject deletes the object's earlier model lights, asks the "Control" plug-in for one
 * light object per entry, flags and attaches each one, and copies the stored values in. Load runs
 * these steps and reports a reason when one fails.
 */
#include "plugins/raylet/lighting_model.h"

#include <algorithm>
#include <cstring>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "platform/win32/files.h"
#include "platform/win32/shlwapi.h"
#include "plugins/raylet/plugin.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"

namespace Raylet {

namespace {

// Lines of one kind logged for one file.
constexpr unsigned kLinesOfAKind = 4;

Matrix4 Identity() {
  Matrix4 m;
  m.SetIdentity();
  return m;
}

// A chunk header inside `in`; false when it does not fit or its payload
// crosses the end of `in`.
bool ReadHeader(ChunkReader& in, uint16_t* id, int* size) {
  uint32_t length = 0;
  if (!in.U16(id) || !in.U32(&length)) return false;
  // The header has been read by this point, so the payload must fit in what is left. Example: with
  // 10 bytes left, a length of 12 gives false.
  if (length > static_cast<uint32_t>(in.Remaining())) return false;
  *size = static_cast<int>(length);
  return true;
}

bool ReadMatrix(ChunkReader& in, Matrix4* out) {
  // The matrix is filled in a local, so *out keeps its old value on a short read.
  Matrix4 m;
  for (auto& row : m.m)
    for (float& value : row)
      if (!in.F32(&value)) return false;
  *out = m;
  return true;
}

void WriteMatrix(fs::file* file, const Matrix4& m) {
  for (const auto& row : m.m)
    for (float value : row) WriteF32(file, value);
}

// Objects-added events wait while a model's lights are made, each of which
// is collected alone; the scene is collected once at the end when an event
// came, so that N lights cost N times one.
class CollectLater {
 public:
  // The outer flag is saved so that nested guards leave the collecting to the outermost one.
  explicit CollectLater(IPluginImpl& plugin) : plugin_(plugin), outer_(plugin.collectLater) {
    plugin.collectLater = true;
  }
  ~CollectLater() {
    plugin_.collectLater = outer_;
    // Only the outermost guard collects, and only when an event asked for a collect while it was
    // waiting.
    if (outer_ || !plugin_.collectPending) return;
    plugin_.collectPending = false;
    plugin_.CollectSceneLights();
  }
  CollectLater(const CollectLater&) = delete;
  CollectLater& operator=(const CollectLater&) = delete;

 private:
  IPluginImpl& plugin_;
  const bool outer_;
};

std::string CurrentDirectory() {
  char buffer[MAX_PATH] = "";
  const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
  // GetCurrentDirectoryA returns 0 on failure and the needed size when the buffer is too small;
  // both give an empty text.
  return length > 0 && length < sizeof buffer ? buffer : "";
}

}  // namespace

std::string WithoutExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t separator = path.find_last_of("/\\");
  // A dot before the last separator belongs to a directory. Example: "a.b\c" is unchanged, while
  // "dir\m.x" becomes "dir\m".
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return path;
  return path.substr(0, dot);
}

std::string ModelFilePath(const char* modelPath) {
  if (!modelPath || !*modelPath) return "";
  IEditorApp* app = Plugin().GetApp();
  const char* dataPath = app ? app->GetDataPath() : nullptr;
  char joined[MAX_PATH];
  // The path is joined to the application's data path, or to "." without one; a failed join gives
  // an empty text.
  if (!PathCombineA(joined, dataPath && *dataPath ? dataPath : ".", modelPath)) return "";
  return joined;
}

std::string LightingModelBase(const char* modelPath) { return WithoutExtension(ModelFilePath(modelPath)); }

std::vector<std::pair<IEngineObject*, CLightEdObject*>> AttachedLights(IEngineObject* object) {
  std::vector<std::pair<IEngineObject*, CLightEdObject*>> lights;
  for (IEngineObject* child = object ? object->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
    const char* className = child->GetClassName();
    if (!className || std::strcmp(className, "LightEditorObject") != 0) continue;
    // A light object the container does not know is logged and left out of the file.
    if (CLightEdObject* light = Plugin().EditorLights().FindByObject(child))
      lights.emplace_back(child, light);
    else
      Log_Printf("[CLightingModel::Save] found light object not in container\n");
  }
  return lights;
}

std::vector<IEngineObject*> ModelLightsOf(IEngineObject* object) {
  std::vector<IEngineObject*> lights;
  for (IEngineObject* child = object ? object->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
    const char* className = child->GetClassName();
    IEngineObjectInfo* info = child->GetEditorInfo();
    // Only children carrying the lighting-model flag count, so other lights under the object
    // survive a new model.
    if (className && std::strcmp(className, "LightEditorObject") == 0 && info &&
        (info->GetFlags() & LIGHTING_MODEL_FLAG))
      lights.push_back(child);
  }
  return lights;
}

std::string CLightingModel::GetLightingModelName(const char* path) {
  Log_Printf("[CLightingModel::GetLightingModelName] cwd = %s\n", CurrentDirectory().c_str());
  if (!path || !FS_exists(path)) return "";
  try {
    fs::file file;
    file.Open(path, 0);
    ChunkReader in(file, file.GetLength());
    uint16_t id = 0;
    int size = 0;
    // The name must be the first sub-chunk of the root; anything else gives an empty name.
    if (!ReadHeader(in, &id, &size) || id != CHUNK_LMF_ROOT) return "";
    ChunkReader root = in.Sub(size);
    std::string name;
    if (!ReadHeader(root, &id, &size) || id != CHUNK_LMF_NAME) return "";
    ChunkReader chunk = root.Sub(size);
    if (!chunk.String(&name, 256)) return "";
    return name;
  } catch (const fs::file_exception&) {
    return "";
  }
}

bool CLightingModel::Save(const char* path, const char* name, IEngineObject* object) {
  if (!path || !*path || !name || !object) return false;
  const auto lights = AttachedLights(object);
  // With no attached light, no file is opened or written.
  if (lights.empty()) return false;
  fs::file file;
  try {
    file.Open(path, 1);
  } catch (const fs::file_exception& e) {
    Log_Printf("[CLightingModel::Save] failed to open file %s : %s\n", path, fs::file_exception::GetText(e));
    return false;
  }
  try {
    ChunkSaveStart(&file, CHUNK_LMF_ROOT);
    ChunkSaveStart(&file, CHUNK_LMF_NAME);
    file.WriteString(name);
    ChunkSaveEnd(&file, CHUNK_LMF_NAME);
    for (const auto& entry : lights) {
      ChunkSaveStart(&file, CHUNK_LMF_LIGHT);
      ChunkSaveStart(&file, CHUNK_RAYLET_LIGHT_V2);
      // With `full` false, only the lighting fields are written; the placement goes in the matrix
      // chunk that follows, taken from the child's transform.
      entry.second->Save(&file, false);
      ChunkSaveEnd(&file, CHUNK_RAYLET_LIGHT_V2);
      ChunkSaveStart(&file, CHUNK_LMF_MATRIX);
      WriteMatrix(&file, entry.first->GetTransform());
      ChunkSaveEnd(&file, CHUNK_LMF_MATRIX);
      ChunkSaveEnd(&file, CHUNK_LMF_LIGHT);
    }
    ChunkSaveEnd(&file, CHUNK_LMF_ROOT);
    // Commit runs only once every chunk has been written without an exception.
    file.Commit();
  } catch (const fs::file_exception& e) {
    Log_Printf("[CLightingModel::Save] failed to write file %s : %s\n", path, fs::file_exception::GetText(e));
    return false;
  }
  return true;
}

bool CLightingModel::Load(const char* path, IEngineObject* object, std::string* why) {
  const auto fail = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  IEditorApp* app = Plugin().GetApp();
  if (!path || !*path || !object || !app) return fail("no lighting model file");
  CPooledList one;
  one.AddTail(object);
  // The object is selected first, even when a later step fails.
  app->SelectObjectList(&one);
  SLightingModel* model = nullptr;
  for (const auto& cached : m_cache)
    if (cached->path == path) model = cached.get();
  // LoadModel caches even a model with no lights, so later loads of that path fail with "holds no
  // light" without reading the file again.
  if (!model) model = LoadModel(path);
  if (!model) {
    Log_Printf("[CLightingModel::Load] cannot load model %s\n", path);
    return fail(std::string(path) + (FS_exists(path) ? " cannot be read" : " does not exist"));
  }
  if (model->lights.empty()) return fail(std::string(path) + " holds no light");
  if (!app->IsPluginLoaded("Control")) return fail("the \"Control\" plug-in is not loaded");
  const int made = ApplyModelToObject(object, model);
  // -1 means the old lights were kept and nothing was made; 0 means no new light came out.
  if (made < 0) return fail("the lights of the model loaded before could not be deleted");
  if (made == 0) return fail("no light could be made (the log says why)");
  return true;
}

SLightingModel* CLightingModel::LoadModel(const char* path) {
  if (!path || !FS_exists(path)) return nullptr;
  auto model = std::make_unique<SLightingModel>();
  model->path = path;
  // The counters start again for each file.
  m_unknownChunks = m_badMembers = 0;
  try {
    fs::file file;
    file.Open(path, 0);
    ChunkReader in(file, file.GetLength());
    uint16_t id = 0;
    int size = 0;
    // A bad or empty root leaves the model empty, and it is still cached.
    if (ReadHeader(in, &id, &size) && id == CHUNK_LMF_ROOT && size > 0) {
      ChunkReader root = in.Sub(size);
      uint16_t subId = 0;
      int subSize = 0;
      // A sub-chunk that does not fit ends the root.
      while (ReadHeader(root, &subId, &subSize)) {
        ChunkReader chunk = root.Sub(subSize);
        // The counter grows only for a refused chunk, and only the first four are logged.
        if (!LoadChunk(chunk, subId, model.get(), nullptr) && ++m_unknownChunks <= kLinesOfAKind)
          Log_Printf("[CLightingModel::LoadModel] unknown chunk = %d\n", subId);
        // The chunk is finished whatever LoadChunk read of it.
        chunk.Finish();
      }
    }
  } catch (const fs::file_exception&) {
    return nullptr;
  }
  // Example: seven unknown chunks give four lines, then "3 more".
  if (m_unknownChunks > kLinesOfAKind)
    Log_Printf("[CLightingModel::LoadModel] %u more unknown chunks in %s\n", m_unknownChunks - kLinesOfAKind, path);
  if (m_badMembers > kLinesOfAKind)
    Log_Printf("[CLightingModel::LoadChunk] %u more unexpected or unreadable sub_chk in %s\n",
               m_badMembers - kLinesOfAKind, path);
  if (model->lights.empty()) Log_Printf("[CLightingModel::LoadModel] %s holds no light\n", path);
  m_cache.push_back(std::move(model));
  return m_cache.back().get();
}

bool CLightingModel::LoadChunk(ChunkReader& in, uint16_t id, SLightingModel* model, SLightingModelLight* current) {
  switch (id) {
    case CHUNK_LMF_NAME:
      // A length past the payload leaves the name empty.
      if (!in.String(&model->name, 256)) model->name.clear();
      return true;
    case CHUNK_LMF_LIGHT:
      // The light chunk always counts as known; its bad members are counted in m_badMembers
      // instead.
      LoadLightPairs(in, model);
      return true;
    case CHUNK_LMF_MATRIX: {
      Matrix4 matrix = Identity();
      // The payload must be exactly 16 floats (64 bytes); any other size keeps the identity.
      if (in.Remaining() != 64 || !ReadMatrix(in, &matrix)) matrix = Identity();
      if (!IsFiniteMatrix(matrix)) {
        Log_Printf("[CLightingModel::LoadChunk] non-finite light transform replaced by the identity\n");
        matrix = Identity();
      }
      // At root level there is no entry, so the matrix is read and dropped.
      if (current) current->matrix = matrix;
      return true;
    }
    case CHUNK_RAYLET_LIGHT_V2: {
      auto light = std::make_unique<CLightEdObject>();
      // A refused record counts as an unknown chunk at root level, or as a bad member inside a
      // pair.
      if (!light->Load(in, nullptr, CHUNK_RAYLET_LIGHT_V2, false)) return false;
      if (current) current->light = std::move(light);
      return true;
    }
    default:
      return false;
  }
}

void CLightingModel::LoadLightPairs(ChunkReader& in, SLightingModel* model) {
  uint16_t id = 0;
  int size = 0;
  while (in.Remaining() > 0) {
    SLightingModelLight entry;
    // An entry without a matrix chunk keeps the identity.
    entry.matrix = Identity();
    // Each entry expects the light record, then the matrix. A member with the wrong id is logged,
    // skipped and still uses up its slot. Example: a matrix first, then a record, gives two log
    // lines and an entry without a light.
    const uint16_t expected[2] = {CHUNK_RAYLET_LIGHT_V2, CHUNK_LMF_MATRIX};
    for (uint16_t want : expected) {
      if (in.Remaining() == 0) break;
      if (!ReadHeader(in, &id, &size)) {
        in.Finish();  // a member that crosses the chunk ends it
        break;
      }
      ChunkReader member = in.Sub(size);
      if ((id != want || !LoadChunk(member, id, model, &entry)) && ++m_badMembers <= kLinesOfAKind)
        Log_Printf("[CLightingModel::LoadChunk] unexpected or cannot load sub_chk = %d\n", id);
      member.Finish();
    }
    // An entry without its light record is left out.
    if (entry.light) model->lights.push_back(std::move(entry));
  }
}

int CLightingModel::ApplyModelToObject(IEngineObject* object, SLightingModel* model) {
  IPluginImpl& plugin = Plugin();
  IEditorApp* app = plugin.GetApp();
  if (!object || !model || model->lights.empty() || !app || !app->IsPluginLoaded("Control")) return 0;
  // The new model replaces the old one's lights, as the object tab's question says.
  const std::vector<IEngineObject*> replaced = ModelLightsOf(object);
  CPooledList saved;  // without the lights about to go
  if (IEngineCore* core = plugin.GetCore())
    if (CPooledList* selection = core->GetSelection())
      for (CPooledListCell* cell = selection->GetHead(); cell; cell = cell->next)
        if (std::find(replaced.begin(), replaced.end(), cell->value) == replaced.end()) saved.AddTail(cell->value);
  if (!plugin.DeleteLightObjects(replaced)) {
    Log_Printf("[CLightingModel::ApplyModelToObject] the lights of the model loaded before could not be deleted\n");
    if (saved.GetCount() > 0) app->RestoreSelection(&saved);
    // On failure nothing is created and the old lights stay.
    return -1;
  }

  std::string templatePath;
  // The template path is made relative to the data path when possible. Otherwise it is the
  // combined full path, or the entry's own path when joining fails; without a template it is
  // empty.
  if (const SObjectTemplate* entry = plugin.LightTemplate()) {
    const char* dataPath = app->GetDataPath();
    char full[MAX_PATH] = "";
    char relative[MAX_PATH] = "";
    if (PathCombineA(full, dataPath, entry->path))
      templatePath = PathRelativePathToA(relative, dataPath, FILE_ATTRIBUTE_DIRECTORY, full, 0) ? relative : full;
    else
      templatePath = entry->path;
  }

  int made = 0;
  // The guard ends with the function, after the selection is restored, and then collects the scene
  // once if events came.
  CollectLater collectLater(plugin);
  for (const SLightingModelLight& entry : model->lights) {
    CreateObjectRequest request;
    Vector3 position, angles, scale;
    // Each matrix is split into position, angles and scale, which fill the request's three arrays.
    entry.matrix.Decompose(&position, &angles, &scale);
    const Vector3* parts[3] = {&position, &angles, &scale};
    float* targets[3] = {request.position, request.rotation, request.scale};
    for (int i = 0; i < 3; ++i) {
      targets[i][0] = parts[i]->x;
      targets[i][1] = parts[i]->y;
      targets[i][2] = parts[i]->z;
    }
    request.className = "LightEditorObject";
    request.templatePath = templatePath;
    IEngineObject* created = nullptr;
    app->SendPluginRequest("Control", 2, plugin.GetIdWord(), &request, &created);
    // The light is looked up only after its new object has been collected.
    plugin.CollectSceneObject(created);
    CLightEdObject* light = created ? plugin.EditorLights().FindByObject(created) : nullptr;
    // A created object is flagged and attached even when no editor light is found for it, but it
    // is not counted.
    if (created) {
      if (IEngineObjectInfo* info = created->GetEditorInfo()) info->SetFlags(LIGHTING_MODEL_FLAG, true);
      created->Attach(object, 0);
    }
    if (!light) {
      Log_Printf("[CLightingModel::ApplyModelToObject] CLightEdObject not created\n");
      continue;
    }
    // The stored type and lighting values are copied; the placement came from the request.
    light->CopyFrom(*entry.light);
    ++made;
  }
  // The saved selection is restored only when it is not empty.
  if (saved.GetCount() > 0) app->RestoreSelection(&saved);
  return made;
}

}  // namespace Raylet
