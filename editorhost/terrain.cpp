/*
 * Gives the engine's terrain interface a grid of (nx + 1) x (nz + 1) vertex heights, rows by z,
 * spread over a fixed ground size. Height and Sample interpolate bilinearly within a cell. Trace
 * clips a ray to the ground rectangle, marches it in half-cell steps and bisects the first
 * crossing. The interface methods record each call with the host, then read or write the heights;
 * bad input goes to the host's Fail instead of throwing. Cell sizes come from size and the counts,
 * so Replace changing nx or nz rescales the cells.
 */
#include "editorhost/terrain.h"

#include <algorithm>
#include <cmath>

#include "editorhost/editor_host.h"

namespace editorhost {

namespace {

// Blocks are 32 cells wide, so a block's local vertex indices run from 0 to 32 inclusive and
// neighbouring blocks share their edge.
const int kBlockCells = 32;

}  // namespace

// A count of 0 becomes 1, so CellX and CellZ never divide by zero. Negative sizes are taken by
// magnitude.
Terrain::Terrain(EditorHost& host, unsigned nx_, unsigned nz_, float sizeX, float maxHeight, float sizeZ, float height)
    : nx(std::max(1u, nx_)),
      nz(std::max(1u, nz_)),
      size{std::fabs(sizeX), std::fabs(maxHeight), std::fabs(sizeZ)},
      heights(static_cast<size_t>(nx + 1) * (nz + 1), height),
      m_host(host) {}

float Terrain::Sample(float x, float z, float normal[3]) const {
  const float h = Height(x, z);
  if (normal) {
    const float cx = CellX(), cz = CellZ();
    // At the border the clamped sample repeats the edge height, so the slope there is halved.
    // Example: at x = 0, (h(cx) - h(0)) / (2 cx).
    const float dx = (Height(x + cx, z) - Height(x - cx, z)) / (2 * cx);
    const float dz = (Height(x, z + cz) - Height(x, z - cz)) / (2 * cz);
    // The normal is (-dx, 1, -dz) normalised. For dx = 1, dz = 0 that gives (-0.707, 0.707, 0);
    // flat ground gives (0, 1, 0).
    const float length = std::sqrt(dx * dx + 1 + dz * dz);
    normal[0] = -dx / length;
    normal[1] = 1 / length;
    normal[2] = -dz / length;
  }
  return h;
}

bool Terrain::Trace(const float o[3], const float d[3], float range, float hit[3]) const {
  // The ground-plane length of the direction scales the step below. Near zero means a vertical
  // ray.
  const double horizontal = std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[2]) * d[2]);
  // The ray point's height above the ground at parameter t; positive means above.
  auto above = [&](double t) {
    return o[1] + t * d[1] - Sample(static_cast<float>(o[0] + t * d[0]), static_cast<float>(o[2] + t * d[2]), nullptr);
  };
  auto finish = [&](double t) {
    for (int i = 0; i < 3; ++i) hit[i] = static_cast<float>(o[i] + t * d[i]);
    // y is snapped onto the surface, so the hit lies exactly on the terrain.
    hit[1] = Sample(hit[0], hit[2], nullptr);
    return true;
  };
  if (horizontal < 1e-9) {
    if (d[1] < 0) return TraceDown(o, -d[1], range, hit);
    // Straight up meets the ground only from inside it, as a slanted ray does.
    if (!(d[1] > 0) || !Inside(o[0], o[2]) || kMinTraceDistance > range || above(kMinTraceDistance) > 0) return false;
    return finish(kMinTraceDistance);
  }
  // The part of the ray over the terrain's ground rectangle.
  double t0 = kMinTraceDistance, t1 = range;
  const float limits[2] = {size[0], size[2]};
  for (int axis = 0; axis < 2; ++axis) {
    const int i = axis * 2;
    // A ray parallel to an axis either stays inside that slab for its whole length or never enters
    // it.
    if (std::fabs(d[i]) < 1e-12) {
      if (o[i] < 0 || o[i] > limits[axis]) return false;
      continue;
    }
    double a = (0 - o[i]) / d[i], b = (limits[axis] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (t0 > t1) return false;
  // Each step covers half the smaller cell on the ground. Example: cells 2 and 4 with horizontal 1
  // give a step of 1.
  const double step = 0.5 * std::min(CellX(), CellZ()) / horizontal;
  double previous = t0;
  double f = above(t0);
  if (f <= 0) return finish(t0);  // enters the terrain through its side
  while (previous < t1) {
    const double t = std::min(previous + step, t1);
    const double g = above(t);
    if (g <= 0) {
      double lo = previous, hi = t;
      // Forty halvings shrink the bracket by 2^40. hi stays on the at-or-below side, so the
      // returned point is not above the ground.
      for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) * 0.5;
        (above(mid) > 0 ? lo : hi) = mid;
      }
      return finish(hi);
    }
    previous = t;
  }
  return false;
}

