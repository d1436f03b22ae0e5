// The temporary sun light of a generation run and the helper objects kept
// out of the level's grid while shadow rays are traced.
#include <cmath>

#include "plugins/raylet/plugin.h"
#include "shared/plugin/pooled_list.h"

namespace Raylet {

namespace {

// Clears the flag on leaving, also when the request throws.
class CreatingSun {
 public:
  explicit CreatingSun(unsigned char& flag) : m_flag(flag) { m_flag = 1; }
  ~CreatingSun() { m_flag = 0; }
  CreatingSun(const CreatingSun&) = delete;
  CreatingSun& operator=(const CreatingSun&) = delete;

 private:
  unsigned char& m_flag;
};

}  // namespace

void IPluginImpl::CreateTemporarySun() {
  DeleteTemporarySun();
  IEditorApp* app = GetApp();
  IEngineLevel* level = GetScene() ? GetScene()->GetLevel() : nullptr;
  const SLevelEnvironment* environment = level ? level->GetEnvironment() : nullptr;
  if (!app || !environment || !app->IsPluginLoaded("Control")) return;

  CreateObjectRequest request;
  const float* sun = environment->sunDirection;
  const float length = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
  for (int i = 0; i < 3; ++i) {
    request.position[i] = sun[i];
    request.rotation[i] = length > 0 ? -sun[i] / length : 0.0f;
    request.scale[i] = 1.0f;
  }
  request.className = "LightEditorObject";
  if (m_lightTemplate) request.templatePath = m_lightTemplate->path;
  IEngineObject* created = nullptr;
  {
    // The light collected while the request runs becomes the sun.
    CreatingSun flag(creatingSun);
    app->SendPluginRequest("Control", 2, GetIdWord(), &request, &created);
  }
  temporarySun = created;
}

void IPluginImpl::DeleteTemporarySun() {
  creatingSun = 0;
  IEngineObject* sun = temporarySun;
  if (!sun) return;
  temporarySun = nullptr;
  DeleteLightObjects({sun});
}

void IPluginImpl::SwapHelperObjects(bool putBack, CPooledList* list) {
  IEngineLevel* level = GetScene() ? GetScene()->GetLevel() : nullptr;
  if (!list) return;
  if (putBack) {
    for (CPooledListCell* cell = list->GetHead(); cell; cell = cell->next) {
      auto* object = static_cast<IEngineObject*>(cell->value);
      if (level && object->IsKindOf(0x4000)) level->AddToGrid(object);
    }
    list->RemoveAll();
    return;
  }
  list->RemoveAll();
  if (!level || !GetApp()) return;
  CPooledList all;
  GetApp()->GetAllObjects(&all, 1);
  for (CPooledListCell* cell = all.GetHead(); cell; cell = cell->next) {
    auto* object = static_cast<IEngineObject*>(cell->value);
    // Helpers already out of the grid stay out afterwards.
    if (!object->IsKindOf(0x4000) || !IsHelperClass(object) || !level->IsInGrid(object)) continue;
    list->AddTail(object);
    level->RemoveFromGrid(object);
  }
}

}  // namespace Raylet
