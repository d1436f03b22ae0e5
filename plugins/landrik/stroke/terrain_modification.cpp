/*
 * Holds one terrain-editing stroke: Start copies the engine heights into a source and a
 * destination buffer and starts the brush, OnMouseMove hands each step to the brush, and End
 * finishes the brush and records the changed cells for undo. The brush calls back into this object
 * to read source heights, write destination heights and fetch vertex sets. SetVerts writes the
 * chosen heights into the destination and pushes them to the engine terrain at once. Start must
 * succeed before steps or End do anything, and a step or end that runs out of memory is caught and
 * counted rather than thrown. The terrain and brush pointers are held only while a stroke is in
 * progress.
 */
#include "plugins/landrik/stroke/terrain_modification.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/host/engine.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/stroke/landrik_function.h"
#include "plugins/landrik/stroke/painter_function.h"
#include "plugins/landrik/undo/undo_manager.h"
#include "shared/log/log.h"

namespace Landrik {

bool CTerrainModification::Start(int view, const POINT* point, unsigned flags, IEngineTerrain* terrain,
                                 ILandrikBrush* brush) {
  if (!terrain) {
    Log_Printf("[CTerrainModification::Start] terrain set to NULL\n");
    return false;
  }
  if (!brush) {
    Log_Printf("[CTerrainModification::Start] brush set to NULL\n");
    return false;
  }
  if (m_inProgress) {
    Log_Printf("[CTerrainModification::Start] already in progress\n");
    return false;
  }
  // The terrain is set before InitBuffers because it reads the cell counts, size and heights
  // through m_terrain; the counters reset here, so after End they describe only the last stroke.
  m_terrain = terrain;
  m_outOfMemory = false;
  m_skippedSteps = 0;
  m_changedTerrain = m_undoLost = false;
  // The buffers are filled before the brush starts, because the brush may read heights through
  // this object in its own Start.
  if (!InitBuffers()) {
    Log_Printf("[CTerrainModification::Start] failed to initialize buffers\n");
    m_terrain = nullptr;
    return false;
  }
  m_brush = brush;
  // A brush start that runs out of memory leaves m_inProgress false, so later steps and End are
  // ignored until a new Start succeeds.
  try {
    m_brush->Start(this, view, point, flags);
  } catch (const std::bad_alloc&) {
    Log_Printf("[CTerrainModification::Start] out of memory\n");
    m_outOfMemory = true;
    m_terrain = nullptr;
    m_brush = nullptr;
    return false;
  }
  m_inProgress = true;
  return true;
}

// Taking absolute values means a terrain reporting a negative extent is treated as positive, for
// example (-64, 100, 32) becomes (64, 100, 32).
bool CTerrainModification::Size(Vector3* size) {
  if (!m_terrain) return false;
  m_terrain->GetSize(size);
  size->x = std::fabs(size->x);
  size->y = std::fabs(size->y);
  size->z = std::fabs(size->z);
  return true;
}

// A grid without cells, a size that is no positive number or more vertices
// than a stroke copies are refused, and so are buffers the memory cannot hold.
bool CTerrainModification::InitBuffers() {
  // Clearing first means any refusal below leaves empty buffers and zero sizes, which the height
  // accessors report as invalid.
  m_source.clear();
  m_destination.clear();
  m_sizeX = m_sizeZ = 0;
  const unsigned nx = static_cast<unsigned>(m_terrain->GetCellCountX());
  const unsigned nz = static_cast<unsigned>(m_terrain->GetCellCountZ());
  Vector3 size;
  Size(&size);
  if (nx == 0 || nz == 0 || !std::isfinite(size.x) || !std::isfinite(size.z) || !(size.x > 0) || !(size.z > 0))
    return false;
  // There is one vertex more than cells on each axis: 4 by 3 cells give 5 * 4 = 20 vertices, so
  // m_sizeX becomes 5 and m_sizeZ 4.
  const size_t count = (size_t{nx} + 1) * (size_t{nz} + 1);
  // Keeping each side and the product under 2^28 also keeps nx + 1 and nz + 1 within int when they
  // are stored in m_sizeX and m_sizeZ.
  if (nx >= kMaxVertices || nz >= kMaxVertices || count > kMaxVertices) return false;
  try {
    m_source.resize(count);
    m_destination.resize(count);
  } catch (const std::bad_alloc&) {
    // Swapping with empty vectors releases whatever capacity the failed resize left, not just the
    // elements.
    std::vector<float>().swap(m_source);
    std::vector<float>().swap(m_destination);
    m_outOfMemory = true;
    return false;
  }
  m_terrain->GetHeights(m_source.data(), count);
  // Both buffers start equal, so a cell counts as changed only once a step writes a different
  // destination height.
  m_destination = m_source;
  m_sizeX = static_cast<int>(nx + 1);
  m_sizeZ = static_cast<int>(nz + 1);
  return true;
}

// End runs the brush's end, stores undo, then drops the terrain and brush and clears the
// in-progress flag, in that order, so the brush still has both during its End.
void CTerrainModification::End(int view, const POINT* point, unsigned flags, ILandrikUndoManager* undo) {
  if (!m_inProgress) {
    Log_Printf("[CTerrainModification::End] modification not in progress\n");
    return;
  }
  // What the steps wrote is recorded even when the last step finds no memory.
  try {
    if (m_brush)
      m_brush->End(this, view, point, flags);
    else
      Log_Printf("[CTerrainModification::End] no brush\n");
  } catch (const std::bad_alloc&) {
    Log_Printf("[CTerrainModification::End] out of memory: the last step is skipped\n");
    ++m_skippedSteps;
  }
  // Without an undo manager the heights stay as written; only the undo record is skipped.
  if (undo)
    StoreUndoInformation(undo);
  else
    Log_Printf("[CTerrainModification::End] no undo manager\n");
  m_terrain = nullptr;
  m_brush = nullptr;
  m_inProgress = false;
}

void CTerrainModification::StoreUndoInformation(ILandrikUndoManager* undo) {
  if (m_source.empty()) {
    Log_Printf("[CTerrainModification::StoreUndoInformation] no src buffer\n");
    return;
  }
  if (m_destination.empty()) {
    Log_Printf("[CTerrainModification::StoreUndoInformation] no dst buffer\n");
    return;
  }
  // A cell is changed when its destination height is 0 or more and differs from the source by more
  // than 0.000001; negative destination heights never enter the undo record.
  auto changed = [this](size_t i) {
    return m_destination[i] >= 0.0f && std::fabs(m_source[i] - m_destination[i]) > 0.000001f;
  };
  size_t count = 0;
  // Counting first lets the list be reserved at its exact size, so the push_back calls below do
  // not allocate.
  for (size_t i = 0; i < m_source.size(); ++i) count += changed(i);
  if (count == 0) return;
  m_changedTerrain = true;
  // The list is held once, at its size; without the memory for it the
  // history is given up for it, and without even that the stroke stays
  // without undo.
  m_changes.clear();
  try {
    m_changes.reserve(count);
  } catch (const std::bad_alloc&) {
    // Clearing the undo history frees its memory before the one retry.
    undo->Clear();
    Log_Printf("[CTerrainModification::StoreUndoInformation] out of memory: the undo history is cleared\n");
    try {
      m_changes.reserve(count);
    } catch (const std::bad_alloc&) {
      Log_Printf("[CTerrainModification::StoreUndoInformation] out of memory: the stroke cannot be undone\n");
      m_undoLost = true;
      return;
    }
  }
  // Walking z outer and x inner matches the buffer layout x + z * m_sizeX, so i follows the cell
  // being visited.
  size_t i = 0;
  for (int z = 0; z < m_sizeZ; ++z)
    for (int x = 0; x < m_sizeX; ++x, ++i)
      if (changed(i)) m_changes.push_back(SHeightChange{x, z, m_source[i], m_destination[i]});
  // The undo manager's result decides UndoLost; swapping then releases the list's storage rather
  // than keeping it until the next stroke.
  m_undoLost = !undo->Add(m_changes);
  std::vector<SHeightChange>().swap(m_changes);
}

void CTerrainModification::OnMouseMove(int view, const POINT* point, unsigned flags, uintptr_t word,
                                       const POINT* movement) {
  if (!m_inProgress) {
    Log_Printf("[CTerrainModification::OnMouseMove] not in progress\n");
    return;
  }
  if (!m_brush) {
    Log_Printf("[CTerrainModification::OnMouseMove] no brush\n");
    return;
  }
  // A step that fails for memory is counted in m_skippedSteps and the stroke carries on.
  try {
    m_brush->OnMouseMove(this, view, point, flags, word, movement);
  } catch (const std::bad_alloc&) {
    Log_Printf("[CTerrainModification::OnMouseMove] out of memory: the step is skipped\n");
    ++m_skippedSteps;
  }
}

bool CTerrainModification::RenderFunction(const Vector3* point) {
  // Outside a stroke there is nothing to draw, so the result is false.
  if (!m_inProgress || !m_brush) return false;
  return m_brush->RenderFunction(this, point);
}

void CTerrainModification::GetMarkerBox(MinMaxBox* out) {
  if (out) *out = m_markerBox;
}

void CTerrainModification::SetMarkerBox(const MinMaxBox* box) {
  if (box) m_markerBox = *box;
}

void CTerrainModification::GetTerrainExtents(MinMaxBox* out) {
  Vector3 size;
  if (!Size(&size)) {
    Log_Printf("[CTerrainModification::GetTerrainExtents] terrain set to NULL\n");
    return;
  }
  // The extents run from the origin to the absolute terrain size.
  if (out) *out = MinMaxBox{{0, 0, 0}, size};
}

// -1 signals that no terrain is set; a real size is never negative after Size takes absolute
// values.
float CTerrainModification::GetXSize() {
  Vector3 size;
  if (!Size(&size)) {
    Log_Printf("[CTerrainModification::GetXSize] terrain set to NULL\n");
    return -1.0f;
  }
  return size.x;
}

float CTerrainModification::GetYSize() {
  Vector3 size;
  if (!Size(&size)) {
    Log_Printf("[CTerrainModification::GetYSize] terrain set to NULL\n");
    return -1.0f;
  }
  return size.y;
}

float CTerrainModification::GetZSize() {
  Vector3 size;
  if (!Size(&size)) {
    Log_Printf("[CTerrainModification::GetZSize] terrain set to NULL\n");
    return -1.0f;
  }
  return size.z;
}

// With m_sizeX 5, the vertex (2, 3) is at 2 + 3 * 5 = 17.
long long CTerrainModification::Index(int x, int z) const {
  if (x < 0 || z < 0 || x >= m_sizeX || z >= m_sizeZ) return -1;
  return static_cast<long long>(x) + static_cast<long long>(z) * m_sizeX;
}

// -1 is returned both for empty buffers and for indices outside the grid.
float CTerrainModification::GetSrcHeight(int x, int z) {
  if (m_source.empty()) {
    Log_Printf("[CTerrainModification::GetSrcHeight] invalid source buffer ptr\n");
    return -1.0f;
  }
  const long long i = Index(x, z);
  if (i < 0) {
    Log_Printf("[CTerrainModification::GetSrcHeight] invalid indices\n");
    return -1.0f;
  }
  return m_source[static_cast<size_t>(i)];
}

float CTerrainModification::GetDstHeight(int x, int z) {
  if (m_destination.empty()) {
    Log_Printf("[CTerrainModification::GetDstHeight] invalid destination buffer ptr\n");
    return -1.0f;
  }
  const long long i = Index(x, z);
  if (i < 0) {
    Log_Printf("[CTerrainModification::GetDstHeight] invalid indices\n");
    return -1.0f;
  }
  return m_destination[static_cast<size_t>(i)];
}

void CTerrainModification::SetDstHeight(int x, int z, float height) {
  if (m_destination.empty()) {
    Log_Printf("[CTerrainModification::SetDstHeight] invalid destination buffer ptr\n");
    return;
  }
  const long long i = Index(x, z);
  if (i < 0) {
    Log_Printf("[CTerrainModification::SetDstHeight] invalid indices\n");
    return;
  }
  Vector3 size;
  if (!Size(&size)) {
    Log_Printf("[CTerrainModification::SetDstHeight] invalid terrain ptr\n");
    return;
  }
  // Heights are capped at the terrain's maximum height but not raised from below: with size.y 100,
  // 130 becomes 100 and -5 stays -5.
  m_destination[static_cast<size_t>(i)] = height >= size.y ? size.y : height;
}

// A set that is already initialized only resolves its remaining candidates against `buffer`;
// otherwise it is built from the box and the buffer in one pass.
void CTerrainModification::FillVerts(const MinMaxBox* box, CVertDataSet* set, const float* buffer) {
  if (!m_terrain) {
    Log_Printf("[CTerrainModification::GetVerts] no terrain interface\n");
    return;
  }
  if (!set) return;
  if (set->initialized) {
    set->SetData(&buffer, m_sizeX, m_sizeZ);
    return;
  }
  if (!set->InitializeFrom(m_terrain, box, buffer, m_sizeX, m_sizeZ))
    Log_Printf("[CTerrainModification::GetVerts] could not initialize verts set\n");
}

void CTerrainModification::GetSrcVerts(const MinMaxBox* box, CVertDataSet* set) {
  // An empty buffer is passed as null, which the set logs and leaves all vertices as candidates.
  FillVerts(box, set, m_source.empty() ? nullptr : m_source.data());
}

void CTerrainModification::GetDstVerts(const MinMaxBox* box, CVertDataSet* set) {
  FillVerts(box, set, m_destination.empty() ? nullptr : m_destination.data());
}

namespace {

// Writes the chosen heights of `valid` (see SetVerts) and widens `box` by
// each changed vertex as CVertDataSet::ExtendExtents does; true when any
// height changed.
template <class Choose>
bool WriteChosen(const std::vector<SVertData>& valid, float* destination, const float* source, unsigned sizeX,
                 unsigned sizeZ, float maximum, Choose choose, MinMaxBox* box) {
  // The box is accumulated in locals and written back once at the end.
  float minX = box->min.x, minY = box->min.y, minZ = box->min.z;
  float maxX = box->max.x, maxY = box->max.y, maxZ = box->max.z;
  bool changed = false;
  for (const SVertData& v : valid) {
    // The unsigned casts make negative indices very large, so they are skipped along with those
    // past the buffer.
    if (static_cast<unsigned>(v.ix) >= sizeX || static_cast<unsigned>(v.iz) >= sizeZ) continue;
    const size_t i = static_cast<size_t>(v.ix) + static_cast<size_t>(v.iz) * sizeX;
    const float current = destination[i];
    // A vertex is written only when the chooser's answer differs from the current destination
    // height; the value written is then the proposed height v.y.
    if (choose(source[i], current, v.y) == current) continue;
    float height = v.y;
    // The negated test also sends NaN to 0; with a maximum of 100, -3 becomes 0 and 120 becomes
    // 100.
    if (!(height > 0.0f))
      height = 0.0f;
    else if (height >= maximum)
      height = maximum;
    destination[i] = height;
    // The box grows by the vertex's x and z and by the height actually stored, not the proposed
    // one.
    minX = v.x < minX ? v.x : minX, minY = height < minY ? height : minY, minZ = v.z < minZ ? v.z : minZ;
    maxX = v.x > maxX ? v.x : maxX, maxY = height > maxY ? height : maxY, maxZ = v.z > maxZ ? v.z : maxZ;
    changed = true;
  }
  *box = MinMaxBox{{minX, minY, minZ}, {maxX, maxY, maxZ}};
  return changed;
}

}  // namespace

// Each step writes the set's valid vertices through the function's choice, then sends the whole
// destination buffer to the engine with the box of what changed.
void CTerrainModification::SetVerts(CVertDataSet* set, ILandrikFunction* function) {
  if (!m_terrain) {
    Log_Printf("[CTerrainModification::SetVerts] no terrain interface\n");
    return;
  }
  if (!function) {
    Log_Printf("[CTerrainModification::SetVerts] no function\n");
    return;
  }
  if (!set) return;
  Vector3 size;
  Size(&size);
  // The box of the changed vertices, as GetExtentsFromVerts gives it.
  MinMaxBox box = CVertDataSet::EmptyExtents();
  const unsigned sizeX = static_cast<unsigned>(m_sizeX), sizeZ = static_cast<unsigned>(m_sizeZ);
  // For a painter that keeps the farther height, the lambda calls the static KeepFarther directly
  // instead of the virtual Choose for each vertex.
  auto* painter = dynamic_cast<CPainterFunction*>(function);
  const bool changed =
      painter && painter->ChoosesFarther()
          ? WriteChosen(set->valid, m_destination.data(), m_source.data(), sizeX, sizeZ, size.y,
                        [](float source, float current, float proposed) {
                          return CPainterFunction::KeepFarther(source, current, proposed);
                        },
                        &box)
          : WriteChosen(set->valid, m_destination.data(), m_source.data(), sizeX, sizeZ, size.y,
                        [function](float source, float current, float proposed) {
                          return function->Choose(source, current, proposed);
                        },
                        &box);
  // When no height changed the engine is not updated, and the empty box is never sent.
  if (!changed) return;
  m_terrain->SetHeights(m_destination.data(), m_destination.size(), &box);
}

}  // namespace Landrik
