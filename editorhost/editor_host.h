// A test editor of the project's own: loads plug-in shared objects, hands
// them the editor and engine interfaces over an in-memory scene, drives
// every IPlugin slot and records every call a plug-in makes into it.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editorhost/images.h"
#include "editorhost/overlay.h"
#include "editorhost/terrain.h"
#include "editorhost/tracer.h"
#include "platform/mfc/wnd.h"
#include "shared/plugin/editor_host.h"
#include "shared/plugin/pooled_list.h"
#include "shared/props/class_registry.h"

class CFormView;

namespace editorhost {

// Kind words of scene objects. IsKindOf(k) is true for the object's own
// word and for the ancestors the kind table lists for it.
enum : unsigned {
  KIND_LEVEL = 4096,
  KIND_OBJECT = 0x4000,
  KIND_MODEL = 0x4001,
  KIND_LIGHT = 0x4002,
  KIND_GROUP = 16387,
  KIND_FILM_TABLE = 0xD000,
};

// True when `asked` is `kind` or one of its listed ancestors.
bool KindIsA(unsigned kind, unsigned asked);
// The kind word objects of `className` get; `fallback` for other classes.
unsigned KindOfClass(const std::string& className, unsigned fallback);

class EditorHost;
class TreeManager;
class GrassManager;
class FilmTable;

// One call a plug-in made into the host: operation name and arguments.
struct HostCall {
  std::string op;
  std::string args;
};

class SceneObject;

// IEngineObject::SetDirection on a row-vector transform: row 2 the direction
// as given, rows 0 and 1 unit vectors across it (a rotation, not a squashed
// matrix); the translation stays.
void SetDirectionRows(float transform[16], const float direction[3]);
// out = a x b of row-major matrices (row vectors: a applies first); out is
// neither a nor b.
void MultiplyRows(const float a[16], const float b[16], float out[16]);

// The editor information of a scene object (its own interface: the object
// and its information have flag words of their own).
class SceneObjectInfo : public IEngineObjectInfo {
 public:
  explicit SceneObjectInfo(SceneObject& object) : m_object(object) {}
  bool WantsDefaults() override;
  IEngineObject* GetCopySource() override;
  void SetPluginData(int key, void* data) override;
  void* GetPluginData(int key) override;
  unsigned GetFlags() override;
  void SetFlags(unsigned mask, bool on) override;
  bool IsHidden() override;
  void Operation2(int value) override;

 private:
  SceneObject& m_object;
};

class SceneObject final : public IEngineObject {
 public:
  SceneObject(EditorHost& host, int id, std::string name, std::string className, unsigned kind);

  int id;
  std::string name;
  std::string className;
  unsigned kind;
  SceneObject* parent = nullptr;
  float transform[16];  // row-major, translation in row 3
  float box[6];         // minimum x, y, z, maximum x, y, z
  bool selected = false;
  unsigned flags = 0;
  bool wantsDefaults = false;
  SceneObject* copySource = nullptr;
  std::map<int, void*> pluginData;
  bool hostByte = true;      // cleared by ClearHostByte
  bool excluded = false;     // the exclusion byte
  bool groupByte = false;    // the host-side group byte
  bool hidden = false;       // left out of GetAllObjects with flag 0
  bool inGrid = true;        // in the level's object grid
  // False: the level file gets no host record of the object, because a
  // plug-in saves it (a child it loaded through LoadChildObject) or it is
  // the editor's temporary object (a tree being edited, which the vegetation
  // plug-in saves as a tree).
  bool hostRecord = true;
  unsigned editorFlags = 0;  // the editor information's flag word
  std::vector<int> operation2Values;  // the editor information's operation 2, in order
  std::string mesh;          // helper objects: the shown mesh
  std::vector<std::string> animations;  // the mesh's animation sequences
  std::vector<std::unique_ptr<EngineMeshElement>> meshElements;
  EngineMeshElement* AddMeshElement(const std::string& name, int type, const EngineMeshElement* parent);
  std::string meshPath;      // the mesh file, relative to the data path
  SLoadedModel model;        // the 3DA model (GetModelPath, GetLoadedModel)
  // What the tracer sees of the object: world-space triangles (none: the
  // object is not hit). Replacing them in place needs traceTree.Invalidate().
  std::vector<TraceTriangle> triangles;
  TriangleBvh traceTree;
  std::vector<std::pair<int, std::string>> lightmapReloads;  // (id, level directory)
  float colour[4] = {1, 1, 1, 1};
  int renders = 0;  // Render calls

