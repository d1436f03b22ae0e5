/*
 * Computes a lighting byte for each tree instance and grass patch by testing sample points against
 * the sun with the host's ray test. CalculatePlantLighting checks the scene and counts the work.
 * It then prepares ray tests and makes each object's flag 8 match that object's Raylet cast-shadow
 * answer. Trees are lit before grass, and both passes share one done counter and progress object,
 * so a stop in either pass ends the job. Once ray tests are prepared, the changed flags are put
 * back and the tests finished before returning, whether the job was stopped or not.
 */
#include "plugins/rerovide/lighting/calculate_lighting.h"

#include <cstdio>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/vegetation.h"
#include "plugins/rerovide/lighting/plant_lighting.h"
#include "plugins/rerovide/plugin/plugin_links.h"
#include "plugins/rerovide/tools/rerovide_grid.h"
#include "plugins/rerovide/tools/stopwatch.h"
#include "shared/log/log.h"

namespace Rerovide {

namespace {

// Engine updates off for a pass with the alpha option, the saved state back after.
class UpdatesOff {
 public:
  // Does nothing when the alpha option is off, so the engine's update state is touched only for
  // alpha passes.
  UpdatesOff(IEngineCore* core, bool on) : m_core(on ? core : nullptr) {
    if (!m_core) return;
    m_saved = m_core->GetUpdatesEnabled();
    m_core->SetUpdatesEnabled(false);
    m_core->ApplyUpdateState();
  }
  // Restores the saved state on every way out of the pass, including a stop from the progress
  // object.
  ~UpdatesOff() {
    if (!m_core) return;
    m_core->SetUpdatesEnabled(m_saved);
    m_core->ApplyUpdateState();
  }
  UpdatesOff(const UpdatesOff&) = delete;
  UpdatesOff& operator=(const UpdatesOff&) = delete;

