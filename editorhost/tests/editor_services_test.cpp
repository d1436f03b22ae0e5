// The test editor's terrain, picking, view, timer, selection, deletion and
// stand-in services.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/testplugins/test_requests.h"
#include "platform/host/film.h"
#include "testkit/testkit.h"
#include "platform/win32/msgbox.h"
#include "shared/math/matrix4.h"
#include "shared/math/minmax_box.h"

using editorhost::EditorHost;
using editorhost::LoadedPlugin;
using editorhost::LoadResult;
using editorhost::SceneObject;
using editorhost::Terrain;

namespace {

// Adds nothing to testkit::DataDirTest; each test below builds its own EditorHost, so no host
// state carries from one test to the next.
class EditorServicesTest : public testkit::DataDirTest {};

// Reads the test plugin's counters by sending TEST_REQUEST_REPORT through host.Call. The report
// starts zeroed, so any field the plugin leaves alone reads as 0. Tests take one report before an
// action and one after, then compare the event counts.
TestPluginReport Report(EditorHost& host, LoadedPlugin* plugin) {
  TestPluginReport report = {};
  host.Call(plugin, "OnRequest", [&] { plugin->plugin->OnRequest(TEST_REQUEST_REPORT, 0, nullptr, &report); });
  return report;
}

// 4 x 4 cells over 400 x 400, h = 10 + 0.1 x.
Terrain* SlopedTerrain(EditorHost& host) {
  // Four cells over 400 units puts one vertex every 100 units in x and z.
  Terrain* terrain = host.scene().CreateTerrain(4, 4, 400, 100, 400);
  // A 4 x 4 grid has 5 x 5 vertices, hence the inclusive bounds. Vertex ix sits at x = 100 ix, so
  // heights run from 10 at ix 0 to 50 at ix 4, with no change along z.
  for (unsigned iz = 0; iz <= 4; ++iz)
    for (unsigned ix = 0; ix <= 4; ++ix) terrain->At(ix, iz) = 10 + 0.1f * (ix * 100.0f);
  return terrain;
}

TEST_F(EditorServicesTest, TerrainSamplesBilinearWithNormalsAndEdges) {
  EditorHost host;
  Terrain* terrain = SlopedTerrain(host);
  Vector3 normal;
  // x 150 lies halfway between vertices 1 and 2, whose heights are 20 and 30, so the bilinear
  // blend gives 25. The slope is 0.1 in x, so the normal is along (-0.1, 1, 0); normalised, that
  // is about (-0.0995, 0.995, 0).
  EXPECT_NEAR(terrain->GetHeight(150, 50, &normal, 0), 25.0f, 1e-4);
  EXPECT_TRUE(normal.IsNear({-0.0995f, 0.995f, 0}, 1e-3f));
  float h = 0;
  // This form returns a bool and writes the height through a pointer, unlike GetHeight, which
  // returns the height itself.
  EXPECT_TRUE(terrain->GetHeightAndNormal(150, 50, &h, &normal));
  EXPECT_NEAR(h, 25.0f, 1e-4);
  // Outside: the nearest edge's value, and no answer from the other form.
  EXPECT_NEAR(terrain->GetHeight(-50, 50, nullptr, 0), 10.0f, 1e-4);
  // x 900 clamps to the x 400 edge, giving 10 + 0.1 x 400 = 50.
  EXPECT_NEAR(terrain->GetHeight(900, 50, nullptr, 0), 50.0f, 1e-4);
  // Outside the terrain the bool form reports false instead of clamping.
  EXPECT_FALSE(terrain->GetHeightAndNormal(-50, 50, &h, &normal));
  // A hole counts 0.
  terrain->At(1, 0) = -1;
  // Sampling exactly at the hole vertex (x 100, z 0) yields 0, not -1 and not the 20 it held
  // before.
  EXPECT_NEAR(terrain->GetHeight(100, 0, nullptr, 0), 0.0f, 1e-4);
  // host.failures collects every call the host rejected; an empty list means nothing above was
  // refused.
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(EditorServicesTest, TerrainBlocksGridsAndWholeWrites) {
  EditorHost host;
  // 128 cells over 1280 units gives 10 units per cell.
  Terrain* terrain = host.scene().CreateTerrain(128, 128, 1280, 100, 1280);
  // Vertex (64, 96) is the corner of blocks (1, 2) and (2, 3).
  const Vector3 first[] = {{32, 7, 32}, {33, 9, 0}};
  // Entries are (column, height, row) relative to the block. Block (bx, bz) starts at vertex (32
  // bx, 32 bz), so (32, 32) in block (1, 2) lands on vertex (64, 96). Column 33 is past the
  // block's last vertex and is counted as skipped, not written.
  terrain->SetBlockVertices(1, 2, first, 2);
  EXPECT_EQ(terrain->At(64, 96), 7.0f);
  EXPECT_EQ(terrain->blockEntriesSkipped, 1);  // rx 33
  const Vector3 second[] = {{0.4f, 5, -0.4f}};  // rounds to (0, 0)
  // Block (2, 3) starts at vertex (64, 96), so its local (0, 0) is the same shared corner. The
  // second write overwrites the first.
  terrain->SetBlockVertices(2, 3, second, 1);
  EXPECT_EQ(terrain->At(64, 96), 5.0f);
  // Block 5 would start at column 160, past the 128-cell terrain, so the whole call is rejected
  // and recorded as a failure.
  terrain->SetBlockVertices(5, 0, second, 1);
  EXPECT_EQ(host.failures.size(), 1u);
  int changed = 0;
  // Only the shared corner changed: skipped entries and the rejected block wrote nothing.
  for (float value : terrain->heights) changed += value != 0;
  EXPECT_EQ(changed, 1);

  // Whole writes must carry every height.
  std::vector<float> all(terrain->VertexCount() - 1, 1.0f);
  // One height short of VertexCount, so SetHeights refuses the write and records a second failure.
  EXPECT_FALSE(terrain->SetHeights(all.data(), all.size(), nullptr));
  EXPECT_EQ(host.failures.size(), 2u);
  // Cleared so the checks further down count failures from zero.
  host.failures.clear();

  // A 3 x 2 grid, edited and written back.
  Terrain* small = host.scene().CreateTerrain(4, 4, 400, 100, 400);
  MinMaxBox box;
  // The corners are given out of order in x. The grid spans the vertices whose positions fall
  // inside the box: x 100..250 takes columns 1 and 2, and z 100..150 takes row 1 only.
  box.FromPoints({250, 0, 100}, {100, 0, 150});
  TerrainVertexGrid grid = small->GetVertexGrid(box);
  EXPECT_EQ(grid.firstColumn, 1);
  EXPECT_EQ(grid.firstRow, 1);
  EXPECT_EQ(grid.columns, 2);
  EXPECT_EQ(grid.rows, 1);
  box.FromPoints({100, 0, 100}, {300, 0, 200});
  // x 100..300 takes columns 1 to 3, and z 100..200 takes rows 1 and 2, giving the 3 x 2 grid.
  grid = small->GetVertexGrid(box);
  ASSERT_EQ(grid.columns, 3);
  ASSERT_EQ(grid.rows, 2);
  // positions carry world coordinates, so vertex (ix, iz) is at (100 ix, 100 iz); setting y to x +
  // z makes each written height easy to check.
  for (Vector3& p : grid.positions) p.y = p.x + p.z;
  small->SetVertexGrid(grid);
  // Every vertex is checked: those inside the grid must hold x + z, and all others must keep their
  // initial 0.
  for (unsigned iz = 0; iz <= 4; ++iz)
    for (unsigned ix = 0; ix <= 4; ++ix) {
      const bool inGrid = ix >= 1 && ix <= 3 && iz >= 1 && iz <= 2;
      EXPECT_EQ(small->At(ix, iz), inGrid ? ix * 100.0f + iz * 100.0f : 0.0f) << ix << "," << iz;
    }
  std::vector<float> square(25);
  // 5 is the vertex count along each side of this 4 x 4 terrain; 4 is refused with false, and no
  // failure is added.
  EXPECT_TRUE(small->ReadHeights(square.data(), 5));
  EXPECT_FALSE(small->ReadHeights(square.data(), 4));
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(EditorServicesTest, PickingThroughTheViews) {
  EditorHost host;
  host.scene().CreateTerrain(4, 4, 400, 100, 400);
  // View 1 has a perspective camera, aimed here from above and behind the terrain centre.
  editorhost::ViewCamera* camera = host.scene().Camera(1);
  const float from[3] = {200, 500, -300}, to[3] = {200, 0, 200};
  editorhost::LookAt(*camera, from, to);
  Vector3 hit;
  // (400, 300) is the centre of the 800 x 600 view, so its ray follows the look direction and
  // meets the flat ground at the look-at point.
  const CPoint centre(400, 300);
  ASSERT_TRUE(host.PickTerrainPoint(1, &centre, 0, &hit));
  EXPECT_TRUE(hit.IsNear({200, 0, 200}, 1e-3f)) << hit.x << " " << hit.y << " " << hit.z;
  const CPoint sky(400, 0);  // above the horizon
  const float up[3] = {200, 600, 1000};
  // Aiming the camera upward puts the top row of pixels above the horizon, so the ray never
  // reaches the ground.
  editorhost::LookAt(*camera, from, up);
  EXPECT_FALSE(host.PickTerrainPoint(1, &sky, 0, &hit));
  // A pixel off the axis: the ray passes through the point itself.
  editorhost::LookAt(*camera, from, to);
  const CPoint corner(0, 0);
  float origin[3], direction[3];
  // PickRay gives the same ray the pick uses for pixel (0, 0). If the corner hits, solving for t
  // from the hit's y must reproduce its x and z. A corner that misses is simply not checked.
  editorhost::PickRay(*camera, 0, 0, origin, direction);
  if (host.PickTerrainPoint(1, &corner, 0, &hit)) {
    const float t = (hit.y - origin[1]) / direction[1];
    EXPECT_NEAR(origin[0] + t * direction[0], hit.x, 1e-2);
    EXPECT_NEAR(origin[2] + t * direction[2], hit.z, 1e-2);
  }

  // Top view: pixel (x, y) at world (x, z).
  Terrain* sloped = SlopedTerrain(host);
  (void)sloped;
  // In the top view (view 0) a pixel maps straight to world (x, z). The picks now see the sloped
  // heights, so (150, 50) lands at height 25.
  const CPoint p(150, 50);
  ASSERT_TRUE(host.PickTerrainPoint(0, &p, 0, &hit));
  EXPECT_TRUE(hit.IsNear({150, 25, 50}, 1e-3f));
  const CPoint outside(900, 50);
  // Unlike GetHeight, picking does not clamp: x 900 is off the terrain and misses, without
  // recording a failure.
  EXPECT_FALSE(host.PickTerrainPoint(0, &outside, 0, &hit));
  // There is no view 7, so the pick fails and records the only failure of this test.
  EXPECT_FALSE(host.PickTerrainPoint(7, &p, 0, &hit));
  EXPECT_EQ(host.failures.size(), 1u);  // view 7
}

// The top view's pick takes a short way down; it must give exactly what the
// general ray trace gives for the same ray.
TEST_F(EditorServicesTest, TopViewPickMatchesTheGeneralTrace) {
  EditorHost host;
  // 8 cells over 400 units gives 50 units per cell.
  Terrain* terrain = host.scene().CreateTerrain(8, 8, 400, 100, 400);
  for (unsigned iz = 0; iz <= 8; ++iz)
    for (unsigned ix = 0; ix <= 8; ++ix) terrain->At(ix, iz) = static_cast<float>((ix * 7 + iz * 13) % 11) * 3.3f;
  terrain->At(2, 2) = -1;        // a hole
  terrain->At(6, 6) = 100000.0f;  // as high as the top view's eye
  editorhost::ViewCamera* camera = host.scene().Camera(0);
  camera->units = 1.5f;
  // Hits but for the vertex at the eye's height and the two outside.
  const CPoint pixels[] = {{0, 0}, {13, 77}, {66, 66}, {67, 70}, {200, 200}, {266, 266}, {266, 1}, {267, 5}, {-1, 5}};
  int hits = 0;
  for (const CPoint& pixel : pixels) {
    float origin[3], direction[3], traced[3];
    editorhost::PickRay(*camera, pixel.x, pixel.y, origin, direction);
    // The general trace, with an effectively unlimited range, serves as the reference answer for
    // each pixel.
    const bool expected = terrain->Trace(origin, direction, 1e30f, traced);
    // Preset to a value no hit produces, so a pick that reports a hit without writing would be
    // caught.
    Vector3 picked = {-7, -7, -7};
    EXPECT_EQ(host.PickTerrainPoint(0, &pixel, 0, &picked), expected) << pixel.x << "," << pixel.y;
    if (!expected) continue;
    ++hits;
    // Compared with exact equality: the top view's path must match the trace bit for bit, not just
    // approximately.
    EXPECT_EQ(picked.x, traced[0]) << pixel.x << "," << pixel.y;
    EXPECT_EQ(picked.y, traced[1]) << pixel.x << "," << pixel.y;
    EXPECT_EQ(picked.z, traced[2]) << pixel.x << "," << pixel.y;
  }
  // Six of the nine pixels hit; the other three are the vertex raised to the eye's height and the
  // two pixels outside the terrain.
  EXPECT_EQ(hits, 6);
  EXPECT_TRUE(host.failures.empty());
}

// An object with a world box from `lo` to `hi`.
SceneObject* BoxObject(EditorHost& host, const char* name, const float lo[3], const float hi[3], unsigned flags) {
  // Elements 12 to 14 of the transform hold the translation, so the object is centred in its world
  // box. box then stores min and max relative to that centre; for x 100..120 that is centre 110
  // and box -10..10.
  SceneObject* object = host.scene().AddSceneObject(name, "Model", editorhost::KIND_MODEL);
  for (int i = 0; i < 3; ++i) {
    object->transform[12 + i] = (lo[i] + hi[i]) / 2;
    object->box[i] = lo[i] - object->transform[12 + i];
    object->box[3 + i] = hi[i] - object->transform[12 + i];
  }
  object->flags = flags;
  return object;
}

TEST_F(EditorServicesTest, RaysThroughBoxesAndTerrain) {
  EditorHost host;
  host.scene().CreateTerrain(4, 4, 400, 100, 400);
  const float aLo[3] = {100, 0, 90}, aHi[3] = {120, 50, 110};
  const float bLo[3] = {200, 0, 90}, bHi[3] = {220, 50, 110};
  SceneObject* a = BoxObject(host, "A", aLo, aHi, 0);
  SceneObject* b = BoxObject(host, "B", bLo, bHi, 8);
  // From (0, 10, 100) down into the ground, which it meets at x = 390 * 10 / 11.
  const Vector3 from = {0, 10, 100};
  // The ray falls 11 units over 390 in x, so it reaches y 0 at x = 390 x 10 / 11, about 354.5.
  const float slope = -11.0f / 390.0f;
  Vector3 to = {390, -1, 100};
  RayHit hit;
  // A return of 2 means an object was hit; to is moved onto A's near face at x 100.
  EXPECT_EQ(host.RayCast(from, &to, &hit), 2);
  EXPECT_EQ(hit.object, a);
  EXPECT_TRUE(to.IsNear({100, 10 + slope * 100, 100}, 1e-3f));
  // hit.ignore skips one object, so the same ray now stops at B's face at x 200.
  hit.ignore = a;
  to = {390, -1, 100};
  EXPECT_EQ(host.RayCast(from, &to, &hit), 2);
  EXPECT_EQ(hit.object, b);
  EXPECT_NEAR(to.x, 200, 1e-3);
  hit.ignore = b;
  to = {390, -1, 100};
  const Vector3 pastA = {130, 10 + slope * 130, 100};
  // Starting past A and ignoring B leaves only the ground. A return of 3 means a terrain hit,
  // reported with no object.
  EXPECT_EQ(host.RayCast(pastA, &to, &hit), 3);
  EXPECT_EQ(hit.object, nullptr);
  EXPECT_TRUE(to.IsNear({390.0f * 10 / 11, 0, 100}, 1e-2f)) << to.x << " " << to.y;

  // Ray tests: only flag-8 objects and the terrain block, only inside a pair.
  RayQuery query;
  const Vector3 over = {0, 40, 100}, across = {150, 40, 100}, further = {300, 40, 100};
  // Before PrepareRayTests the query is refused and recorded as a failure.
  EXPECT_FALSE(host.RayIntersects(over, across, &query));
  EXPECT_EQ(host.failures.size(), 1u);
  host.PrepareRayTests(nullptr);
  // This segment passes through A at height 40, inside A's 0..50 span, but A lacks flag 8, so it
  // does not count.
  EXPECT_FALSE(host.RayIntersects(over, across, &query));  // through plain A
  EXPECT_TRUE(host.RayIntersects(over, further, &query));  // into flag-8 B
  EXPECT_EQ(query.object, b);
  host.FinishRayTests();
  // Finishing the pair adds no failure; the count is still the one from before the pair.
  EXPECT_EQ(host.failures.size(), 1u);

  // A segment into a box ends 5 below it when it starts 5 above.
  Vector3 end = {110, -5, 100};
  const Vector3 top = {110, 55, 100};
  // The end is pulled to y 0, A's lower face, rather than the upper face at 50.
  EXPECT_TRUE(a->IntersectSegment(top, &end));
  EXPECT_TRUE(end.IsNear({110, 0, 100}, 1e-4f));
  Vector3 away = {0, 500, 0};
  EXPECT_FALSE(a->IntersectSegment(top, &away));

  // PickPoint: the origin on a miss.
  IEngineCamera* camera = host.scene().GetViewCamera(0);
  Vector3 picked;
  // PickPoint returns the pointer it was given. In the top view, pixel (150, 50) lands on the flat
  // terrain at height 0.
  EXPECT_EQ(host.scene().PickPoint(&picked, camera, 150, 50, 800, 600), &picked);
  EXPECT_TRUE(picked.IsNear({150, 0, 50}, 1e-3f));
  host.scene().PickPoint(&picked, camera, 900, 50, 800, 600);
  // On a miss PickPoint writes the origin, and, like other misses, records no failure.
  EXPECT_TRUE(picked.IsNear({0, 0, 0}, 0));
  EXPECT_EQ(host.failures.size(), 1u);
}

TEST_F(EditorServicesTest, ViewLocksAndTimers) {
  EditorHost host;
  // While view 0 is locked by 0x4100, FilterViewKey reports true even for another code, and a
  // second lock by 0x4200 is refused.
  EXPECT_TRUE(host.LockView(0, 0x4100));
  EXPECT_TRUE(host.FilterViewKey(0, 0x4200));
  EXPECT_FALSE(host.LockView(0, 0x4200));
  // Unlocking with a code that does not hold the lock leaves the 0x4100 lock in place.
  host.UnlockView(0, 0x4200);
  EXPECT_TRUE(host.FilterViewKey(0, 0x4100));  // still held
  host.UnlockView(0, 0x4100);
  EXPECT_FALSE(host.FilterViewKey(0, 0x4100));
  // Views run 0 to 3. Only LockView(4) records a failure; GetViewRect(4) just returns false.
  EXPECT_FALSE(host.LockView(4, 0x4100));
  RECT rect;
  EXPECT_TRUE(host.GetViewRect(3, &rect));
  EXPECT_EQ(rect.right, 800);
  EXPECT_EQ(rect.bottom, 600);
  EXPECT_FALSE(host.GetViewRect(4, &rect));
  EXPECT_NE(host.GetViewWnd(2), nullptr);
  EXPECT_EQ(host.failures.size(), 1u);  // LockView(4)
  host.failures.clear();

  // Shared by both callbacks through the user pointer. It records which timer fired in what order,
  // and lets the second timer stop itself by id.
  struct Counter {
    EditorHost* host;
    std::vector<int> order;
    int stopId = 0;
  } counter{&host, {}, 0};
  auto tick = [](void* user) {
    auto* c = static_cast<Counter*>(user);
    c->order.push_back(1);
  };
  auto other = [](void* user) {
    auto* c = static_cast<Counter*>(user);
    c->order.push_back(2);
    c->host->StopTimer(c->stopId);  // stops itself
  };
  // Timer ids start at 1.
  EXPECT_EQ(host.StartTimer(30, tick, &counter), 1);
  counter.stopId = host.StartTimer(30, other, &counter);
  EXPECT_EQ(counter.stopId, 2);
  host.AdvanceTime(95);
  // Both 30 ms timers fire at 30. The second stops itself there, so tick alone fires again at 60
  // and 90, giving 1, 2, 1, 1 within 95 ms. Stopping a timer from inside its own callback records
  // no failure.
  EXPECT_EQ(counter.order, (std::vector<int>{1, 2, 1, 1}));
  host.StopTimer(1);
  host.AdvanceTime(100);
  EXPECT_EQ(counter.order.size(), 4u);
  host.failTimerStarts = 1;
  // failTimerStarts makes the next start fail with -1. The failed start uses up no id, so the
  // following start gets 3.
  EXPECT_EQ(host.StartTimer(30, tick, &counter), -1);
  EXPECT_EQ(host.StartTimer(30, tick, &counter), 3);
  // Stopping an unknown id records the test's one failure.
  host.StopTimer(9);
  EXPECT_EQ(host.failures.size(), 1u);
}

TEST_F(EditorServicesTest, ViewCameraTakesAFilmCameraAndAProjection) {
  EditorHost host;
  IEngineCamera* camera = host.scene().GetViewCamera(1);
  ASSERT_NE(camera, nullptr);
  FilmCamera film;
  film.name = "Cam1";
  const Vector3 from = {1, 2, 3}, along = {0, 0, -1}, up = {0, 1, 0};
  film.world.LookAlong(&from, &along, &up);
  film.fovDeg = 45.0f;
  film.nearPlane = 0.5f;
  film.farPlane = 900.0f;
  // SetState copies the film camera's world matrix, field of view and clip planes into view 1, and
  // turns off the view's top mode.
  camera->SetState(film);
  editorhost::ViewCamera* view = host.scene().Camera(1);
  EXPECT_FALSE(view->top);  // the top view now looks through the film camera
  EXPECT_EQ(std::memcmp(view->world, film.world.m, sizeof view->world), 0);
  EXPECT_FLOAT_EQ(view->fovDegrees, 45.0f);
  EXPECT_FLOAT_EQ(view->nearPlane, 0.5f);
  EXPECT_FLOAT_EQ(view->farPlane, 900.0f);
  // The view matrix inverts the film camera's world.
  const Matrix4& viewMatrix = host.scene().GetViewMatrix(1);
  // Row 3 of the view matrix holds its translation; the z term comes out as 3, from the eye at (1,
  // 2, 3).
  EXPECT_NEAR(viewMatrix.m[3][2], 3.0f, 1e-5f);
  // SetProjection takes the field of view in radians, while the view stores degrees: 1.0471975 rad
  // becomes 60 degrees.
  camera->SetProjection(1.0471975f, 2.0f, 500.0f, 0);
  EXPECT_NEAR(view->fovDegrees, 60.0f, 1e-4f);
  EXPECT_FLOAT_EQ(view->nearPlane, 2.0f);
  EXPECT_FLOAT_EQ(view->farPlane, 500.0f);
  std::vector<std::string> ops;
  // host.calls logs every host call; rfind with position 0 keeps only ops that begin with the
  // camera prefix.
  for (const editorhost::HostCall& call : host.calls)
    if (call.op.rfind("IEngineCamera::", 0) == 0) ops.push_back(call.op + "(" + call.args + ")");
  EXPECT_EQ(ops, (std::vector<std::string>{"IEngineCamera::SetState(1,Cam1)",
                                           "IEngineCamera::SetProjection(1,1.0472,2,500,0)"}));
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(EditorServicesTest, ViewCameraTellsItsFieldOfViewInRadians) {
  EditorHost host;
  IEngineCamera* camera = host.scene().GetViewCamera(2);
  ASSERT_NE(camera, nullptr);
  // GetFieldOfView answers in radians: the default 60 degrees is pi / 3, and 45 degrees is pi / 4.
  EXPECT_NEAR(camera->GetFieldOfView(), 1.0471976f, 1e-6f);  // the default 60 degrees
  FilmCamera film;
  film.name = "Cam";
  film.fovDeg = 45.0f;
  film.nearPlane = 1.0f;
  film.farPlane = 100.0f;
  camera->SetState(film);
  EXPECT_NEAR(camera->GetFieldOfView(), 0.7853982f, 1e-6f);
  camera->SetProjection(1.2f, 1.0f, 100.0f, 0);
  EXPECT_NEAR(camera->GetFieldOfView(), 1.2f, 1e-6f);
  // Each view has its own camera.
  EXPECT_NEAR(host.scene().GetViewCamera(0)->GetFieldOfView(), 1.0471976f, 1e-6f);
  EXPECT_TRUE(host.failures.empty());
}

TEST_F(EditorServicesTest, SelectionKeepsTheFlagBitAndOnlyTheUserBroadcasts) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  LoadedPlugin* full = host.Plugins().at(0);
  host.StartAll();
  SceneObject* a = host.scene().AddSceneObject("a", "Model", editorhost::KIND_MODEL);
  SceneObject* b = host.scene().AddSceneObject("b", "Model", editorhost::KIND_MODEL);
  const int events = Report(host, full).events;
  // SelectObject and AddToSelection set bit 1 of flags but send plugins no event, as the unchanged
  // count below shows.
  host.SelectObject(a, 1, 0);
  host.AddToSelection(b, 1, 0);
  EXPECT_EQ(a->flags & 1u, 1u);
  EXPECT_EQ(b->flags & 1u, 1u);
  EXPECT_EQ(host.scene().GetSelection()->GetCount(), 2);
  host.DeselectObject(a, 0, 0);
  EXPECT_EQ(a->flags & 1u, 0u);
  host.ClearSelection();
  // An empty selection comes back as null rather than as an empty list.
  EXPECT_EQ(host.scene().GetSelection(), nullptr);
  EXPECT_EQ(Report(host, full).events, events);
  // Only the user's own selection broadcasts. eventCodes[7] holds the newest event code and [6]
  // the one before it.
  host.UserSelect({b});
  EXPECT_EQ(Report(host, full).events, events + 1);
  EXPECT_EQ(Report(host, full).eventCodes[7], PLUGIN_EVENT_SELECTION_CHANGED);
  // The host itself is not a scene object, so selecting it is rejected and recorded.
  host.SelectObject(reinterpret_cast<IEngineObject*>(&host), 0, 0);
  EXPECT_EQ(host.failures.size(), 1u);
  host.ShutdownAll();
}

TEST_F(EditorServicesTest, DeletionAsksEveryPluginAndNestsAfterTheOuterOne) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  LoadedPlugin* full = host.Plugins().at(0);
  host.StartAll();
  SceneObject* a = host.scene().AddSceneObject("a", "Model", editorhost::KIND_MODEL);
  SceneObject* b = host.scene().AddSceneObject("b", "Model", editorhost::KIND_MODEL);
  SceneObject* c = host.scene().AddSceneObject("c", "Model", editorhost::KIND_MODEL);
  int refuse = 1;
  // With refusal on, the plugin keeps every object it is asked about.
  host.Call(full, "OnRequest", [&] { full->plugin->OnRequest(TEST_REQUEST_REFUSE_DELETE, 0, &refuse, nullptr); });
  CPooledList list;
  list.AddTail(static_cast<IEngineObject*>(a));
  list.AddTail(static_cast<IEngineObject*>(b));
  const size_t boxes = headless::MessageBoxes().size();
  // The refusals for a and b are gathered into one message box listing both, and all three objects
  // stay.
  host.DeleteObjects(&list);
  ASSERT_EQ(headless::MessageBoxes().size(), boxes + 1);
  const std::string text = headless::MessageBoxes().back().text;
  EXPECT_NE(text.find("kept by the test 1"), std::string::npos);
  EXPECT_NE(text.find("kept by the test 2"), std::string::npos);
  EXPECT_EQ(host.scene().Objects().size(), 3u);

  refuse = 0;
  host.Call(full, "OnRequest", [&] { full->plugin->OnRequest(TEST_REQUEST_REFUSE_DELETE, 0, &refuse, nullptr); });
  host.Call(full, "OnRequest", [&] {
    // The plugin is now set to delete c when it hears of the first deletion.
    full->plugin->OnRequest(TEST_REQUEST_DELETE_ON_EVENT, 0, static_cast<IEngineObject*>(c), nullptr);
  });
  const int params = Report(host, full).deleteParamsCalls;
  host.DeleteObjects(&list);
  // a and b went, then c in a deletion of its own after the first.
  EXPECT_EQ(host.scene().Objects().size(), 0u);
  // Three more delete-parameter calls, one per object: a and b in the outer deletion, then c in
  // its own deletion started after it.
  EXPECT_EQ(Report(host, full).deleteParamsCalls, params + 3);
  const TestPluginReport report = Report(host, full);
  EXPECT_EQ(report.eventCodes[6], PLUGIN_EVENT_OBJECTS_DELETED);
  EXPECT_EQ(report.eventCodes[7], PLUGIN_EVENT_OBJECTS_DELETED);
  // Deleting objects leaves no selection behind.
  EXPECT_EQ(host.scene().GetSelection(), nullptr);
  EXPECT_TRUE(host.failures.empty()) << host.failures.front();
  host.ShutdownAll();
}

TEST_F(EditorServicesTest, ControlCreatesObjectsThatDecomposeBack) {
  EditorHost host;
  ASSERT_EQ(host.Load(TEST_PLUGIN_FULL), LoadResult::Ok);
  LoadedPlugin* full = host.Plugins().at(0);
  host.StartAll();
  CreateObjectRequest request;
  const float p[3] = {1, 2, 3}, r[3] = {10, 20, 30}, s[3] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    request.position[i] = p[i];
    request.rotation[i] = r[i];
    request.scale[i] = s[i];
  }
  request.className = "Model";
  request.templatePath = "meshes/rock.msh";
  IEngineObject* created = nullptr;
  const int events = Report(host, full).events;
  // Request 2 from sender 0x4100 to Control creates an object; 1 means success, and created
  // receives the new object.
  EXPECT_EQ(host.SendPluginRequest("Control", 2, 0x4100, &request, &created), 1);
  // Owned maps the engine pointer back to the scene's own object, or gives null if the scene does
  // not own it.
  SceneObject* object = host.scene().Owned(created);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->kind, editorhost::KIND_MODEL);
  EXPECT_EQ(object->meshPath, "meshes/rock.msh");
  EXPECT_EQ(Report(host, full).events, events + 1);
  EXPECT_EQ(Report(host, full).eventCodes[7], PLUGIN_EVENT_OBJECTS_ADDED);
  ASSERT_NE(host.scene().GetAffectedObjects(), nullptr);
  ASSERT_EQ(host.scene().GetAffectedObjects()->GetCount(), 1);
  EXPECT_EQ(host.scene().GetAffectedObjects()->GetHead()->value, created);
  Vector3 t, angles, scale;
  // The position, rotation angles in degrees and scale from the request come back out of the
  // stored transform.
  reinterpret_cast<const Matrix4*>(object->transform)->Decompose(&t, &angles, &scale);
  EXPECT_TRUE(t.IsNear({1, 2, 3}, 1e-4f));
  EXPECT_TRUE(angles.IsNear({10, 20, 30}, 1e-3f)) << angles.x << " " << angles.y << " " << angles.z;
  EXPECT_TRUE(scale.IsNear({1, 2, 3}, 1e-4f));

