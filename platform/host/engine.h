// The editor's engine as a plug-in sees it: the core, the scene, the level
// with its terrain, the cameras and the scene objects. Slot numbers give the
// order of the engine's tables; the operations are called by name only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/host_types.h"
#include "shared/math/minmax_box.h"

class CRawImage;
class CImagePalette;
class CLightmapMgr;

// An element of an object's mesh: its name, its type (1: a bone of the
// skeleton) and the element it hangs from (null for a root).
struct EngineMeshElement {
  std::string name;
  int type = 0;
  const EngineMeshElement* parent = nullptr;
};

// The material of a surface a traced ray hit, as far as shadows need it.
struct STraceMaterial {
  int alphaTest = 0;
  int alphaRef = 0;
  // 1 less, 2 equal, 3 less or equal, 4 greater, 5 not equal, 6 greater or
  // equal; 7 and above always pass, 0 never.
  int alphaFunc = 0;
  int alphaBlend = 0;
};

// The surface a traced ray hit: its material and the path of its texture
// image. The host owns the record; its address identifies the surface.
struct STraceSurface {
  STraceMaterial material;
  std::string textureName;
};

// A segment traced through the level. In: `flags` (4: fill `surface`,
// 8: fill `uv`) and an object the trace passes through. Out: the nearest
// hit's position, its object (null for level geometry and the terrain),
// surface and texture coordinates.
struct LightTraceRecord {
  enum : int { kWantSurface = 4, kWantCoordinates = 8 };
  int flags = 0;
  IEngineObject* ignore = nullptr;
  float position[3] = {0, 0, 0};
  IEngineObject* object = nullptr;
  const STraceSurface* surface = nullptr;
  float uv[2] = {0, 0};
};

// A triangle the tracer sees, in world space, with the texture coordinates
// of its corners and its surface (may be null).
struct TraceTriangle {
  float corner[3][3];
  float uv[3][2];
  const STraceSurface* surface;
};

class IEngineCore {
 public:
  virtual bool GetUpdatesEnabled() = 0;                                         // 4
  virtual void SetUpdatesEnabled(bool enabled) = 0;                             // 5
  // Makes the engine act on the enabled state set last.
  virtual void ApplyUpdateState() = 0;
  virtual IEngineScene* GetScene() = 0;                                         // 37
  virtual void MoveViewCamera(int view, float distance) = 0;                    // 45
  virtual void RotateViewPitch(int view, float degrees, float a, float b) = 0;  // 46
  virtual void RotateViewYaw(int view, float degrees) = 0;                      // 47
  virtual CPooledList* GetSelection() = 0;                                      // 60
  virtual void GetWorldExtents(Vector3* minimum, Vector3* maximum) = 0;         // 64
  virtual bool IsPortal(IEngineObject* object) = 0;                             // 73
  // 75: the members of a group.
  virtual void GetGroupMembers(IEngineObject* group, CPooledList* members) = 0;
  // 82: the directory of the level being edited.
  virtual const char* GetLevelDirectory() = 0;
  // Every scene object, depth first; `flag` 1 includes hidden objects.
  virtual void GetAllObjects(CPooledList* objects, int flag) = 0;
  // The objects of the event being raised (events 3, 10 and 14).
  virtual CPooledList* GetAffectedObjects() = 0;
  // The group (kind 0x4003) holding the object, or null.
  virtual IEngineObject* GetObjectGroup(IEngineObject* object) = 0;
  // The camera's view matrix (the inverse of its world matrix).
  virtual const Matrix4& GetViewMatrix(int view) = 0;
  // True when the hit of the last ray test lies on a transparent texel.
  virtual bool IsHitTransparent(RayQuery* query) = 0;
  // A line of the frame being drawn; colour as four floats R, G, B, A.
  virtual void DrawDebugLine(const Vector3& from, const Vector3& to, const float rgba[4]) = 0;
  // Reloads the texture of a file; false when the engine knows no such name.
  virtual bool ReloadTexture(const char* path) = 0;

 protected:
  ~IEngineCore() = default;
};