bool Terrain::GetHeightAndNormal(float x, float z, float* height, Vector3* normal) {
  if (m_host.recording) m_host.Record("IEngineTerrain::GetHeightAndNormal", Args({Num(x), Num(z)}));
  // Points outside the rectangle return false and leave both outputs untouched. Either output
  // pointer may be null.
  if (!Inside(x, z)) return false;
  float n[3];
  const float h = Sample(x, z, n);
  if (height) *height = h;
  if (normal) *normal = {n[0], n[1], n[2]};
  return true;
}

// No inside check here: Sample clamps the point to the terrain. reserved is only recorded.
float Terrain::GetHeight(float x, float z, Vector3* normal, int reserved) {
  if (m_host.recording) m_host.Record("IEngineTerrain::GetHeight", Args({Num(x), Num(z), std::to_string(reserved)}));
  float n[3];
  const float h = Sample(x, z, normal ? n : nullptr);
  if (normal) *normal = {n[0], n[1], n[2]};
  return h;
}

void Terrain::GetSize(Vector3* out) {
  m_host.Record("IEngineTerrain::GetSize");
  if (!out) return m_host.Fail("IEngineTerrain::GetSize: null out");
  *out = {size[0], size[1], size[2]};
}

MinMaxBox Terrain::GetBox() {
  m_host.Record("IEngineTerrain::GetBox");
  // y spans 0 to the maximum height in size, not the actual heights.
  return MinMaxBox{{0, 0, 0}, {size[0], size[1], size[2]}};
}

int Terrain::GetCellCountX() {
  m_host.Record("IEngineTerrain::GetCellCountX");
  return static_cast<int>(nx);
}

int Terrain::GetCellCountZ() {
  m_host.Record("IEngineTerrain::GetCellCountZ");
  return static_cast<int>(nz);
}

void Terrain::GetHeights(float* out, size_t count) {
  m_host.Record("IEngineTerrain::GetHeights", std::to_string(count));
  if (!out && count) return m_host.Fail("IEngineTerrain::GetHeights: null out");
  // Copies at most the vertex count; any further slots in out are left untouched.
  std::copy_n(heights.begin(), std::min(count, heights.size()), out);
}

bool Terrain::SetHeights(const float* in, size_t count, const MinMaxBox* changed) {
  m_host.Record("IEngineTerrain::SetHeights", std::to_string(count));
  // Only a full replacement is accepted. The optional box is kept in changedBoxes.
  if (!in || count != heights.size()) {
    m_host.Fail("IEngineTerrain::SetHeights: " + std::to_string(count) + " heights for " +
                std::to_string(heights.size()) + " vertices");
    return false;
  }
  std::copy_n(in, count, heights.begin());
  if (changed) changedBoxes.push_back(*changed);
  return true;
}

