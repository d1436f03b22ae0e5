// What each tool does with one application at a point.
#include <algorithm>
#include <cmath>

#include "platform/crt/crt.h"
#include "platform/host/engine.h"
#include "plugins/rerovide/plugin/plugin_links.h"
#include "shared/math/float_to_int.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/log/log.h"

namespace Rerovide {

namespace {

// Attempts of one area application.
const int kAreaAttempts = 15;
// The single tool plants again only this far from its last plant.
const float kSingleSpacing = 10.0f;

// The selected type of that engine index and kind, or null.
const IRerovideObject* SelectedType(const std::vector<IRerovideObject*>& types, int index, bool tree) {
  // Returns the first type matching both the engine index and the kind, because tree and grass
  // records are numbered in separate managers and can share an index.
  for (const IRerovideObject* type : types)
    if (type->GetEngineIndex() == index && type->IsTree() == tree) return type;
  return nullptr;
}

// Each weighted candidate goes with probability about weight / 3.
bool Chosen(float weight) { return weight > 0.001f && weight * 33.3f > rand() % 100; }

}  // namespace

// Tries up to kAreaAttempts random brush points around the point, each moved to terrain height,
// and reports whether any plant succeeded.
bool CRerovideToolAdd::DoOperation(const Vector3* point) {
  IEngineTerrain* terrain = PlantingLink().Terrain();
  if (!point || !GetBrush() || !terrain) return false;
  const bool keep = KeepExisting();
  bool planted = false;
  for (int attempt = 0; attempt < kAreaAttempts; ++attempt) {
    const MinMaxBox box = terrain->GetBox();
    Vector3 v;
    GetBrush()->GetRandomPoint(&v, point->x, point->z, &box, 0);
    // A negative x from the brush means no point was found, and it ends the whole operation at
    // once with false.
    if (v.x < 0) return false;
    // The height comes from the terrain, so plants sit on the ground whatever y the brush
    // produced.
    v.y = terrain->GetHeight(v.x, v.z, nullptr, 0);
    // The |= keeps an earlier success from being hidden by a later failed attempt, and every
    // attempt still runs.
    planted |= PlantAt(&v, keep);
  }
  return planted;
}

// Plants exactly at the point, but only after it has moved at least kSingleSpacing in 3D from the
// last plant. For example, a move from (0,0,0) to (6,0,8) is exactly 10 and plants.
bool CRerovideToolAddSingle::DoOperation(const Vector3* point) {
  if (!point) return false;
  const float dx = point->x - m_lastPlanted.x, dy = point->y - m_lastPlanted.y, dz = point->z - m_lastPlanted.z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) < kSingleSpacing) return false;
  // The reference point moves before PlantAt runs, so even a failed plant blocks the next 10
  // units.
  m_lastPlanted = *point;
  return PlantAt(point, KeepExisting());
}

// Weighs each candidate by the brush bitmap, sampled bilinearly at the candidate's place in a
// square of side ext centred on point. The sample is scaled by brush power over 255. Candidates
// outside the square, or any candidate when the brush is unusable, get weight 0.
void CRerovideTool::ComputeRemovalWeights(const Vector3* point, std::vector<RemovalCandidate>& candidates) const {
  const CRawImage* image = m_brush->GetBitmap() ? m_brush->GetBitmap()->GetImage() : nullptr;
  const float ext = m_brush->GetExtents();
  const bool usable = point && image && image->levels[0][0] && image->width > 0 && image->height > 0 &&
                      ext > 0 && std::isfinite(ext);
  // All weights are zeroed before the usability check, so an early return leaves no stale weights
  // from the previous pass.
  for (RemovalCandidate& candidate : candidates) candidate.weight = 0;
  if (!usable) return;
  const int w = static_cast<int>(image->width), h = static_cast<int>(image->height);
  const uint8_t* pixels = image->levels[0][0];
  auto pixel = [&](int x, int z) -> float {
    // Clamping to the last column and row lets the right and lower neighbours of an edge sample
    // read the edge pixel instead of going past the buffer.
    return pixels[static_cast<size_t>(std::min(z, h - 1)) * w + std::min(x, w - 1)];
  };
  // Pixels per world unit, taken from the width and used for both axes. For example, 64 pixels
  // over ext 32 give 2, so lx 10.25 maps to px 20.5, ix 20 and fx 0.5.
  const float scale = w / ext;
  const float cornerX = point->x - ext / 2, cornerZ = point->z - ext / 2;
  for (RemovalCandidate& candidate : candidates) {
    const float lx = candidate.position.x - cornerX, lz = candidate.position.z - cornerZ;
    // Written as a negated conjunction, so a NaN position also fails and the candidate is skipped.
    if (!(lx >= 0 && lz >= 0 && lx <= ext && lz <= ext)) continue;
    const float px = lx * scale, pz = lz * scale;
    const int ix = ClampedInt(px, 0, w - 1, 0), iz = ClampedInt(pz, 0, h - 1, 0);
    const float fx = px - ix, fz = pz - iz;
    const float p00 = pixel(ix, iz), p10 = pixel(ix + 1, iz), p01 = pixel(ix, iz + 1), p11 = pixel(ix + 1, iz + 1);
    // Pixel values of 0 to 255 blend into 0 to 255, so a fully white sample gives a weight equal
    // to the brush power.
    candidate.weight =
        ((p10 * fx + p00 * (1 - fx)) * (1 - fz) + (p11 * fx + p01 * (1 - fx)) * fz) * m_brush->GetPower() / 255;
  }
}