  // IEngineObject: IsKindOf follows the kind table (KindIsA).
  bool IsKindOf(int kind) override;
  IEngineObjectInfo* GetEditorInfo() override;
  void SaveObject(fs::file* file) override;
  IEngineObject* LoadChildObject(fs::file* file, int kind, int size) override;
  void SetFlags(unsigned mask, bool on) override;
  void Attach(IEngineObject* object, int mode) override;
  void Detach() override;
  void SetDirection(const Vector3& direction) override;
  const Matrix4& GetTransform() override;
  const Matrix4& GetTransform(int which) override;
  const Matrix4& GetWorldMatrix() override;
  void GetPosition(Vector3* position) override;
  void GetDirection(Vector3* direction) override;
  void GetBoundingBox(Vector3* minimum, Vector3* maximum) override;
  int GetId() override;
  const char* GetName() override;
  const char* GetClassName() override;
  unsigned GetKindWord() override;
  IEngineObject* GetParent() override;
  IEngineObject* GetFirstChild() override;
  IEngineObject* GetNextSibling() override;
  unsigned GetFlags() override;
  void ClearHostByte() override;
  void SetHostByte() override;
  void SetVisibleByte(bool visible) override;  // hidden = !visible
  void SetClassName(const char* className) override;
  bool IsExcluded() override;
  bool GetGroupByte() override;
  void SetTransform(const Matrix4& transform) override;
  bool IntersectSegment(const Vector3& from, Vector3* to) override;
  // The box in world coordinates (box moved by the translation).
  void WorldBox(float out[6]) const;
  // The world matrix (transform x the parents'), without a record.
  void World(float world[16]) const;
  void SetMesh(const char* path) override;
  void SetColour(const float rgba[4]) override;
  void Render() override;
  void SetPosition(const Vector3& position) override;
  void SetMatrix(const Matrix4& matrix, int reserved) override;
  const char* GetMeshName() override;
  int FindAnimation(const char* name) override;
  const EngineMeshElement* FindMeshElement(const char* name) override;
  const char* GetModelPath() override;
  const SLoadedModel* GetLoadedModel() override;
  void ReloadLightmaps(int id, const char* levelDirectory) override;

  EditorHost& Host() { return m_host; }

 private:
  EditorHost& m_host;
  SceneObjectInfo m_info{*this};
  float m_world[16];
};

struct ViewCamera final : IEngineCamera {
  void SetState(const FilmCamera& camera) override;
  void SetProjection(float fovRadians, float nearPlane, float farPlane, int reserved) override;
  float GetFieldOfView() override;

  EditorHost* host = nullptr;  // records the calls
  int view = 0;
  float position[3] = {0, 0, 0};
  float yaw = 0;    // degrees
  float pitch = 0;  // degrees
  bool flag = false;
  // Projection: a top view looks straight down with `units` world units per
  // pixel, pixel (x, y) at world (x, z) = (x, y) * units; a perspective view
  // looks down -row 2 of `world` (right-handed) from its row 3.
  bool top = true;
  float units = 1.0f;
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float fovDegrees = 60.0f;  // vertical
  float nearPlane = 1.0f;
  float farPlane = 100000.0f;
  int width = 800;  // client size in pixels
  int height = 600;
  unsigned lockOwner = 0;  // 0: not locked
  float viewMatrix[16];    // filled by GetViewMatrix
};

// The camera's world matrix (rows: right, up, back (the view looks down
// -row 2), position).
void CameraWorld(const ViewCamera& camera, float world[4][4]);
// The ray through pixel (x, y) of the view's client area: origin and unit
// direction. The centre pixel lies on the view axis.
void PickRay(const ViewCamera& camera, int x, int y, float origin[3], float direction[3]);
// Points the camera from `position` at `target` (up is +y).
void LookAt(ViewCamera& camera, const float position[3], const float target[3]);

struct LoadedPlugin;

// One host timer on virtual time.
struct HostTimer {
  int id;
  int64_t period;  // nanoseconds
  int64_t due;
  EditorTimerCallback callback;
  void* user;
  const LoadedPlugin* owner;
};

// One debug line of a frame.
struct FrameLine {
  float from[3];
  float to[3];
  float rgba[4];
};

// A texture a frame drew over the terrain.
struct FrameTexture {
  MinMaxBox box;
  unsigned texture;
};

// What a frame drew.
struct FrameRecord {
  std::vector<FrameLine> lines;
  std::vector<FrameTexture> textures;  // DrawTexture calls
  std::string brushMaterial;           // the terrain's brush display
  unsigned brushMaskTexture = 0;
  int renders = 0;    // plug-ins' Render calls
  int modeDraws = 0;  // the active mode's Draw calls
};

struct DebugChannel {
  std::string name;
  bool enabled;
};

struct LoadedPlugin {
  std::string name;  // file name without directory and extension
  std::string path;
  void* handle = nullptr;
  IPlugin* plugin = nullptr;
  unsigned index = 0;
  unsigned word = 0;
  int type = 0;
};

struct RegisteredMode {
  int id;
  IEditorMode* mode;
  int ownerType;
  const LoadedPlugin* owner;
};

struct RegisteredShortcut {
  ShortcutDesc desc;
  const LoadedPlugin* owner;
};

enum class LoadResult {
  Ok,
  NotAPlugin,  // the shared object does not load, or has no InitializeMe
  Refused,     // InitializeMe returned null
};

class ModeManager : public IEditorModeManager {
 public:
  explicit ModeManager(EditorHost& host) : m_host(host) {}
  int RegisterMode(IEditorMode* mode, int ownerType) override;
  bool ActivateMode(int id, int argument) override;
  bool DeactivateMode(int argument) override;
  bool CanDeactivateActiveMode() override;
  int GetActiveModeId() override;
  int GetActiveModeType() override;
  bool IsModeAvailable(int id) override;
  void OnMouseDown(int view, unsigned flags, const POINT* point) override;
  void OnMouseMove(int view, unsigned flags, const POINT* point, const POINT* last,
                   const POINT* movement) override;
  void OnMouseUp(int view, unsigned flags, const POINT* point) override;