class IEngineScene {
 public:
  // The terrain point under pixel (x, y) of a width x height view seen by
  // the camera, or (0, 0, 0) on a miss; returns `out`.
  virtual Vector3* PickPoint(Vector3* out, IEngineCamera* camera, int x, int y, int width, int height) = 0;
  // The ray through that pixel: origin and unit direction.
  virtual void GetPickRay(IEngineCamera* camera, int x, int y, int width, int height, Vector3* origin,
                          Vector3* direction) = 0;
  // 12: hands the engine a texture by name.
  virtual bool SetTextureFromMemory(const char* name, int width, int height, int bitsPerPixel,
                                    const void* pixels) = 0;
  virtual void AddObject(IEngineObject* object) = 0;  // 22
  // 22 with a name: the object is named, made unique with "_2", "_3", ...
  virtual void AddObject(const char* name, IEngineObject* object, int reserved) = 0;
  // 26: a helper object showing `mesh` at `world`.
  virtual IEngineObject* CreateHelperObject(const char* mesh, const Matrix4& world) = 0;
  virtual void ReleaseObject(IEngineObject* object) = 0;     // 30
  virtual IEngineCameraManager* GetCameras() = 0;            // 35
  virtual bool IsObjectSelected(IEngineObject* object) = 0;  // 39
  virtual IEngineLevel* GetLevel() = 0;                      // 53
  // 85: false when the class name is kept out of selection lists.
  virtual bool FilterListName(const char* className) = 0;
  // 89: the name of `value` in the engine enumeration `type`, or null.
  virtual const char* FindEnum(const char* type, int value) = 0;
  virtual int RegisterDebugChannel(const DebugChannelDesc& channel) = 0;  // 97, a handle
  virtual bool IsDebugChannelEnabled(int channel) = 0;                    // 98
  // 102: the engine's lightmap manager.
  virtual CLightmapMgr* GetLightmapManager() = 0;
  // Reloads the level's terrain from the height-map file "Environment" names.
  virtual void TerrainReplaced() = 0;
  // A texture made from a copy of the image: its handle, 0 on failure.
  virtual unsigned CreateTexture(const CRawImage* image, const char* name) = 0;
  virtual unsigned CreateTextureFromImage(const CRawImage* image, const char* name) = 0;
  // 0 is ignored.
  virtual void ReleaseTexture(unsigned texture) = 0;
  virtual void RefreshTextures() = 0;
  // The matrix mapping terrain x, z to a texture spread over `sizeX`.
  virtual void MakeTextureMatrix(Matrix4* matrix, int width, float sizeX, int reserved) = 0;
  // Writes the image as PNG (indexed with a palette); false on failure.
  virtual bool SaveImage(const char* path, const CRawImage* image, const CImagePalette* palette) = 0;
  // The level's vegetation managers; either may be null.
  virtual IEngineTreeManager* GetTreeManager() = 0;
  virtual IEngineGrassManager* GetGrassManager() = 0;

 protected:
  ~IEngineScene() = default;
};

struct FilmCamera;

// The camera of a view; plug-ins hand it back to the editor (PanCamera).
class IEngineCamera {
 public:
  // Takes the film camera's world matrix, field of view and planes; a top
  // view becomes a perspective one.
  virtual void SetState(const FilmCamera& camera) = 0;
  virtual void SetProjection(float fovRadians, float nearPlane, float farPlane, int reserved) = 0;
  // The vertical field of view in radians.
  virtual float GetFieldOfView() = 0;

 protected:
  ~IEngineCamera() = default;
};

class IEngineCameraManager {
 public:
  // The camera of a view, or null.
  virtual IEngineCamera* GetViewCamera(int view) = 0;

 protected:
  ~IEngineCameraManager() = default;
};