  // Helpers are plain objects.
  request.className = "MeshObject";
  EXPECT_EQ(host.SendPluginRequest("Control", 2, 0x4100, &request, &created), 1);
  // A MeshObject request creates a plain object, not a model, and does not select it.
  EXPECT_EQ(host.scene().Owned(created)->kind, editorhost::KIND_OBJECT);
  EXPECT_TRUE(host.scene().Selection().empty());

  // A tree in edit becomes the only selected object, announced by event 2
  // before event 3.
  request.className = "EditTreeEditorObject";
  const int eventsBefore = Report(host, full).events;
  EXPECT_EQ(host.SendPluginRequest("Control", 2, 0x4100, &request, &created), 1);
  EXPECT_EQ(host.scene().Selection(), std::vector<SceneObject*>{host.scene().Owned(created)});
  // Two events: the selection change first, then the object added.
  EXPECT_EQ(Report(host, full).events, eventsBefore + 2);
  EXPECT_EQ(Report(host, full).eventCodes[6], PLUGIN_EVENT_SELECTION_CHANGED);
  EXPECT_EQ(Report(host, full).eventCodes[7], PLUGIN_EVENT_OBJECTS_ADDED);

  // A scripted failure: null, no event.
  host.failControlCreates = 1;
  const int before = Report(host, full).events;
  EXPECT_EQ(host.SendPluginRequest("Control", 2, 0x4100, &request, &created), 0);
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(Report(host, full).events, before);
  // Switched off: not loaded, nobody answers.
  host.controlLoaded = false;
  EXPECT_FALSE(host.IsPluginLoaded("Control"));
  EXPECT_EQ(host.SendPluginRequest("Control", 2, 0x4100, &request, &created), 0);
  EXPECT_TRUE(host.failures.empty());

