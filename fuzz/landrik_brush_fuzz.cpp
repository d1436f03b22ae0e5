// Brush blocks of a presets text: each top-level "brush" block read into a
// brush, then a one-step stroke with it on a small terrain. The bytes after
// the first NUL, when there is one, are the picture file every bitmap named
// "brushes\\round.png" reads (under the host's data folder, a scratch folder).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "editorhost/editor_host.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/plugin/plugin.h"
#include "plugins/landrik/stroke/painter_function.h"
#include "plugins/landrik/stroke/point_function.h"
#include "plugins/landrik/stroke/terrain_modification.h"
#include "shared/parser/parser.h"
#include "shared/plugin/plugin_module.h"

namespace {

struct Setup {
  Setup() {
    Plugin_AttachModule(&Landrik::kResources);
    host = std::make_unique<editorhost::EditorHost>();
    host->recording = false;
    folder = FuzzScratchFolder("landrik_brush");
    host->dataPath = folder;
    std::filesystem::create_directory(folder + "/brushes");
    Plugin_InitializeMe(Landrik::Plugin(), host.get(), 3, &host->scene());
    Landrik::CFunctionContainer& functions = Landrik::Plugin().Functions();
    functions.AddFunction(new Landrik::CPointHeightFunction());
    functions.AddFunction(new Landrik::CRelativeHeightFunction());
    functions.AddFunction(new Landrik::CBlurFunction());
    functions.AddFunction(new Landrik::CSetHeightFunction());
    functions.AddFunction(new Landrik::CRampFunction());
    functions.AddFunction(new Landrik::CPosterizeFunction());
  }
  ~Setup() {
    Landrik::Plugin().Functions().Clear();
    Landrik::Plugin().DropHostPointers();
    host.reset();
    Plugin_DetachModule();
  }
  std::unique_ptr<editorhost::EditorHost> host;
  std::string folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  // The editor keeps its failures: a long run must not grow by them.
  setup.host->ClearRecords();
  editorhost::Scene& scene = setup.host->scene();
  const std::string picture = setup.folder + "/brushes/round.png";
  const auto* end = size ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
  const size_t textSize = end ? static_cast<size_t>(end - data) : size;
  if (end)
    WriteFuzzInput(picture, end + 1, size - textSize - 1);
  else
    std::remove(picture.c_str());
  CTCPARSE_KEYWORD* root =
      Parser_GetTreeFromMemory(reinterpret_cast<const char*>(data), static_cast<unsigned>(textSize), "brushes.ini");
  if (!root) return 0;
  for (const CTCPARSE_KEYWORD* key = root; key; key = key->next) {
    if (!key->IsNamed("brush")) continue;
    Landrik::CLandrikBrush brush;
    if (!brush.Load(key->child)) continue;
    scene.CreateTerrain(8, 8, 64, 1000, 64, 100);
    Landrik::CTerrainModification stroke;
    const POINT press{20, 30}, move{36, 28}, movement{0, -5};
    if (!stroke.Start(0, &press, 0, scene.terrain(), &brush)) continue;
    stroke.OnMouseMove(0, &move, 0, 0, &movement);
    stroke.End(0, &move, 0, nullptr);
  }
  delete root;
  return 0;
}
