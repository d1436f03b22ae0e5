// Area planting among 50,000 trees and 200,000 grass patches against the
// same on empty managers, the brush's sampling table against a plain pass
// over the same bytes, plant lighting against its bare ray tests, and the
// automatic tool's step against area planting.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/crt/crt.h"
#include "editorhost/editor_host.h"
#include "editorhost/vegetation.h"
#include "platform/win32/clock.h"
#include "platform/win32/messages.h"
#include "plugins/rerovide/lighting/plant_lighting.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/tools/rerovide_tool.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "plugins/rerovide/ui/calculate_lighting_dlg.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/plugin/message_pump.h"
#include "shared/plugin/plugin_module.h"
#include "shared/plugin/resource_switch.h"
#include "shared/props/member.h"

namespace {

// Terrain width and depth in world units, used both by CreateTerrain and by the random
// coordinates.
const float kSide = 16384;

// Writes a square image of one byte per pixel behind an 18-byte header and returns its path; the
// process id and the side in the name keep runs and sizes from overwriting each other.
std::string WriteTga(int side, int seed) {
  const std::string path = "/tmp/rerovide_bench_" + std::to_string(getpid()) + "_" + std::to_string(side) + ".tga";
  std::vector<unsigned char> bytes(18, 0);
  bytes[2] = 2;
  // The side goes in as low byte then high byte, once for width and once for height; 64 gives 64,
  // 0.
  bytes[12] = side & 0xff;
  bytes[13] = side >> 8;
  bytes[14] = side & 0xff;
  bytes[15] = side >> 8;
  bytes[16] = 8;
  bytes[17] = 0x20;
  srand(seed);
  // Seeded, so each side and seed gives the same pixels; about one pixel in four is forced to 0
  // and the rest are random bytes, which may also be 0.
  for (int i = 0; i < side * side; ++i) bytes.push_back(rand() % 4 == 0 ? 0 : static_cast<unsigned char>(rand()));
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return path;
}

// The name must be one of the type's members; an int member gets the value truncated (8.0f becomes
// 8), and any other member takes the float as it is.
void Set(Rerovide::IRerovideObject* type, const char* name, float value) {
  CMember* member = type->FindMember(name);
  if (member->GetType() == MEMBER_INT) {
    const int v = static_cast<int>(value);
    member->GetValue().SetFromData(&v);
  } else {
    member->GetValue().SetFromData(&value);
  }
}

// The plug-in in a test editor over a 16384-wide terrain, three types, the
// area tool with a 64 x 64 brush; dense with the pre-planted vegetation.
struct Planting {
  explicit Planting(bool dense) {
    // Static, so the resources are attached once for the whole process and detached only at exit,
    // however many Planting objects are made.
    static const struct Module {
      Module() { Plugin_AttachModule(&Rerovide::kResources); }
      ~Module() { Plugin_DetachModule(); }
    } module;
    host.recording = false;
    Rerovide::IPluginImpl& plugin = Rerovide::Plugin();
    Plugin_InitializeMe(plugin, &host, 3, &host.scene());
    host.AddInProcess(&plugin, "Rerovide", 3);
    plugin.OnNew();
    host.scene().treeCellsX = host.scene().treeCellsZ = 128;
    host.scene().grassCellsPerSide = 128;
    host.scene().CreateTerrain(64, 64, kSide, 100, kSide, 0);
    const char* meshes[] = {"oak.3da", "pine.3da"};
    for (int i = 0; i < 2; ++i) {
      auto* tree = new Rerovide::CRerovideTreeObject;
      const char* mesh = meshes[i];
      tree->FindMember("mesh")->GetValue().SetFromData(&mesh);
      // The two tree types differ: oak gets size top 10 and distance 20, pine gets 8 and 15.
      Set(tree, "size top", 10.0f - 2 * i);
      Set(tree, "distance", 20.0f - 5 * i);
      Set(tree, "scale min", 0.8f);
      Set(tree, "scale max", 1.2f);
      plugin.Types().push_back(tree);
      plugin.UpdateTreeTypeInEngine(tree);
    }
    auto* grass = new Rerovide::CRerovideGrassObject;
    const char* material = "grass.mat";
    grass->FindMember("material")->GetValue().SetFromData(&material);
    Set(grass, "size base", 1);
    Set(grass, "distance", 2);
    plugin.Types().push_back(grass);
    plugin.UpdateGrassTypeInEngine(grass);
    // The area tool is the first standard tool, and every type is added to it.
    tool = static_cast<Rerovide::CRerovideTool*>(plugin.StandardTools().front());
    for (Rerovide::IRerovideObject* type : plugin.Types()) tool->AddType(type);
    // Static, so the 64 x 64 brush image is written once and reused by later Planting objects.
    static const std::string brush = WriteTga(64, 3);
    tool->GetBrush()->LoadBitmap(brush.c_str());
    tool->GetBrush()->SetExtents(200);
    plugin.SetCurrentTool(tool);
    // The empty variant stops here, with no vegetation besides what area planting adds.
    if (!dense) return;
    srand(11);
    // Two rand() calls make one fraction; with rand() below 32768 it lies in [0, 1), so
    // coordinates fall between 1 and 16383, inside the terrain.
    auto coordinate = [] { return (rand() * 32768.0f + rand()) / (32768.0f * 32768.0f) * (kSide - 2) + 1; };
    for (int i = 0; i < 50000; ++i) {
      // Instances alternate between the two tree types, 0 and 1.
      Rerovide::TreeInstanceDesc desc{static_cast<uint8_t>(i % 2), {}, 1};
      const Vector3 p{coordinate(), 0, coordinate()};
      desc.transform.SetTranslation(&p);
      plugin.Grid().AddTree(&desc);
    }
    for (int i = 0; i < 200000; ++i) {
      const Vector3 p{coordinate(), 0, coordinate()};
      host.scene().grass().AddPatch(grass->GetEngineIndex(), &p, rand() % 256);
    }
  }
  // The plug-in is reset and its host pointers dropped here in the body, before the host member is
  // destroyed.
  ~Planting() {
    Rerovide::Plugin().OnNew();
    Rerovide::Plugin().DropHostPointers();
  }
  editorhost::EditorHost host;
  Rerovide::CRerovideTool* tool = nullptr;
};

void AreaPlanting(benchmark::State& state, bool dense) {
  Planting planting(dense);
  // Trees and grass patches are counted together, so the difference below is every plant the timed
  // applications added.
  const int before = static_cast<int>(planting.host.scene().trees().Instances().size()) +
                     planting.host.scene().grass().PatchCount();
  srand(5);
  int64_t applications = 0;
  for (auto _ : state) {
    // Centres spread over the terrain, so that the new plants stay sparse.
    const Vector3 centre{static_cast<float>(rand() % 16000 + 192), 0, static_cast<float>(rand() % 16000 + 192)};
    benchmark::DoNotOptimize(planting.tool->DoOperation(&centre));
    ++applications;
  }
  const int after = static_cast<int>(planting.host.scene().trees().Instances().size()) +
                    planting.host.scene().grass().PatchCount();
  // kIsRate divides the added plants by the run's time; the second counter is the mean added per
  // application.
  state.counters["plants/s"] = benchmark::Counter(after - before, benchmark::Counter::kIsRate);
  state.counters["plants/application"] = static_cast<double>(after - before) / applications;
}

void BM_AreaPlanting_Dense(benchmark::State& state) { AreaPlanting(state, true); }
void BM_AreaPlanting_Empty(benchmark::State& state) { AreaPlanting(state, false); }
BENCHMARK(BM_AreaPlanting_Dense)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaPlanting_Empty)->Unit(benchmark::kMicrosecond);