class IEngineLevel {
 public:
  virtual IEngineTerrain* GetTerrain() = 0;
  virtual IEngineObject* FindObjectById(int id) = 0;  // 33
  // 52: the nearest hit from `from` to `to` on level geometry and the
  // terrain; false when there is none. Hits nearer the start than 1e-4 do
  // not count; triangles are two-sided.
  virtual bool TraceSegment(const Vector3& from, const Vector3& to, LightTraceRecord* record) = 0;
  // 57: the same against the objects in the grid that cast shadows (flag
  // 0x8), except `record->ignore`.
  virtual bool TraceSegmentObjects(const Vector3& from, const Vector3& to, LightTraceRecord* record) = 0;
  // The level's object grid, which the tracer and the views walk.
  virtual void AddToGrid(IEngineObject* object) = 0;
  virtual void RemoveFromGrid(IEngineObject* object) = 0;
  virtual bool IsInGrid(IEngineObject* object) = 0;
  // The level's environment record, or null.
  virtual SLevelEnvironment* GetEnvironment() = 0;
  // The level's name (its file name without directory and extension) and
  // file name; "" before the level has a file.
  virtual const char* GetName() = 0;
  virtual const char* GetFileName() = 0;
  // The level's vegetation managers and film table; each may be null.
  virtual IEngineTreeManager* GetTreeManager() = 0;
  virtual IEngineGrassManager* GetGrassManager() = 0;
  virtual IEngineFilmTable* GetFilmTable() = 0;

 protected:
  ~IEngineLevel() = default;
};

// The terrain vertices inside a box: the first column and row, the counts,
// and their positions row by row.
struct TerrainVertexGrid {
  int firstColumn = 0;
  int firstRow = 0;
  int columns = 0;
  int rows = 0;
  std::vector<Vector3> positions;
};

class IEngineTerrain {
 public:
  // 17: height and normal at (x, z); false outside the terrain.
  virtual bool GetHeightAndNormal(float x, float z, float* height, Vector3* normal) = 0;
  // 17 again: the height at (x, z), the nearest edge's outside; the normal
  // when asked for.
  virtual float GetHeight(float x, float z, Vector3* normal, int reserved) = 0;
  // The size (x, maximum height, z), each absolute.
  virtual void GetSize(Vector3* size) = 0;
  virtual MinMaxBox GetBox() = 0;
  virtual int GetCellCountX() = 0;
  virtual int GetCellCountZ() = 0;
  // Copies at most `count` heights, rows of constant z one after another.
  virtual void GetHeights(float* out, size_t count) = 0;
  // Takes every height (count must be the vertex count); the box tells
  // what changed.
  virtual bool SetHeights(const float* heights, size_t count, const MinMaxBox* changed) = 0;
  // Heights of block (bx, bz) of 32 x 32 cells: each v is (column, height,
  // row) inside the block, 0 to 32. The terrain copies them.
  virtual void SetBlockVertices(int bx, int bz, const Vector3* vertices, int count) = 0;
  // Every height of a square terrain of n x n vertices.
  virtual bool ReadHeights(float* out, unsigned n) = 0;
  virtual TerrainVertexGrid GetVertexGrid(const MinMaxBox& box) = 0;
  // Writes each position's height back.
  virtual void SetVertexGrid(const TerrainVertexGrid& grid) = 0;
  virtual void UpdateNormals() = 0;
  // Writes a height-map file of width x height heights (null: the terrain's
  // own); a relative name lies under the data path.
  virtual bool WriteHeightMap(const char* name, const float* heights, unsigned width, unsigned height) = 0;
  // Writes the surface as a binary STL file.
  virtual bool ExportSTL(const char* path) = 0;
  // The brush display: material (null: none), mask texture (0: none) and
  // the mask's texture matrix.
  virtual void SetBrushMaterial(const char* material) = 0;
  virtual void SetBrushMaskTexture(unsigned texture) = 0;
  virtual void SetBrushMaskMatrix(const Matrix4& matrix) = 0;
  // Draws the texture over the box's part of the terrain this frame.
  virtual void DrawTexture(const MinMaxBox& box, unsigned texture) = 0;  // 33

 protected:
  ~IEngineTerrain() = default;
};