  const std::vector<RegisteredMode>& Modes() const { return m_modes; }
  IEditorMode* ActiveMode();
  // Forgets the modes a plug-in registered (before its module unloads).
  void DropModesOf(const LoadedPlugin* owner);

 private:
  RegisteredMode* Find(int id);
  EditorHost& m_host;
  std::vector<RegisteredMode> m_modes;
  int m_nextId = 1;
  int m_active = -1;
};

// The in-memory engine: core, scene, level and view cameras.
class Scene : public IEngineCore, public IEngineScene, public IEngineLevel, public IEngineCameraManager {
 public:
  explicit Scene(EditorHost& host);
  ~Scene();

  // IEngineCore
  bool GetUpdatesEnabled() override;
  void SetUpdatesEnabled(bool enabled) override;
  void ApplyUpdateState() override;
  IEngineScene* GetScene() override;
  void MoveViewCamera(int view, float distance) override;
  void RotateViewPitch(int view, float degrees, float a, float b) override;
  void RotateViewYaw(int view, float degrees) override;
  CPooledList* GetSelection() override;
  void GetWorldExtents(Vector3* minimum, Vector3* maximum) override;
  bool IsPortal(IEngineObject* object) override;
  void GetGroupMembers(IEngineObject* group, CPooledList* members) override;
  const char* GetLevelDirectory() override;
  void GetAllObjects(CPooledList* objects, int flag) override;
  CPooledList* GetAffectedObjects() override;
  // The object's parent when that is a group.
  IEngineObject* GetObjectGroup(IEngineObject* object) override;
  const Matrix4& GetViewMatrix(int view) override;
  bool IsHitTransparent(RayQuery* query) override;
  void DrawDebugLine(const Vector3& from, const Vector3& to, const float rgba[4]) override;
  bool ReloadTexture(const char* path) override;
  // IEngineScene
  Vector3* PickPoint(Vector3* out, IEngineCamera* camera, int x, int y, int width, int height) override;
  void GetPickRay(IEngineCamera* camera, int x, int y, int width, int height, Vector3* origin,
                  Vector3* direction) override;
  bool SetTextureFromMemory(const char* name, int width, int height, int bitsPerPixel,
                            const void* pixels) override;
  void AddObject(IEngineObject* object) override;
  void AddObject(const char* name, IEngineObject* object, int reserved) override;
  IEngineObject* CreateHelperObject(const char* mesh, const Matrix4& world) override;
  void ReleaseObject(IEngineObject* object) override;
  IEngineCameraManager* GetCameras() override;
  bool IsObjectSelected(IEngineObject* object) override;
  IEngineLevel* GetLevel() override;
  bool FilterListName(const char* className) override;
  const char* FindEnum(const char* type, int value) override;
  int RegisterDebugChannel(const DebugChannelDesc& channel) override;
  bool IsDebugChannelEnabled(int channel) override;
  CLightmapMgr* GetLightmapManager() override;
  void TerrainReplaced() override;
  unsigned CreateTexture(const CRawImage* image, const char* name) override;
  unsigned CreateTextureFromImage(const CRawImage* image, const char* name) override;
  void ReleaseTexture(unsigned texture) override;
  void RefreshTextures() override;
  void MakeTextureMatrix(Matrix4* matrix, int width, float sizeX, int reserved) override;
  bool SaveImage(const char* path, const CRawImage* image, const CImagePalette* palette) override;
  IEngineTreeManager* GetTreeManager() override;  // also IEngineLevel's
  IEngineGrassManager* GetGrassManager() override;
  // IEngineLevel
  IEngineTerrain* GetTerrain() override;
  IEngineObject* FindObjectById(int id) override;
  bool TraceSegment(const Vector3& from, const Vector3& to, LightTraceRecord* record) override;
  bool TraceSegmentObjects(const Vector3& from, const Vector3& to, LightTraceRecord* record) override;
  void AddToGrid(IEngineObject* object) override;
  void RemoveFromGrid(IEngineObject* object) override;
  bool IsInGrid(IEngineObject* object) override;
  SLevelEnvironment* GetEnvironment() override;
  const char* GetName() override;
  const char* GetFileName() override;
  IEngineFilmTable* GetFilmTable() override;
  // IEngineCameraManager
  IEngineCamera* GetViewCamera(int view) override;