  // A swapped code and sender is refused.
  EXPECT_EQ(host.SendPluginRequest("test_plugin_full", 0x4300, 2, nullptr, nullptr), 0);
  EXPECT_EQ(host.failures.size(), 1u);
  host.ShutdownAll();
}

TEST_F(EditorServicesTest, RayletStandInAnswersOnlyWithBothRecords) {
  EditorHost host;
  SceneObject* a = host.scene().AddSceneObject("a", "Model", editorhost::KIND_MODEL);
  SObjectLightParams params = {};
  host.rayletCastShadows = 0;
  // Request 15 from 0x4000 with both an object and a params record fills the record: castShadows
  // copies rayletCastShadows, and the other fields get 1.
  EXPECT_EQ(host.SendPluginRequest("Raylet", 15, 0x4000, static_cast<IEngineObject*>(a), &params), 1);
  EXPECT_EQ(params.castShadows, 0);
  EXPECT_EQ(params.useLightmaps, 1);
  EXPECT_EQ(params.texels, 1.0f);
  EXPECT_EQ(params.samples, 1);
  SObjectLightParams untouched = {};
  EXPECT_EQ(host.SendPluginRequest("Raylet", 15, 0x4000, nullptr, &untouched), 0);
  EXPECT_EQ(untouched.useLightmaps, 0);
  host.rayletStandIn = false;
  EXPECT_EQ(host.SendPluginRequest("Raylet", 15, 0x4000, static_cast<IEngineObject*>(a), &untouched), 0);
  EXPECT_EQ(untouched.useLightmaps, 0);
}