class IEngineObjectInfo {
 public:
  virtual bool WantsDefaults() = 0;                     // 5
  virtual IEngineObject* GetCopySource() = 0;           // 9
  virtual void SetPluginData(int key, void* data) = 0;  // 12
  virtual void* GetPluginData(int key) = 0;             // 13
  // The editor-information flag word (0x10: a light of a lighting model).
  virtual unsigned GetFlags() = 0;
  virtual void SetFlags(unsigned mask, bool on) = 0;
  // True while the editor hides the object (IEditorApp::HideObjects).
  virtual bool IsHidden() = 0;
  // Operation 2 with its value (kept by the editor).
  virtual void Operation2(int value) = 0;

 protected:
  ~IEngineObjectInfo() = default;
};

class IEngineObject {
 public:
  virtual bool IsKindOf(int kind) = 0;             // 1
  virtual IEngineObjectInfo* GetEditorInfo() = 0;  // 2
  virtual void SaveObject(fs::file* file) = 0;     // 7
  // 11: reads a child object of `kind` from `size` bytes of the file.
  virtual IEngineObject* LoadChildObject(fs::file* file, int kind, int size) = 0;
  virtual void SetFlags(unsigned mask, bool on) = 0;                    // 27
  virtual void Attach(IEngineObject* object, int mode) = 0;             // 33
  virtual void Detach() = 0;                                            // 34
  virtual void SetDirection(const Vector3& direction) = 0;              // 46
  virtual const Matrix4& GetTransform() = 0;                            // 47
  // 47 with a selector: 0 the transform, 1 the world matrix.
  virtual const Matrix4& GetTransform(int which) = 0;
  virtual const Matrix4& GetWorldMatrix() = 0;                          // 48
  virtual void GetPosition(Vector3* position) = 0;                      // 50
  virtual void GetDirection(Vector3* direction) = 0;                    // 52
  virtual void GetBoundingBox(Vector3* minimum, Vector3* maximum) = 0;  // 59
  virtual int GetId() = 0;
  virtual const char* GetName() = 0;
  virtual const char* GetClassName() = 0;
  virtual unsigned GetKindWord() = 0;
  virtual IEngineObject* GetParent() = 0;
  // Children in creation order: the first, then each one's next sibling.
  virtual IEngineObject* GetFirstChild() = 0;
  virtual IEngineObject* GetNextSibling() = 0;
  // The flag word (0x10: in a group, 0x1000: receives shadows).
  virtual unsigned GetFlags() = 0;
  virtual void ClearHostByte() = 0;
  virtual void SetHostByte() = 0;
  // The visible byte: false hides the object as IEditorApp::HideObjects does.
  virtual void SetVisibleByte(bool visible) = 0;
  // The class name the object answers and its save writes.
  virtual void SetClassName(const char* className) = 0;
  virtual bool IsExcluded() = 0;     // the exclusion byte
  virtual bool GetGroupByte() = 0;  // the host-side group byte
  // Helper objects: shown mesh, colour (RGBA) and one draw.
  virtual void SetTransform(const Matrix4& transform) = 0;
  // True when the segment crosses the world box; `to` moves to the crossing
  // nearest it.
  virtual bool IntersectSegment(const Vector3& from, Vector3* to) = 0;
  virtual void SetMesh(const char* path) = 0;
  virtual void SetColour(const float rgba[4]) = 0;
  virtual void Render() = 0;
  virtual void SetPosition(const Vector3& position) = 0;
  // The transform; `reserved` 0.
  virtual void SetMatrix(const Matrix4& matrix, int reserved) = 0;
  // The mesh's file name ("" without a mesh).
  virtual const char* GetMeshName() = 0;
  // The index of the named animation sequence of the mesh, or -1.
  virtual int FindAnimation(const char* name) = 0;
  // The named element of the mesh, or null.
  virtual const EngineMeshElement* FindMeshElement(const char* name) = 0;
  // The path of the object's 3DA model ("" without one).
  virtual const char* GetModelPath() = 0;
  // The model as loaded; null without one.
  virtual const SLoadedModel* GetLoadedModel() = 0;
  // 11 of the lightmap table: reads the object's lightmaps again.
  virtual void ReloadLightmaps(int id, const char* levelDirectory) = 0;

 protected:
  ~IEngineObject() = default;
};
