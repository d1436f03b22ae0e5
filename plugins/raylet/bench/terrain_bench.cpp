// The terrain run's texel loop (a sun and an omni, shadow rays through a
// level whose tracers never hit) against the same loop with only the
// terrain query and the light formulas.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/terrain.h"
#include "plugins/raylet/bench/null_tracer_level.h"
#include "plugins/raylet/light_container.h"
#include "plugins/raylet/terrain_lightmap_gen.h"

namespace {

// The lightmap is 512 x 512 texels, 262 144 per iteration, which is the item count both benchmarks
// report.
constexpr int kSide = 512;

// Rolling hills of 1000 x 1000 units, an omni and (unless left out) a sun.
struct TerrainScene {
  explicit TerrainScene(bool withSun) {
    host.recording = false;
    terrain = host.scene().CreateTerrain(64, 64, 1000, 50, 1000, 0);
    // Both loops run to 64 inclusive, writing 65 x 65 heights. Heights range from 5 to 35; at x =
    // 0 the sine is 0, so that whole row is 20.
    for (unsigned z = 0; z <= 64; ++z)
      for (unsigned x = 0; x <= 64; ++x) terrain->At(x, z) = 20 + 15 * std::sin(x * 0.3f) * std::cos(z * 0.2f);
    // The size maps each texel to world x and z in the reference loop and is passed to
    // LightTexels.
    terrain->GetSize(&size);
    // Adds a light to the host scene, writes its position into elements 12 to 14 of the transform
    // and sets its direction. The sun keeps the origin as its position; only its direction is read
    // below.
    auto place = [&](const char* name, Vector3 position, Vector3 direction) {
      editorhost::SceneObject* object = host.scene().AddSceneObject(name, "LightEditorObject", editorhost::KIND_LIGHT);
      object->transform[12] = position.x;
      object->transform[13] = position.y;
      object->transform[14] = position.z;
      object->SetDirection(direction);
      return object;
    };
    sun.object = place("sun", {0, 0, 0}, {0.3f, -1, 0.2f});
    sun.type = Raylet::LIGHT_SUN;
    sun.colour[0] = 0.8f;
    omni.object = place("omni", {500, 120, 500}, {0, 0, 1});
    omni.type = Raylet::LIGHT_OMNI;
    omni.range = 800;
    if (withSun) lights.Add(&sun);
    lights.Add(&omni);
    // Without the sun, the generator never sees it, but the reference loop always adds the sun
    // term; a black colour makes that term zero.
    if (!withSun) sun.colour[0] = sun.colour[1] = sun.colour[2] = 0;
  }

  editorhost::EditorHost host;
  editorhost::Terrain* terrain = nullptr;
  Vector3 size{0, 0, 0};
  Raylet::CLightEdObject sun, omni;
  Raylet::CLightContainer lights{true};
};

void BM_TerrainTexels(benchmark::State& state, bool withSun) {
  TerrainScene scene(withSun);
  // The scene, level and generator are rebuilt for each benchmark run, and the lights are
  // collected once, outside the timed loop.
  NullTracerLevel level(scene.terrain);
  Raylet::CLightMapTerrGen generator;
  generator.CollectLights(&scene.lights);
  // Three bytes per texel; the mask is all 255 for every texel.
  std::vector<uint8_t> lightmap(kSide * kSide * 3), mask(kSide * kSide * 3, 255);
  const Raylet::STerrainTexelRect all{0, kSide, 0, kSide};
  for (auto _ : state) {
    generator.LightTexels(&level, scene.terrain, scene.size, all, kSide, kSide, lightmap.data(), mask.data(), nullptr);
    benchmark::DoNotOptimize(lightmap.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK_CAPTURE(BM_TerrainTexels, sun_and_omni, true)->Unit(benchmark::kMillisecond);
// For information: the omni's ray is one section, the sun's 50.
BENCHMARK_CAPTURE(BM_TerrainTexels, omni_only, false)->Unit(benchmark::kMillisecond);

// The same texels: terrain query, the two lights' formulas, clamp, store.
void BM_TerrainTexelsReference(benchmark::State& state, bool withSun) {
  TerrainScene scene(withSun);
  std::vector<uint8_t> lightmap(kSide * kSide * 3);
  Vector3 sunDirection, omniPosition;
  scene.sun.object->GetDirection(&sunDirection);
  scene.omni.object->GetPosition(&omniPosition);
  // If GetDirection returns the (0.3, -1, 0.2) that was set, the length is sqrt(1.13), about
  // 1.063, and toSun is about (-0.282, 0.941, -0.188).
  const float inverse = 1.0f / std::sqrt(sunDirection.x * sunDirection.x + sunDirection.y * sunDirection.y +
                                         sunDirection.z * sunDirection.z);
  const Vector3 toSun{-sunDirection.x * inverse, -sunDirection.y * inverse, -sunDirection.z * inverse};
  for (auto _ : state) {
    for (int f = 0; f < kSide; ++f)
      for (int j = 0; j < kSide; ++j) {
        // Texel centres: with a size of 1000, j = 0 gives x of about 0.98.
        Vector3 p{(j + 0.5f) / kSide * scene.size.x, 0, (f + 0.5f) / kSide * scene.size.z};
        Vector3 n{0, 1, 0};
        float r = 0, g = 0, b = 0;
        // A texel outside the terrain stays black.
        if (scene.terrain->GetHeightAndNormal(p.x, p.z, &p.y, &n)) {
          const float ws = toSun.x * n.x + toSun.y * n.y + toSun.z * n.z;
          // Lambert term with no shadow test; surfaces facing away from the sun get nothing.
          if (ws >= 0) {
            r += ws * scene.sun.colour[0];
            g += ws * scene.sun.colour[1];
            b += ws * scene.sun.colour[2];
          }
          const Vector3 d{omniPosition.x - p.x, omniPosition.y - p.y, omniPosition.z - p.z};
          const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
          // Linear falloff to zero at the range. A distance of 400 with range 800 gives 0.5 before
          // the cosine; the distance > 0 check keeps the division below defined.
          if (distance <= scene.omni.range && distance > 0) {
            const float k = (1.0f - distance / scene.omni.range) * (d.x * n.x + d.y * n.y + d.z * n.z) / distance;
            if (k >= 0) {
              r += k * scene.omni.colour[0];
              g += k * scene.omni.colour[1];
              b += k * scene.omni.colour[2];
            }
          }
        }
        // Row f is stored upside down: f = 0 lands in row 511, at byte (511 * 512 + j) * 3.
        uint8_t* at = &lightmap[(static_cast<size_t>(kSide - 1 - f) * kSide + j) * 3];
        // Clamped to 0..1 and truncated, so 0.5 becomes 127.
        at[0] = static_cast<uint8_t>(std::fmin(std::fmax(r, 0.0f), 1.0f) * 255.0f);
        at[1] = static_cast<uint8_t>(std::fmin(std::fmax(g, 0.0f), 1.0f) * 255.0f);
        at[2] = static_cast<uint8_t>(std::fmin(std::fmax(b, 0.0f), 1.0f) * 255.0f);
      }
    benchmark::DoNotOptimize(lightmap.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK_CAPTURE(BM_TerrainTexelsReference, sun_and_omni, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TerrainTexelsReference, omni_only, false)->Unit(benchmark::kMillisecond);

}  // namespace
