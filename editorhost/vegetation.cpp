// The tree manager (types and a grid of instance chains) and the grass
// manager (types and cells of patch arrays) of the test editor.
#include "editorhost/vegetation.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/crt/crt.h"
#include "editorhost/editor_host.h"
#include "shared/log/log.h"

namespace editorhost {

namespace {

// The file-name part of a mesh path ('/' or '\\' separated).
const char* FilePart(const char* path) {
  // Scans the whole path and moves the start past each '/' or '\\', so the last separator wins:
  // "a/b\\Oak.x" gives "Oak.x". With no separator the path itself is returned.
  const char* part = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\') part = c + 1;
  return part;
}

// Only ASCII 'A' to 'Z' are changed, whatever the locale. The result is the key looked up in
// modelBoxes.
std::string Lower(const char* text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Where the segment from + s (to - from), s in [0, 1], enters the box;
// false when it misses.
bool SegmentHitsBox(const Vector3& from, const Vector3& to, const float lo[3], const float hi[3], float* entry) {
  // Slab test in the segment's own parameter s, so the entry is a fraction of the segment, not a
  // distance. Example: x from 0 to 10 against a box spanning 2 to 4 gives 0.2 and 0.4, so the
  // entry is 0.2. s0 starts at 0, so a segment starting inside reports 0. s1 starts at 1, so a box
  // beyond `to` misses.
  const float a[3] = {from.x, from.y, from.z};
  const float d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
  float s0 = 0.0f, s1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // An axis the segment does not move along would divide by zero. The start either lies within
    // that slab for the whole segment, or the box is missed.
    if (d[i] == 0.0f) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - a[i]) / d[i], t1 = (hi[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    s0 = std::max(s0, t0);
    s1 = std::min(s1, t1);
    if (s0 > s1) return false;
  }
  *entry = s0;
  return true;
}

// The scene's own terrain is read through Sample. Any other terrain is asked through the
// interface's GetHeight.
float HeightAt(EditorHost& host, IEngineTerrain* terrain, float x, float z) {
  Terrain* own = host.scene().terrain();
  if (terrain == own) return own->Sample(x, z, nullptr);
  return terrain->GetHeight(x, z, nullptr, 0);
}

}  // namespace

// --- TreeManager -------------------------------------------------------------

TreeManager::TreeManager(EditorHost& host) : m_host(host) {
  // Every one of the 256 type records starts zeroed, and so not in use. Until Rebuild the grid has
  // no cells, so CellOf answers -1 and Insert places nothing.
  std::memset(types, 0, sizeof types);
  typesInUse = 0;
  grid = {nullptr, 0, 0, 0, 0, 1, 1, 1, 1};
  lodFactor = 1.0f;
  sortTrees = 1;
}

TreeManager::~TreeManager() {
  // Clear empties the chains and frees every type's name strings.
  Clear();
}

void TreeManager::Rebuild(const MinMaxBox& box, int countX, int countZ) {
  // The chains are emptied before the cell arrays are replaced, so no tail or chain points into
  // storage that goes away.
  m_rayBoxesValid = false;
  DropInstances();
  // At least one cell on each axis, so the divisions below have a nonzero count.
  countX = std::max(countX, 1);
  countZ = std::max(countZ, 1);
  m_cells.assign(static_cast<size_t>(countX) * countZ, EngineTreeCell{nullptr, 0});
  m_tails.assign(m_cells.size(), nullptr);
  // grid.cells is re-pointed after assign, since assign may move m_cells' storage.
  grid.cells = m_cells.data();
  grid.countX = countX;
  grid.countZ = countZ;
  grid.originX = box.min.x;
  grid.originZ = box.min.z;
  // Example: a box from x 0 to 100 with countX 4 gives cells 25 wide and an inverse of 0.04. A
  // flat box gives an inverse of 0; CellOf's bounds test then rejects every point anyway.
  grid.cellSizeX = (box.max.x - box.min.x) / countX;
  grid.cellSizeZ = (box.max.z - box.min.z) / countZ;
  grid.invCellSizeX = grid.cellSizeX > 0 ? 1.0f / grid.cellSizeX : 0.0f;
  grid.invCellSizeZ = grid.cellSizeZ > 0 ? 1.0f / grid.cellSizeZ : 0.0f;
}

void TreeManager::Clear() {
  // Instances go first, so no node is left whose type record is being cleared.
  DropInstances();
  for (int type = 0; type < 256; ++type) ClearType(type);
  typesInUse = 0;
}

// Freed slots are reused last-freed first. Otherwise the next fresh slot of the current block is
// taken, moving on to the next block when one is full. After Reset the existing blocks are reused
// in order, and a new block is allocated only once all of them are used.
TreeManager::NodePool::Slot* TreeManager::NodePool::Take(int cell) {
  Slot* slot;
  if (!m_free.empty()) {
    slot = m_free.back();
    m_free.pop_back();
  } else {
    if (m_next == kBlockNodes) {
      ++m_block;
      m_next = 0;
    }
    if (m_block == m_blocks.size()) {
      m_blocks.emplace_back(new Slot[kBlockNodes]);
      const std::pair<uintptr_t, size_t> entry{reinterpret_cast<uintptr_t>(m_blocks.back().get()), m_block};
      // m_byAddress stays sorted by block start address; upper_bound finds the insertion place.
      // This lets SlotOf find a block by binary search.
      m_byAddress.insert(std::upper_bound(m_byAddress.begin(), m_byAddress.end(), entry), entry);
    }
    slot = &m_blocks[m_block][m_next++];
    // Fresh nodes are written in address order: fetch the lines a few nodes ahead.
    if (m_next + 8 < kBlockNodes) __builtin_prefetch(&m_blocks[m_block][m_next + 8], 1);
  }
  // A cell of zero or more marks the slot live; SlotOf and RemoveTree depend on it.
  slot->cell = cell;
  return slot;
}

void TreeManager::NodePool::Give(Slot* slot) {
  // -1 makes SlotOf reject the slot while it waits on the free list.
  slot->cell = -1;
  m_free.push_back(slot);
}

// The blocks and their memory are kept. Moving the fresh mark to the start makes every slot
// unused, so the free list would only hold stale entries and is emptied.
void TreeManager::NodePool::Reset() {
  m_block = m_next = 0;
  m_free.clear();
}

TreeManager::NodePool::Slot* TreeManager::NodePool::SlotOf(const EngineTreeInstance* instance) const {
  // upper_bound with SIZE_MAX finds the first block that starts after the address. The block
  // before it is the only one that can contain the address.
  const uintptr_t at = reinterpret_cast<uintptr_t>(instance);
  auto after = std::upper_bound(m_byAddress.begin(), m_byAddress.end(), std::make_pair(at, SIZE_MAX));
  if (after == m_byAddress.begin()) return nullptr;
  const auto& [start, block] = *(after - 1);
  // Integer division picks the slot the address falls in. The later check that it equals that
  // slot's inst rejects pointers into the middle of a slot.
  const size_t index = (at - start) / sizeof(Slot);
  // Past the fresh mark a slot holds nothing, whatever it held before.
  if (index >= kBlockNodes || block > m_block || (block == m_block && index >= m_next)) return nullptr;
  Slot* slot = &m_blocks[block][index];
  return &slot->node.inst == instance && slot->cell >= 0 ? slot : nullptr;
}

void TreeManager::DropInstances() {
  // Types and models are kept; only the chains, the pool and the kept tails are reset.
  m_rayBoxesValid = false;
  for (EngineTreeCell& cell : m_cells) cell = {nullptr, 0};
  m_nodes.Reset();
  std::fill(m_tails.begin(), m_tails.end(), nullptr);
}

void TreeManager::ClearType(int type) {
  m_rayBoxesValid = false;
  // The names are released before the memset would lose the pointers. typesInUse is not touched
  // here; callers adjust it.
  std::free(types[type].meshName);
  std::free(types[type].typeName);
  std::memset(&types[type], 0, sizeof types[type]);
  // The zeroed record's model pointer and m_models are now both empty.
  m_models[type].reset();
}

int TreeManager::CellOf(float x, float z) const {
  // The bounds are strict, so a point exactly on the grid's outer edge, or a NaN, gives -1. The
  // min calls keep rounding at the far edge inside the last cell. Example: origin 0, cell size 25,
  // countX 4 and x 60: 60 × 0.04 = 2.4, so column 2. Cells are numbered row by row along Z.
  const float right = grid.originX + grid.countX * grid.cellSizeX;
  const float far = grid.originZ + grid.countZ * grid.cellSizeZ;
  if (m_cells.empty() || !(x > grid.originX && x < right && z > grid.originZ && z < far)) return -1;
  const int cx = std::min(static_cast<int>((x - grid.originX) * grid.invCellSizeX), grid.countX - 1);
  const int cz = std::min(static_cast<int>((z - grid.originZ) * grid.invCellSizeZ), grid.countZ - 1);
  return cx + cz * grid.countX;
}

EngineTreeInstance* TreeManager::Insert(const EngineTreeInstance& instance) {
  m_rayBoxesValid = false;
  // The translation row of the transform gives the tree's x and z.
  const int cell = CellOf(instance.transform.m[3][0], instance.transform.m[3][2]);
  // An instance outside the grid takes no slot.
  if (cell < 0) return nullptr;
  EngineTreeNode* node = &m_nodes.Take(cell)->node;
  *node = EngineTreeNode{nullptr, instance};
  EngineTreeCell& c = m_cells[cell];
  // The plug-in may relink chains itself: the kept tail counts only while
  // it still ends the chain.
  EngineTreeNode* tail = m_tails[cell];
  // The kept tail is trusted only if the chain is not empty and the tail still ends it. Otherwise
  // the chain is walked from its first node to find the real end.
  if (!tail || tail->next || !c.first) {
    tail = c.first;
    while (tail && tail->next) tail = tail->next;
  }
  (tail ? tail->next : c.first) = node;
  m_tails[cell] = node;
  ++c.count;
  return &node->inst;
}

EngineTreeInstance* TreeManager::AddTree(int type, const Matrix4* transform, int collision) {
  char args[24];
  // The type gets the first 11 characters, enough for any 32-bit int including its sign. After the
  // comma, collision gets the remaining 12, so the buffer of 24 always holds both.
  char* end = std::to_chars(args, args + 11, type).ptr;
  *end++ = ',';
  end = std::to_chars(end, args + sizeof args, collision).ptr;
  // The call is recorded before any check, so rejected calls appear in the record too.
  m_host.Record("IEngineTreeManager::AddTree", std::string(args, end));
  if (type < 0 || type >= 256) {
    m_host.Fail("IEngineTreeManager::AddTree: type " + std::to_string(type) + " out of range");
    return nullptr;
  }
  if (!transform) {
    m_host.Fail("IEngineTreeManager::AddTree: null transform");
    return nullptr;
  }
  // A valid index whose type is not in use returns null without a failure.
  if (!types[type].inUse) return nullptr;
  EngineTreeInstance instance;
  instance.transform = *transform;
  instance.flags = 0;
  // The range check above makes this narrowing exact.
  instance.type = static_cast<uint8_t>(type);
  instance.lighting = 255;
  return Insert(instance);
}

void TreeManager::RemoveTree(EngineTreeInstance* instance) {
  m_rayBoxesValid = false;
  m_host.Record("IEngineTreeManager::RemoveTree");
  // SlotOf answers null for pointers outside the pool, for freed slots and for slots past the
  // fresh mark.
  NodePool::Slot* slot = m_nodes.SlotOf(instance);
  if (!slot) return m_host.Fail("IEngineTreeManager::RemoveTree: unknown instance");
  const int index = slot->cell;
  EngineTreeCell& cell = m_cells[index];
  EngineTreeNode* previous = nullptr;
  // Walking through the pointer to each link unlinks a first node and an inner node the same way.
  // `previous` becomes the new tail when the last node is removed.
  for (EngineTreeNode** link = &cell.first; *link; previous = *link, link = &(*link)->next) {
    if (*link != &slot->node) continue;
    *link = slot->node.next;
    if (m_tails[index] == &slot->node) m_tails[index] = previous;
    --cell.count;
    return m_nodes.Give(slot);
  }
  // A node the plug-in took out of its chain is forgotten, not reused.
  slot->cell = -1;
}

// A snapshot in cell order, then chain order. Callers that remove or move trees walk this copy,
// not the chains they change.
std::vector<EngineTreeInstance*> TreeManager::Instances() const {
  std::vector<EngineTreeInstance*> out;
  for (const EngineTreeCell& cell : m_cells)
    for (EngineTreeNode* node = cell.first; node; node = node->next) out.push_back(&node->inst);
  return out;
}

const std::vector<TreeManager::BoxedInstance>& TreeManager::RayBoxes() {
  // Every mutator clears m_rayBoxesValid, so the cached list is rebuilt only after a change. The
  // list holds pointers to the instances inside the pool.
  if (m_rayBoxesValid) return m_rayBoxes;
  m_rayBoxes.clear();
  for (const EngineTreeCell& cell : m_cells)
    for (EngineTreeNode* node = cell.first; node; node = node->next) {
      m_rayBoxes.push_back({&node->inst, {}});
      WorldBox(node->inst, m_rayBoxes.back().box);
    }
  m_rayBoxesValid = true;
  return m_rayBoxes;
}

void TreeManager::WorldBox(const EngineTreeInstance& instance, float out[6]) const {
  const EngineTreeModel* model = types[instance.type].model;
  // Without a model, a 2 × 10 × 2 box standing on the origin is used.
  const MinMaxBox box = model ? model->box : MinMaxBox{{-1, 0, -1}, {1, 10, 1}};
  BoundingBox local, world;
  for (int i = 0; i < 3; ++i) {
    // The min and max corners become centre and half extent, are transformed as a box, and come
    // back as min (out[0..2]) and max (out[3..5]).
    const float lo = (&box.min.x)[i], hi = (&box.max.x)[i];
    local.centre[i] = (lo + hi) * 0.5f;
    local.extent[i] = (hi - lo) * 0.5f;
  }
  instance.transform.TransformBox(&world, &local);
  for (int i = 0; i < 3; ++i) {
    out[i] = world.centre[i] - world.extent[i];
    out[3 + i] = world.centre[i] + world.extent[i];
  }
}

void TreeManager::LoadType(int index, const EngineTreeType& record, const MinMaxBox& box) {
  m_rayBoxesValid = false;
  // The count rises only when the slot was free before; reloading a used slot keeps it.
  if (!types[index].inUse) ++typesInUse;
  ClearType(index);
  // The record's name pointers are copied in. ClearType frees them later, so the manager now owns
  // them.
  types[index] = record;
  types[index].inUse = 1;
  m_models[index] = std::make_unique<EngineTreeModel>();
  m_models[index]->box = box;
  types[index].model = m_models[index].get();
}

int TreeManager::FindTreeType(const char* mesh, bool create) {
  m_rayBoxesValid = false;
  // Null arguments are recorded as "(null)" so the record stays printable.
  m_host.Record("IEngineTreeManager::FindTreeType", Args({mesh ? mesh : "(null)", create ? "1" : "0"}));
  if (!mesh) {
    m_host.Fail("IEngineTreeManager::FindTreeType: null mesh name");
    return 255;
  }
  // Types match on the file part alone, ignoring case: "a/Oak.x" and "B\\oak.X" find the same
  // type. All 256 records are searched, but new types are created only among the first
  // kTreeTypeRecords.
  const char* part = FilePart(mesh);
  for (int type = 0; type < 256; ++type)
    if (types[type].inUse && types[type].meshName && strcasecmp(FilePart(types[type].meshName), part) == 0)
      return type;
  if (!create) return 255;
  for (int type = 0; type < kTreeTypeRecords; ++type) {
    if (types[type].inUse) continue;
    // Clears whatever an unused record still holds before it is filled.
    ClearType(type);
    EngineTreeType& record = types[type];
    record.inUse = 1;
    record.meshName = _strdup(mesh);
    record.scaleMin = record.scaleMax = 1.0f;
    // Model boxes are keyed by the lower-cased file part; unknown meshes get the default box.
    auto box = modelBoxes.find(Lower(part));
    m_models[type] = std::make_unique<EngineTreeModel>();
    m_models[type]->box = box != modelBoxes.end() ? box->second : MinMaxBox{{-1, 0, -1}, {1, 10, 1}};
    record.model = m_models[type].get();
    ++typesInUse;
    return type;
  }
  // A full table refuses the type, as the engine does.
  Log_Printf("IEngineTreeManager::FindTreeType: the table holds %d tree types; \"%s\" is not added\n",
             kTreeTypeRecords, mesh);
  // 255 stands for no type, both here and for a null mesh.
  return 255;
}

void TreeManager::RemoveTreeType(int type) {
  m_host.Record("IEngineTreeManager::RemoveTreeType", std::to_string(type));
  if (type < 0 || type >= 256 || !types[type].inUse)
    return m_host.Fail("IEngineTreeManager::RemoveTreeType: type " + std::to_string(type) + " not in use");
  // Each instance is removed before the type is cleared, so no remaining tree names a cleared
  // record.
  for (EngineTreeInstance* instance : Instances())
    if (instance->type == type) RemoveTree(instance);
  ClearType(type);
  --typesInUse;
}

EngineTreeInstance* TreeManager::PickTree(const Vector3& from, const Vector3& to, int reserved) {
  m_host.Record("IEngineTreeManager::PickTree", std::to_string(reserved));
  EngineTreeInstance* best = nullptr;
  // Entries lie in [0, 1], so 2 is beaten by any hit. The strict < keeps the first instance, in
  // cell and chain order, on ties. Only world boxes are tested, not meshes.
  float bestEntry = 2.0f;
  for (EngineTreeInstance* instance : Instances()) {
    float box[6], entry;
    WorldBox(*instance, box);
    if (SegmentHitsBox(from, to, box, box + 3, &entry) && entry < bestEntry) {
      bestEntry = entry;
      best = instance;
    }
  }
  return best;
}

int TreeManager::CountInstances(int type) {
  m_host.Record("IEngineTreeManager::CountInstances", std::to_string(type));
  int count = 0;
  for (const EngineTreeCell& cell : m_cells)
    for (EngineTreeNode* node = cell.first; node; node = node->next) count += node->inst.type == type;
  return count;
}

void TreeManager::FitToTerrain(IEngineTerrain* terrain) {
  m_rayBoxesValid = false;
  m_host.Record("IEngineTreeManager::FitToTerrain");
  if (!terrain) return m_host.Fail("IEngineTreeManager::FitToTerrain: no terrain");
  for (EngineTreeInstance* instance : Instances())
    instance->transform.m[3][1] = HeightAt(m_host, terrain, instance->transform.m[3][0], instance->transform.m[3][2]);
}

// --- GrassManager ------------------------------------------------------------

GrassManager::GrassManager(EditorHost& host) : m_host(host) {
  // The reserve matches InsertType's cap of 255, so adding types never moves m_types. `types` is
  // re-pointed after changes anyway.
  m_types.reserve(255);
  cells = nullptr;
  side = 0;
  firstCellInUse = 0;
  cellSize = 1.0f;
  field56 = 1.0f;
  sortGrass = 1;
  types = m_types.data();
  typeCount = 0;
  decodeOriginX = decodeOriginZ = field2228 = decodeStep = 0.0f;
}

GrassManager::~GrassManager() { Clear(); }

void GrassManager::Rebuild(const MinMaxBox& box, int cellsPerSide) {
  // The grid is square. Cell size comes from the longer side, so the grid covers the whole box:
  // 100 by 60 with 4 cells per side gives cells 25 wide, covering 100 by 100.
  side = std::max(cellsPerSide, 1);
  const float extent = std::max(box.max.x - box.min.x, box.max.z - box.min.z);
  cellSize = extent > 0 ? extent / side : 1.0f;
  const size_t count = static_cast<size_t>(side) * side;
  m_cellRecords.assign(count, EngineGrassCell{0, 0, nullptr});
  // Every patch is discarded. Each cell gets one empty array and one empty vector per existing
  // type.
  m_arrays.assign(count, std::vector<EngineGrassPatchArray>(m_types.size(), EngineGrassPatchArray{nullptr, 0, 0}));
  m_patches.assign(count, std::vector<std::vector<EngineGrassPatch>>(m_types.size()));
  for (size_t i = 0; i < count; ++i) {
    // Cells run row by row: i % side is the column along x, i / side the row along z.
    m_cellRecords[i].originX = box.min.x + static_cast<float>(i % side) * cellSize;
    m_cellRecords[i].originZ = box.min.z + static_cast<float>(i / side) * cellSize;
    Publish(static_cast<int>(i));
  }
  cells = m_cellRecords.data();
  firstCellInUse = 0;
}

void GrassManager::Clear() {
  for (auto& cell : m_patches)
    for (auto& patches : cell) patches.clear();
  for (EngineGrassType& type : m_types) std::free(type.typeName);
  m_types.clear();
  typeCount = 0;
  // The published arrays are emptied before Publish runs, so Publish indexes no per-type vector
  // and sets perType to null.
  for (auto& cell : m_arrays) cell.clear();
  for (size_t i = 0; i < m_cellRecords.size(); ++i) {
    m_patches[i].clear();
    Publish(static_cast<int>(i));
  }
}

void GrassManager::Publish(int cell) {
  // Copies each per-type vector's current data pointer and size into the published array. It has
  // to run after every change to a cell's vectors, since push_back or a resize can move their
  // storage.
  auto& arrays = m_arrays[cell];
  for (size_t type = 0; type < arrays.size(); ++type) {
    arrays[type].patches = m_patches[cell][type].data();
    arrays[type].count = static_cast<int>(m_patches[cell][type].size());
  }
  m_cellRecords[cell].perType = arrays.empty() ? nullptr : arrays.data();
  types = m_types.data();
}

// One counter serves all cells and types, so each change gets a generation never used before.
// QueryPatches hands it out and RemovePatches compares against it to reject references taken
// before the change.
void GrassManager::Touch(int cell, int type) { m_arrays[cell][type].generation = m_nextGeneration++; }

bool GrassManager::CheckType(int type, const char* op) {
  // Valid types are 0 to typeCount − 1; the failure names the calling operation.
  if (type >= 0 && type < typeCount) return true;
  m_host.Fail(std::string("IEngineGrassManager::") + op + ": type " + std::to_string(type) + " out of range");
  return false;
}

void GrassManager::FitToTerrain(IEngineTerrain* terrain) {
  // Patches hold no height: nothing to move.
  m_host.Record("IEngineGrassManager::FitToTerrain", terrain ? "terrain" : "(null)");
}

int GrassManager::PatchCount() const {
  int count = 0;
  for (const auto& cell : m_patches)
    for (const auto& patches : cell) count += static_cast<int>(patches.size());
  return count;
}

int GrassManager::CountPatches(int type) {
  m_host.Record("IEngineGrassManager::CountPatches", std::to_string(type));
  // 255 counts every type.
  if (type == 255) return PatchCount();
  int count = 0;
  for (const auto& cell : m_patches)
    for (size_t t = 0; t < cell.size(); ++t)
      if (static_cast<int>(t) == type) count += static_cast<int>(cell[t].size());
  return count;
}

void GrassManager::SetTypeSize(int type, float width, float height, float scaleMin, float scaleMax) {
  m_host.Record("IEngineGrassManager::SetTypeSize",
                Args({std::to_string(type), Num(width), Num(height), Num(scaleMin), Num(scaleMax)}));
  if (!CheckType(type, "SetTypeSize")) return;
  EngineGrassType& record = m_types[type];
  record.width = width;
  record.height = height;
  record.scaleMin = scaleMin;
  record.scaleMax = scaleMax;
  // Scale byte s maps linearly from scaleMin at 0 to scaleMax at 255. Example: min 0.5, max 1.5
  // and s 51 gives k = 0.7, so a width of 2 becomes 1.4.
  for (int s = 0; s < 256; ++s) {
    const float k = scaleMin + (scaleMax - scaleMin) * static_cast<float>(s) / 255.0f;
    record.sizeByScale[s] = {width * k, height * k};
  }
}

void GrassManager::SetTypeVisibility(int type, float range) {
  m_host.Record("IEngineGrassManager::SetTypeVisibility", Args({std::to_string(type), Num(range)}));
  if (CheckType(type, "SetTypeVisibility")) m_types[type].visibilityRange = range;
}

void GrassManager::SetTypeMaterial(int type, const char* material) {
  m_host.Record("IEngineGrassManager::SetTypeMaterial", Args({std::to_string(type), material ? material : "(null)"}));
  if (!CheckType(type, "SetTypeMaterial")) return;
  if (!material) return m_host.Fail("IEngineGrassManager::SetTypeMaterial: null name");
  char* out = m_types[type].material;
  // Copies at most one less than the field's size and terminates it explicitly, so longer names
  // are cut short.
  std::strncpy(out, material, sizeof m_types[type].material - 1);
  out[sizeof m_types[type].material - 1] = '\0';
}

int GrassManager::FindGrassType(const char* material, const GrassTexPoint& leftTop, const GrassTexPoint& rightBottom) {
  m_host.Record("IEngineGrassManager::FindGrassType", material ? material : "(null)");
  if (!material) return 255;
  for (int type = 0; type < typeCount; ++type) {
    const EngineGrassType& t = m_types[type];
    // The material is compared case-sensitively, the four texture coordinates exactly; the lowest
    // matching type wins.
    if (std::strcmp(t.material, material) == 0 && t.texLeft == leftTop.u && t.texTop == leftTop.v &&
        t.texRight == rightBottom.u && t.texBottom == rightBottom.v)
      return type;
  }
  return 255;
}

int GrassManager::AddGrassType() {
  m_host.Record("IEngineGrassManager::AddGrassType");
  EngineGrassType record;
  // The new type starts fully zeroed: no name, no size, no material.
  std::memset(&record, 0, sizeof record);
  return InsertType(record);
}

int GrassManager::InsertType(const EngineGrassType& record) {
  // The cap keeps type indexes within 0 to 254, apart from 255, the value FindGrassType and this
  // method give for none.
  if (typeCount >= 255) return 255;
  m_types.push_back(record);
  for (size_t cell = 0; cell < m_cellRecords.size(); ++cell) {
    // Every cell gets an empty array and vector for the new type, then is republished because the
    // array may have moved.
    m_arrays[cell].push_back({nullptr, 0, 0});
    m_patches[cell].emplace_back();
    Publish(static_cast<int>(cell));
  }
  types = m_types.data();
  return typeCount++;
}

void GrassManager::RemoveGrassType(int type) {
  m_host.Record("IEngineGrassManager::RemoveGrassType", std::to_string(type));
  if (!CheckType(type, "RemoveGrassType")) return;
  const int last = typeCount - 1;
  std::free(m_types[type].typeName);
  // The last type moves into the freed index; it keeps its own name pointer, which the popped
  // record no longer frees.
  m_types[type] = m_types[last];
  m_types.pop_back();
  for (size_t cell = 0; cell < m_cellRecords.size(); ++cell) {
    auto& perType = m_patches[cell];
    perType[type] = std::move(perType[last]);
    // Patches moved from the last type are relabelled with their new index.
    for (EngineGrassPatch& patch : perType[type]) patch.type = static_cast<uint8_t>(type);
    perType.pop_back();
    // Touch runs before pop_back because it indexes m_arrays[cell][type], which is the popped
    // entry when the last type is removed. The new generation makes references into the moved
    // array stale.
    Touch(static_cast<int>(cell), type);
    m_arrays[cell].pop_back();
    Publish(static_cast<int>(cell));
  }
  --typeCount;
  types = m_types.data();
}

void GrassManager::AddPatch(int type, const Vector3* position, int scale) {
  m_host.Record("IEngineGrassManager::AddPatch", Args({std::to_string(type), std::to_string(scale)}));
  if (!CheckType(type, "AddPatch")) return;
  if (!position) return m_host.Fail("IEngineGrassManager::AddPatch: null position");
  if (m_cellRecords.empty()) return m_host.Fail("IEngineGrassManager::AddPatch: no grid");
  // The grid origin is cell 0's origin. The negated test below also rejects NaN positions.
  const float fx = (position->x - m_cellRecords[0].originX) / cellSize;
  const float fz = (position->z - m_cellRecords[0].originZ) / cellSize;
  if (!(fx >= 0 && fz >= 0 && fx < side && fz < side))
    return m_host.Fail("IEngineGrassManager::AddPatch: position outside the grid");
  const int cell = static_cast<int>(fx) + static_cast<int>(fz) * side;
  // Offsets within a cell are stored in 16 bits, 65535 steps across. Example: cell size 25 and
  // offset 12.5 give 12.5 / (25 / 65535) = 32767.5, rounded to 32768. Rounding past the ends is
  // clamped.
  const double step = static_cast<double>(cellSize) / 65535.0;
  auto encode = [step](double offset) {
    return static_cast<uint16_t>(std::min(65535.0, std::max(0.0, std::round(offset / step))));
  };
  EngineGrassPatch patch;
  patch.x = encode(static_cast<double>(position->x) - m_cellRecords[cell].originX);
  patch.z = encode(static_cast<double>(position->z) - m_cellRecords[cell].originZ);
  // The int is narrowed modulo 256.
  patch.scale = static_cast<uint8_t>(scale);
  patch.lighting = 255;
  patch.type = static_cast<uint8_t>(type);
  m_patches[cell][type].push_back(patch);
  Touch(cell, type);
  Publish(cell);
}

bool GrassManager::Insert(int cell, const EngineGrassPatch& patch) {
  // Like AddPatch but unrecorded, with no failure: an invalid cell or type gives false.
  if (cell < 0 || cell >= static_cast<int>(m_cellRecords.size()) || patch.type >= typeCount) return false;
  m_patches[cell][patch.type].push_back(patch);
  Touch(cell, patch.type);
  Publish(cell);
  return true;
}

void GrassManager::QueryPatches(std::vector<GrassPatchRef>* out, const Vector3& centre, const Vector3& halfSize) {
  m_host.Record("IEngineGrassManager::QueryPatches");
  if (!out) return m_host.Fail("IEngineGrassManager::QueryPatches: null list");
  if (m_cellRecords.empty()) return;
  // Only x and z bound the query; y is ignored.
  const float x0 = centre.x - halfSize.x, x1 = centre.x + halfSize.x;
  const float z0 = centre.z - halfSize.z, z1 = centre.z + halfSize.z;
  auto index = [this](float v, float origin) {
    // floor sends points left of the origin to negative indexes before the clamp. Cells on the
    // grid's border therefore still cover query parts outside the grid.
    return std::min(std::max(static_cast<int>(std::floor((v - origin) / cellSize)), 0), side - 1);
  };
  const float originX = m_cellRecords[0].originX, originZ = m_cellRecords[0].originZ;
  const int cx0 = index(x0, originX), cx1 = index(x1, originX);
  const int cz0 = index(z0, originZ), cz1 = index(z1, originZ);
  Terrain* terrain = m_host.scene().terrain();
  const float step = cellSize / 65535.0f;
  for (int cz = cz0; cz <= cz1; ++cz) {
    for (int cx = cx0; cx <= cx1; ++cx) {
      const int cell = cx + cz * side;
      const EngineGrassCell& record = m_cellRecords[cell];
      for (int type = 0; type < typeCount; ++type) {
        std::vector<EngineGrassPatch>& patches = m_patches[cell][type];
        for (EngineGrassPatch& patch : patches) {
          // Decodes the 16-bit offsets with the same step AddPatch used, then tests against the
          // exact box.
          const float x = record.originX + patch.x * step, z = record.originZ + patch.z * step;
          if (x < x0 || x > x1 || z < z0 || z > z1) continue;
          const float y = terrain ? terrain->Sample(x, z, nullptr) : 0.0f;
          // Results are appended, not replacing the list; each carries its array's generation at
          // query time.
          out->push_back({&patch, {x, y, z}, m_arrays[cell][type].generation});
        }
      }
    }
  }
}

void GrassManager::RemovePatches(std::vector<GrassPatchRef>* refs) {
  m_host.Record("IEngineGrassManager::RemovePatches", refs ? std::to_string(refs->size()) : "(null)");
  if (!refs) return m_host.Fail("IEngineGrassManager::RemovePatches: null list");
  // Every reference is checked before anything moves.
  std::map<std::pair<int, int>, std::vector<size_t>> doomed;  // (cell, type) -> indexes
  for (const GrassPatchRef& ref : *refs) {
    bool found = false;
    // Searches every cell and type for the array holding the pointer. std::less gives pointers
    // into different arrays a total order, which the built-in comparison does not promise.
    for (size_t cell = 0; cell < m_patches.size() && !found; ++cell) {
      for (int type = 0; type < typeCount && !found; ++type) {
        std::vector<EngineGrassPatch>& patches = m_patches[cell][type];
        if (patches.empty()) continue;
        const std::less<const EngineGrassPatch*> before;
        if (before(ref.patch, patches.data()) || !before(ref.patch, patches.data() + patches.size())) continue;
        if (ref.generation != m_arrays[cell][type].generation) {
          return m_host.Fail("IEngineGrassManager::RemovePatches: stale patch reference (patches moved)");
        }
        doomed[{static_cast<int>(cell), type}].push_back(static_cast<size_t>(ref.patch - patches.data()));
        found = true;
      }
    }
    if (!found) return m_host.Fail("IEngineGrassManager::RemovePatches: unknown patch");
  }
  for (auto& entry : doomed) {
    std::vector<EngineGrassPatch>& patches = m_patches[entry.first.first][entry.first.second];
    std::vector<bool> drop(patches.size(), false);
    // A repeated reference marks the same index twice, which is harmless. The kept patches close
    // up in their old order.
    for (size_t i : entry.second) drop[i] = true;
    size_t kept = 0;
    for (size_t i = 0; i < patches.size(); ++i)
      if (!drop[i]) patches[kept++] = patches[i];
    patches.resize(kept);
    // The new generation makes every other reference into this array stale. Publish re-reads its
    // shorter size.
    Touch(entry.first.first, entry.first.second);
    Publish(entry.first.first);
  }
}

}  // namespace editorhost