  // Test side (not recorded).
  SceneObject* AddSceneObject(const std::string& name, const std::string& className, unsigned kind,
                              SceneObject* parent = nullptr);
  SceneObject* Find(int id) const;
  SceneObject* Owned(IEngineObject* object) const;  // null for a foreign pointer
  // Children of `parent` (null: the roots) in creation order.
  std::vector<SceneObject*> Children(const SceneObject* parent) const;
  // Destroying an object first lets every loaded plug-in drop its data.
  void RemoveObject(SceneObject* object);
  void Clear();
  // Depth first, children in creation order; hidden ones only with `all`.
  void CollectObjects(CPooledList* objects, bool all) const;
  // A terrain of nx x nz cells, heights `height`; replaces the old one.
  Terrain* CreateTerrain(unsigned nx, unsigned nz, float sizeX, float maxHeight, float sizeZ, float height = 0);
  Terrain* terrain() { return m_terrain.get(); }
  // The terrain point under pixel (x, y) of the view; false on a miss.
  bool PickTerrain(int view, int x, int y, Vector3* out);
  const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return m_objects; }
  std::vector<SceneObject*> Selection() const;
  void Select(SceneObject* object, bool on);
  // Cameras of views 0 .. count-1; other views have none.
  void SetViewCount(int count);
  ViewCamera* Camera(int view) {
    return view >= 0 && view < static_cast<int>(m_cameras.size()) ? m_cameras[view].get() : nullptr;
  }
  ViewCamera* OwnedCamera(IEngineCamera* camera) const;  // null for a foreign pointer
  std::vector<DebugChannel> debugChannels;
  std::map<std::pair<std::string, int>, std::string> enums;
  std::function<bool(const char* className)> filterListName;  // unset: every name passes
  std::string levelDirectory = "./";  // must end in '/'
  std::optional<SLevelEnvironment> levelEnvironment;  // GetEnvironment: null while unset
  bool hasLevel = true;  // false: GetLevel answers null
  int gridAdds = 0;
  int gridRemoves = 0;
  bool updatesEnabled = true;
  int updateStateApplies = 0;  // ApplyUpdateState calls
  bool appliedUpdatesEnabled = true;  // the state ApplyUpdateState took last
  std::vector<std::string> textures;
  int nextId = 1;
  bool hitTransparent = false;  // IsHitTransparent's answer
  // The objects of the last object event (GetAffectedObjects; made on
  // first use, so that the host holds no list before).
  std::unique_ptr<CPooledList> affected;
  FrameRecord frame;  // the frame being drawn
  // Engine textures by handle (1, 2, ...).
  std::map<unsigned, HostTexture> liveTextures;
  bool IsTexture(unsigned texture) const;
  int failTextureCreates = 0;         // the next creations answer 0
  std::set<std::string> textureFiles;  // names ReloadTexture knows besides the textures
  int textureRefreshes = 0;

  // The level's content models. The getters answer null for a model
  // switched off here; CreateTerrain rebuilds the grids over the terrain.
  TreeManager& trees() { return *m_trees; }
  GrassManager& grass() { return *m_grass; }
  FilmTable& films() { return *m_films; }
  bool hasTreeManager = true;
  bool hasGrassManager = true;
  bool hasFilmTable = true;
  int treeCellsX = 16, treeCellsZ = 16;  // the tree grid of the next CreateTerrain
  int grassCellsPerSide = 16;

  // The level geometry the tracer sees besides the terrain (world space).
  // Replacing triangles in place needs levelTree.Invalidate().
  std::vector<TraceTriangle> levelTriangles;
  TriangleBvh levelTree;
  int traceCalls = 0;        // TraceSegment
  int traceObjectCalls = 0;  // TraceSegmentObjects
  // SetTextureFromMemory's pixels by texture name.
  std::map<std::string, std::vector<uint8_t>> texturePixels;
  // The lightmap manager (made by GetLightmapManager; null before).
  CLightmapMgr* lightmapManager() { return m_lightmaps.get(); }

