// Deleting objects' lightmap files.
#include <cstdio>

#include "engine/renderer/lmap/lightmap_mgr.h"
#include "platform/crt/paths.h"
#include "shared/plugin/pooled_list.h"
#include "plugins/raylet/plugin.h"
#include "shared/log/log.h"

namespace Raylet {

// Returns without doing anything when core, scene, level, list, level directory or manager is
// missing. Otherwise, for each object of kind 16385, it removes the lightmap file the manager
// names from the model path and object id, logs that path, and has the object reload its
// lightmaps.
void IPluginImpl::DeleteLightmapsForObjects(CPooledList* objects) {
  IEngineCore* core = GetCore();
  IEngineScene* scene = GetScene();
  if (!core || !scene || !scene->GetLevel() || !objects) return;
  const char* levelDirectory = core->GetLevelDirectory();
  CLightmapMgr* manager = scene->GetLightmapManager();
  if (!levelDirectory || !manager) return;
  // The writer's naming rule: the manager switched on over this level.
  manager->SetLevelDir(levelDirectory);
  manager->SetEnabled(true);
  Log_Printf("[IPluginImpl::DeleteLightmapsForObjects] :\n");
  for (CPooledListCell* cell = objects->GetHead(); cell; cell = cell->next) {
    auto* object = static_cast<IEngineObject*>(cell->value);
    // Null entries and objects of other kinds are skipped and are not reloaded.
    if (!object || !object->IsKindOf(16385)) continue;
    const char* model = object->GetModelPath();
    char path[1024];
    if (model && *model && manager->GetLightmapFileName(path, sizeof path, model, object->GetId())) {
      std::remove(crt::TranslatePath(path).c_str());
      Log_Printf("%s\n", path);
    }
    // The reload runs for every object of kind 16385, even when no file name could be built and
    // nothing was removed.
    object->ReloadLightmaps(object->GetId(), levelDirectory);
  }
}

}  // namespace Raylet
