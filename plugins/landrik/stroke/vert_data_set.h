// The vertices one step of a height function works on, and the record of one
// changed cell.
#pragma once

#include <cfloat>
#include <vector>

#include "shared/math/minmax_box.h"

class IEngineTerrain;

namespace Landrik {

class ILandrikBitmap;

struct SVertData {
  float x, y, z;  // world position, y the height
  int ix, iz;     // grid indices
  float weight;
};

struct SHeightChange {
  int x, z;
  float source;       // height at the stroke's start
  float destination;  // height at its end
};

// Candidates are the grid vertices inside a box; the valid ones hold a
// height of 0 or more in the buffer the set was filled from. Lists keep
// grid order (rows z, then x) in contiguous storage reused between steps.
class CVertDataSet {
 public:
  CVertDataSet() = default;
  virtual ~CVertDataSet() = default;

  // Empties both lists (keeping their storage) and clears the flag.
  void Reset();
  // Clears both lists and lists the box's vertices as candidates.
  bool Initialize(IEngineTerrain* terrain, const MinMaxBox* box);
  // Initialize, then SetData, in one pass over the box.
  bool InitializeFrom(IEngineTerrain* terrain, const MinMaxBox* box, const float* buffer, int sizeX, int sizeZ);
  // Grid vertices inside the box, z outer, with weight 0.
  void FillVertsList(std::vector<SVertData>* list, const MinMaxBox* box);
  // Moves the candidates whose height in `*buffer` is 0 or more into the
  // valid list with that height.
  void SetData(const float* const* buffer, int sizeX, int sizeZ);
  // Weights from the bitmap stretched over the square of side `extent`
  // around `center`, raised by hardness, times power.
  void GetDataFromBitmap(const Vector3* center, float extent, ILandrikBitmap* bitmap, float power,
                         float hardness);
  // The box of the vertices; an empty list gives -1 in all six values.
  static MinMaxBox GetExtentsFromVerts(const std::vector<SVertData>* list);
  // The box before its first vertex, and one vertex more.
  static MinMaxBox EmptyExtents() {
    return MinMaxBox{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
  }
  static void ExtendExtents(MinMaxBox* box, const SVertData& v) {
    if (v.x < box->min.x) box->min.x = v.x;
    if (v.y < box->min.y) box->min.y = v.y;
    if (v.z < box->min.z) box->min.z = v.z;
    if (v.x > box->max.x) box->max.x = v.x;
    if (v.y > box->max.y) box->max.y = v.y;
    if (v.z > box->max.z) box->max.z = v.z;
  }

  IEngineTerrain* terrain = nullptr;
  bool initialized = false;
  std::vector<SVertData> candidates;
  std::vector<SVertData> valid;

 private:
  // The grid columns and rows of a box, with the cell sizes.
  struct SGridSpan {
    int x0 = 0, x1 = -1, z0 = 0, z1 = -1;
    float hx = 0.0f, hz = 0.0f;
  };
  bool Span(const MinMaxBox* box, SGridSpan* out);
  // The two bitmap neighbours along one axis of a vertex at `position`, the
  // upper one's weight t and the lower one's 1 - t.
  struct SAxisSample {
    bool filled = false, ok = false;
    float position = 0.0f;
    int lower = 0, upper = 0;
    float t = 0.0f, u = 0.0f;
    int r0 = -1, r1 = -1;  // the bitmap rows of a column's blends
  };
  // Weights of the valid vertices from a bitmap of w x h read by `point`.
  template <class Point>
  void Weigh(const Vector3& center, float k, int w, int h, float power, float hardness, Point point);
  std::vector<SAxisSample> m_columns;  // by column, reused step after step
  // Each column's blends along x of the bitmap rows r0 and r1.
  std::vector<float> m_top, m_bottom;
};

}  // namespace Landrik
