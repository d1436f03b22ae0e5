// Feeds the lightmap plug-in's chunk loader and object creation arbitrary
// payloads: byte 0 picks the target object, bytes 1-2 the chunk id, the rest
// is the payload, read from an in-memory file. Every light kept must be sound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "fuzz/raylet_light_check.h"
#include "editorhost/editor_host.h"
#include "plugins/raylet/plugin.h"
#include "shared/file/file.h"
#include "shared/plugin/plugin_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const struct Module {
    Module() { Plugin_AttachModule(&Raylet::kResources); }
    ~Module() { Plugin_DetachModule(); }
  } module;
  static const std::string name = "/tmp/raylet_chunks_fuzz_" + std::to_string(getpid()) + ".bin";
  const char* path = name.c_str();
  FILE* out = std::fopen(path, "wb");
  if (!out) return 0;
  if (size > 3) std::fwrite(data + 3, 1, size - 3, out);
  std::fclose(out);
  editorhost::EditorHost host;
  Raylet::IPluginImpl& plugin = Raylet::Plugin();
  Plugin_InitializeMe(plugin, &host, 0, &host.scene());
  host.AddInProcess(&plugin, "Raylet", 0);
  editorhost::SceneObject* level = host.NewLevel();
  editorhost::SceneObject* targets[] = {
      level, host.scene().AddSceneObject("m", "Model", editorhost::KIND_MODEL, level),
      host.scene().AddSceneObject("g", "Group", editorhost::KIND_GROUP, level)};
  const uint16_t id = static_cast<uint16_t>(data[1] | (data[2] << 8));
  try {
    fs::file in;
    in.Open(path, 0);
    const int length = in.GetLength();
    if (data[0] & 0x80) {
      const char* names[] = {"LightEditorObject", "LightEditorObject2"};
      plugin.CreateObject(&in, names[data[0] & 1], level, length);
    } else {
      plugin.LoadChunk(targets[data[0] % 3], &in, id, length);
    }
    if (in.Tell() != length) __builtin_trap();  // the file must end at the payload's end
    for (Raylet::CLightEdObject* light : plugin.EditorLights().Lights())
      if (!SoundLight(*light)) __builtin_trap();
  } catch (const fs::file_exception&) {
  }
  plugin.OnNew();
  host.scene().Clear();
  plugin.DropHostPointers();
  std::remove(path);
  return 0;
}
