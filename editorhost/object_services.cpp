// Scene object services of the test editor: placement, mesh elements and
// animations, the traced triangles of a loaded model, unique names, the
// level's names.
#include <cstring>

#include "editorhost/editor_host.h"
#include "editorhost/model_triangles.h"
#include "shared/file/file.h"
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

namespace editorhost {

namespace {

// Null C strings are shown as "(null)" so a record can be built from them; making a std::string
// from null is undefined.
std::string Text(const char* text) { return text ? text : "(null)"; }

}  // namespace

// 1 gives the world matrix and 0 the local transform. Any other value is recorded as a failure and
// still returns the local transform.
const Matrix4& SceneObject::GetTransform(int which) {
  if (which == 1) return GetWorldMatrix();
  if (which != 0) m_host.Fail("IEngineObject::GetTransform: no matrix " + std::to_string(which));
  return GetTransform();
}

void SceneObject::SetPosition(const Vector3& position) {
  m_host.Record("IEngineObject::SetPosition", Args({std::to_string(id), Num(position.x), Num(position.y),
                                                    Num(position.z)}));
  // transform holds 16 floats with the translation in elements 12 to 14, the row-vector layout
  // that ModelTriangles reads as m[12 + k]. Only the translation changes here.
  transform[12] = position.x;
  transform[13] = position.y;
  transform[14] = position.z;
}

void SceneObject::SetMatrix(const Matrix4& matrix, int reserved) {
  m_host.Record("IEngineObject::SetMatrix", Args({std::to_string(id), std::to_string(reserved)}));
  // The whole matrix is copied over transform; `reserved` is only recorded.
  std::memcpy(transform, &matrix, sizeof transform);
}

const char* SceneObject::GetMeshName() {
  m_host.Record("IEngineObject::GetMeshName", std::to_string(id));
  // The pointer stays valid until meshPath changes.
  return meshPath.c_str();
}

const char* SceneObject::GetModelPath() {
  m_host.Record("IEngineObject::GetModelPath", std::to_string(id));
  return model.path.c_str();
}

int SceneObject::FindAnimation(const char* animation) {
  m_host.Record("IEngineObject::FindAnimation", Args({std::to_string(id), Text(animation)}));
  if (!animation) return -1;
  // This is an exact, case-sensitive match, and the first of any duplicate names wins.
  for (size_t i = 0; i < animations.size(); ++i)
    if (animations[i] == animation) return static_cast<int>(i);
  return -1;
}

const EngineMeshElement* SceneObject::FindMeshElement(const char* element) {
  m_host.Record("IEngineObject::FindMeshElement", Args({std::to_string(id), Text(element)}));
  if (!element) return nullptr;
  for (const auto& e : meshElements)
    if (e->name == element) return e.get();
  return nullptr;
}

EngineMeshElement* SceneObject::AddMeshElement(const std::string& element, int type, const EngineMeshElement* parentElement) {
  // Elements are held by unique_ptr, so pointers handed out earlier stay valid while the vector
  // grows. This call is not recorded.
  meshElements.push_back(std::make_unique<EngineMeshElement>());
  EngineMeshElement* added = meshElements.back().get();
  added->name = element;
  added->type = type;
  added->parent = parentElement;
  return added;
}

const char* Scene::GetName() {
  m_host.Record("IEngineLevel::GetName");
  const std::string& file = m_host.levelFileName;
  // The level name is the file name without its folders or last extension, so "maps/a.b.lvl" gives
  // "a.b". A name such as ".lvl" is kept whole because dot is 0. The result lives in m_levelName
  // until the next call.
  const size_t slash = file.find_last_of("/\\");
  m_levelName = slash == std::string::npos ? file : file.substr(slash + 1);
  const size_t dot = m_levelName.rfind('.');
  if (dot != std::string::npos && dot > 0) m_levelName.resize(dot);
  return m_levelName.c_str();
}

const char* Scene::GetFileName() {
  m_host.Record("IEngineLevel::GetFileName");
  return m_host.levelFileName.c_str();
}

}  // namespace editorhost

namespace editorhost {

const SLoadedModel* SceneObject::GetLoadedModel() {
  m_host.Record("IEngineObject::GetLoadedModel", std::to_string(id));
  // A model with an empty path counts as no model.
  return model.path.empty() ? nullptr : &model;
}

bool EditorHost::PlaceModelTriangles(SceneObject& object, std::string* error) {
  // Old triangles are cleared first, so an object whose model gives none is traced by its world
  // box instead.
  object.triangles.clear();
  object.traceTree.Invalidate();
  const std::string file = DataFile(object.model.path);
  // A missing path, no entities or no file is not an error: the call succeeds with no triangles.
  if (object.model.path.empty() || object.model.entities.empty() || !FileExists(file.c_str())) return true;
  std::vector<uint8_t> bytes;
  if (!fs::read(file.c_str(), &bytes)) {
    *error = "cannot be read";
    return false;
  }
  // On failure ModelTriangles appends nothing, leaving the triangles empty.
  return ModelTriangles(bytes, object.model, &object.triangles, error);
}

void SceneObject::ReloadLightmaps(int lightmapId, const char* levelDirectory) {
  m_host.Record("IEngineObject::ReloadLightmaps", Args({std::to_string(id), std::to_string(lightmapId),
                                                        Text(levelDirectory)}));
  // A null directory is stored as empty.
  lightmapReloads.emplace_back(lightmapId, levelDirectory ? levelDirectory : "");
}

}  // namespace editorhost
