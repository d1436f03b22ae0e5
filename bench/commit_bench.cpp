// The material commit on the recording device (no call records kept while
// timed): a commit with nothing dirty, two fixed-function passes taking turns,
// and a vertex-shader pass under a moving camera. Each reports the device
// calls one commit makes, counted over a short recorded run first.
#include <benchmark/benchmark.h>

#include "engine/base/var_mgr.h"
#include "engine/renderer/camera.h"
#include "engine/renderer/light.h"
#include "engine/renderer/material_mgr.h"
#include "engine/renderer/tests/recording_renderer.h"
#include "platform/d3d9record/record.h"
#include "shared/math/vector3.h"

namespace {

struct Scene {
  SMaterial* fixed = nullptr;
  SMaterial* shader = nullptr;
  CCamera camera;
  CLight lights[3];
};

Scene* StartOnce() {
  static Scene* scene = [] () -> Scene* {
    if (!recording_renderer::Start()) return nullptr;
    recording_renderer::WriteText(
        "two.mat",
        "Shader() { Pass() { BlendFunc(\"src_alpha\", \"inv_src_alpha\") TMU() { Texture() { Image(\"a.png\") } } "
        "TMU() { Texture() { Image(\"b.png\") } } } "
        "Pass() { BlendFunc(\"one\", \"one\") TMU() { Texture() { Image(\"b.png\") } } "
        "TMU() { Texture() { Image(\"a.png\") } } } }\r\n");
    recording_renderer::WriteText(
        "lit.vsh",
        "regc(0, \"COMBINED_XFORM\")\nregc(4, \"MODEL_XFORM\")\nregc(8, \"VIEW_XFORM\")\n"
        "regcn(12, \"OMNI_POS_MS\", 0)\nregcn(13, \"DIRECTIONAL_DIR_MS\", 0)\n"
        "vshader(\"\nvs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\n\")\n");
    recording_renderer::WriteText(
        "lit.mat", "Shader() { Pass() { VertexShader(\"lit.vsh\") TMU() { Texture() { Image(\"a.png\") } } } }\r\n");
    auto* s = new Scene;
    s->fixed = g_MaterialMgr.LoadMaterial("two.mat", -1, false);
    s->shader = g_MaterialMgr.LoadMaterial("lit.mat", -1, false);
    if (!s->fixed || !s->fixed->passes[1] || !s->shader || !s->shader->passes[0]->vertex_shader) return nullptr;
    CLight* table[3];
    for (int i = 0; i < 3; ++i) {
      s->lights[i].m_iKind = i == 0 ? r_LIGHT_DIRECTIONAL : r_LIGHT_OMNI;
      table[i] = &s->lights[i];
    }
    g_pD3DRenderer->SetLights(table, 3);
    g_pD3DRenderer->m_pCamera = &s->camera;
    return s;
  }();
  return scene;
}

// Device calls per commit of `step`, over 64 recorded commits.
double CallsPerCommit(void (*step)(Scene*, int), Scene* scene) {
  d3d9record::CurrentConfig().keepRecords = true;
  const size_t before = d3d9record::Calls().size();
  for (int i = 0; i < 64; ++i) step(scene, i);
  const double calls = static_cast<double>(d3d9record::Calls().size() - before) / 64.0;
  d3d9record::CurrentConfig().keepRecords = false;
  return calls;
}

void Run(benchmark::State& state, void (*prepare)(Scene*), void (*step)(Scene*, int)) {
  Scene* scene = StartOnce();
  if (!scene) return state.SkipWithError("no renderer");
  prepare(scene);
  state.counters["calls_per_commit"] = CallsPerCommit(step, scene);
  int i = 0;
  for (auto _ : state) step(scene, i++);
}

void UseFirstFixedPass(Scene* s) {
  g_pD3DRenderer->SetCurrentMaterial(s->fixed);
  g_pD3DRenderer->SetCurrentPass(s->fixed->passes[0]);
  g_pD3DRenderer->CommitMaterialPass();
  g_pD3DRenderer->CommitMaterialPass();
}

void BM_CommitNothingDirty(benchmark::State& state) {
  Run(state, UseFirstFixedPass, [](Scene*, int) { g_pD3DRenderer->CommitMaterialPass(); });
}
BENCHMARK(BM_CommitNothingDirty);

void BM_CommitAlternatingPasses(benchmark::State& state) {
  Run(state, UseFirstFixedPass, [](Scene* s, int i) {
    g_pD3DRenderer->SetCurrentPass(s->fixed->passes[i & 1]);
    g_pD3DRenderer->CommitMaterialPass();
  });
}
BENCHMARK(BM_CommitAlternatingPasses);

void BM_CommitShaderPass(benchmark::State& state) {
  Run(
      state,
      [](Scene* s) {
        g_pD3DRenderer->SetCurrentMaterial(s->shader);
        g_pD3DRenderer->SetCurrentPass(s->shader->passes[0]);
        g_pD3DRenderer->CommitMaterialPass();
      },
      [](Scene* s, int i) {
        const Vector3 eye = {static_cast<float>(i % 100), 2.0f, -10.0f};
        const Vector3 target = {0.0f, 0.0f, 0.0f};
        s->camera.LookAt(&eye, &target, 0.0f);
        g_pD3DRenderer->m_uMatrixDirty |= r_CAMERA_CHANGED;
        g_pD3DRenderer->CommitMaterialPass();
      });
}
BENCHMARK(BM_CommitShaderPass);

}  // namespace
