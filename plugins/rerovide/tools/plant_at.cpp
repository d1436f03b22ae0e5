// One candidate point: filter, type, altitude, slope, size, the conflicts
// with the plants around it, and the new tree or grass patch.
#include <algorithm>
#include <cmath>

#include "platform/crt/crt.h"
#include "platform/host/engine.h"
#include "plugins/rerovide/plugin/plugin_links.h"
#include "shared/math/float_to_int.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/types/rerovide_object.h"

namespace Rerovide {

namespace {

const float kDegToRad = 0.017453292f;

float Squared(float v) { return v * v; }

float DistanceSquared(float x, float y, float z, const Vector3& p) {
  return Squared(x - p.x) + Squared(y - p.y) + Squared(z - p.z);
}

}  // namespace

bool CRerovideTool::PlantAt(const Vector3* p, bool keepExisting) {
  IEngineTerrain* terrain = PlantingLink().Terrain();
  IEngineTreeManager* trees = PlantingLink().TreeManager();
  IEngineGrassManager* grass = PlantingLink().GrassManager();
  if (!p || !terrain || !trees || !grass) return false;

  Vector3 normal{0, 1, 0};
  terrain->GetHeight(p->x, p->z, &normal, 0);
  const MinMaxBox terrainBox = terrain->GetBox();
  if (!PassesGenerationFilter(p, normal.y, &terrainBox)) return false;

  IRerovideObject* type = PickVegetationType();
  if (!type) return false;
  const bool isTree = type->IsTree();
  const uint8_t idx = EnsureEngineType(type);
  if (idx == kNoEngineIndex) return false;

  const float altitudeMax = TypeFloat(type, "altitude max");
  if (altitudeMax >= 0 && p->y > altitudeMax) return false;
  if (TypeFloat(type, "altitude min") > p->y) return false;
  if (!(normal.y > std::cos(TypeFloat(type, "max slope [deg]") * kDegToRad))) return false;

  const float sMin = TypeFloat(type, "scale min"), sMax = TypeFloat(type, "scale max");
  const int r8 = rand() % 256;
  const float scale = sMin + r8 * (sMax - sMin) * 0.00390625f;

  float maxBase = 0, maxTop = 0;
  for (const IRerovideObject* other : PlantingLink().Types()) {
    const float otherMax = TypeFloat(other, "scale max");
    maxBase = std::max(maxBase, TypeFloat(other, "size base") * otherMax);
    maxTop = std::max(maxTop, TypeFloat(other, "size top") * otherMax);
  }
  const float ownTop = isTree ? TypeFloat(type, "size top") * scale : 0;
  const float ownBase = TypeFloat(type, "size base") * scale;
  const float dist = TypeFloat(type, "distance");
  const float halfOwn = dist * scale * 0.5f;

  const float radius = isTree ? std::max(maxBase, maxTop) + ownTop : ownBase + maxBase;
  // Grass keeps a neighbour of its own type at that one's full distance,
  // up to dist × sMax + halfOwn away: the box reaches that far too.
  const float k = std::max(radius, dist * sMax + (isTree ? 0 : halfOwn));
  Vector3 size;
  terrain->GetSize(&size);
  MinMaxBox query;
  query.min = Vector3{p->x - k, 0, p->z - k};
  query.max = Vector3{p->x + k, std::fabs(size.y), p->z + k};
  PlantingLink().Grid().QueryTreesAndGrass(&query, &m_foundTrees, &m_foundGrass);

  const int ownPriority = keepExisting ? -1 : TypeInt(type, "priority");
  m_doomedTrees.clear();
  m_doomedGrass.clear();
  for (EngineTreeInstance* tree : m_foundTrees) {
    const Matrix4& m = tree->transform;
    const float tScale = std::sqrt(Squared(m.m[1][0]) + Squared(m.m[1][1]) + Squared(m.m[1][2]));
    const EngineTreeType& record = trees->types[tree->type];
    const float d2 = DistanceSquared(m.m[3][0], m.m[3][1], m.m[3][2], *p);
    bool conflict;
    if (isTree) {
      const float s = record.sizeTop * tScale + ownTop;
      if (tree->type == idx) {
        // A plant of the same type is never displaced.
        const float u = tScale * dist * 0.5f + halfOwn;
        if (d2 < u * u || d2 < s * s) return false;
        conflict = false;
      } else {
        conflict = d2 < s * s;
      }
    } else {
      conflict = d2 < Squared(record.sizeBase * tScale + ownBase);
    }
    if (!conflict) continue;
    if (ownPriority <= record.priority) return false;
    m_doomedTrees.push_back(tree);
  }
  // Read after the type was linked: a new grass type may move the table.
  const EngineGrassType* grassTypes = grass->types;
  const int grassTypeCount = grass->typeCount;
  if (grassTypes) {
    for (const GrassPatchRef& ref : m_foundGrass) {
      if (!ref.patch || ref.patch->type >= grassTypeCount) continue;
      const EngineGrassType& g = grassTypes[ref.patch->type];
      const float pScale = g.scaleMin + (g.scaleMax - g.scaleMin) * ref.patch->scale / 256;
      const float d2 = DistanceSquared(ref.position.x, ref.position.y, ref.position.z, *p);
      if (!isTree && ref.patch->type == idx) {
        if (d2 < Squared(pScale * g.distance + halfOwn)) return false;
        continue;
      }
      if (!(d2 < Squared(pScale * g.sizeBase + ownBase))) continue;
      if (ownPriority <= g.priority) return false;
      m_doomedGrass.push_back(ref);
    }
  }

  if (isTree) {
    TreeInstanceDesc desc;
    desc.type = idx;
    desc.transform.SetTranslation(p);
    desc.transform.RotateY(static_cast<float>(rand() % 180));
    desc.transform.Scale3x3(scale);
    desc.collision = TypeBool(type, "collision") ? 1 : 0;
    // A tree the grid refuses displaces nothing.
    if (!PlantingLink().Grid().AcceptsTree(&desc)) return false;
    if (!m_doomedTrees.empty()) PlantingLink().Grid().RemoveTrees(m_doomedTrees);
    if (!m_doomedGrass.empty()) PlantingLink().Grid().RemoveGrass(m_doomedGrass);
    PlantingLink().Grid().AddTree(&desc);
    return true;
  }
  if (!m_doomedTrees.empty()) PlantingLink().Grid().RemoveTrees(m_doomedTrees);
  if (!m_doomedGrass.empty()) PlantingLink().Grid().RemoveGrass(m_doomedGrass);
  GrassPatchDesc desc;
  desc.type = idx;
  desc.position = *p;
  desc.scale = sMax == sMin ? 0 : static_cast<uint8_t>(ClampedInt((scale - sMin) * 256 / (sMax - sMin), 0, 255, 0));
  PlantingLink().Grid().AddGrassPatch(&desc);
  return true;
}

}  // namespace Rerovide