void Terrain::SetBlockVertices(int bx, int bz, const Vector3* vertices, int count) {
  m_host.Record("IEngineTerrain::SetBlockVertices", Args({std::to_string(bx), std::to_string(bz), std::to_string(count)}));
  // Blocks are rounded up. Example: nx = 40 gives 2 blocks.
  const int blocksX = (static_cast<int>(nx) + kBlockCells - 1) / kBlockCells;
  const int blocksZ = (static_cast<int>(nz) + kBlockCells - 1) / kBlockCells;
  if (bx < 0 || bz < 0 || bx >= blocksX || bz >= blocksZ)
    return m_host.Fail("IEngineTerrain::SetBlockVertices: no block " + std::to_string(bx) + "," + std::to_string(bz));
  if (count < 0 || (count > 0 && !vertices)) return m_host.Fail("IEngineTerrain::SetBlockVertices: bad vertices");
  for (int i = 0; i < count; ++i) {
    // x and z round to local vertex indices. Example: bx = 1, x = 7.6 gives rx 8 and ix 40.
    // Entries outside the block or grid are counted, not reported as failures.
    const float rx = std::round(vertices[i].x), rz = std::round(vertices[i].z);
    const long ix = static_cast<long>(bx) * kBlockCells + static_cast<long>(rx);
    const long iz = static_cast<long>(bz) * kBlockCells + static_cast<long>(rz);
    if (!(rx >= 0 && rx <= kBlockCells && rz >= 0 && rz <= kBlockCells) || ix > static_cast<long>(nx) ||
        iz > static_cast<long>(nz)) {
      ++blockEntriesSkipped;
      continue;
    }
    At(static_cast<unsigned>(ix), static_cast<unsigned>(iz)) = vertices[i].y;
  }
}

bool Terrain::ReadHeights(float* out, unsigned n) {
  m_host.Record("IEngineTerrain::ReadHeights", std::to_string(n));
  // n must equal both nx + 1 and nz + 1, so only square grids are copied out, and in full.
  if (!out || n != nx + 1 || n != nz + 1) return false;
  std::copy(heights.begin(), heights.end(), out);
  return true;
}

TerrainVertexGrid Terrain::GetVertexGrid(const MinMaxBox& box) {
  m_host.Record("IEngineTerrain::GetVertexGrid");
  TerrainVertexGrid grid;
  // The 1e-4-cell tolerance keeps vertices lying on the box edges. Example: CellX 2, x from 3 to 8
  // gives ceil(1.5 - 1e-4) = 2 to floor(4 + 1e-4) = 4, i.e. columns 2 to 4.
  const int firstX = std::max(0, static_cast<int>(std::ceil(box.min.x / CellX() - 1e-4f)));
  const int lastX = std::min(static_cast<int>(nx), static_cast<int>(std::floor(box.max.x / CellX() + 1e-4f)));
  const int firstZ = std::max(0, static_cast<int>(std::ceil(box.min.z / CellZ() - 1e-4f)));
  const int lastZ = std::min(static_cast<int>(nz), static_cast<int>(std::floor(box.max.z / CellZ() + 1e-4f)));
  // A box that misses every vertex gives an empty grid.
  if (firstX > lastX || firstZ > lastZ) return grid;
  grid.firstColumn = firstX;
  grid.firstRow = firstZ;
  grid.columns = lastX - firstX + 1;
  grid.rows = lastZ - firstZ + 1;
  for (int iz = firstZ; iz <= lastZ; ++iz)
    for (int ix = firstX; ix <= lastX; ++ix)
      grid.positions.push_back({ix * CellX(), At(ix, iz), iz * CellZ()});
  return grid;
}

void Terrain::SetVertexGrid(const TerrainVertexGrid& grid) {
  m_host.Record("IEngineTerrain::SetVertexGrid");
  if (grid.firstColumn < 0 || grid.firstRow < 0 || grid.columns < 0 || grid.rows < 0 ||
      static_cast<long>(grid.firstColumn) + grid.columns > static_cast<long>(nx) + 1 ||
      static_cast<long>(grid.firstRow) + grid.rows > static_cast<long>(nz) + 1 ||
      grid.positions.size() != static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows))
    return m_host.Fail("IEngineTerrain::SetVertexGrid: the grid does not fit the terrain");
  // Only each position's y is used, in row-major order with z outer; x and z are ignored.
  size_t i = 0;
  for (int r = 0; r < grid.rows; ++r)
    for (int c = 0; c < grid.columns; ++c) At(grid.firstColumn + c, grid.firstRow + r) = grid.positions[i++].y;
}

void Terrain::UpdateNormals() {
  m_host.Record("IEngineTerrain::UpdateNormals");
  // Only counts the requests; no normals are stored.
  ++normalUpdates;
}

}  // namespace editorhost
