// Objects-script bytes through the vegetation plug-in's import: parsed,
// every type block read into types and handed to the engine's managers.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_scratch.h"

#include "editorhost/editor_host.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "shared/plugin/plugin_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const struct Module {
    Module() { Plugin_AttachModule(&Rerovide::kResources); }
    ~Module() { Plugin_DetachModule(); }
  } module;
  static const std::string name = FuzzScratchFolder("rerovide_objects_script_fuzz") + "/types.fscr";
  if (!WriteFuzzInput(name, data, size)) return 0;
  editorhost::EditorHost host;
  host.recording = false;
  Rerovide::IPluginImpl& plugin = Rerovide::Plugin();
  Plugin_InitializeMe(plugin, &host, 0, &host.scene());
  host.AddInProcess(&plugin, "Rerovide", 0);
  plugin.OnNew();
  const size_t before = plugin.Types().size();
  if (!plugin.LoadObjectsScript(name.c_str()) && plugin.Types().size() != before) __builtin_trap();
  // Whatever was read goes back out as a script.
  plugin.SaveObjectsScript((name + ".out").c_str());
  plugin.OnNew();
  plugin.DropHostPointers();
  return 0;
}
