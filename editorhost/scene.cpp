// The in-memory engine of the test editor. Vector3 and Matrix4 are plain
// float records (three and sixteen floats), read and written as such here.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "editorhost/vegetation.h"
#include "editorhost/little_endian.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "shared/file/file.h"
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"
#include <functional>
#include <unordered_map>

namespace editorhost {

namespace {

// Row-major identity matrix; the constructor copies it into both `transform` and `m_world`, so a
// new object sits at the origin with no rotation.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// These views rely on `Vector3` being three consecutive floats; the reads and writes below go
// through them instead of named members.
float* Floats(Vector3* v) { return reinterpret_cast<float*>(v); }
const float* Floats(const Vector3& v) { return reinterpret_cast<const float*>(&v); }
const float* Floats(const Matrix4& m) { return reinterpret_cast<const float*>(&m); }

// Little-endian reads that stop (false) instead of passing `end`.
struct BoundedReader {
  // The file is read at its current position; each read moves that position forward.
  fs::file& file;
  // Absolute file position that no read may pass; a read may end exactly on it.
  int end;

  // A failed check reads nothing and leaves the file position unchanged; a count of zero succeeds
  // without touching the file.
  bool Bytes(void* out, int count) {
    if (count < 0 || file.Tell() + count > end) return false;
    if (count) file.Read(out, count);
    return true;
  }
  // Low byte first. The bytes 01 02 00 00 give 0x0201 = 513. The top byte is widened to unsigned
  // so that shifting it by 24 cannot overflow a signed int.
  bool I32(int* out) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *out = static_cast<int>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
  }
  // Each float's bit pattern is read as one `I32` and copied. Floats read before a short read are
  // left written in `out`.
  bool Floats(float* out, int count) {
    for (int i = 0; i < count; ++i) {
      int bits;
      if (!I32(&bits)) return false;
      std::memcpy(&out[i], &bits, 4);
    }
    return true;
  }
  // A 16-bit little-endian length, then that many bytes. For example, 03 00 'a' 'b' 'c' gives
  // "abc", and the longest text is 65535 bytes. If the body runs short, `out` keeps its new size
  // but not its contents.
  bool Text(std::string* out) {
    uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    out->resize(b[0] | (b[1] << 8));
    return Bytes(out->empty() ? nullptr : &(*out)[0], static_cast<int>(out->size()));
  }
};

// Ancestors by kind word; a kind absent here has none.
const std::map<unsigned, std::vector<unsigned>>& KindTable() {
  // Built once on first use. Only direct ancestors are listed and `KindIsA` does not follow them
  // further. So `KIND_LIGHT` counts as `KIND_OBJECT` and `KIND_MODEL`, but not `KIND_GROUP`, even
  // though a model lists group.
  static const std::map<unsigned, std::vector<unsigned>> table = {
      {KIND_MODEL, {KIND_OBJECT, KIND_GROUP}},
      {KIND_LIGHT, {KIND_OBJECT, KIND_MODEL}},
      {KIND_GROUP, {KIND_OBJECT}},
  };
  return table;
}

// Formats the pointer with `%p`, as used in recorded call arguments, so two records can be matched
// to the same object.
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

// An exact match is enough. Otherwise only the kind's own row in the table is searched; no chain
// of rows is followed.
bool KindIsA(unsigned kind, unsigned asked) {
  if (asked == kind) return true;
  auto row = KindTable().find(kind);
  return row != KindTable().end() && std::find(row->second.begin(), row->second.end(), asked) != row->second.end();
}

// Only the class name "LightEditorObject" changes the kind. Every other class keeps the caller's
// kind, which for a loaded child is the kind the plug-in passed.
unsigned KindOfClass(const std::string& className, unsigned fallback) {
  return className == "LightEditorObject" ? KIND_LIGHT : fallback;
}

// --- SceneObject -------------------------------------------------------------

SceneObject::SceneObject(EditorHost& host, int id_, std::string name_, std::string className_, unsigned kind_)
    : id(id_), name(std::move(name_)), className(std::move(className_)), kind(kind_), m_host(host) {
  // A fresh object starts with identity local and world matrices and an all-zero bounding box.
  std::memcpy(transform, kIdentity, sizeof transform);
  std::memcpy(m_world, kIdentity, sizeof m_world);
  std::fill(std::begin(box), std::end(box), 0.0f);
}

bool SceneObject::IsKindOf(int k) {
  // The call is recorded before answering. The kind is compared as unsigned, so a negative `k`
  // matches only a kind word with the same bits.
  m_host.Record("IEngineObject::IsKindOf", Args({std::to_string(id), Hex(static_cast<unsigned>(k))}));
  return KindIsA(kind, static_cast<unsigned>(k));
}

IEngineObjectInfo* SceneObject::GetEditorInfo() {
  m_host.Record("IEngineObject::GetEditorInfo", std::to_string(id));
  // Returns a member of this object, so the info lives exactly as long as the object.
  return &m_info;
}

// The engine object's own data: id, name, class, the 16 transform floats.
void SceneObject::SaveObject(fs::file* file) {
  // Data is written in the order `LoadChildObject` reads it back: the id as four bytes, the name,
  // the class, then the 16 transform floats. A null file is still recorded, then fails without
  // writing.
  m_host.Record("IEngineObject::SaveObject", std::to_string(id));
  if (!file) return m_host.Fail("IEngineObject::SaveObject: null file");
  WriteU32(*file, static_cast<uint32_t>(id));
  file->WriteString(name.c_str());
  file->WriteString(className.c_str());
  for (float value : transform) WriteFloat(*file, value);
}

IEngineObject* SceneObject::LoadChildObject(fs::file* file, int k, int size) {
  // `size` is the byte length of the record starting at the current file position. The reader is
  // bounded to that length, so a short or corrupt record fails instead of reading into the next
  // one.
  m_host.Record("IEngineObject::LoadChildObject", Args({std::to_string(id), Hex(k), std::to_string(size)}));
  if (!file || size < 0) {
    m_host.Fail("IEngineObject::LoadChildObject: bad arguments");
    return nullptr;
  }
  const int start = file->Tell();
  BoundedReader in{*file, start + size};
  int savedId = 0;
  std::string childName, childClass;
  float childTransform[16];
  if (!in.I32(&savedId) || !in.Text(&childName) || !in.Text(&childClass) ||
      !in.Floats(childTransform, 16)) {
    m_host.Fail("IEngineObject::LoadChildObject: the object's data runs past its " + std::to_string(size) +
                " bytes");
    // Whether or not the read succeeds, the file is left at the end of the record, so the caller's
    // next record starts in the right place.
    file->Seek(start + size, 0);
    return nullptr;
  }
  // Bytes the record holds beyond what was read are skipped. For example, with two empty names,
  // 4+2+2+64 = 72 bytes are read; a size of 80 skips the last 8.
  file->Seek(start + size, 0);
  Scene& scene = m_host.scene();
  // The child hangs under the object that loaded it. Its kind comes from the saved class name,
  // otherwise from `k`.
  SceneObject* child = scene.AddSceneObject(childName, childClass, KindOfClass(childClass, static_cast<unsigned>(k)), this);
  child->inGrid = false;
  child->hostRecord = false;  // the plug-in that loaded it saves it again
  std::memcpy(child->transform, childTransform, sizeof childTransform);
  // The saved id replaces the freshly issued one only if it is positive, is not INT_MAX and is not
  // held by another object. Raising `nextId` past it keeps later ids from colliding: a saved 40
  // with `nextId` at 10 leaves `nextId` at 41.
  if (savedId > 0 && savedId != INT_MAX && !scene.Find(savedId)) {
    child->id = savedId;
    if (savedId >= scene.nextId) scene.nextId = savedId + 1;
  }
  return child;
}

void SceneObject::SetFlags(unsigned mask, bool on) {
  m_host.Record("IEngineObject::SetFlags", Args({std::to_string(id), Hex(mask), on ? "1" : "0"}));
  // Setting ORs the mask in and clearing masks it out. Flags 0x5 with mask 0x4 off give 0x1.
  flags = on ? (flags | mask) : (flags & ~mask);
}

void SceneObject::Attach(IEngineObject* object, int mode) {
  m_host.Record("IEngineObject::Attach", Args({std::to_string(id), Ptr(object), std::to_string(mode)}));
  // A null argument gives a null target, which detaches the object. A pointer the scene does not
  // own fails and leaves the parent as it was.
  SceneObject* target = m_host.scene().Owned(object);
  if (object && !target) return m_host.Fail("IEngineObject::Attach: not a scene object");
  // Walks up from the new parent. Finding this object there, including attaching an object to
  // itself, would close a loop in the parent chain that `World` and `CollectObjects` follow, so
  // the call fails instead.
  for (SceneObject* p = target; p; p = p->parent)
    if (p == this) return m_host.Fail("IEngineObject::Attach: would make a cycle");
  parent = target;
}

void SceneObject::Detach() {
  m_host.Record("IEngineObject::Detach", std::to_string(id));
  // Only this object's link is cleared; its own children stay attached to it.
  parent = nullptr;
}

void SceneObject::SetDirection(const Vector3& direction) {
  const float* d = Floats(direction);
  m_host.Record("IEngineObject::SetDirection", Args({std::to_string(id), Num(d[0]), Num(d[1]), Num(d[2])}));
  // The matrix is rebuilt in place; row 3, the position, is left as it was.
  SetDirectionRows(transform, d);
}

void SetDirectionRows(float transform[16], const float direction[3]) {
  // Row 2 the direction as given; rows 0 and 1 unit vectors across it, so
  // the matrix stays a rotation (times the direction's length).
  const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
  // Row 2 keeps the direction's own length, which `GetDirection` hands back unchanged.
  std::copy(direction, direction + 3, transform + 8);
  // A zero, NaN or infinite length changes only row 2; rows 0 and 1 keep their old values.
  if (!(length > 0) || !std::isfinite(length)) return;
  const float z[3] = {direction[0] / length, direction[1] / length, direction[2] / length};
  // Across z and the world's up (its x axis when z is nearly vertical).
  const bool upright = std::fabs(z[1]) >= 0.99f;
  const float a[3] = {upright ? 1.0f : 0.0f, upright ? 0.0f : 1.0f, 0};
  // x = reference × z. For direction (0,0,2): z is (0,0,1), the reference is (0,1,0), x comes out
  // as (1,0,0), y as (0,1,0), and row 2 stays (0,0,2).
  float x[3] = {a[1] * z[2] - a[2] * z[1], a[2] * z[0] - a[0] * z[2], a[0] * z[1] - a[1] * z[0]};
  const float xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  for (float& c : x) c /= xl;
  // z and the normalized x are perpendicular unit vectors, so y = z × x is already unit length and
  // needs no division.
  const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  std::copy(x, x + 3, transform);
  std::copy(y, y + 3, transform + 4);
}

const Matrix4& SceneObject::GetTransform() {
  m_host.Record("IEngineObject::GetTransform", std::to_string(id));
  // A reference into this object's own array, so it reflects every later `SetTransform` or
  // `SetDirection`.
  return *reinterpret_cast<const Matrix4*>(transform);
}

const Matrix4& SceneObject::GetWorldMatrix() {
  m_host.Record("IEngineObject::GetWorldMatrix", std::to_string(id));
  // Recomputed on each call from the current parent chain. The returned reference stays valid, but
  // the next call overwrites it.
  World(m_world);
  return *reinterpret_cast<const Matrix4*>(m_world);
}

void SceneObject::World(float world[16]) const {
  // Row vectors: world = local x parent world.
  std::memcpy(world, transform, 16 * sizeof(float));
  // Multiplies by each ancestor's local transform, nearest first. A child translated by (1,0,0)
  // under a parent translated by (0,5,0) ends at (1,5,0).
  for (const SceneObject* p = parent; p; p = p->parent) {
    float out[16];
    MultiplyRows(world, p->transform, out);
    std::memcpy(world, out, sizeof out);
  }
}

// `out` must be separate from `a` and `b`, since inputs are still read while results are written.
// `World` uses a temporary for this reason.
void MultiplyRows(const float a[16], const float b[16], float out[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = sum;
    }
}

void SceneObject::GetPosition(Vector3* position) {
  m_host.Record("IEngineObject::GetPosition", std::to_string(id));
  // Row 3 holds the translation. This is the local position, not the world position. A null
  // pointer is skipped.
  if (position) std::memcpy(Floats(position), &transform[12], 3 * sizeof(float));
}

void SceneObject::GetDirection(Vector3* direction) {
  m_host.Record("IEngineObject::GetDirection", std::to_string(id));
  // Row 2 as `SetDirection` left it, including the direction's length.
  if (direction) std::memcpy(Floats(direction), &transform[8], 3 * sizeof(float));
}

void SceneObject::GetBoundingBox(Vector3* minimum, Vector3* maximum) {
  m_host.Record("IEngineObject::GetBoundingBox", std::to_string(id));
  float world[6];
  // Six floats, the minimum corner then the maximum. Either output may be null.
  WorldBox(world);
  if (minimum) std::memcpy(Floats(minimum), &world[0], 3 * sizeof(float));
  if (maximum) std::memcpy(Floats(maximum), &world[3], 3 * sizeof(float));
}

int SceneObject::GetId() {
  m_host.Record("IEngineObject::GetId", std::to_string(id));
  return id;
}

const char* SceneObject::GetName() {
  m_host.Record("IEngineObject::GetName", std::to_string(id));
  // The pointer stays good only until the name changes; `AddObject` with a name can rename the
  // object.
  return name.c_str();
}

const char* SceneObject::GetClassName() {
  m_host.Record("IEngineObject::GetClassName", std::to_string(id));
  return className.c_str();
}

unsigned SceneObject::GetKindWord() {
  m_host.Record("IEngineObject::GetKindWord", std::to_string(id));
  return kind;
}

IEngineObject* SceneObject::GetParent() {
  m_host.Record("IEngineObject::GetParent", std::to_string(id));
  return parent;
}

IEngineObject* SceneObject::GetFirstChild() {
  m_host.Record("IEngineObject::GetFirstChild", std::to_string(id));
  // `Children` scans every object in scene order, so the first child is the earliest-created
  // object still attached here.
  const std::vector<SceneObject*> children = m_host.scene().Children(this);
  return children.empty() ? nullptr : children.front();
}

IEngineObject* SceneObject::GetNextSibling() {
  m_host.Record("IEngineObject::GetNextSibling", std::to_string(id));
  // A null parent lists the top-level objects. Each call rescans the whole scene, so walking n
  // siblings costs n full scans.
  const std::vector<SceneObject*> siblings = m_host.scene().Children(parent);
  auto self = std::find(siblings.begin(), siblings.end(), this);
  if (self == siblings.end() || ++self == siblings.end()) return nullptr;
  return *self;
}

unsigned SceneObject::GetFlags() {
  m_host.Record("IEngineObject::GetFlags", std::to_string(id));
  return flags;
}

void SceneObject::ClearHostByte() {
  m_host.Record("IEngineObject::ClearHostByte", std::to_string(id));
  hostByte = false;
}

void SceneObject::SetHostByte() {
  m_host.Record("IEngineObject::SetHostByte", std::to_string(id));
  hostByte = true;
}

void SceneObject::SetVisibleByte(bool visible) {
  m_host.Record("IEngineObject::SetVisibleByte", Args({std::to_string(id), visible ? "1" : "0"}));
  // Stored inverted. `CollectObjects` leaves out objects with `hidden` set unless it is asked for
  // all objects.
  hidden = !visible;
}

void SceneObject::SetClassName(const char* text) {
  m_host.Record("IEngineObject::SetClassName", Args({std::to_string(id), text ? text : "(null)"}));
  // A null name is recorded as "(null)", then fails with the class left unchanged.
  if (!text) return m_host.Fail("IEngineObject::SetClassName: null name");
  className = text;
}

bool SceneObject::IsExcluded() {
  m_host.Record("IEngineObject::IsExcluded", std::to_string(id));
  return excluded;
}

bool SceneObject::GetGroupByte() {
  m_host.Record("IEngineObject::GetGroupByte", std::to_string(id));
  return groupByte;
}

void SceneObject::SetTransform(const Matrix4& matrix) {
  m_host.Record("IEngineObject::SetTransform", std::to_string(id));
  // Copies all 16 floats from the matrix's float view.
  std::memcpy(transform, Floats(matrix), sizeof transform);
}

void SceneObject::SetMesh(const char* path) {
  m_host.Record("IEngineObject::SetMesh", Args({std::to_string(id), path ? path : "(null)"}));
  if (!path) return m_host.Fail("IEngineObject::SetMesh: null path");
  mesh = path;
}

void SceneObject::SetColour(const float rgba[4]) {
  m_host.Record("IEngineObject::SetColour", std::to_string(id));
  // A null colour fails and leaves the previous colour as it was.
  if (!rgba) return m_host.Fail("IEngineObject::SetColour: null colour");
  std::memcpy(colour, rgba, sizeof colour);
}

void SceneObject::Render() {
  m_host.Record("IEngineObject::Render", std::to_string(id));
  // Nothing is drawn; the count lets a run check how often the plug-in rendered this object.
  ++renders;
}

// --- SceneObjectInfo -----------------------------------------------------------

bool SceneObjectInfo::WantsDefaults() {
  // `m_object` is the object this info belongs to; every query reads and writes that object's
  // fields.
  m_object.Host().Record("IEngineObjectInfo::WantsDefaults", std::to_string(m_object.id));
  return m_object.wantsDefaults;
}

IEngineObject* SceneObjectInfo::GetCopySource() {
  m_object.Host().Record("IEngineObjectInfo::GetCopySource", std::to_string(m_object.id));
  return m_object.copySource;
}

void SceneObjectInfo::SetPluginData(int key, void* data) {
  m_object.Host().Record("IEngineObjectInfo::SetPluginData", Args({std::to_string(m_object.id), std::to_string(key)}));
  // The plug-in deletes a record it replaces; the replacement is noted.
  auto old = m_object.pluginData.find(key);
  // Passing the same pointer again is not counted as a replacement. The host never deletes the old
  // record itself.
  if (data && old != m_object.pluginData.end() && old->second != data)
    m_object.Host().Record("IEngineObjectInfo::SetPluginData replaces", Args({std::to_string(m_object.id), std::to_string(key)}));
  // Null removes the key, so a later `GetPluginData` for that key returns null.
  if (data)
    m_object.pluginData[key] = data;
  else
    m_object.pluginData.erase(key);
}

void* SceneObjectInfo::GetPluginData(int key) {
  m_object.Host().Record("IEngineObjectInfo::GetPluginData", Args({std::to_string(m_object.id), std::to_string(key)}));
  auto found = m_object.pluginData.find(key);
  return found == m_object.pluginData.end() ? nullptr : found->second;
}

unsigned SceneObjectInfo::GetFlags() {
  m_object.Host().Record("IEngineObjectInfo::GetFlags", std::to_string(m_object.id));
  // These editor flags are kept apart from `SceneObject::flags`, which is where selection sets bit
  // 0.
  return m_object.editorFlags;
}

void SceneObjectInfo::SetFlags(unsigned mask, bool on) {
  m_object.Host().Record("IEngineObjectInfo::SetFlags", Args({std::to_string(m_object.id), Hex(mask), on ? "1" : "0"}));
  m_object.editorFlags = on ? (m_object.editorFlags | mask) : (m_object.editorFlags & ~mask);
}

bool SceneObjectInfo::IsHidden() {
  m_object.Host().Record("IEngineObjectInfo::IsHidden", std::to_string(m_object.id));
  return m_object.hidden;
}

void SceneObjectInfo::Operation2(int value) {
  m_object.Host().Record("IEngineObjectInfo::Operation2", Args({std::to_string(m_object.id), std::to_string(value)}));
  // Every value is kept in call order, duplicates included.
  m_object.operation2Values.push_back(value);
}

// --- Scene ---------------------------------------------------------------------

Scene::Scene(EditorHost& host)
    : m_host(host),
      m_trees(std::make_unique<TreeManager>(host)),
      m_grass(std::make_unique<GrassManager>(host)),
      m_films(std::make_unique<FilmTable>(host)) {
  // Starts with four view cameras, numbered 0 to 3.
  SetViewCount(4);
}

Scene::~Scene() = default;

bool Scene::GetUpdatesEnabled() {
  // Reports the requested state, which may not have been applied yet.
  m_host.Record("IEngineCore::GetUpdatesEnabled");
  return updatesEnabled;
}

void Scene::SetUpdatesEnabled(bool enabled) {
  m_host.Record("IEngineCore::SetUpdatesEnabled", enabled ? "1" : "0");
  updatesEnabled = enabled;
}

void Scene::ApplyUpdateState() {
  m_host.Record("IEngineCore::ApplyUpdateState", updatesEnabled ? "1" : "0");
  ++updateStateApplies;
  // Only this call copies the requested state into the applied one, so a run can tell whether a
  // plug-in applied what it set.
  appliedUpdatesEnabled = updatesEnabled;
}

IEngineScene* Scene::GetScene() {
  m_host.Record("IEngineCore::GetScene");
  return this;
}

void Scene::MoveViewCamera(int view, float distance) {
  m_host.Record("IEngineCore::MoveViewCamera", Args({std::to_string(view), Num(distance)}));
  // An unknown view is still recorded but moves nothing. At yaw 90 and pitch 0, a distance of 2
  // adds 2 to x.
  if (ViewCamera* camera = Camera(view)) {
    float forward[3];
    Forward(*camera, forward);
    for (int i = 0; i < 3; ++i) camera->position[i] += forward[i] * distance;
  }
}

void Scene::RotateViewPitch(int view, float degrees, float a, float b) {
  m_host.Record("IEngineCore::RotateViewPitch", Args({std::to_string(view), Num(degrees), Num(a), Num(b)}));
  // Only `degrees` changes the camera, and pitch is not clamped; `a` and `b` are only recorded.
  if (ViewCamera* camera = Camera(view)) camera->pitch += degrees;
}

void Scene::RotateViewYaw(int view, float degrees) {
  m_host.Record("IEngineCore::RotateViewYaw", Args({std::to_string(view), Num(degrees)}));
  if (ViewCamera* camera = Camera(view)) camera->yaw += degrees;
}

CPooledList* Scene::GetSelection() {
  m_host.Record("IEngineCore::GetSelection");
  // One list is reused and refilled on every call, so a list returned earlier shows the newest
  // selection. An empty selection returns null instead of an empty list.
  if (!m_selectionList) m_selectionList = std::make_unique<CPooledList>();
  m_selectionList->RemoveAll();
  for (SceneObject* object : Selection()) m_selectionList->AddTail(static_cast<IEngineObject*>(object));
  return m_selectionList->GetCount() ? m_selectionList.get() : nullptr;
}

void Scene::GetWorldExtents(Vector3* minimum, Vector3* maximum) {
  m_host.Record("IEngineCore::GetWorldExtents");
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool first = true;
  for (const auto& object : m_objects) {
    for (int i = 0; i < 3; ++i) {
      // Uses each object's box shifted by its local translation only; rotation and parents are
      // ignored. A box from -1 to 1 at x = 5 spans x from 4 to 6.
      const float a = object->box[i] + object->transform[12 + i];
      const float b = object->box[3 + i] + object->transform[12 + i];
      lo[i] = first ? a : std::min(lo[i], a);
      hi[i] = first ? b : std::max(hi[i], b);
    }
    first = false;
  }
  // The terrain is part of the world.
  if (m_terrain) {
    const float tlo[3] = {0, 0, 0};
    const float* thi = m_terrain->size;
    for (int i = 0; i < 3; ++i) {
      // `first` is still true when the scene has no objects, so the terrain alone sets the
      // extents. With neither objects nor terrain, both corners are zero.
      lo[i] = first ? tlo[i] : std::min(lo[i], tlo[i]);
      hi[i] = first ? thi[i] : std::max(hi[i], thi[i]);
    }
  }
  if (minimum) std::memcpy(Floats(minimum), lo, sizeof lo);
  if (maximum) std::memcpy(Floats(maximum), hi, sizeof hi);
}

bool Scene::IsPortal(IEngineObject* object) {
  m_host.Record("IEngineCore::IsPortal", Ptr(object));
  SceneObject* owned = Owned(object);
  // An exact, case-sensitive class name match.
  return owned && owned->className == "Portal";
}

void Scene::GetGroupMembers(IEngineObject* group, CPooledList* members) {
  m_host.Record("IEngineCore::GetGroupMembers", Ptr(group));
  SceneObject* owned = Owned(group);
  if (!owned || !members) return m_host.Fail("IEngineCore::GetGroupMembers: no group or no list");
  // Direct children only, appended after whatever the list already holds.
  for (SceneObject* child : Children(owned)) members->AddTail(static_cast<IEngineObject*>(child));
}

const char* Scene::GetLevelDirectory() {
  m_host.Record("IEngineCore::GetLevelDirectory");
  // The failure is only reported; the directory is still returned.
  if (levelDirectory.empty() || levelDirectory.back() != '/')
    m_host.Fail("IEngineCore::GetLevelDirectory: the level directory does not end in '/'");
  return levelDirectory.c_str();
}

bool Scene::SetTextureFromMemory(const char* name, int width, int height, int bitsPerPixel,
                                 const void* pixels) {
  m_host.Record("IEngineScene::SetTextureFromMemory",
                Args({name ? name : "(null)", std::to_string(width), std::to_string(height),
                      std::to_string(bitsPerPixel)}));
  // Rejected calls are recorded but do not count as failures; they only return false.
  if (!name || !pixels || width <= 0 || height <= 0) return false;
  // Allows 8, 16, 24 or 32 bits per pixel.
  if (bitsPerPixel <= 0 || bitsPerPixel % 8 != 0 || bitsPerPixel > 32) return false;
  // A 4×2 texture at 24 bits copies 4·2·3 = 24 bytes from `pixels`.
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * (static_cast<size_t>(bitsPerPixel) / 8);
  const auto* first = static_cast<const uint8_t*>(pixels);
  // The same name again replaces the pixels, but the name is appended to `textures` a second time.
  texturePixels[name].assign(first, first + bytes);
  textures.push_back(name);
  return true;
}

void Scene::AddObject(IEngineObject* object) {
  m_host.Record("IEngineScene::AddObject", Ptr(object));
  // Only checks that the scene owns the object; nothing else changes.
  if (!Owned(object)) m_host.Fail("IEngineScene::AddObject: not an object of this scene");
}

void Scene::AddObject(const char* name, IEngineObject* object, int reserved) {
  m_host.Record("IEngineScene::AddObject", Args({name ? name : "(null)", Ptr(object), std::to_string(reserved)}));
  SceneObject* owned = Owned(object);
  if (!owned) return m_host.Fail("IEngineScene::AddObject: not an object of this scene");
  // A null or empty name falls back to the class name. `reserved` is only recorded.
  const std::string base = name && *name ? name : owned->className;
  auto taken = [&](const std::string& candidate) {
    for (const auto& other : m_objects)
      if (other.get() != owned && other->name == candidate) return true;
    return false;
  };
  std::string unique = base;
  // Suffixes are tried from _2 upward. "Lamp" taken gives "Lamp_2"; if that is taken too,
  // "Lamp_3". A base that already ends in a suffix is not stripped, so "Lamp_2" becomes
  // "Lamp_2_2".
  for (int n = 2; taken(unique); ++n) unique = base + "_" + std::to_string(n);
  owned->name = unique;
}

IEngineObject* Scene::CreateHelperObject(const char* mesh, const Matrix4& world) {
  m_host.Record("IEngineScene::CreateHelperObject", mesh ? mesh : "(null)");
  // The mesh path doubles as the helper's name. The helper is a top-level object of `KIND_OBJECT`.
  SceneObject* helper = AddSceneObject(mesh ? mesh : "", "MeshObject", KIND_OBJECT);
  helper->mesh = mesh ? mesh : "";
  std::memcpy(helper->transform, Floats(world), sizeof helper->transform);
  return helper;
}

void Scene::ReleaseObject(IEngineObject* object) {
  m_host.Record("IEngineScene::ReleaseObject", Ptr(object));
  SceneObject* owned = Owned(object);
  if (!owned) return m_host.Fail("IEngineScene::ReleaseObject: not an object of this scene");
  // The scene destroys the object here, so the plug-in's pointer to it must not be used
  // afterwards.
  RemoveObject(owned);
}

IEngineCameraManager* Scene::GetCameras() {
  m_host.Record("IEngineScene::GetCameras");
  // The scene itself serves as the camera manager.
  return this;
}

bool Scene::IsObjectSelected(IEngineObject* object) {
  m_host.Record("IEngineScene::IsObjectSelected", Ptr(object));
  SceneObject* owned = Owned(object);
  return owned && owned->selected;
}

IEngineLevel* Scene::GetLevel() {
  m_host.Record("IEngineScene::GetLevel");
  // Null unless the scene was set up with a level.
  return hasLevel ? this : nullptr;
}

bool Scene::FilterListName(const char* className) {
  m_host.Record("IEngineScene::FilterListName", className ? className : "(null)");
  // With no filter installed, every class name is accepted.
  return filterListName ? filterListName(className) : true;
}

const char* Scene::FindEnum(const char* type, int value) {
  m_host.Record("IEngineScene::FindEnum", Args({type ? type : "(null)", std::to_string(value)}));
  if (!type) return nullptr;
  // Looked up by the pair of type name and value. The returned text points into the table's own
  // storage.
  auto found = enums.find({type, value});
  return found == enums.end() ? nullptr : found->second.c_str();
}

int Scene::RegisterDebugChannel(const DebugChannelDesc& channel) {
  const std::string name = channel.name ? channel.name : "";
  m_host.Record("IEngineScene::RegisterDebugChannel", Args({name, std::to_string(channel.enabled)}));
  // A repeated name gets a new index. The index is the channel's position in the list, so the
  // first channel is 0.
  debugChannels.push_back({name, channel.enabled != 0});
  return static_cast<int>(debugChannels.size()) - 1;
}

bool Scene::IsDebugChannelEnabled(int channel) {
  m_host.Record("IEngineScene::IsDebugChannelEnabled", std::to_string(channel));
  return channel >= 0 && channel < static_cast<int>(debugChannels.size()) && debugChannels[channel].enabled;
}

// One manager per scene, made on first use and never started for rendering.
CLightmapMgr* Scene::GetLightmapManager() {
  m_host.Record("IEngineScene::GetLightmapManager");
  // Created on the first request; later calls return the same manager until the scene is
  // destroyed.
  if (!m_lightmaps) m_lightmaps = std::make_unique<CLightmapMgr>();
  return m_lightmaps.get();
}

Terrain* Scene::CreateTerrain(unsigned nx, unsigned nz, float sizeX, float maxHeight, float sizeZ, float height) {
  // Replaces any earlier terrain. This call is not recorded as a plug-in call.
  m_terrain = std::make_unique<Terrain>(m_host, nx, nz, sizeX, maxHeight, sizeZ, height);
  const MinMaxBox box = {{0, 0, 0}, {sizeX, maxHeight, sizeZ}};
  // Tree and grass cells are rebuilt over the box from the origin to (sizeX, maxHeight, sizeZ),
  // using the scene's configured cell counts; `height` goes to the terrain alone.
  m_trees->Rebuild(box, treeCellsX, treeCellsZ);
  m_grass->Rebuild(box, grassCellsPerSide);
  return m_terrain.get();
}

IEngineTerrain* Scene::GetTerrain() {
  m_host.Record("IEngineLevel::GetTerrain");
  // Null until `CreateTerrain` has run.
  return m_terrain.get();
}

IEngineObject* Scene::FindObjectById(int id) {
  m_host.Record("IEngineLevel::FindObjectById", std::to_string(id));
  return Find(id);
}

void Scene::AddToGrid(IEngineObject* object) {
  m_host.Record("IEngineLevel::AddToGrid", Ptr(object));
  SceneObject* owned = Owned(object);
  if (!owned) return m_host.Fail("IEngineLevel::AddToGrid: not an object of this scene");
  owned->inGrid = true;
  // Counted on every call, even for an object already in the grid.
  ++gridAdds;
}

void Scene::RemoveFromGrid(IEngineObject* object) {
  m_host.Record("IEngineLevel::RemoveFromGrid", Ptr(object));
  SceneObject* owned = Owned(object);
  if (!owned) return m_host.Fail("IEngineLevel::RemoveFromGrid: not an object of this scene");
  owned->inGrid = false;
  ++gridRemoves;
}

bool Scene::IsInGrid(IEngineObject* object) {
  m_host.Record("IEngineLevel::IsInGrid", Ptr(object));
  SceneObject* owned = Owned(object);
  return owned && owned->inGrid;
}

SLevelEnvironment* Scene::GetEnvironment() {
  m_host.Record("IEngineLevel::GetEnvironment");
  // A pointer into the scene's stored environment, or null when none is set.
  return levelEnvironment ? &*levelEnvironment : nullptr;
}

IEngineCamera* Scene::GetViewCamera(int view) {
  m_host.Record("IEngineCameraManager::GetViewCamera", std::to_string(view));
  // May be null for a view with no camera.
  return Camera(view);
}

SceneObject* Scene::AddSceneObject(const std::string& name, const std::string& className, unsigned kind,
                                   SceneObject* parent) {
  // Issues ids from `nextId` and does not record a plug-in call. The scene owns the object; the
  // returned pointer lasts until `RemoveObject` or `Clear`.
  int id = nextId;
  // INT_MAX is never handed out. Once `nextId` reaches it, `nextId` stays there and each new
  // object takes the lowest free id: with ids 1, 2 and 4 in use, the next object gets 3.
  if (id < INT_MAX) {
    ++nextId;
  } else {
    // Loaded ids reached the top (INT_MAX is no id): the lowest one no object holds.
    std::unordered_set<int> taken;
    for (const auto& object : m_objects) taken.insert(object->id);
    for (id = 1; taken.count(id); ++id) {
    }
  }
  m_objects.push_back(std::make_unique<SceneObject>(m_host, id, name, className, kind));
  m_objects.back()->parent = parent;
  return m_objects.back().get();
}

SceneObject* Scene::Find(int id) const {
  // A linear search returning the first match. `AddSceneObject` and `LoadChildObject` keep ids
  // unique.
  for (const auto& object : m_objects)
    if (object->id == id) return object.get();
  return nullptr;
}

SceneObject* Scene::Owned(IEngineObject* object) const {
  // Compares pointers as `IEngineObject`. Anything not created by this scene, including an object
  // from another scene, gives null.
  if (!object) return nullptr;
  for (const auto& owned : m_objects)
    if (static_cast<IEngineObject*>(owned.get()) == object) return owned.get();
  return nullptr;
}

// A null parent gives the top-level objects, in scene order.
std::vector<SceneObject*> Scene::Children(const SceneObject* parent) const {
  std::vector<SceneObject*> children;
  for (const auto& object : m_objects)
    if (object->parent == parent) children.push_back(object.get());
  return children;
}

void Scene::RemoveObject(SceneObject* object) {
  if (!Owned(object)) return;
  // Dropping plug-in data runs plug-in code, which may release this very object, so ownership is
  // checked again afterwards.
  m_host.DropPluginData(object);
  if (!Owned(object)) return;  // a plug-in released it meanwhile
  m_films->ForgetObject(object);
  for (const auto& other : m_objects) {
    // Children move up to the removed object's parent, and copy sources naming it are cleared, so
    // no remaining object points at it once it is erased.
    if (other->parent == object) other->parent = object->parent;
    if (other->copySource == object) other->copySource = nullptr;
  }
  if (affected) {  // the affected list never names a destroyed object
    std::vector<void*> kept;
    // The list is copied without the removed object and rebuilt, keeping the order of the other
    // entries.
    for (CPooledListCell* cell = affected->GetHead(); cell; cell = cell->next)
      if (cell->value != static_cast<IEngineObject*>(object)) kept.push_back(cell->value);
    affected->RemoveAll();
    for (void* value : kept) affected->AddTail(value);
  }
  // The object is destroyed only here, after every reference to it has been cleared.
  m_objects.erase(
      std::remove_if(m_objects.begin(), m_objects.end(),
                     [object](const std::unique_ptr<SceneObject>& o) { return o.get() == object; }),
      m_objects.end());
}

void Scene::Clear() {
  std::vector<SceneObject*> all;
  // Works on a snapshot, because dropping plug-in data can release objects and change `m_objects`
  // during the loop.
  for (const auto& object : m_objects) all.push_back(object.get());
  for (SceneObject* object : all)
    if (Owned(object)) m_host.DropPluginData(object);
  m_objects.clear();
  m_selectionList.reset();
  // Afterwards `GetAffectedObjects` returns null and `GetSelection` makes a new list.
  affected.reset();
  m_trees->Clear();
  m_grass->Clear();
  m_films->Clear();
}

void Scene::CollectObjects(CPooledList* objects, bool all) const {
  // Children by parent in scene order, found in one pass.
  std::unordered_map<const SceneObject*, std::vector<SceneObject*>> children;
  // Grouped by parent pointer in scene order; the top-level objects sit under null.
  for (const auto& object : m_objects) children[object->parent].push_back(object.get());
  // A `std::function` lets the lambda call itself while walking down the tree.
  std::function<void(const SceneObject*)> walk = [&](const SceneObject* parent) {
    const auto found = children.find(parent);
    if (found == children.end()) return;
    for (SceneObject* child : found->second) {
      // Depth-first, each parent before its children: top-level A with child B, then top-level C,
      // gives A, B, C. A hidden object is left out, but its children are still visited.
      if (all || !child->hidden) objects->AddTail(static_cast<IEngineObject*>(child));
      walk(child);
    }
  };
  walk(nullptr);
}

void Scene::GetAllObjects(CPooledList* objects, int flag) {
  m_host.Record("IEngineCore::GetAllObjects", std::to_string(flag));
  if (!objects) return m_host.Fail("IEngineCore::GetAllObjects: null list");
  // A non-zero flag includes hidden objects. Results are appended to the caller's list, which is
  // not cleared first.
  CollectObjects(objects, flag != 0);
}

CPooledList* Scene::GetAffectedObjects() {
  m_host.Record("IEngineCore::GetAffectedObjects");
  // Null when no affected list has been set, including after `Clear`.
  return affected.get();
}

IEngineObject* Scene::GetObjectGroup(IEngineObject* object) {
  m_host.Record("IEngineCore::GetObjectGroup", Ptr(object));
  SceneObject* owned = Owned(object);
  if (!owned) {
    m_host.Fail("IEngineCore::GetObjectGroup: not an object of this scene");
    return nullptr;
  }
  // The parent must be exactly `KIND_GROUP`. The kind table is not consulted, so a model's parent
  // counts only if it is itself a group.
  return owned->parent && owned->parent->kind == KIND_GROUP ? owned->parent : nullptr;
}

const Matrix4& Scene::GetViewMatrix(int view) {
  m_host.Record("IEngineCore::GetViewMatrix", std::to_string(view));
  // An unknown view fails and returns a shared identity matrix.
  static const Matrix4 kNone = IdentityMatrix;
  ViewCamera* camera = Camera(view);
  if (!camera) {
    m_host.Fail("GetViewMatrix: no view " + std::to_string(view));
    return kNone;
  }
  Matrix4 world;
  // The view matrix is the inverse of the camera's world matrix. It is stored in the camera, so
  // the reference stays valid, but the next call for that view overwrites it.
  CameraWorld(*camera, world.m);
  Matrix4* out = reinterpret_cast<Matrix4*>(camera->viewMatrix);
  out->SetInverseAffine(&world);
  return *out;
}

void Scene::DrawDebugLine(const Vector3& from, const Vector3& to, const float rgba[4]) {
  m_host.Record("IEngineCore::DrawDebugLine");
  if (!rgba) return m_host.Fail("DrawDebugLine: null colour");
  FrameLine line;
  // The vectors are copied as raw floats into the frame's list of lines.
  std::memcpy(line.from, &from, sizeof line.from);
  std::memcpy(line.to, &to, sizeof line.to);
  std::memcpy(line.rgba, rgba, sizeof line.rgba);
  frame.lines.push_back(line);
}

std::vector<SceneObject*> Scene::Selection() const {
  std::vector<SceneObject*> selection;
  // In scene order, not in the order the objects were selected.
  for (const auto& object : m_objects)
    if (object->selected) selection.push_back(object.get());
  return selection;
}

void Scene::Select(SceneObject* object, bool on) {
  if (!object) return;
  object->selected = on;
  // Keeps `selected` and bit 0 of `flags` in step. A null object is ignored, and this call is not
  // recorded as a plug-in call.
  object->flags = on ? (object->flags | 1u) : (object->flags & ~1u);  // bit 0: selected
}

void Scene::SetViewCount(int count) {
  // Destroys every existing camera, so any camera pointer handed out earlier no longer refers to a
  // live camera.
  m_cameras.clear();
  for (int view = 0; view < count; ++view) {
    m_cameras.push_back(std::make_unique<ViewCamera>());
    // Each camera stores its own view index and the host, so it can record its calls without going
    // through the scene.
    m_cameras.back()->view = view;
    m_cameras.back()->host = &m_host;
  }
}

}  // namespace editorhost
