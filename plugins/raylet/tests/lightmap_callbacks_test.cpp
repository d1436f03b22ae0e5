// Shadow rays through the test editor's level: sections, the target
// tolerance, casters and non-casters.
#include "plugins/raylet/lightmap_callbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editorhost/editor_host.h"
#include "testkit/testkit.h"
#include "platform/mfc/progress_ctrl.h"
#include "plugins/raylet/plugin_lparams.h"

namespace {

using editorhost::EditorHost;
using editorhost::SceneObject;
using Raylet::CPluginLParams;
using Raylet::LightMapGen_OcclusionTest;
using Raylet::SLightMapGenContext;

// Tests compare the address of this surface, not its contents, with the surface pointer that a hit
// reports.
const STraceSurface kBlockerSurface = {{0, 0, 0, 0}, "blocker.tga"};

// Appends two triangles that cover the rectangle from (x0, z0) to (x1, z1) at height y, with UVs
// running from 0 to 1 across it. Both triangles share the diagonal from (x1, z0) to (x0, z1). For
// AddQuad(0, 0, 10, 10, 0), the centre point (5, 0, 5) lies on that diagonal and has u = 0.5.
void AddQuad(std::vector<TraceTriangle>* out, float x0, float z0, float x1, float z1, float y,
             const STraceSurface* surface) {
  out->push_back({{{x0, y, z0}, {x1, y, z0}, {x0, y, z1}}, {{0, 0}, {1, 0}, {0, 1}}, surface});
  out->push_back({{{x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, {{1, 0}, {1, 1}, {0, 1}}, surface});
}

class OcclusionTest : public testkit::DataDirTest {
 protected:
  void TearDown() override {
    // Deletes each object's plug-in parameters before the base teardown, so parameters created by
    // a test do not outlive the host's scene.
    for (const auto& object : host.scene().Objects()) CPluginLParams::Delete(object.get());
    testkit::DataDirTest::TearDown();
  }
  // `from` is passed by value, so only `to` (and `surface` and `uv` when given) can be written
  // back. The flag defaults to 0, and no surface or UV is asked for.
  bool Test(Vector3 from, Vector3* to, int flag = 0, const STraceSurface** surface = nullptr, float* uv = nullptr) {
    return LightMapGen_OcclusionTest(&context, &from, to, flag, surface, uv);
  }
  EditorHost host;
  // Only the scene is given. Individual tests set litObject, progress and continueFlag when they
  // need them.
  SLightMapGenContext context{&host.scene(), nullptr, nullptr, nullptr};
};

TEST_F(OcclusionTest, SectionsOfAtMostTwoThousandUnitsAndNoNaN) {
  host.recording = false;
  auto& scene = host.scene();
  const struct {
    float length;
    int sections;
  } cases[] = {{0, 0}, {2000, 1}, {2001, 2}, {4500, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(Raylet::OcclusionSections(c.length), c.sections);
    // The counters are reset for each case, so the checks below count the calls of one occlusion
    // test only.
    scene.traceCalls = scene.traceObjectCalls = 0;
    // The target is offset along x alone, so the ray length equals c.length.
    Vector3 to = {10 + c.length, 5, 7};
    EXPECT_FALSE(Test({10, 5, 7}, &to));
    EXPECT_TRUE(to.IsNear({10 + c.length, 5, 7}, 0));  // untouched, no NaN
    // Each section is traced twice, once in each direction, while objects are traced once per
    // section.
    EXPECT_EQ(scene.traceCalls, 2 * c.sections);       // forward and backward
    EXPECT_EQ(scene.traceObjectCalls, c.sections);
  }
  // A NaN length yields zero sections rather than a huge or negative count.
  EXPECT_EQ(Raylet::OcclusionSections(std::nanf("")), 0);
}

TEST_F(OcclusionTest, LevelHitsNearTheTargetLightIt) {
  auto& scene = host.scene();
  AddQuad(&scene.levelTriangles, 0, 0, 10, 10, 0, &kBlockerSurface);
  // A hit within 0.5 of the target still counts as lit, so this call returns false.
  Vector3 onQuad = {5, 0.3f, 5};  // the quad is within 0.5 of the target
  EXPECT_FALSE(Test({5, 100, 5}, &onQuad));
  Vector3 below = {5, -2, 5};  // the quad lies between
  // The surface starts as a different pointer, so the check below shows that the hit wrote it.
  const STraceSurface* surface = &kBlockerSurface + 1;
  float uv[2] = {-1, -1};
  EXPECT_TRUE(Test({5, 100, 5}, &below, 0, &surface, uv));
  // On occlusion, `to` is moved to the hit point at y 0.
  EXPECT_TRUE(below.IsNear({5, 0, 5}, 1e-4f));
  EXPECT_EQ(surface, &kBlockerSurface);
  // The hit lies on the quad's shared diagonal, where u is 0.5.
  EXPECT_NEAR(uv[0], 0.5f, 1e-5);
  // Traced from below the quad: the backward trace finds it.
  Vector3 above = {5, 50, 5};
  // `above` comes back at the quad's height, y 0, as the next check shows.
  EXPECT_TRUE(Test({5, -20, 5}, &above));
  EXPECT_NEAR(above.y, 0, 1e-4);
}

TEST_F(OcclusionTest, ObjectsCastShadowsByTheirParameters) {
  auto& scene = host.scene();
  SceneObject* blocker = scene.AddSceneObject("blocker", "Model", editorhost::KIND_MODEL);
  AddQuad(&blocker->triangles, 0, 0, 10, 10, 50, &kBlockerSurface);
  // When bit 0x8 is cleared, a caster stops blocking (see
  // NonCastersAreCrossedUntilACasterOrTheTarget), so the blocker has it set in every case.
  blocker->flags |= 0x8;
  enum { kCaster, kNonCaster, kNoParameters, kOutOfGrid, kIgnoredAsLit };
  const struct {
    const char* what;
    int setUp;
    bool occluded;
  } cases[] = {
      {"cast shadows 1", kCaster, true},
      {"cast shadows 0: passed through", kNonCaster, false},
      {"no parameters: a caster", kNoParameters, true},
      {"not in the grid", kOutOfGrid, false},
      {"the lit object with the flag", kIgnoredAsLit, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts without parameters, and Create runs only when the case needs them.
    // castShadows is 0 only for kNonCaster.
    CPluginLParams::Delete(blocker);
    if (c.setUp != kNoParameters) CPluginLParams::Create(blocker)->castShadows = c.setUp == kNonCaster ? 0 : 1;
    blocker->inGrid = c.setUp != kOutOfGrid;
    // The blocker is the lit object in every case. It is skipped only when flag 1 is passed, which
    // happens just in the kIgnoredAsLit case.
    context.litObject = blocker;
    Vector3 to = {5, 0, 5};
    const STraceSurface* surface = nullptr;
    EXPECT_EQ(Test({5, 100, 5}, &to, c.setUp == kIgnoredAsLit ? 1 : 0, &surface), c.occluded);
    if (c.occluded) {
      // A blocked ray moves `to` onto the blocker at y 50.
      EXPECT_TRUE(to.IsNear({5, 50, 5}, 1e-4f));
      EXPECT_EQ(surface, &kBlockerSurface);
    } else {
      // An unblocked ray leaves `to` exactly as given.
      EXPECT_TRUE(to.IsNear({5, 0, 5}, 0));
    }
  }
}

TEST_F(OcclusionTest, NonCastersAreCrossedUntilACasterOrTheTarget) {
  auto& scene = host.scene();
  SceneObject* glass[3];
  for (int i = 0; i < 3; ++i) {
    glass[i] = scene.AddSceneObject("glass", "Model", editorhost::KIND_MODEL);
    // The non-casting panes lie at y 60, 65 and 70, between the source at y 100 and the caster at
    // y 40.
    AddQuad(&glass[i]->triangles, 0, 0, 10, 10, 60.0f + 5 * i, nullptr);
    glass[i]->flags |= 0x8;
    CPluginLParams::Create(glass[i])->castShadows = 0;
  }
  SceneObject* caster = scene.AddSceneObject("caster", "Model", editorhost::KIND_MODEL);
  AddQuad(&caster->triangles, 0, 0, 10, 10, 40, nullptr);
  caster->flags |= 0x8;
  Vector3 to = {5, 0, 5};
  // The ray crosses the three panes and stops on the caster at y 40.
  EXPECT_TRUE(Test({5, 100, 5}, &to));
  EXPECT_NEAR(to.y, 40, 1e-4);
  caster->flags &= ~0x8u;
  scene.traceObjectCalls = 0;
  to = {5, 0, 5};
  EXPECT_FALSE(Test({5, 100, 5}, &to));
  // Each of the three panes restarts the object trace beyond it, and a fourth trace finds nothing:
  // 4 calls in all.
  EXPECT_EQ(scene.traceObjectCalls, 4);  // three restarts, then nothing
  // A non-caster at the target ends the test as lit.
  caster->flags |= 0x8;
  // The target at y 60.2 is 0.2 from the lowest pane, which is within the 0.5 tolerance, so the
  // caster below is never reached.
  to = {5, 60.2f, 5};
  EXPECT_FALSE(Test({5, 100, 5}, &to));
}

}  // namespace

namespace {

using Raylet::LightMapGen_ProgressCallback;
using Raylet::LightMapGen_XformCallback;

TEST_F(OcclusionTest, XformGivesTheLoadedEntitysWorldMatrix) {
  SceneObject* object = host.scene().AddSceneObject("crate", "Model", editorhost::KIND_MODEL);
  object->model.path = "crate.3da";
  object->model.entities.resize(2);
  // Element 12 of the column-major world matrix is the x translation.
  object->model.entities[1].world[12] = 25;  // translated along x
  context.litObject = object;
  EXPECT_EQ(LightMapGen_XformCallback(&context, 1)[12], 25);
  // Indices -1 and 2 both fall outside the two entities and give the identity: the diagonal sums
  // to 4 and there is no translation.
  for (int outside : {-1, 2}) {
    const float* m = LightMapGen_XformCallback(&context, outside);
    EXPECT_EQ(m[0] + m[5] + m[10] + m[15], 4);
    EXPECT_EQ(m[12], 0);
  }
  context.litObject = nullptr;
  // Without a lit object, the identity is returned even for a valid index.
  EXPECT_EQ(LightMapGen_XformCallback(&context, 1)[12], 0);
}

TEST_F(OcclusionTest, ProgressShowsThePercentageAndStopsOnceTheFlagIsCleared) {
  CWnd parent;
  // The progress bar needs a parent window to be created in.
  ASSERT_TRUE(parent.Create(nullptr, "dialog", WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 100, 10), &parent, 1736));
  bool go = true;
  context.progress = &bar;
  context.continueFlag = &go;
  // While the continue flag is true, the callback returns false and sets the bar to the
  // percentage.
  EXPECT_FALSE(LightMapGen_ProgressCallback(&context, 40));
  EXPECT_EQ(bar.GetPos(), 40);
  go = false;
  // Once the flag is cleared, the callback returns true to stop, and it still moves the bar.
  EXPECT_TRUE(LightMapGen_ProgressCallback(&context, 60));
  EXPECT_EQ(bar.GetPos(), 60);
  bar.DestroyWindow();
  parent.DestroyWindow();
  {
    // When the guard leaves scope, it nulls the context's progress bar and level.
    Raylet::ClearOnExit guard(context);
  }
  EXPECT_EQ(context.progress, nullptr);  // no dangling bar after a run
  EXPECT_EQ(context.level, nullptr);
}

}  // namespace
