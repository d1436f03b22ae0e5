// Feeds the lighting-model reader arbitrary file bytes, then applies what it
// read to an object through the "Control" stand-in. Every light read must be
// sound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "fuzz/raylet_light_check.h"
#include "editorhost/editor_host.h"
#include "plugins/raylet/lighting_model.h"
#include "plugins/raylet/plugin.h"
#include "shared/plugin/plugin_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const struct Module {
    Module() { Plugin_AttachModule(&Raylet::kResources); }
    ~Module() { Plugin_DetachModule(); }
  } module;
  static const std::string name = "/tmp/lighting_model_fuzz_" + std::to_string(getpid()) + ".lmf";
  if (!WriteFuzzInput(name, data, size)) return 0;
  editorhost::EditorHost host;
  host.recording = false;
  Raylet::IPluginImpl& plugin = Raylet::Plugin();
  Plugin_InitializeMe(plugin, &host, 0, &host.scene());
  host.AddInProcess(&plugin, "Raylet", 0);
  editorhost::SceneObject* object = host.scene().AddSceneObject("m", "Model", editorhost::KIND_MODEL);
  {
    Raylet::CLightingModel model;
    Raylet::SLightingModel* record = model.LoadModel(name.c_str());
    if (!record || record->name.size() > 255) __builtin_trap();
    for (const Raylet::SLightingModelLight& entry : record->lights)
      if (!entry.light || !SoundLight(*entry.light) || !Raylet::IsFiniteMatrix(entry.matrix)) __builtin_trap();
    // At most 4096 lights are applied, so a long file cannot slow the run down.
    if (record->lights.size() > 4096) record->lights.resize(4096);
    model.ApplyModelToObject(object, record);
    (void)Raylet::CLightingModel::GetLightingModelName(name.c_str());
  }
  plugin.OnNew();
  host.scene().Clear();
  plugin.DropHostPointers();
  std::remove(name.c_str());
  return 0;
}
