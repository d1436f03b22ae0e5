// "Generate lightmaps for objects": the objects chosen, the jobs made, the
// scene prepared around the progress dialog.
#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/raylet/editor_actions.h"
#include "plugins/raylet/generate_objects_dlg.h"
#include "plugins/raylet/plugin.h"
#include "plugins/raylet/plugin_lparams.h"
#include "plugins/raylet/run_guards.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"
#include "shared/plugin/resource_switch.h"
#include "shared/props/class_registry.h"
#include "shared/props/member.h"
#include "shared/props/member_value.h"

namespace Raylet {

namespace {

// The kind word of group objects; a group's members are baked instead of the group itself.
const unsigned kGroupKind = 16387;

// Cell values in list order; a null list gives an empty vector.
std::vector<IEngineObject*> Values(CPooledList* list) {
  std::vector<IEngineObject*> objects;
  for (CPooledListCell* cell = list ? list->GetHead() : nullptr; cell; cell = cell->next)
    objects.push_back(static_cast<IEngineObject*>(cell->value));
  return objects;
}

// "12;x;-1;7" read the way atoi reads each piece: 12, 0, -1, 7.
std::vector<int> ObjectIds(const char* text) {
  std::vector<int> ids;
  std::string rest = text ? text : "";
  size_t start = 0;
  // The "<=" lets a last piece after the final ';' be read. Empty pieces are skipped, so "5;;7;"
  // gives 5 and 7.
  while (start <= rest.size()) {
    size_t end = rest.find(';', start);
    if (end == std::string::npos) end = rest.size();
    const std::string token = rest.substr(start, end - start);
    if (!token.empty()) ids.push_back(std::atoi(token.c_str()));
    start = end + 1;
  }
  return ids;
}

}  // namespace

// Takes objects from the given list, or all objects with useLightmaps 1 when "Generate for all
// objects" is set, or else the ids in "Objects ID". It turns them into jobs and runs the progress
// dialog, with updates off, non-caster flags cleared and resources switched. It returns the
// dialog's result when positive, else 0.
int CEAJGenerateLightmapsForObjects::Process(void* objectList, void* showMessage) {
  IPluginImpl& plugin = Plugin();
  IEditorApp* app = plugin.GetApp();
  IEngineCore* core = plugin.GetCore();
  IEngineScene* scene = plugin.GetScene();
  if (!app || !core || !scene) return 0;

  std::vector<IEngineObject*> objects;
  if (objectList) {
    objects = Values(static_cast<CPooledList*>(objectList));
  } else if (const CMember* all = FindMember("Generate for all objects"); all && all->GetValue().GetBool()) {
    CPooledList every;
    app->GetAllObjects(&every, 1);
    for (IEngineObject* object : Values(&every)) {
      const CPluginLParams* params = CPluginLParams::Get(object, true);
      if (params && params->useLightmaps == 1) objects.push_back(object);
    }
  } else if (IEngineLevel* level = scene->GetLevel()) {
    const CMember* ids = FindMember("Objects ID");
    // Ids of -1 are skipped; a piece atoi cannot read becomes 0 and is looked up as id 0.
    for (int id : ObjectIds(ids ? ids->GetValue().GetString() : nullptr))
      if (id != -1)
        if (IEngineObject* object = level->FindObjectById(id)) objects.push_back(object);
  }
  // The first byte of showMessage, non-zero meaning the dialog may show a message.
  const bool message = showMessage && *static_cast<const unsigned char*>(showMessage) != 0;
  if (objects.empty()) return 0;

  CClassRegistry* classes = app->GetClassRegistry();
  std::vector<SObjectJob> jobs;
  auto addJob = [&](IEngineObject* object) {
    // Without a class registry the helper test is skipped and helpers may get jobs.
    if (!object || (classes && classes->IsDerivedFrom(object->GetClassName(), "HelperEditorObject"))) return;
    // Lights and objects without a model file have nothing to bake.
    const char* modelPath = object->GetModelPath();
    if (!modelPath || !*modelPath || plugin.EditorLights().FindByObject(object)) return;
    const CPluginLParams* params = CPluginLParams::Get(object, true);
    if (!params || params->useLightmaps == 0) return;
    // An object listed twice (itself and through its group) is generated once.
    for (const SObjectJob& job : jobs)
      if (job.object == object) return;
    jobs.push_back({params->useLightmaps, params->spareFactor, params->castShadows, object});
  };
  for (IEngineObject* object : objects) {
    if (object->GetKindWord() == kGroupKind) {
      // A group with a non-zero group byte is skipped along with all its members.
      if (object->GetGroupByte()) continue;
      CPooledList members;
      core->GetGroupMembers(object, &members);
      for (IEngineObject* member : Values(&members)) addJob(member);
    } else if (object->IsKindOf(0x4000)) {
      addJob(object);
    }
  }
  if (jobs.empty()) return 0;

  int result = 0;
  {
    // These guards and the resource switch end at the closing brace, before the end is logged.
    UpdatesOffGuard updates(core);
    // Shadow rays pass through objects that cast no shadow.
    ObjectFlagsGuard shadows;
    CPooledList every;
    app->GetAllObjects(&every, 1);
    for (IEngineObject* object : Values(&every)) {
      if (!object->IsKindOf(0x4000)) continue;
      const CPluginLParams* params = CPluginLParams::Get(object, false);
      // Only kind-0x4000 objects with parameters, castShadows 0 and flag 0x8 set have it cleared;
      // objects without parameters keep theirs.
      if (params && !params->castShadows && (object->GetFlags() & 0x8)) shadows.Set(object, 0x8, false);
    }
    CResourceSwitch resources;
    CGenerateObjectsDlg dialog(&jobs, message);
    dialog.DoModal();
    // A zero or negative dialog result is returned as 0.
    result = dialog.Result() > 0 ? dialog.Result() : 0;
  }
  Log_Printf("[CEAJGenerateLightmapsForObjects::Process] end\n");
  return result;
}

}  // namespace Raylet