 private:
  EditorHost& m_host;
  std::vector<std::unique_ptr<SceneObject>> m_objects;
  std::vector<std::unique_ptr<ViewCamera>> m_cameras;
  std::unique_ptr<CPooledList> m_selectionList;  // rebuilt by GetSelection
  std::unique_ptr<Terrain> m_terrain;
  // A segment the level tree was found not to meet (at that generation of
  // the tree; 0: none).
  struct ClearSegment {
    Vector3 from, to;
    uint64_t generation;
    bool Is(const Vector3& a, const Vector3& b, uint64_t now) const {
      return generation == now && std::memcmp(&a, &from, sizeof a) == 0 && std::memcmp(&b, &to, sizeof b) == 0;
    }
  } m_clearBack{{0, 0, 0}, {0, 0, 0}, 0};
  unsigned m_nextTexture = 1;
  std::string m_levelName;  // GetName's answer
  unsigned MakeTexture(const char* op, const CRawImage* image, const char* name);
  std::unique_ptr<TreeManager> m_trees;
  std::unique_ptr<GrassManager> m_grass;
  std::unique_ptr<FilmTable> m_films;
  std::unique_ptr<CLightmapMgr> m_lightmaps;
};

// The editor data folder the project ships (DefaultKeysParams.fkd, the
// brush bitmaps), with a trailing '/'.
std::string ShippedEditorData();

class EditorHost : public IEditorApp {
 public:
  EditorHost();
  ~EditorHost();
  EditorHost(const EditorHost&) = delete;
  EditorHost& operator=(const EditorHost&) = delete;

  // --- Plug-ins and their life cycle -----------------------------------
  // dlopen (RTLD_NOW | RTLD_LOCAL), InitializeMe with the next index. On an
  // error the object is closed and `error` tells why.
  LoadResult Load(const std::string& path, std::string* error = nullptr);
  // A plug-in object of this program (its InitializeMe already ran with
  // `index`), driven like a loaded one; Unload only forgets it.
  LoadedPlugin* AddInProcess(IPlugin* plugin, const std::string& name, unsigned index);
  // Shortcuts and Initialize for every loaded plug-in, in the order chosen
  // by initializeBeforeShortcuts.
  void StartAll();
  // Shutdown, then the host's shut-down event, for every plug-in.
  void ShutdownAll();
  bool eventBeforeShutdown = false;  // the host's shut-down event first
  // Forgets the plug-in's modes, actions and shortcuts and closes its module.
  void Unload(LoadedPlugin* plugin);
  void UnloadAll();
  std::vector<LoadedPlugin*> Plugins();
  LoadedPlugin* FindPlugin(const std::string& name);
  bool initializeBeforeShortcuts = false;
  // The index the next loaded plug-in receives (then counting on).
  void SetNextIndex(unsigned index) { m_nextIndex = index; }
  // The host's own module handle (its resources answer last).
  HINSTANCE ModuleHandle() const { return m_instance; }

  // Runs `body` on behalf of `plugin` (calls it makes into the host are
  // attributed to it); an exception escaping it becomes a recorded failure.
  void Call(LoadedPlugin* plugin, const char* slot, const std::function<void()>& body);
  // Host-raised event: reaches every plug-in.
  void RaiseEvent(int code, void* param);

  // --- Level files ------------------------------------------------------
  // Clears the scene, adds the level object "Level", calls every plug-in's
  // OnNew and raises event 6 with the level object.
  SceneObject* NewLevel();
  // Objects of the two light classes have no record of their own (they are
  // saved inside the level object's chunks), nor have helper objects.
  bool SaveLevel(const char* path);
  // Objects read before an error stay in the scene; false on an error.
  // After the load: event 21, then event 6, then event 22, each with a null
  // parameter.
  bool LoadLevel(const char* path);
  // --- Settings ---------------------------------------------------------
  // A header comment, then every plug-in's SaveOptions in load order.
  bool SaveSettings(const std::string& path);
  // Hands the first keyword to every plug-in's LoadOptions; a text that
  // does not parse is a failure and nobody is called.
  bool LoadSettings(const std::string& path);

  // Every loaded plug-in's DeleteObjectParams for the object.
  void DropPluginData(SceneObject* object);

  // --- Records ----------------------------------------------------------
  void Record(std::string op, std::string args = std::string());
  void Fail(const std::string& what);
  // The calls in order: of each operation the first kCallsKeptPerOp, so
  // that a long session (a bake's millions of traces) keeps a bounded
  // record; callCounts counts them all.
  std::vector<HostCall> calls;
  static constexpr uint64_t kCallsKeptPerOp = 10000;
  std::map<std::string, uint64_t> callCounts;  // calls by operation, kept or not
  // Calls of `op` counted but not kept in `calls`.
  uint64_t CallsNotKept(const std::string& op) const;
  bool recording = true;  // off: calls are neither kept nor counted (failures always are)
  std::vector<std::string> failures;  // exceptions caught, misuse, load errors
  std::vector<std::string> Ops() const;
  void ClearRecords();