void BM_BuildSamplingTable(benchmark::State& state) {
  static const std::string path = WriteTga(1024, 7);
  Rerovide::CRerovideBrush brush;
  brush.LoadBitmap(path.c_str());
  for (auto _ : state) {
    // Called with the same value every iteration, so each iteration repeats identical work.
    brush.SetHardness(0.25f);
    benchmark::DoNotOptimize(brush.DrawTotal());
  }
}
BENCHMARK(BM_BuildSamplingTable)->Unit(benchmark::kMicrosecond);

// The reference: one pass summing the same bytes.
void BM_BuildSamplingTable_PlainSum(benchmark::State& state) {
  static const std::string path = WriteTga(1024, 7);
  Rerovide::CRerovideBrush brush;
  brush.LoadBitmap(path.c_str());
  const CRawImage* image = brush.GetBitmap()->GetImage();
  const size_t count = static_cast<size_t>(image->width) * image->height;
  for (auto _ : state) {
    int64_t sum = 0;
    // Level 0's first row pointer; the loop reads the pixels as one contiguous run of width times
    // height bytes.
    const uint8_t* pixels = image->levels[0][0];
    // Hides the pointer from the optimiser so the sum is recomputed in each iteration.
    benchmark::DoNotOptimize(pixels);
    // A zero pixel adds nothing and any other adds its value plus one: 0 adds 0, 7 adds 8.
    for (size_t i = 0; i < count; ++i) sum += pixels[i] ? pixels[i] + 1 : 0;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BuildSamplingTable_PlainSum)->Unit(benchmark::kMicrosecond);

// Plant lighting: 1,000 trees x 8 samples and 10,000 patches x 2 x 2 against
// 100 occluder boxes, the whole job (messages, progress, flags) against the
// same segments straight through the host's ray test.
struct Lighting {
  // Built on the empty planting, so only the trees and patches added below are lit.
  Lighting() : planting(false) {
    editorhost::Scene& scene = planting.host.scene();
    scene.levelEnvironment = SLevelEnvironment{{1, 1, 0.5f}, {1, 1, 1}};
    Rerovide::IPluginImpl& plugin = Rerovide::Plugin();
    srand(17);
    auto coordinate = [] { return (rand() * 32768.0f + rand()) / (32768.0f * 32768.0f) * (kSide - 2) + 1; };
    for (int i = 0; i < 1000; ++i) {
      Rerovide::TreeInstanceDesc desc{static_cast<uint8_t>(i % 2), {}, 1};
      const Vector3 p{coordinate(), 0, coordinate()};
      desc.transform.SetTranslation(&p);
      plugin.Grid().AddTree(&desc);
    }
    // The grass type was pushed last in Planting, so Types().back() is the grass type.
    const uint8_t grassType = plugin.Types().back()->GetEngineIndex();
    // Two by two, matching the 2 x 2 quad sampled for each patch in the rays-only reference.
    scene.grass().SetTypeSize(grassType, 2, 2, 1, 1);
    for (int i = 0; i < 10000; ++i) {
      const Vector3 p{coordinate(), 0, coordinate()};
      scene.grass().AddPatch(grassType, &p, rand() % 256);
    }
    for (int i = 0; i < 100; ++i) {
      editorhost::SceneObject* box = scene.AddSceneObject("box", "Model", editorhost::KIND_MODEL);
      const float x = coordinate(), z = coordinate();
      // Each box is 400 wide, 400 deep and 50 high, centred on a random point.
      const float b[6] = {x - 200, 0, z - 200, x + 200, 50, z + 200};
      for (int k = 0; k < 6; ++k) box->box[k] = b[k];
      box->flags = 8;
    }
    planting.host.rayletCastShadows = 1;
  }
  Planting planting;
};

void BM_PlantLighting(benchmark::State& state) {
  Lighting lighting;
  headless::SetWatchdog(0, 0);
  CResourceSwitch resources;
  int64_t samples = 0;
  for (auto _ : state) {
    // A fresh modeless dialog every iteration, created and destroyed around one CalculateLighting
    // call.
    Rerovide::CCalculateLightingDlg dialog;
    dialog.samplesPerTree = 8;
    dialog.samplesPerGrass = 2;
    dialog.autoStart = 1;
    dialog.Create(Rerovide::IDD_CALCULATE_LIGHTING, nullptr);
    dialog.CalculateLighting();
    benchmark::DoNotOptimize(dialog.result);
    dialog.DestroyWindow();
    // 1,000 trees x 8 plus 10,000 patches x 2 x 2 gives 48,000 samples per iteration.
    samples += 1000 * 8 + 10000 * 4;
  }
  state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlantLighting)->Unit(benchmark::kMillisecond);

// The reference: the same sample points and segments through RayIntersects
// alone, inside one Prepare/Finish pair.
void BM_PlantLighting_RaysOnly(benchmark::State& state) {
  Lighting lighting;
  editorhost::EditorHost& host = lighting.planting.host;
  Rerovide::SunRays rays;
  // The same sun rays that the lighting job builds from the level environment.
  Rerovide::MakeSunRays(host.scene().levelEnvironment->sunDirection, &rays);
  const Rerovide::SegmentTest test = [&host](const Vector3& from, const Vector3& to) {
    RayQuery query{};
    return host.RayIntersects(from, to, &query);
  };
  IEngineGrassManager& grass = host.scene().grass();
  int64_t samples = 0;
  for (auto _ : state) {
    CPooledList objects;
    host.PrepareRayTests(&objects);
    for (EngineTreeInstance* tree : host.scene().trees().Instances()) {
      // Flag 8 is set only around the tree's own samples, as in the lighting job's tree pass.
      tree->flags |= 8;
      Vector3 point{tree->transform.m[3][0], tree->transform.m[3][1], tree->transform.m[3][2]};
      // Eight points up the trunk, 1.25 apart scaled by the instance's vertical scale entry.
      const float step = 10.0f / 8 * tree->transform.m[1][1];
      for (int s = 0; s < 8; ++s, point.y += step) benchmark::DoNotOptimize(Rerovide::SampleShadowed(point, rays, test, nullptr));
      tree->flags &= static_cast<uint8_t>(~8u);
    }
    for (int c = 0; c < grass.side * grass.side; ++c) {
      const EngineGrassCell& cell = grass.cells[c];
      // Patch coordinates are 65535ths of a cell, added to the cell origin.
      const float decode = grass.cellSize / 65535.0f;
      for (int t = 0; t < grass.typeCount; ++t)
        for (int k = 0; k < cell.perType[t].count; ++k) {
          const EngineGrassPatch& patch = cell.perType[t].patches[k];
          const Vector3 position{patch.x * decode + cell.originX, 0, patch.z * decode + cell.originZ};
          const Rerovide::GrassQuad quad(position, rays.direction, 2, 2, 2);
          for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) benchmark::DoNotOptimize(Rerovide::SampleShadowed(quad.Point(i, j), rays, test, nullptr));
        }
    }
    // Prepare and Finish bracket all of the iteration's ray tests, as they do in the full job.
    host.FinishRayTests();
    samples += 1000 * 8 + 10000 * 4;
  }
  state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlantLighting_RaysOnly)->Unit(benchmark::kMillisecond);

// One application of the automatic tool's sweep: the area tool, the tick
// read and the message pump, among 50,000 trees (against
// BM_AreaPlanting_Dense, the tool alone).
void BM_AutoToolCell(benchmark::State& state) {
  Planting planting(true);
  headless::SetWatchdog(0, 0);
  // Same seed as AreaPlanting, so the centres match BM_AreaPlanting_Dense and the difference is
  // the tick read and the message pump.
  srand(5);
  for (auto _ : state) {
    const Vector3 centre{static_cast<float>(rand() % 16000 + 192), 0, static_cast<float>(rand() % 16000 + 192)};
    benchmark::DoNotOptimize(planting.tool->DoOperation(&centre));
    benchmark::DoNotOptimize(GetTickCount());
    PumpMessages();
  }
}
BENCHMARK(BM_AutoToolCell)->Unit(benchmark::kMicrosecond);

}  // namespace
