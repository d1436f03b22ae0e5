// The engine's tree and grass managers as the vegetation plug-in sees them:
// records it reads and writes directly, and the operations it calls.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/host_types.h"
#include "shared/math/matrix4.h"
#include "shared/math/minmax_box.h"

// The model of a tree type: its bounding box in model space.
struct EngineTreeModel {
  MinMaxBox box;
};

struct EngineTreeType {
  uint8_t inUse;
  EngineTreeModel* model;
  uint32_t flags;  // bit 0 no collision, bit 1 not listed
  float sizeBase;
  float sizeTop;
  float distance;
  float scaleMin;
  float scaleMax;
  int priority;
  float maxSlope;  // degrees
  float altitudeMax;
  float altitudeMin;
  int randFactor;
  char* meshName;  // heap copies: _strdup / free
  char* typeName;
  float visibilityRange;
  float blendRange;
};

struct EngineTreeInstance {
  Matrix4 transform;  // translation row 3 is the position
  uint8_t flags;      // 8 while being sampled
  uint8_t type;
  uint8_t lighting;  // 255 fully lit
};

struct EngineTreeNode {
  EngineTreeNode* next;
  EngineTreeInstance inst;
};

struct EngineTreeCell {
  EngineTreeNode* first;
  int count;
};

// Cell (x, z) is cells[x + z * countX].
struct EngineTreeGrid {
  EngineTreeCell* cells;
  int countX;
  int countZ;
  float originX;
  float originZ;
  float cellSizeX;
  float cellSizeZ;
  float invCellSizeX;
  float invCellSizeZ;
};

class IEngineTreeManager {
 public:
  EngineTreeType types[256];
  int typesInUse;
  EngineTreeGrid grid;
  float lodFactor;
  uint8_t sortTrees;

  // Null unless the type is in use and x, z lie strictly inside the grid.
  virtual EngineTreeInstance* AddTree(int type, const Matrix4* transform, int collision) = 0;  // 3
  virtual void RemoveTree(EngineTreeInstance* instance) = 0;                                  // 4
  // The type whose mesh file name matches (case-insensitively), made when
  // asked; 255 when none.
  virtual int FindTreeType(const char* mesh, bool create) = 0;  // 6
  virtual void RemoveTreeType(int type) = 0;                    // 7
  // The nearest instance whose box the segment hits, or null.
  virtual EngineTreeInstance* PickTree(const Vector3& from, const Vector3& to, int reserved) = 0;  // 8
  virtual int CountInstances(int type) = 0;                                                      // 9
  virtual void FitToTerrain(IEngineTerrain* terrain) = 0;                                        // 11

 protected:
  ~IEngineTreeManager() = default;
};

// x and z count decode steps (cell size / 65535) from the cell origin.
struct EngineGrassPatch {
  uint16_t x;
  uint16_t z;
  uint8_t scale;
  uint8_t lighting;
  uint8_t type;
};

// The patches of one type in one cell. `generation` changes whenever the
// array's patches move.
struct EngineGrassPatchArray {
  EngineGrassPatch* patches;
  int count;
  unsigned generation;
};

struct EngineGrassCell {
  float originX;
  float originZ;
  EngineGrassPatchArray* perType;  // one per grass type
};

struct EngineGrassSize {
  float w;
  float h;
};

struct EngineGrassType {
  float texLeft;
  float texTop;
  float texRight;
  float texBottom;
  EngineGrassSize sizeByScale[256];
  float lvertSpeed[2];
  float rvertSpeed[2];
  float lvertAmp[2];
  float rvertAmp[2];
  float visibilityRange;
  char material[260];
  char* typeName;  // heap copy: _strdup / free
  float width;
  float height;
  float scaleMin;
  float scaleMax;
  int priority;
  float maxSlope;
  float altitudeMin;
  float altitudeMax;
  float sizeBase;
  float distance;
  int randFactor;
};

// A patch found by a query: the patch, its position and the generation of
// its array when found.
struct GrassPatchRef {
  EngineGrassPatch* patch;
  Vector3 position;
  unsigned generation;
};

// Two texture coordinates of a grass type.
struct GrassTexPoint {
  float u;
  float v;
};

class IEngineGrassManager {
 public:
  EngineGrassCell* cells;  // side x side, cell x + z * side
  int side;
  int firstCellInUse;
  float cellSize;
  float field56;
  uint8_t sortGrass;
  EngineGrassType* types;
  int typeCount;
  // Written by the plug-in; the engine does not read them.
  float decodeOriginX;
  float decodeOriginZ;
  float field2228;
  float decodeStep;

  virtual void FitToTerrain(IEngineTerrain* terrain) = 0;  // 14
  virtual int CountPatches(int type) = 0;                  // 18, 255 = all
  virtual void SetTypeSize(int type, float width, float height, float scaleMin, float scaleMax) = 0;  // 19
  virtual void SetTypeVisibility(int type, float range) = 0;                                          // 20
  virtual void SetTypeMaterial(int type, const char* material) = 0;                                   // 21
  // 22: the first type with that material and those coordinates; 255 none.
  virtual int FindGrassType(const char* material, const GrassTexPoint& leftTop,
                            const GrassTexPoint& rightBottom) = 0;
  virtual int AddGrassType() = 0;            // 23, 255 when full
  virtual void RemoveGrassType(int type) = 0;  // 24, the last type moves into it
  virtual void AddPatch(int type, const Vector3* position, int scale) = 0;  // 25
  virtual void RemovePatches(std::vector<GrassPatchRef>* patches) = 0;     // 26
  // 29: appends the patches inside the x/z box.
  virtual void QueryPatches(std::vector<GrassPatchRef>* out, const Vector3& centre, const Vector3& halfSize) = 0;

 protected:
  ~IEngineGrassManager() = default;
};