  // --- Scriptable editor state -----------------------------------------
  Scene& scene() { return m_scene; }
  ModeManager& modes() { return m_modes; }
  CClassRegistry& classRegistry() { return m_classes; }
  std::list<SObjectTemplate>& objectTemplates() { return m_templates; }
  const std::vector<RegisteredShortcut>& Shortcuts() const { return m_shortcuts; }
  const std::vector<IPlugin*>& Registry1() const { return m_registry1; }
  const std::vector<IPlugin*>& Registry2() const { return m_registry2; }
  IEditorAction* FindAction(const std::string& name) const;
  size_t ActionCount() const { return m_actions.size(); }
  // The names the editor's action list shows: actions with flag 2 or 4, in
  // registration order.
  std::vector<std::string> ActionList() const;
  struct PropertyTab {
    CWnd* window;
    std::string title;
    HWND handle = nullptr;  // the window's, to hide it even after its object went
  };
  std::vector<PropertyTab> propertyTabs;
  // The panel of a new selection, as the editor shows it: the tabs shown so
  // far hidden and forgotten, then every plug-in's AddPropertyTabs; the
  // titles of the tabs added.
  std::vector<std::string> ShowPropertyTabs();
  // The editor commits the panel: every plug-in's UpdatePropertyTabs.
  void CommitPropertyTabs();
  // Sees every RunEditorAction call (name, objects, record) before the action runs.
  std::function<void(const char* name, CPooledList* objects, void* parameters)> actionWatcher;
  // The window the property tabs live in (made on first use).
  CWnd* PropertyPanel();
  std::string dataPath = "./";  // GetDataPath adds a missing '/'
  // The directory of the editor's own data (GetEditorDataPath): by default
  // the small folder the project ships (ShippedEditorData).
  std::string editorDataPath = ShippedEditorData();
  // The program folder: what GetModuleFileNameA(null) answers the program
  // in, the base of the file dialogs' relative answers and the current
  // folder, as an installed editor runs from its own folder. The current
  // folder when the host is made; the host's end gives the old one back.
  const std::string& ProgramFolder() const { return m_programFolder; }
  // `folder` (relative: to the current folder) becomes the program folder
  // and the current folder. False, nothing changed, when it is no folder.
  bool SetProgramFolder(const std::string& folder);
  // The file system's sources become the program folder, where relative
  // names resolve, then the editor's data folder behind it.
  void MountFolders();
  // Registers the editor's classes the plug-ins need besides the host's own
  // (the film plug-in's light helpers, virtual objects and camera helpers),
  // as the editor's class list holds them. The runner calls it.
  void RegisterEditorClasses();
  // A file name joined to the data path (absolute names stay).
  std::string DataFile(const std::string& name) const;
  // The tracer's triangles of the object's loaded model (ModelTriangles),
  // read from its file under the data path (DataFile, where the lightmap
  // bake reads it). A file that is not there gives none; false with
  // `error`, and none, for one that does not decode or lacks a node.
  bool PlaceModelTriangles(SceneObject& object, std::string* error);
  bool keyRotation = false;
  bool yawNeg = false, yawPos = false, pitchNeg = false, pitchPos = false;
  std::function<bool(int view, unsigned word)> filterViewKey;  // unset: never consumes
  std::vector<std::pair<bool, std::string>> inputAnswers;      // InputString answers, in order
  int redraws = 0;
  int longOperationDepth = 0;
  // GetObjectClassDefaults answers by class name.
  std::map<std::string, SObjectClassDefaults> classDefaults;

  // --- IEditorApp ---------------------------------------------------------
  bool RegisterEditorAction(IEditorAction* action) override;
  // Process(objects, parameters); the action's result stays in
  // lastActionResult (0 when no action of that name ran).
  bool RunEditorAction(const char* name, CPooledList* objects, void* parameters) override;
  int lastActionResult = 0;
  void DollyView(int view, float distance) override;
  void PanCamera(IEngineCamera* camera, int x, int y) override;
  void SetViewFlag(int view, bool on) override;
  bool IsKeyRotationEnabled() override;
  bool IsYawNegKeyDown() override;
  bool IsYawPosKeyDown() override;
  bool IsPitchNegKeyDown() override;
  bool IsPitchPosKeyDown() override;
  void RestoreSelection(CPooledList* objects) override;
  void SelectObjectList(CPooledList* objects) override;
  void GetAllObjects(CPooledList* objects, int flag) override;
  void AddPropertyTab(CWnd* tab, const char* title) override;
  const SObjectClassDefaults* GetObjectClassDefaults(IEngineObject* object) override;
  IEngineObject* FindObjectById(int id) override;
  void DeleteObjects(CPooledList* objects) override;
  bool InputString(const char* title, const char* prompt, std::string* text) override;
  void RedrawViews() override;
  void UpdateAll() override;
  void UpdateViewCamera(int view) override;
  bool FilterViewKey(int view, unsigned ownerId) override;
  IEditorModeManager* GetModeManager() override;
  bool IsPluginLoaded(const char* name) override;
  void BroadcastEvent(int code, unsigned sender, void* param) override;
  int SendPluginRequest(const char* plugin, int code, unsigned sender, void* in, void* out) override;
  const char* GetDataPath() override;
  void RegisterPlugin(IPlugin* plugin) override;
  void UnregisterPlugin(IPlugin* plugin) override;
  void RegisterPlugin2(IPlugin* plugin) override;
  void UnregisterPlugin2(IPlugin* plugin) override;
  CClassRegistry* GetClassRegistry() override;
  const std::list<SObjectTemplate>& GetObjectTemplates() override;
  void RegisterShortcuts(const std::list<ShortcutDesc>& shortcuts) override;
  void BeginLongOperation() override;
  void EndLongOperation() override;