// Queries the trees and grass in the brush area and keeps those of a selected type that pass the
// generation filter. It weighs them by the bitmap and removes each one that Chosen picks at
// random. Trees are handled first, then grass, and both passes reuse m_candidates.
bool CRerovideToolRemove::DoOperation(const Vector3* point) {
  IEngineTerrain* terrain = PlantingLink().Terrain();
  if (!point || !terrain || !GetBrush()) return false;
  const MinMaxBox terrainBox = terrain->GetBox();
  MinMaxBox area;
  GetBrush()->GetArea(point->x, point->z, &terrainBox.max, &area);
  PlantingLink().Grid().QueryTreesAndGrass(&area, &m_trees, &m_grass);
  Debug_Printf("[CRerovideToolRemove::DoOperation] in ext: trees %d, grass %d\n", static_cast<int>(m_trees.size()),
               static_cast<int>(m_grass.size()));

  m_candidates.clear();
  for (EngineTreeInstance* tree : m_trees) {
    if (!SelectedType(GetTypes(), tree->type, true)) continue;
    const Vector3 position{tree->transform.m[3][0], tree->transform.m[3][1], tree->transform.m[3][2]};
    Vector3 normal{0, 1, 0};
    terrain->GetHeight(position.x, position.z, &normal, 0);
    if (!PassesGenerationFilter(&position, normal.y, &terrainBox)) continue;
    m_candidates.push_back({position, 0, tree, 0});
  }
  ComputeRemovalWeights(point, m_candidates);
  // Chosen trees are compacted in place into m_trees. kept never exceeds the candidate being read,
  // and there are never more candidates than queried trees, so the writes stay inside the vector.
  std::vector<EngineTreeInstance*>& chosenTrees = m_trees;  // the query list is done with
  size_t kept = 0;
  for (const RemovalCandidate& candidate : m_candidates)
    if (Chosen(candidate.weight)) chosenTrees[kept++] = candidate.tree;
  chosenTrees.resize(kept);
  bool removed = !chosenTrees.empty();
  if (removed) PlantingLink().Grid().RemoveTrees(chosenTrees);

  m_candidates.clear();
  IEngineGrassManager* grass = PlantingLink().GrassManager();
  // Without a grass manager the count is 0, so every patch fails the type check and no grass is
  // removed.
  const int grassTypeCount = grass ? grass->typeCount : 0;
  for (size_t i = 0; i < m_grass.size(); ++i) {
    const GrassPatchRef& ref = m_grass[i];
    if (!ref.patch || ref.patch->type >= grassTypeCount || !SelectedType(GetTypes(), ref.patch->type, false))
      continue;
    Vector3 normal{0, 1, 0};
    terrain->GetHeight(ref.position.x, ref.position.z, &normal, 0);
    if (!PassesGenerationFilter(&ref.position, normal.y, &terrainBox)) continue;
    // The candidate records the index into m_grass rather than a pointer; it is used below to copy
    // that patch reference into m_chosenGrass.
    m_candidates.push_back({ref.position, 0, nullptr, i});
  }
  ComputeRemovalWeights(point, m_candidates);
  m_chosenGrass.clear();
  for (const RemovalCandidate& candidate : m_candidates)
    if (Chosen(candidate.weight)) m_chosenGrass.push_back(m_grass[candidate.grass]);
  if (!m_chosenGrass.empty()) {
    PlantingLink().Grid().RemoveGrass(m_chosenGrass);
    removed = true;
  }
  return removed;
}

}  // namespace Rerovide
