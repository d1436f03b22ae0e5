// The terrain-type mode's picture: the input is the picture file, in any
// format the image library reads (a one-byte picture with a PNG palette
// becomes its colours). The mode loads it, paints one dab, undoes and redoes
// it, saves the picture back and is left.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "editorhost/editor_host.h"
#include "plugins/landrik/modes/mode_edit_terrain_type.h"
#include "plugins/landrik/plugin/plugin.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/plugin/plugin_module.h"

namespace {

struct Dialog : Landrik::ITerrain2DDrawDlg {
  const char* GetBitmapPath() override { return path.c_str(); }
  void GetCurrentColor(float rgba[4]) override {
    for (int i = 0; i < 4; ++i) rgba[i] = i == 1 ? 0.0f : 1.0f;
  }
  void UpdateControls() override {}
  std::string path;
};

struct Setup {
  Setup() {
    Plugin_AttachModule(&Landrik::kResources);
    folder = FuzzScratchFolder("landrik_terrain_type_fuzz");
    host = std::make_unique<editorhost::EditorHost>();
    host->recording = false;
    Landrik::IPluginImpl& plugin = Landrik::Plugin();
    Plugin_InitializeMe(plugin, host.get(), 3, &host->scene());
    host->AddInProcess(&plugin, "Landrik", 3);
    plugin.Initialize();
    host->scene().CreateTerrain(8, 8, 2000, 1000, 2000, 0);
    mode = plugin.TerrainTypeMode();
    mode->SetDialog(&dialog);
    CRawImage round;
    round.Create(IMG_L8, 4, 4, 1, false, false);
    for (int i = 0; i < 16; ++i) round.levels[0][0][i] = 255;
    mode->SetBrushBitmap(&round, "round.png");
  }
  ~Setup() {
    mode->SetDialog(nullptr);
    Landrik::IPluginImpl& plugin = Landrik::Plugin();
    plugin.OnNew();
    plugin.Shutdown();
    plugin.DropHostPointers();
    host.reset();
    Plugin_DetachModule();
  }
  std::string folder;
  std::unique_ptr<editorhost::EditorHost> host;
  Landrik::CModeEditTerrainType* mode = nullptr;
  Dialog dialog;
  int runs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  // The editor keeps its failures: a long run must not grow by them.
  setup.host->ClearRecords();
  Landrik::IPluginImpl& plugin = Landrik::Plugin();
  // A new name each time: the mode loads a picture when its path changes.
  setup.dialog.path = setup.folder + "/types" + std::to_string(setup.runs++ & 1) + ".png";
  if (!WriteFuzzInput(setup.dialog.path, data, size)) return 0;
  if (plugin.SetMode(plugin.TerrainTypeModeId(), 0)) {
    IEditorModeManager* modes = setup.host->GetModeManager();
    const POINT at{250, 250};
    modes->OnMouseDown(0, 1, &at);
    modes->OnMouseUp(0, 1, &at);
    setup.mode->Undo();
    setup.mode->Redo();
    setup.mode->SaveImage((setup.folder + "/saved.png").c_str());
    plugin.SetMode(-1, 0);
  }
  return 0;
}