  // --- IEditorApp: views, selection, answers, timers -----------------------
  int GetActiveView() override;
  void SetActiveView(int view) override;
  CWnd* GetViewWnd(int view) override;
  bool GetViewRect(int view, RECT* rect) override;
  void RefreshView(int view) override;
  bool LockView(int view, unsigned ownerId) override;
  void UnlockView(int view, unsigned ownerId) override;
  bool PickTerrainPoint(int view, const CPoint* point, unsigned flags, Vector3* out) override;
  int RayCast(const Vector3& from, Vector3* to, RayHit* hit) override;
  bool RayIntersects(const Vector3& from, const Vector3& to, RayQuery* query) override;
  void PrepareRayTests(CPooledList* objects) override;
  void FinishRayTests() override;
  void ClearSelection() override;
  void SelectObject(IEngineObject* object, int a, int b) override;
  void AddToSelection(IEngineObject* object, int a, int b) override;
  void DeselectObject(IEngineObject* object, int a, int b) override;
  void HideObjects(CPooledList* objects, bool hide) override;
  void RefreshObjectList() override;
  void RefreshObjectPanel() override;
  bool CreatePluginToolBar(CToolBar* bar, unsigned resourceId) override;
  bool ShowPluginView(const CRuntimeClass* viewClass) override;
  void HidePluginView() override;
  void SetModeText(const char* text) override;
  bool InputNumber(float* value, const char* title, const char* label) override;
  const char* ChooseMeshElement(IEngineObject* object, const char* current) override;
  const char* ChooseAnimation(IEngineObject* object, const char* current) override;
  const char* ChooseFxName(int fxType, const char* current) override;
  bool CheckFile(const char* name) override;
  const char* GetCheckFileMessage() override;
  int StartTimer(unsigned milliseconds, EditorTimerCallback callback, void* user) override;
  void StopTimer(int id) override;
  void TerrainStrokeDone() override;
  void TerrainReplaced() override;
  ITerrainOverlay* GetTerrainOverlay() override;
  IImageManager* GetImageManager() override;
  const char* GetEditorDataPath(const char* file) override;
  void AdjustPathText(char text[260]) override;

  // --- Test side: views, answers, timers, frames ------------------------
  int activeView = 0;
  std::string modeText;
  std::string mainTitle;      // the main window's title
  std::string levelFileName;  // the level's file name
  // Counters of the refresh calls.
  int updates = 0, viewRefreshes = 0, objectListRefreshes = 0, objectPanelRefreshes = 0;
  int strokesDone = 0, terrainReplacements = 0;
  // Scripted answers, used in order; an empty queue answers "cancel".
  std::deque<std::optional<float>> numberAnswers;
  std::deque<std::optional<std::string>> chooseAnswers;  // the three Choose calls
  std::set<std::string> filesNeedingConsent;              // CheckFile true
  std::string checkFileMessage = "The file is locked by another user.";
  int failTimerStarts = 0;  // the next StartTimer calls answer -1
  bool rayTestsPrepared = false;  // inside PrepareRayTests/FinishRayTests
  // Runs the due timers while virtual time moves on by `ms`, in due-time
  // order, ties by id.
  void AdvanceTime(int64_t ms);
  const std::vector<HostTimer>& Timers() const { return m_timers; }
  // Every plug-in's Render and the active mode's Draw; the frame's record.
  FrameRecord RunFrame();
  // The user's selection: exactly these objects, then event 2.
  void UserSelect(const std::vector<SceneObject*>& objects);
  // After the user moved these objects (the test moves them first): the
  // affected list and event 14.
  void UserMove(const std::vector<SceneObject*>& objects);
  // Objects the user added: the affected list and event 3.
  void UserAdd(const std::vector<SceneObject*>& objects);
  // The user's drag of one object to `transform` (its own, relative to a
  // parent): the object becomes the selection (event 2 unless it is that
  // already), takes the transform, its model's entities and triangles
  // follow, then UserMove.
  void UserDrag(SceneObject* object, const float transform[16]);

