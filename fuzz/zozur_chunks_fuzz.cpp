// Feeds the film plug-in's chunk loader arbitrary payloads: byte 0 picks the
// claimed chunk id and the object it belongs to, the rest is the payload,
// read from a file. Then the level, the object and the film table are saved
// and the loaded light helpers are bound to a film's light tracks. One editor
// with the plug-in serves every input; a new level, a cleared scene and its
// first object id again reset it between them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "editorhost/editor_host.h"
#include "editorhost/films.h"
#include "plugins/zozur/plugin/plugin.h"
#include "shared/file/file.h"
#include "shared/plugin/plugin_module.h"

namespace {

struct Setup {
  Setup() {
    Plugin_AttachModule(&Zozur::kResources);
    folder = FuzzScratchFolder("zozur_chunks_fuzz");
    host = std::make_unique<editorhost::EditorHost>();
    host->recording = false;
    host->RegisterEditorClasses();
    Zozur::IPluginImpl& plugin = Zozur::Plugin();
    Plugin_InitializeMe(plugin, host.get(), 0, &host->scene());
    host->AddInProcess(&plugin, "Zozur", 0);
  }
  ~Setup() {
    Zozur::Plugin().DropHostPointers();
    host.reset();
    Plugin_DetachModule();
  }
  std::string folder;
  std::unique_ptr<editorhost::EditorHost> host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Setup setup;
  const std::string input = setup.folder + "/chunk.bin", output = setup.folder + "/saved.bin";
  if (!WriteFuzzInput(input, data + 1, size - 1)) return 0;

  editorhost::EditorHost& host = *setup.host;
  Zozur::IPluginImpl& plugin = Zozur::Plugin();
  editorhost::SceneObject* level = host.NewLevel();
  level->name = setup.folder + "/Level";  // its validation report goes to the scratch folder
  editorhost::SceneObject* model = host.scene().AddSceneObject("m", "Model", editorhost::KIND_MODEL, level);
  if (IEngineFilm* film = host.scene().films().GetFilm(plugin.AddFilm())) {
    film->AddTrack(film->CreateGLLightTrack());
    film->AddTrack(film->CreateDynLightTrack());
  }
  static const uint16_t ids[] = {5780, 5781, 5782, 5784, 5785, 5750, 5752, 5754};
  const uint16_t id = ids[data[0] & 7];
  editorhost::SceneObject* target = data[0] & 8 ? model : level;
  try {
    fs::file in;
    in.Open(input.c_str(), 0);
    plugin.LoadChunk(target, &in, id, in.GetLength());
  } catch (const fs::file_exception&) {
  }
  plugin.OnEvent(PLUGIN_EVENT_LEVEL_LOADED, nullptr);
  try {
    fs::file saved;
    saved.Open(output.c_str(), 1);
    plugin.SaveObjectChunks(&saved, level);
    plugin.SaveObjectChunks(&saved, model);
    plugin.SaveObjectChunks(&saved, host.scene().films().Object());
    saved.Commit();
  } catch (const fs::file_exception&) {
  }
  plugin.OnNew();
  host.scene().Clear();
  host.scene().nextId = 1;  // ids as in a new editor: each input runs alone
  host.failures.clear();
  return 0;
}
