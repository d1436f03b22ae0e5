// The test editor with the terrain plug-in's code in this program, fresh for
// each test, and the stroke helpers of the tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/terrain.h"
#include "testkit/grey_png.h"
#include "testkit/testkit.h"
#include "plugins/landrik/brush/landrik_bitmap.h"
#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/plugin/plugin.h"
#include "plugins/landrik/stroke/painter_function.h"
#include "plugins/landrik/stroke/point_function.h"
#include "plugins/landrik/stroke/terrain_modification.h"
#include "plugins/landrik/undo/undo_manager.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/plugin/plugin_module.h"
#include "shared/props/member.h"

namespace testing_landrik {

using namespace Landrik;
using editorhost::EditorHost;

// Keeps what strokes hand over.
class RecordingUndo : public ILandrikUndoManager {
 public:
  void Clear() override { entries.clear(); }
  bool Add(const std::vector<SHeightChange>& changes) override {
    entries.push_back(changes);
    return true;
  }
  void MakeUndo(IEngineTerrain*) override {}
  void MakeRedo(IEngineTerrain*) override {}
  std::vector<std::vector<SHeightChange>> entries;
};

// The module entry of the plug-in's code in this program, once.
inline bool AttachModule() {
  static const struct Module {
    Module() : attached(Plugin_AttachModule(&Landrik::kResources)) {}
    ~Module() { Plugin_DetachModule(); }
    bool attached;
  } module;
  return module.attached;
}

using testkit::WriteGreyPng;

class LandrikTest : public testkit::DataDirTest {
 protected:
  void SetUp() override {
    testkit::DataDirTest::SetUp();
    ASSERT_TRUE(AttachModule());
    host = std::make_unique<EditorHost>();
    ASSERT_EQ(Plugin_InitializeMe(plugin(), host.get(), 3, &host->scene()), &plugin());
    for (ILandrikFunction* f : std::initializer_list<ILandrikFunction*>{
             new CPointHeightFunction(), new CRelativeHeightFunction(), new CBlurFunction(),
             new CSetHeightFunction(), new CRampFunction(), new CPosterizeFunction()})
      ASSERT_TRUE(plugin().Functions().AddFunction(f));
  }
  void TearDown() override {
    stroke.reset();
    brush.reset();
    plugin().Functions().Clear();
    plugin().DropHostPointers();
    host.reset();
    testkit::DataDirTest::TearDown();
  }

  IPluginImpl& plugin() { return Landrik::Plugin(); }
  editorhost::Scene& scene() { return host->scene(); }

  // 8 x 8 cells of 8 over (64, 1000, 64), heights `height`, vertex (1, 1) a hole.
  editorhost::Terrain* MakeTerrain(float height = 100) {
    editorhost::Terrain* terrain = scene().CreateTerrain(8, 8, 64, 1000, 64, height);
    terrain->At(1, 1) = -1;
    return terrain;
  }
  // The current brush of a test: `function` with a white 4 x 4 bitmap,
  // extent 16, power 1, hardness 0, fade 0, no mask.
  CLandrikBrush* MakeBrush(ILandrikFunction* function, float extent = 16) {
    WriteGreyPng("white.png", 4, 4, std::vector<uint8_t>(16, 255));
    brush = std::make_unique<CLandrikBrush>();
    EXPECT_TRUE(brush->LoadBitmap("white.png"));
    brush->SetFunction(function);
    brush->SetExtent(extent);
    return brush.get();
  }
  // Sets the brush function's attribute `name` through the brush.
  template <class T>
  void SetAttribute(const char* name, T value) {
    ASSERT_TRUE(brush->GetFunctionAttributes(&scratch));
    for (CMember* m : scratch)
      if (m->GetName() == name) {
        m->GetValue().SetFromData(&value);
        ASSERT_TRUE(brush->SetFunctionAttributes(&scratch));
      }
    Members_Delete(scratch);
  }
  // A stroke of the brush on the scene's terrain, through view 0 (one unit a pixel).
  bool Press(int x, int z) {
    stroke = std::make_unique<CTerrainModification>();
    const POINT p{x, z};
    return stroke->Start(0, &p, 0, scene().terrain(), brush.get());
  }
  void Move(int x, int z, int dy = 0) {
    const POINT p{x, z}, movement{0, dy};
    stroke->OnMouseMove(0, &p, 0, 0, &movement);
  }
  void Release(int x, int z) {
    const POINT p{x, z};
    stroke->End(0, &p, 0, &undo);
  }
  // Heights of rows z0..z1 and columns x0..x1.
  std::vector<float> Block(int x0, int x1, int z0, int z1) {
    std::vector<float> out;
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) out.push_back(scene().terrain()->At(x, z));
    return out;
  }
  size_t SetHeightsCalls() { return scene().terrain()->changedBoxes.size(); }

  std::unique_ptr<EditorHost> host;
  std::unique_ptr<CLandrikBrush> brush;
  std::unique_ptr<CTerrainModification> stroke;
  RecordingUndo undo;
  std::list<CMember*> scratch;
};

}  // namespace testing_landrik
