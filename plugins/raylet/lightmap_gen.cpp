/*
 * Generates one model object's lightmap through CLGen. GenerateLightMap checks the object and
 * level, then fills the shared callback context. It collects the container's lights with
 * CollectLights and sets the generator's ambient, callbacks, level directory, texel density and
 * manager. Finally it runs Generate on the object's id and the ModelOf description. Scope guards
 * clear the context and set normal priority on every return after they are made. ObjectGenerator
 * keeps one generator over the plug-in's editor and model light containers.
 */
#include "plugins/raylet/lightmap_gen.h"

#include <string>

#include "engine/renderer/lmap/lightmap_mgr.h"
#include "platform/crt/crt.h"
#include "platform/mfc/progress_ctrl.h"
#include "platform/win32/process.h"
#include "plugins/raylet/light_container.h"
#include "plugins/raylet/lighting_model.h"
#include "plugins/raylet/plugin.h"
#include "shared/log/log.h"

namespace Raylet {

namespace {

// Pi over 180, which turns the lights' hot spot and fall-off angles into radians.
const float kDegreesToRadians = 0.017453292f;
// How far a sun is placed opposite its direction: direction (0,0,-1) puts it at (0,0,1000000).
const float kSunDistance = 1000000.0f;

// Idle priority while one object is generated, normal afterwards.
class IdlePriority {
 public:
  // Applies to the whole process, not only to the calling thread.
  IdlePriority() { SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS); }
  ~IdlePriority() { SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS); }
  IdlePriority(const IdlePriority&) = delete;
  IdlePriority& operator=(const IdlePriority&) = delete;
};

// The box lies wholly outside the cube of half-size `range` around `p`.
bool OutOfReach(const Vector3& p, float range, const Vector3& lo, const Vector3& hi) {
  // A per-axis test of the box against the cube. With p.x 0 and range 10, a box spanning x 15..20
  // has lo.x 15 > 10, so it is out of reach. A box touching the cube's face still counts as in
  // reach.
  return hi.x < p.x - range || lo.x > p.x + range || hi.y < p.y - range || lo.y > p.y + range ||
         hi.z < p.z - range || lo.z > p.z + range;
}

// Holds the model file path through ModelFilePath and each entity's name, node type and bundle
// count in model order. It is empty when the object has no loaded model.
SLGenModel ModelOf(IEngineObject* object) {
  SLGenModel model;
  if (const SLoadedModel* loaded = object->GetLoadedModel()) {
    model.basePath = ModelFilePath(loaded->path.c_str());
    for (const SLoadedEntity& entity : loaded->entities)
      model.entities.push_back({entity.name, entity.nodeType, entity.bundleCount});
  }
  return model;
}

}  // namespace

// A function-local static, built on the first call over the plug-in's two containers and shared by
// every later caller.
CLightMapGen& ObjectGenerator() {
  static CLightMapGen generator(Plugin().EditorLights(), Plugin().ModelLights());
  return generator;
}

std::vector<SLGenLight> CLightMapGen::CollectLights(IEngineObject* object, CLightContainer& lights) {
  std::vector<SLGenLight> out;
  Vector3 lo{0, 0, 0}, hi{0, 0, 0};
  object->GetBoundingBox(&lo, &hi);
  for (CLightEdObject* light : lights.Lights()) {
    if (!light->enabled || !light->object) continue;
    SLGenLight g;
    light->GetWorldPlace(&g.position, &g.direction);
    // Only attenuated non-sun lights can be dropped; a range of 0 tells the generator there is no
    // attenuation.
    if (light->attenuationOn && light->type != LIGHT_SUN) {
      if (OutOfReach(g.position, light->range, lo, hi)) continue;
      g.attenuationRange = light->range;
    } else {
      g.attenuationRange = 0;
    }
    g.colour = {light->colour[0], light->colour[1], light->colour[2]};
    g.hotSpot = light->hotSpot * kDegreesToRadians;
    g.fallOff = light->fallOff * kDegreesToRadians;
    g.attenuationStart = 0;
    g.negative = light->isNegative;
    switch (light->type) {
      case LIGHT_OMNI:
        g.type = 0;
        break;
      case LIGHT_SPOT:
        g.type = 1;
        break;
      case LIGHT_SUN:
        g.type = 2;
        // Replaces the world position with a point far back along the light's direction, so its
        // rays arrive nearly parallel.
        g.position = {-g.direction.x * kSunDistance, -g.direction.y * kSunDistance, -g.direction.z * kSunDistance};
        break;
      // An unknown type is only logged; the light is still added with the type SLGenLight starts
      // with.
      default:
        Log_Printf("CLightMapGen::ProcessLights(..): unknown light type!");
        break;
    }
    out.push_back(g);
  }
  return out;
}

bool CLightMapGen::GenerateLightMap(IEngineObject* object, int, int, float texels, const float ambient[3],
                                    CLightContainer* lights, CProgressCtrl* progress, bool* continueFlag) {
  // These refusals return false without logging, unlike the class and level checks below.
  if (!object || object->IsExcluded() || !lights) return false;
  if (!object->IsKindOf(0x4001)) {
    Log_Printf("CLightMapGen::GenerateLightMap(..): unknonw class pModelObject: not inherited from CModelObject!\n");
    return false;
  }
  IPluginImpl& plugin = Plugin();
  IEngineScene* scene = plugin.GetScene();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  if (!level) {
    Log_Printf("CLightMapGen::GenerateLightMap(..): level == NULL.\n");
    return false;
  }
  // No pointer into the level or the dialog outlives this call.
  ClearOnExit clearContext(m_context);
  m_context.level = level;
  m_context.litObject = object;
  m_context.progress = progress;
  m_context.continueFlag = continueFlag;
  if (progress) progress->SetRange32(0, 100);

  CLGen gen;
  IdlePriority idle;
  std::vector<SLGenLight> collected = CollectLights(object, *lights);
  if (lightsHook) lightsHook(object, &collected);
  for (const SLGenLight& light : collected) gen.AddLight(light);

  const char* directory = plugin.GetCore() ? plugin.GetCore()->GetLevelDirectory() : nullptr;
  const std::string levelDirectory = directory ? directory : "";
  // The path is joined without a separator, so the level directory must already end in one. An
  // empty directory makes a relative "LMaps/".
  _mkdir((levelDirectory + "LMaps/").c_str());  // an existing folder is fine
  CLightmapMgr* manager = scene->GetLightmapManager();
  if (manager) {
    manager->SetEnabled(true);
    manager->SetLevelDir(levelDirectory.c_str());
  }
  gen.SetAmbient(ambient[0], ambient[1], ambient[2]);
  gen.SetXformCallback(LightMapGen_XformCallback, &m_context);
  gen.SetProgressCallback(LightMapGen_ProgressCallback, &m_context);
  // In preview no occlusion callback is set, so the generator gets no shadow rays from the level.
  if (!plugin.preview) gen.SetOcclusionCallback(LightMapGen_OcclusionTest, &m_context);
  gen.SetLevelDir(levelDirectory.c_str());
  gen.SetTexelDensity(texels);
  gen.SetLightmapManager(manager);

  const int status = gen.Generate(object->GetId(), ModelOf(object));
  // The reload happens whether Generate finished, failed or was cancelled.
  object->ReloadLightmaps(object->GetId(), levelDirectory.c_str());
  return status == LGEN_DONE;
}

}  // namespace Raylet