  // --- Stand-ins for the outside plug-ins ----------------------------------
  bool controlLoaded = true;
  int failControlCreates = 0;  // the next request-2 creations answer null
  // Request 20 and codes other than 2 are recorded, then handed here.
  std::function<void(int code, void* in, void* out)> controlReaction;
  // "Environment": the height-map name relative to the data path; off
  // (not loaded) while unset.
  std::optional<std::string> environmentName;
  // The lightmap plug-in's stand-in (used while no "Raylet" is loaded).
  bool rayletStandIn = true;
  int rayletCastShadows = 1;

  // The main frame (AfxGetMainWnd; made on first use and by StartAll),
  // whose title is mainTitle.
  CWnd* MainFrame();
  void SetMainTitle(const std::string& title);
  std::vector<CToolBar*> toolBars;  // made by CreatePluginToolBar, owned by the plug-ins
  // The panel's form view, or null.
  CFormView* PluginView() const { return m_pluginView; }
  // Control `id` of the panel, or of the first visible dialog holding it.
  CWnd* FindControl(bool panel, int id);

  // Images, textures and the terrain overlay.
  bool imageManagerOn = true;  // GetImageManager answers null when off
  ImageManager& images() { return m_images; }
  bool overlayOn = true;  // GetTerrainOverlay answers null when off
  TerrainOverlay& overlay() { return m_overlay; }
  // The height-map name "Environment" gives (code 16); false when nobody answers.
  bool HeightMapName(std::string* name);

  // The plug-in on whose behalf the host is running code, or null.
  const LoadedPlugin* Caller() const { return m_caller; }

 private:
  struct OwnedAction {
    std::unique_ptr<IEditorAction> action;
    const LoadedPlugin* owner;
  };
  IEngineObject* CreateObjectForControl(const CreateObjectRequest& request);
  // Sets the affected list and raises the event.
  void RaiseObjectEvent(int code, const std::vector<SceneObject*>& objects);
  // The scene objects of a list; foreign values are recorded failures.
  std::vector<SceneObject*> ListedObjects(CPooledList* objects, const char* op);
  void SelectExactly(const std::vector<SceneObject*>& objects);
  void Unregister(std::vector<IPlugin*>& registry, IPlugin* plugin, const char* op);
  bool HasOwnRecord(SceneObject& object);
  bool LoadObjectChunk(fs::file& file, int end, std::map<int, int>& parentOf, std::string* error);
  // Hands a chunk to the first plug-in that claims it.
  void LoadPluginChunk(SceneObject* object, fs::file& file, uint16_t id, int size);
  // The films, then the plug-ins' chunks of the film table.
  bool LoadFilmTableChunk(fs::file& file, int end, std::string* error);
  // Sets the loaded objects' parents; a cycle drops the object that would
  // close it and every later one, and sets `error`.
  void LinkParents(const std::map<int, int>& parentOf, std::string* error);

  HINSTANCE m_instance = nullptr;
  ImageManager m_images{*this};
  TerrainOverlay m_overlay{*this};
  Scene m_scene;
  static constexpr unsigned kPluginViewId = 0xE900;
  std::unique_ptr<CWnd> m_frame;
  CFormView* m_pluginView = nullptr;
  void DestroyPluginView();
  std::string m_programFolder;
  std::string m_outerProgramFolder;  // the process's program folder before the host
  std::string m_dataPathText;      // GetDataPath's answer
  std::string m_editorDataPathText;  // GetEditorDataPath's answer
  ModeManager m_modes;
  CClassRegistry m_classes;
  std::list<SObjectTemplate> m_templates;
  std::vector<std::unique_ptr<LoadedPlugin>> m_plugins;
  unsigned m_nextIndex = 0;
  const LoadedPlugin* m_caller = nullptr;
  std::vector<OwnedAction> m_actions;
  int m_nextActionId = 1;
  std::vector<RegisteredShortcut> m_shortcuts;
  std::vector<IPlugin*> m_registry1;
  std::vector<IPlugin*> m_registry2;
  std::unique_ptr<CWnd> m_panel;
  std::unique_ptr<CWnd> m_viewWnds[4];
  std::vector<HostTimer> m_timers;
  int m_nextTimerId = 1;
  int64_t m_timeNs = 0;  // virtual time the timers run on
  std::string m_chosen;  // the last Choose answer
  int m_deletionDepth = 0;
  int m_controlCount = 0;
  std::vector<std::vector<SceneObject*>> m_pendingDeletions;
  void RunDeletion(std::vector<SceneObject*> doomed);
  bool AnswerStandIn(const char* name, int code, void* in, void* out, int* result);
};

// Formats arguments for the call records: "a,b,c".
std::string Args(std::initializer_list<std::string> parts);
std::string Hex(unsigned value);
std::string Num(double value);

}  // namespace editorhost