 private:
  IEngineCore* m_core;
  bool m_saved = true;
};

}  // namespace

void MarkShadowCasters(CPooledList* objects, CPooledList* set, CPooledList* cleared) {
  IEditorApp* app = HostLink().GetApp();
  if (!objects || !app) return;
  for (CPooledListCell* cell = objects->GetHead(); cell; cell = cell->next) {
    auto* object = static_cast<IEngineObject*>(cell->value);
    // Only objects of kind 0x4000 are asked; all others keep their flags.
    if (!object || !object->IsKindOf(0x4000)) continue;
    SObjectLightParams params{};
    app->SendPluginRequest("Raylet", 15, HostLink().GetIdWord(), object, &params);
    const bool marked = (object->GetFlags() & 8u) != 0;
    // Flag 8 is made to match the answer, and each object changed goes to set or to cleared, so
    // the caller can undo exactly those changes.
    if (params.castShadows != 0 && !marked) {
      object->SetFlags(8, true);
      set->AddTail(object);
    } else if (params.castShadows == 0 && marked) {
      object->SetFlags(8, false);
      cleared->AddTail(object);
    }
  }
}

namespace {

// RayIntersects, a transparent hit not counting with the alpha option.
bool Blocked(const Vector3& from, const Vector3& to, bool alpha) {
  RayQuery query{};
  if (!HostLink().GetApp()->RayIntersects(from, to, &query)) return false;
  // A transparent hit lets the ray through only when the alpha option is on and there is a core to
  // ask.
  return !(alpha && HostLink().GetCore() && HostLink().GetCore()->IsHitTransparent(&query));
}

void LightTrees(IEngineTreeManager& trees, const SunRays& rays, int samples, bool alpha, ILightingProgress& progress,
                int64_t& done, int64_t total) {
  UpdatesOff updates(HostLink().GetCore(), alpha);
  const SegmentTest test = [alpha](const Vector3& from, const Vector3& to) { return Blocked(from, to, alpha); };
  const EngineTreeGrid& grid = trees.grid;
  if (!grid.cells || grid.countX <= 0 || grid.countZ <= 0) return;
  for (int x = 0; x < grid.countX; ++x) {
    for (int z = 0; z < grid.countZ; ++z) {
      // Cells are stored row by row in z: cell (x, z) is at x + z * countX.
      for (EngineTreeNode* node = grid.cells[x + z * grid.countX].first; node; node = node->next) {
        if (!progress.Step(done, total)) return;
        EngineTreeInstance& instance = node->inst;
        // Flag 8 is set on the tree only while its own samples are cast, and cleared before the
        // next tree.
        instance.flags |= 8;
        const EngineTreeModel* model = trees.types[instance.type].model;
        // The height comes from the type's model box; a type without a model gets h 0, so all its
        // samples fall on its base.
        const float h = model ? model->box.max.y - model->box.min.y : 0.0f;
        const float* up = instance.transform.m[1];
        const float* base = instance.transform.m[3];
        const float scale = h / static_cast<float>(samples);
        // The step runs along the instance's up axis, so its scale and tilt carry over: h 12 with
        // 4 samples puts points at 0, 3, 6 and 9 along it.
        const Vector3 step{up[0] * scale, up[1] * scale, up[2] * scale};
        Vector3 point{base[0], base[1], base[2]};
        int64_t hits = 0;
        for (int s = 0; s < samples; ++s) {
          if (SampleShadowed(point, rays, test, &PlantingLink().DebugLines())) ++hits;
          point = Vector3{point.x + step.x, point.y + step.y, point.z + step.z};
        }
        instance.flags &= static_cast<uint8_t>(~8u);
        instance.lighting = TreeLightingByte(hits, samples);
        ++done;
      }
    }
  }
}

void LightGrass(IEngineGrassManager& grass, IEngineTerrain& terrain, const SunRays& rays, int samples, bool alpha,
                ILightingProgress& progress, int64_t& done, int64_t total) {
  UpdatesOff updates(HostLink().GetCore(), alpha);
  const SegmentTest test = [alpha](const Vector3& from, const Vector3& to) { return Blocked(from, to, alpha); };
  if (!grass.cells || grass.side <= 0) return;
  const int64_t cellCount = static_cast<int64_t>(grass.side) * grass.side;
  const int64_t sampleCount = static_cast<int64_t>(samples) * samples;
  // A negative first cell in use means the pass starts at cell 0.
  for (int64_t c = grass.firstCellInUse < 0 ? 0 : grass.firstCellInUse; c < cellCount; ++c) {
    const EngineGrassCell& cell = grass.cells[c];
    // The decode fields are written on the grass manager for every cell, even a cell with no
    // patches.
    grass.decodeOriginX = cell.originX;
    grass.decodeOriginZ = cell.originZ;
    grass.field2228 = grass.field56 * 65535.0f;
    grass.decodeStep = grass.cellSize / 65535.0f;
    if (!cell.perType) continue;
    for (int t = 0; t < grass.typeCount; ++t) {
      const EngineGrassPatchArray& patches = cell.perType[t];
      for (int k = 0; k < patches.count; ++k) {
        if (!progress.Step(done, total)) return;
        EngineGrassPatch& patch = patches.patches[k];
        // Counted before the type check, so a patch skipped for a bad type still moves progress
        // towards total.
        ++done;
        if (patch.type >= grass.typeCount) continue;
        const EngineGrassSize& size = grass.types[patch.type].sizeByScale[patch.scale];
        // Patch coordinates are fractions of the cell in 65535 steps: x 32767 in a 128-wide cell
        // lands about 64 past originX.
        const float px = patch.x * grass.decodeStep + grass.decodeOriginX;
        const float pz = patch.z * grass.decodeStep + grass.decodeOriginZ;
        const Vector3 position{px, terrain.GetHeight(px, pz, nullptr, 0), pz};
        const GrassQuad quad(position, rays.direction, size.w, size.h, samples);
        int64_t hits = 0;
        for (int i = 0; i < samples; ++i)
          for (int j = 0; j < samples; ++j)
            if (SampleShadowed(quad.Point(i, j), rays, test, &PlantingLink().DebugLines())) ++hits;
        // Hits out of samples squared, for example 3 of 4 with 2 samples per side.
        patch.lighting = GrassLightingByte(hits, sampleCount);
      }
    }
  }
}

}  // namespace

LightingEnd CalculatePlantLighting(const LightingChoice& choice, ILightingProgress& progress) {
  const bool doTrees = choice.trees, doGrass = choice.grass;
  IEditorApp* app = HostLink().GetApp();
  IEngineScene* scene = HostLink().GetScene();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  IEngineTerrain* terrain = level ? level->GetTerrain() : nullptr;
  IEngineTreeManager* trees = PlantingLink().TreeManager();
  SLevelEnvironment* environment = level ? level->GetEnvironment() : nullptr;
  // The grass manager is required only when grass is chosen; the tree manager, terrain and
  // environment are required either way.
  IEngineGrassManager* grass = doGrass ? PlantingLink().GrassManager() : nullptr;
  if (!app || !terrain || !trees || !environment || (doGrass && !grass)) {
    return LightingEnd::kNotStarted;
  }
  SunRays rays;
  if (!MakeSunRays(environment->sunDirection, &rays)) {
    Console_Printf("[CCalculateLightingDlg::CalculateLighting] invalid sun direction\n");
    return LightingEnd::kNotStarted;
  }
  const int64_t total = (doGrass ? static_cast<int64_t>(grass->CountPatches(255)) : 0) +
                        (doTrees ? static_cast<int64_t>(CRerovideGrid::CountTreeInstances(trees->grid)) : 0);
  // When nothing is counted, the call returns before any ray tests are prepared or any flags are
  // touched.
  if (total <= 0) return LightingEnd::kNothingToLight;

  CPooledList rayObjects, all, set, cleared;
  app->PrepareRayTests(&rayObjects);
  app->GetAllObjects(&all, 1);
  MarkShadowCasters(&all, &set, &cleared);
  PlantingLink().DebugLines().clear();
  // Begin and every Step see the same total: grass patches plus tree instances, for the passes
  // chosen.
  progress.Begin(total);
  int64_t done = 0;
  CStopwatch totalWatch, treeWatch, grassWatch;
  totalWatch.Start();
  treeWatch.Start();
  if (doTrees) LightTrees(*trees, rays, choice.samplesPerTree, choice.alphaTrees, progress, done, total);
  treeWatch.Stop();
  Debug_Printf("Trees lighting calc time %fms\n", treeWatch.GetMilliseconds());
  grassWatch.Start();
  // A stop during the tree pass skips the grass pass.
  if (doGrass && !progress.Stopped())
    LightGrass(*grass, *terrain, rays, choice.samplesPerGrass, choice.alphaGrass, progress, done, total);
  grassWatch.Stop();
  totalWatch.Stop();
  Debug_Printf("Grass lighting calc time %fms\nTotal calc time %fms\n", grassWatch.GetMilliseconds(),
               totalWatch.GetMilliseconds());
  // Undoes MarkShadowCasters: objects it set are cleared and objects it cleared are set, before
  // the ray tests are finished.
  for (CPooledListCell* cell = set.GetHead(); cell; cell = cell->next)
    static_cast<IEngineObject*>(cell->value)->SetFlags(8, false);
  for (CPooledListCell* cell = cleared.GetHead(); cell; cell = cell->next)
    static_cast<IEngineObject*>(cell->value)->SetFlags(8, true);
  app->FinishRayTests();
  return progress.Stopped() ? LightingEnd::kStopped : LightingEnd::kDone;
}

}  // namespace Rerovide
