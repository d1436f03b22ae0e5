// The in-memory engine of the test editor. Vector3 and Matrix4 are plain
// float records (three and sixteen floats), read and written as such here.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/editorhost/editor_host.h"
#include "shared/file/file.h"

namespace editorhost {

namespace {

// Row-major identity: translation lives in elements 12 to 14 (read by GetPosition) and the
// direction in elements 8 to 10.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

float* Floats(Vector3* v) { return reinterpret_cast<float*>(v); }
const float* Floats(const Vector3& v) { return reinterpret_cast<const float*>(&v); }
const float* Floats(const Matrix4& m) { return reinterpret_cast<const float*>(&m); }

// Call records name objects by address, so null and foreign pointers can still be printed.
std::string Ptr(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// Forward direction of a camera from yaw and pitch in degrees.
void Forward(const ViewCamera& camera, float out[3]) {
  const float yaw = camera.yaw * 3.14159265f / 180.0f;
  const float pitch = camera.pitch * 3.14159265f / 180.0f;
  out[0] = std::sin(yaw) * std::cos(pitch);
  out[1] = std::sin(pitch);
  out[2] = std::cos(yaw) * std::cos(pitch);
}

}  // namespace

// --- SceneObject -------------------------------------------------------------

SceneObject::SceneObject(EditorHost& host, int id_, std::string name_, std::string className_, unsigned kind_)
    : id(id_), name(std::move(name_)), className(std::move(className_)), kind(kind_), m_host(host) {
  std::memcpy(transform, kIdentity, sizeof transform);
  std::memcpy(m_world, kIdentity, sizeof m_world);
  // A zero box makes the object count as a point at its position in GetWorldExtents.
  std::fill(std::begin(box), std::end(box), 0.0f);
}

bool SceneObject::IsKindOf(int k) {
  m_host.Record("IEngineObject::IsKindOf", Args({std::to_string(id), Hex(static_cast<unsigned>(k))}));
  // Every bit of k must be set in kind, and k = 0 is never a match. With kind = 0x6, k = 0x2 is
  // true and k = 0x3 is false.
  return k != 0 && (kind & static_cast<unsigned>(k)) == static_cast<unsigned>(k);
}

IEngineObjectInfo* SceneObject::GetEditorInfo() {
  m_host.Record("IEngineObject::GetEditorInfo", std::to_string(id));
  return this;
}

void SceneObject::SaveObject(fs::file* file) {
  m_host.Record("IEngineObject::SaveObject", std::to_string(id));
  // A null file is recorded as a failure of the plug-in, not ignored silently.
  if (!file) return m_host.Fail("IEngineObject::SaveObject: null file");
  file->WriteString(name.c_str());
  file->WriteString(className.c_str());
}

IEngineObject* SceneObject::LoadChildObject(fs::file* file, int k, int size) {
  m_host.Record("IEngineObject::LoadChildObject", Args({std::to_string(id), Hex(k), std::to_string(size)}));
  if (!file || size < 0) {
    m_host.Fail("IEngineObject::LoadChildObject: bad arguments");
    return nullptr;
  }
  // The record is `size` bytes from the current position. It holds two texts, name then class,
  // each with a two-byte little-endian length.
  const int start = file->Tell();
  std::string childName, childClass;
  for (std::string* text : {&childName, &childClass}) {
    uint8_t prefix[2];
    file->Read(prefix, 2);
    const int length = prefix[0] | (prefix[1] << 8);
    // A length that would read past the record end fails before any bytes are read into the
    // string.
    if (file->Tell() + length > start + size) {
      m_host.Fail("IEngineObject::LoadChildObject: text runs past the record");
      return nullptr;
    }
    text->resize(length);
    if (length) file->Read(&(*text)[0], length);
  }
  // Any bytes left after the two texts are skipped, so the file always ends up at the record's
  // end. For size = 10 with "ab" and "cd", two bytes are skipped.
  file->Seek(start + size, 0);
  return m_host.scene().AddSceneObject(childName, childClass, static_cast<unsigned>(k), this);
}

void SceneObject::SetFlags(unsigned mask, bool on) {
  m_host.Record("IEngineObject::SetFlags", Args({std::to_string(id), Hex(mask), on ? "1" : "0"}));
  flags = on ? (flags | mask) : (flags & ~mask);
}

void SceneObject::Attach(IEngineObject* object, int mode) {
  m_host.Record("IEngineObject::Attach", Args({std::to_string(id), Ptr(object), std::to_string(mode)}));
  // A null object detaches: target stays null and parent becomes null.
  SceneObject* target = m_host.scene().Owned(object);
  if (object && !target) return m_host.Fail("IEngineObject::Attach: not a scene object");
  // Walking up from the new parent must not reach this object. Example: B's parent is A, and
  // A.Attach(B) finds A among B's ancestors and fails. Attaching to itself fails the same way.
  for (SceneObject* p = target; p; p = p->parent)
    if (p == this) return m_host.Fail("IEngineObject::Attach: would make a cycle");
  parent = target;
}

void SceneObject::Detach() {
  m_host.Record("IEngineObject::Detach", std::to_string(id));
  parent = nullptr;
}

void SceneObject::SetDirection(const Vector3& direction) {
  const float* d = Floats(direction);
  m_host.Record("IEngineObject::SetDirection", Args({std::to_string(id), Num(d[0]), Num(d[1]), Num(d[2])}));
  // The direction is stored as given, not normalized, in the third row that GetDirection reads
  // back.
  transform[8] = d[0];
  transform[9] = d[1];
  transform[10] = d[2];
}

const Matrix4& SceneObject::GetTransform() {
  m_host.Record("IEngineObject::GetTransform", std::to_string(id));
  return *reinterpret_cast<const Matrix4*>(transform);
}

const Matrix4& SceneObject::GetWorldMatrix() {
  m_host.Record("IEngineObject::GetWorldMatrix", std::to_string(id));
  // Row vectors: world = local x parent world.
  std::memcpy(m_world, transform, sizeof m_world);
  for (SceneObject* p = parent; p; p = p->parent) {
    float out[16];
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        float sum = 0;
        // Each pass multiplies by the next ancestor's local transform, nearest first: local x
        // parent x grandparent.
        for (int k = 0; k < 4; ++k) sum += m_world[r * 4 + k] * p->transform[k * 4 + c];
        out[r * 4 + c] = sum;
      }
    std::memcpy(m_world, out, sizeof m_world);
  }
  return *reinterpret_cast<const Matrix4*>(m_world);
}

void SceneObject::GetPosition(Vector3* position) {
  m_host.Record("IEngineObject::GetPosition", std::to_string(id));
  if (position) std::memcpy(Floats(position), &transform[12], 3 * sizeof(float));
}

void SceneObject::GetDirection(Vector3* direction) {
  m_host.Record("IEngineObject::GetDirection", std::to_string(id));
  if (direction) std::memcpy(Floats(direction), &transform[8], 3 * sizeof(float));
}

void SceneObject::GetBoundingBox(Vector3* minimum, Vector3* maximum) {
  m_host.Record("IEngineObject::GetBoundingBox", std::to_string(id));
  // The box is kept in local coordinates: minimum in elements 0 to 2, maximum in 3 to 5.
  if (minimum) std::memcpy(Floats(minimum), &box[0], 3 * sizeof(float));
  if (maximum) std::memcpy(Floats(maximum), &box[3], 3 * sizeof(float));
}

bool SceneObject::WantsDefaults() {
  m_host.Record("IEngineObjectInfo::WantsDefaults", std::to_string(id));
  return wantsDefaults;
}

IEngineObject* SceneObject::GetCopySource() {
  m_host.Record("IEngineObjectInfo::GetCopySource", std::to_string(id));
  return copySource;
}

void SceneObject::SetPluginData(int key, void* data) {
  m_host.Record("IEngineObjectInfo::SetPluginData", Args({std::to_string(id), std::to_string(key)}));
  // Setting null removes the key, so a cleared key and one never set both read back as null.
  if (data)
    pluginData[key] = data;
  else
    pluginData.erase(key);
}

void* SceneObject::GetPluginData(int key) {
  m_host.Record("IEngineObjectInfo::GetPluginData", Args({std::to_string(id), std::to_string(key)}));
  auto found = pluginData.find(key);
  return found == pluginData.end() ? nullptr : found->second;
}

// --- Scene ---------------------------------------------------------------------

Scene::Scene(EditorHost& host) : m_host(host) { SetViewCount(4); }

Scene::~Scene() = default;

bool Scene::GetUpdatesEnabled() {
  m_host.Record("IEngineCore::GetUpdatesEnabled");
  return updatesEnabled;
}

void Scene::SetUpdatesEnabled(bool enabled) {
  m_host.Record("IEngineCore::SetUpdatesEnabled", enabled ? "1" : "0");
  updatesEnabled = enabled;
}

IEngineScene* Scene::GetScene() {
  m_host.Record("IEngineCore::GetScene");
  return this;
}

void Scene::MoveViewCamera(int view, float distance) {
  m_host.Record("IEngineCore::MoveViewCamera", Args({std::to_string(view), Num(distance)}));
  // An unknown view index is still recorded but moves nothing. Example: yaw 90 and distance 2 add
  // 2 to x.
  if (ViewCamera* camera = Camera(view)) {
    float forward[3];
    Forward(*camera, forward);
    for (int i = 0; i < 3; ++i) camera->position[i] += forward[i] * distance;
  }
}

void Scene::RotateViewPitch(int view, float degrees, float a, float b) {
  m_host.Record("IEngineCore::RotateViewPitch", Args({std::to_string(view), Num(degrees), Num(a), Num(b)}));
  if (ViewCamera* camera = Camera(view)) camera->pitch += degrees;
}

void Scene::RotateViewYaw(int view, float degrees) {
  m_host.Record("IEngineCore::RotateViewYaw", Args({std::to_string(view), Num(degrees)}));
  if (ViewCamera* camera = Camera(view)) camera->yaw += degrees;
}

CPooledList* Scene::GetSelection() {
  m_host.Record("IEngineCore::GetSelection");
  // Always fails, so a plug-in that needs the selection list shows up in the failures.
  m_host.Fail("IEngineCore::GetSelection: the pooled object list is not available in the test editor");
  return nullptr;
}

void Scene::GetWorldExtents(Vector3* minimum, Vector3* maximum) {
  m_host.Record("IEngineCore::GetWorldExtents");
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool first = true;
  for (const auto& object : m_objects) {
    for (int i = 0; i < 3; ++i) {
      // Each box is shifted by its object's own translation only. A box from -1 to 1 at x = 5
      // spans 4 to 6. An empty scene reports zeros.
      const float a = object->box[i] + object->transform[12 + i];
      const float b = object->box[3 + i] + object->transform[12 + i];
      lo[i] = first ? a : std::min(lo[i], a);
      hi[i] = first ? b : std::max(hi[i], b);
    }
    first = false;
  }
  if (minimum) std::memcpy(Floats(minimum), lo, sizeof lo);
  if (maximum) std::memcpy(Floats(maximum), hi, sizeof hi);
}

bool Scene::IsPortal(IEngineObject* object) {
  m_host.Record("IEngineCore::IsPortal", Ptr(object));
  SceneObject* owned = Owned(object);
  // Only objects of this scene count, and their class must equal "Portal" exactly.
  return owned && owned->className == "Portal";
}

void Scene::GetGroupMembers(IEngineObject* group, CPooledList*) {
  m_host.Record("IEngineCore::GetGroupMembers", Ptr(group));
  m_host.Fail("IEngineCore::GetGroupMembers: the pooled object list is not available in the test editor");
}

const char* Scene::GetLevelDirectory() {
  m_host.Record("IEngineCore::GetLevelDirectory");
  return levelDirectory.c_str();
}

bool Scene::SetTextureFromMemory(const char* name, int width, int height, int bitsPerPixel,
                                 const void* pixels) {
  m_host.Record("IEngineScene::SetTextureFromMemory",
                Args({name ? name : "(null)", std::to_string(width), std::to_string(height),
                      std::to_string(bitsPerPixel)}));
  if (!name || !pixels || width <= 0 || height <= 0) return false;
  // Only the name is kept, so tests can check which textures were set; the pixels are not copied.
  textures.push_back(name);
  return true;
}

void Scene::AddObject(IEngineObject* object) {
  m_host.Record("IEngineScene::AddObject", Ptr(object));
  // Objects are already in the scene when created, so this only checks ownership.
  if (!Owned(object)) m_host.Fail("IEngineScene::AddObject: not an object of this scene");
}

IEngineObject* Scene::CreateHelperObject(const char* mesh, const Matrix4& world) {
  m_host.Record("IEngineScene::CreateHelperObject", mesh ? mesh : "(null)");
  // The helper has no parent, and the given world matrix becomes its local transform.
  SceneObject* helper = AddSceneObject(mesh ? mesh : "", "HelperEditorObject", KIND_OBJECT);
  std::memcpy(helper->transform, Floats(world), sizeof helper->transform);
  return helper;
}

void Scene::ReleaseObject(IEngineObject* object) {
  m_host.Record("IEngineScene::ReleaseObject", Ptr(object));
  SceneObject* owned = Owned(object);
  if (!owned) return m_host.Fail("IEngineScene::ReleaseObject: not an object of this scene");
  RemoveObject(owned);
}

IEngineCameraManager* Scene::GetCameras() {
  m_host.Record("IEngineScene::GetCameras");
  return this;
}

bool Scene::IsObjectSelected(IEngineObject* object) {
  m_host.Record("IEngineScene::IsObjectSelected", Ptr(object));
  SceneObject* owned = Owned(object);
  return owned && owned->selected;
}

IEngineLevel* Scene::GetLevel() {
  m_host.Record("IEngineScene::GetLevel");
  return this;
}

bool Scene::FilterListName(const char* className) {
  m_host.Record("IEngineScene::FilterListName", className ? className : "(null)");
  // Every class passes unless a test installs filterListName.
  return filterListName ? filterListName(className) : true;
}

const char* Scene::FindEnum(const char* type, int value) {
  m_host.Record("IEngineScene::FindEnum", Args({type ? type : "(null)", std::to_string(value)}));
  if (!type) return nullptr;
  // Looked up by the pair (type, value). The returned text is owned by the map and stays valid
  // while its entry is unchanged.
  auto found = enums.find({type, value});
  return found == enums.end() ? nullptr : found->second.c_str();
}

int Scene::RegisterDebugChannel(const DebugChannelDesc& channel) {
  const std::string name = channel.name ? channel.name : "";
  m_host.Record("IEngineScene::RegisterDebugChannel", Args({name, std::to_string(channel.enabled)}));
  // The handle is the position in debugChannels, so registering the same name twice gives two
  // handles.
  debugChannels.push_back({name, channel.enabled != 0});
  return static_cast<int>(debugChannels.size()) - 1;
}

bool Scene::IsDebugChannelEnabled(int channel) {
  m_host.Record("IEngineScene::IsDebugChannelEnabled", std::to_string(channel));
  // Out-of-range handles, including negative ones, read as disabled.
  return channel >= 0 && channel < static_cast<int>(debugChannels.size()) && debugChannels[channel].enabled;
}

ILightmapManager* Scene::GetLightmapManager() {
  m_host.Record("IEngineScene::GetLightmapManager");
  m_host.Fail("IEngineScene::GetLightmapManager: the test editor has no lightmap manager");
  return nullptr;
}

IEngineTerrain* Scene::GetTerrain() {
  m_host.Record("IEngineLevel::GetTerrain");
  return nullptr;  // the in-memory level has no terrain
}

IEngineObject* Scene::FindObjectById(int id) {
  m_host.Record("IEngineLevel::FindObjectById", std::to_string(id));
  return Find(id);
}

bool Scene::TraceSegment(const Vector3&, const Vector3&, TraceHit*) {
  m_host.Record("IEngineLevel::TraceSegment");
  return false;  // no geometry: nothing is hit
}

bool Scene::TraceSegmentObjects(const Vector3&, const Vector3&, TraceHit*) {
  m_host.Record("IEngineLevel::TraceSegmentObjects");
  return false;
}

IEngineCamera* Scene::GetViewCamera(int view) {
  m_host.Record("IEngineCameraManager::GetViewCamera", std::to_string(view));
  return Camera(view);
}

SceneObject* Scene::AddSceneObject(const std::string& name, const std::string& className, unsigned kind,
                                   SceneObject* parent) {
  // Ids come from nextId, which only grows here, so the ids assigned here are never repeated.
  m_objects.push_back(std::make_unique<SceneObject>(m_host, nextId++, name, className, kind));
  m_objects.back()->parent = parent;
  return m_objects.back().get();
}

SceneObject* Scene::Find(int id) const {
  for (const auto& object : m_objects)
    if (object->id == id) return object.get();
  return nullptr;
}

// Plug-ins can pass any pointer. Only one that matches an object owned here is turned back into a
// SceneObject, and anything else gives null.
SceneObject* Scene::Owned(IEngineObject* object) const {
  if (!object) return nullptr;
  for (const auto& owned : m_objects)
    if (static_cast<IEngineObject*>(owned.get()) == object) return owned.get();
  return nullptr;
}

void Scene::RemoveObject(SceneObject* object) {
  // Links are fixed before the object is destroyed. Its children move up to its parent, and copies
  // lose their source, so no pointer is left to freed memory.
  for (const auto& other : m_objects) {
    if (other->parent == object) other->parent = object->parent;
    if (other->copySource == object) other->copySource = nullptr;
  }
  m_objects.erase(
      std::remove_if(m_objects.begin(), m_objects.end(),
                     [object](const std::unique_ptr<SceneObject>& o) { return o.get() == object; }),
      m_objects.end());
}

// Cameras are kept; only the objects are destroyed.
void Scene::Clear() { m_objects.clear(); }

std::vector<SceneObject*> Scene::Selection() const {
  std::vector<SceneObject*> selection;
  for (const auto& object : m_objects)
    if (object->selected) selection.push_back(object.get());
  return selection;
}

void Scene::Select(SceneObject* object, bool on) {
  if (object) object->selected = on;
}

void Scene::SetViewCount(int count) {
  // The old cameras are destroyed, so pointers handed out by GetViewCamera before this call no
  // longer point at live cameras.
  m_cameras.clear();
  for (int view = 0; view < count; ++view) {
    m_cameras.push_back(std::make_unique<ViewCamera>());
    m_cameras.back()->view = view;
  }
}

ViewCamera* Scene::Camera(int view) {
  // Callers above treat null as "no such view" and do nothing.
  if (view < 0 || view >= static_cast<int>(m_cameras.size())) return nullptr;
  return m_cameras[view].get();
}

}  // namespace editorhost