TEST_F(EditorServicesTest, ScriptedAnswersAndModes) {
  EditorHost host;
  SceneObject* a = host.scene().AddSceneObject("a", "Model", editorhost::KIND_MODEL);
  float value = 3;
  // With no scripted answers the dialog counts as cancelled, and value keeps 3.
  EXPECT_FALSE(host.InputNumber(&value, "t", "l"));  // unanswered: cancel
  // Answers are used up in order; a nullopt entry acts as a cancel and leaves value as it was.
  host.numberAnswers = {2.5f, std::nullopt};
  EXPECT_TRUE(host.InputNumber(&value, "t", "l"));
  EXPECT_EQ(value, 2.5f);
  EXPECT_FALSE(host.InputNumber(&value, "t", "l"));
  EXPECT_EQ(value, 2.5f);
  host.chooseAnswers = {std::string("Bone01"), std::nullopt};
  EXPECT_STREQ(host.ChooseMeshElement(a, ""), "Bone01");
  // ChooseMeshElement and ChooseAnimation draw from the same queue, so the nullopt left after
  // Bone01 makes this return null; ChooseFxName then finds the queue empty and returns null too.
  EXPECT_EQ(host.ChooseAnimation(a, "walk"), nullptr);
  EXPECT_EQ(host.ChooseFxName(2, "smoke"), nullptr);
  host.filesNeedingConsent.insert("a.map");
  // CheckFile reports true only for names in filesNeedingConsent, and a message is available
  // afterwards.
  EXPECT_TRUE(host.CheckFile("a.map"));
  EXPECT_FALSE(host.CheckFile("b.map"));
  EXPECT_NE(std::string(host.GetCheckFileMessage()), "");
  host.SetModeText("Planting");
  EXPECT_EQ(host.modeText, "Planting");
  // Deactivating mode 5 fails when no mode is active, and records no failure.
  EXPECT_FALSE(host.modes().DeactivateMode(5));  // none active
  EXPECT_TRUE(host.failures.empty());
}

}  // namespace
