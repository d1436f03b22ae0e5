// The terrain lightmap: the action's preparations, the texels written, the
// partial run over an older file, refusals, cancel and the scene put back.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <zlib.h>

#include "platform/filesystem/filesystem.h"
#include "platform/mfc/driver.h"
#include "testkit/quit_message.h"
#include "plugins/raylet/editor_actions.h"
#include "plugins/raylet/plugin_lparams.h"
#include "plugins/raylet/terrain_lightmap_gen.h"
#include "plugins/raylet/tests/raylet_fixture.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/file/file.h"
#include "shared/props/member.h"
#include "shared/props/member_value.h"

namespace testing_raylet {
namespace {

using Raylet::CLightMapTerrGen;
using Raylet::STerrainLightmapParams;
using Raylet::STerrainTexelRect;

// Texel colour held as ints so tests can compare and print whole texels; the equality operator is
// what EXPECT_EQ uses on Rgb values.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The image as texels, top row first.
struct Image {
  // Defaults describe an image that failed to load: Load returns exactly this, so size assertions
  // fail instead of indexing.
  unsigned width = 0, height = 0;
  std::vector<Rgb> texels;
  // Row-major lookup with no bounds check: column must be below width and row below height.
  Rgb At(unsigned column, unsigned row) const { return texels[row * width + column]; }
};

// Each test starts from a flat terrain and a level sun, so the sun alone gives every unshadowed
// texel the same colour.
class TerrainLightmapTest : public RayletTest {
 protected:
  // SetUp asserts the file source is added; the tests then read and write bare names such as
  // terrain.tga.
  void SetUp() override {
    RayletTest::SetUp();
    ASSERT_TRUE(FS_add_source("", 0, 0, 0));
    scene().CreateTerrain(4, 4, 100, 10, 100, 0);  // flat, 100 x 100
    // Sun colour 0.5, 0.25, 0.125 times 255 is 127.5, 63.75, 31.875, which the written image
    // truncates to the Rgb{127, 63, 31} the tests expect.
    scene().levelEnvironment = SLevelEnvironment{{0, 1, 0}, {0.5f, 0.25f, 0.125f}};  // sun straight down
  }

  // Whole-terrain parameters with the sun on; extents are left unset and only matter once a test
  // clears wholeTerrain.
  static STerrainLightmapParams Params(int width, int height) {
    STerrainLightmapParams params;
    params.fileName = "terrain.tga";
    params.width = width;
    params.height = height;
    params.useSun = 1;
    params.wholeTerrain = 1;
    return params;
  }

  // Runs the action; the dialog's timer starts the run, then `during` runs
  // inside the dialog (before the run itself).
  int Run(const STerrainLightmapParams& params, const std::function<void(CDialog&)>& during = {}) {
    // The hook catches the run's modal dialog; advancing 500 ms fires its timer, and `during` runs
    // afterwards inside the dialog.
    driver.OnNextModal([&](CDialog& dialog) {
      driver.Advance(500);
      if (during) during(dialog);
    });
    // The action takes a non-const pointer, so a copy is passed and the caller's parameters stay
    // as they were.
    STerrainLightmapParams copy = params;
    host->RunEditorAction("Generate terrain lightmap", nullptr, &copy);
    // As the tests use it: 1 for a finished run, 2 for a cancelled one, 0 for a refusal or a
    // throw.
    return host->lastActionResult;
  }

  static Image Load(const char* path) {
    Image image;
    std::unique_ptr<CRawImage> raw(CImageLib::Load(path));
    if (!raw) return image;
    EXPECT_EQ(raw->format, IMG_R8G8B8);
    image.width = raw->width;
    image.height = raw->height;
    const uint8_t* p = raw->levels[0][0];
    // The first byte of each triple goes to b and the third to r, so stored bytes 31, 63, 127 read
    // back as Rgb{127, 63, 31}.
    for (unsigned i = 0; i < raw->width * raw->height; ++i) image.texels.push_back({p[3 * i + 2], p[3 * i + 1], p[3 * i]});
    return image;
  }

  // A horizontal two-sided quad at height y over [x0, x1] x [z0, z1].
  SceneObject* AddBlocker(float x0, float x1, float z0, float z1, float y, int castShadows) {
    SceneObject* blocker = Add("Blocker", "Model", editorhost::KIND_MODEL);
    // The corners go around the rectangle in order, so triangles a-b-c and a-c-d share the
    // diagonal a-c and cover it exactly.
    const float a[3] = {x0, y, z0}, b[3] = {x1, y, z0}, c[3] = {x1, y, z1}, d[3] = {x0, y, z1};
    auto triangle = [](const float* p, const float* q, const float* r) {
      TraceTriangle t{};
      std::copy(p, p + 3, t.corner[0]);
      std::copy(q, q + 3, t.corner[1]);
      std::copy(r, r + 3, t.corner[2]);
      return t;
    };
    blocker->triangles = {triangle(a, b, c), triangle(a, c, d)};
    // A negative castShadows leaves the object with no plugin parameter record at all; otherwise
    // Get with true creates one and sets the flag.
    if (castShadows >= 0) Raylet::CPluginLParams::Get(blocker, true)->castShadows = static_cast<uint8_t>(castShadows);
    return blocker;
  }

  // Places a light at a world position through the translation slots 12 to 14 of its transform,
  // with attenuation off so distance does not dim it.
  Raylet::CLightEdObject* AddOmni(float x, float y, float z, float r, float g, float b, bool negative) {
    Raylet::CLightEdObject* light = AddLight(nullptr, Raylet::LIGHT_OMNI);
    SceneObject* object = static_cast<SceneObject*>(light->object);
    object->transform[12] = x;
    object->transform[13] = y;
    object->transform[14] = z;
    const float rgba[4] = {r, g, b, 1};
    light->SetColor(rgba);
    light->attenuationOn = 0;
    light->isNegative = negative ? 1 : 0;
    return light;
  }

  // Drives the modal dialog each run opens; Run registers its hook before starting the action.
  ui::Driver driver;
};

// A 4 x 4 bake under the bare sun: every texel gets the truncated sun colour and every mask byte
// is 255.
TEST_F(TerrainLightmapTest, SunStraightDownGivesTheExactColourAndAFullMask) {
  const size_t lightsBefore = plugin().EditorLights().Lights().size();
  const size_t objectsBefore = scene().Objects().size();
  EXPECT_EQ(Run(Params(4, 4)), 1);

  const Image image = Load("terrain.tga");
  ASSERT_EQ(image.width, 4u);
  ASSERT_EQ(image.height, 4u);
  for (const Rgb& texel : image.texels) EXPECT_EQ(texel, (Rgb{127, 63, 31}));
  ASSERT_EQ(scene().texturePixels.count("shadowmap.png"), 1u);
  const std::vector<uint8_t>& mask = scene().texturePixels["shadowmap.png"];
  EXPECT_EQ(mask, std::vector<uint8_t>(4 * 4 * 3, 255));
  // The temporary sun is gone from the scene and the lights.
  EXPECT_EQ(plugin().temporarySun, nullptr);
  // The run adds a temporary sun; equal counts before and after show it was removed from both the
  // light list and the scene.
  EXPECT_EQ(plugin().EditorLights().Lights().size(), lightsBefore);
  EXPECT_EQ(scene().Objects().size(), objectsBefore);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(TerrainLightmapTest, RowsGoFromTheBottomOfTheImageUp) {
  // The blocker at height 5 covers z from -1 to 50, the lower half; texel rows 0 and 1 from z = 0
  // are stored as image rows 3 and 2.
  AddBlocker(-1, 101, -1, 50, 5, 1);  // shades z < 50: texel rows f = 0, 1
  EXPECT_EQ(Run(Params(4, 4)), 1);
  const Image image = Load("terrain.tga");
  ASSERT_EQ(image.texels.size(), 16u);
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      EXPECT_EQ(image.At(column, row), (row >= 2 ? Rgb{0, 0, 0} : Rgb{127, 63, 31})) << column << "," << row;
  const std::vector<uint8_t>& mask = scene().texturePixels["shadowmap.png"];
  int zero = 0;
  // Counts all-black RGB triples in the shadow mask; the two shadowed rows of four give 8.
  for (size_t i = 0; i < mask.size(); i += 3) zero += mask[i] == 0 && mask[i + 1] == 0 && mask[i + 2] == 0;
  EXPECT_EQ(zero, 8);
}

TEST_F(TerrainLightmapTest, PartialRunKeepsTheOtherTexelsOfTheOldFile) {
  EXPECT_EQ(Run(Params(8, 8)), 1);
  const Image before = Load("terrain.tga");
  ASSERT_EQ(before.texels.size(), 64u);
  // Raising the red channel makes texels of the second run 255, 63, 31, telling them apart from
  // the 127, 63, 31 of the first.
  scene().levelEnvironment->sunColour[0] = 1.0f;  // the next sun is another colour
  STerrainLightmapParams part = Params(8, 8);
  part.wholeTerrain = 0;
  // Extents are min x, y, z then max x, y, z; 0 to 50 on an 8 x 8 map of a 100-unit terrain is
  // columns 0 to 3 and texel rows 0 to 3.
  const float extents[6] = {0, 0, 0, 50, 0, 50};
  std::copy(extents, extents + 6, part.extents);
  EXPECT_EQ(Run(part), 1);

  const Image after = Load("terrain.tga");
  ASSERT_EQ(after.texels.size(), 64u);
  int changed = 0;
  for (unsigned row = 0; row < 8; ++row)
    for (unsigned column = 0; column < 8; ++column) {
      // The image is stored top row first, so image row 7 is texel row 0 at z = 0.
      const unsigned f = 7 - row;  // texel row from z = 0
      if (f < 4 && column < 4) {
        EXPECT_EQ(after.At(column, row), (Rgb{255, 63, 31})) << column << "," << row;
        ++changed;
      } else {
        EXPECT_EQ(after.At(column, row), before.At(column, row)) << column << "," << row;
      }
    }
  EXPECT_EQ(changed, 16);
}

// One light over the point (0, 0, 0) with the normal up; no level, so no
// shadows.
TEST_F(TerrainLightmapTest, TexelLightingByLightType) {
  // Cosine of 45 degrees, the Lambert factor for a light arriving at 45 degrees to the normal.
  const float s = 0.70710678f;
  struct Case {
    const char* what;
    int type;
    Vector3 position, direction;
    // Full cone angles; the expected values use their halves, so 60 and 120 give cosines 0.866 and
    // 0.5.
    float hotSpot, fallOff;  // degrees
    int attenuation;
    float range;
    int enabled;
    float expected;  // every channel, colour 1
  };
  // Worked cases: at distance 10 with range 20 the factor is 1 - 10/20 = 0.5; range 5 or 0 gives
  // 0; the spot between cones gets s times 1 - (0.866 - s)/(0.866 - 0.5), about 0.305; on a
  // 90-degree fall-off the 45-degree texel gets 0; the sun with range 1 and an unnormalised
  // direction still gives 1.
  const Case cases[] = {
      {"omni above", 1, {0, 10, 0}, {0, 0, 1}, 0, 0, 0, 0, 1, 1.0f},
      {"omni at half its range", 1, {0, 10, 0}, {0, 0, 1}, 0, 0, 1, 20, 1, 0.5f},
      {"omni out of range", 1, {0, 10, 0}, {0, 0, 1}, 0, 0, 1, 5, 1, 0.0f},
      {"omni of range 0 with attenuation", 1, {0, 10, 0}, {0, 0, 1}, 0, 0, 1, 0, 1, 0.0f},
      {"omni at 45 degrees", 1, {10, 10, 0}, {0, 0, 1}, 0, 0, 0, 0, 1, s},
      {"omni below", 1, {0, -10, 0}, {0, 0, 1}, 0, 0, 0, 0, 1, 0.0f},
      {"disabled", 1, {0, 10, 0}, {0, 0, 1}, 0, 0, 0, 0, 0, 0.0f},
      {"spot inside the hot spot", 2, {0, 10, 0}, {0, -1, 0}, 60, 90, 0, 0, 1, 1.0f},
      {"spot between the cones", 2, {-10, 10, 0}, {0, -1, 0}, 60, 120, 0, 0, 1,
       s * (1.0f - (0.8660254f - s) / (0.8660254f - 0.5f))},
      {"spot on the fall-off cone", 2, {-10, 10, 0}, {0, -1, 0}, 60, 90, 0, 0, 1, 0.0f},
      {"spot at half its range", 2, {0, 10, 0}, {0, -1, 0}, 60, 90, 1, 20, 1, 0.5f},
      {"sun ignores attenuation", 3, {0, 0, 0}, {0, -2, 0}, 0, 0, 1, 1, 1, 1.0f},
      {"sun from below", 3, {0, 0, 0}, {0, 1, 0}, 0, 0, 0, 0, 1, 0.0f},
      {"unknown type", 4, {0, 10, 0}, {0, -1, 0}, 0, 0, 0, 0, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts as a white omni and is then retyped, so colour 1 is common to all.
    Raylet::CLightEdObject* light = AddOmni(c.position.x, c.position.y, c.position.z, 1, 1, 1, false);
    light->type = c.type;
    light->object->SetDirection(c.direction);
    light->hotSpot = c.hotSpot;
    light->fallOff = c.fallOff;
    light->attenuationOn = c.attenuation;
    light->range = c.range;
    light->enabled = c.enabled;
    Raylet::CLightContainer lights(true);
    lights.Add(light);
    // Two of it clamp at 1.
    for (int copies : {1, 2}) {
      // The same light added twice sums its contributions, clamped at 1: the 45-degree omni gives
      // 2s, about 1.414, expected as 1.
      if (copies == 2) lights.Add(light);
      CLightMapTerrGen generator;
      generator.CollectLights(&lights);
      // Pre-filled with -1 so a colour left unwritten cannot pass as 0.
      Vector3 colour{-1, -1, -1};
      // Returns false in each of these cases.
      EXPECT_FALSE(generator.CalcTexelLighting({0, 0, 0}, {0, 1, 0}, &colour));
      const float expected = std::min(1.0f, copies * c.expected);
      EXPECT_NEAR(colour.x, expected, 1e-5f) << copies;
      EXPECT_NEAR(colour.y, expected, 1e-5f);
      EXPECT_NEAR(colour.z, expected, 1e-5f);
    }
  }
}

// Lights hung under objects light the terrain from where they stand in the
// world, pointing where their world matrix points.
TEST_F(TerrainLightmapTest, AttachedLightsLightFromTheirWorldPlace) {
  struct Case {
    const char* what;
    int type;
    // Column-major 4 x 4 matrices with the translation in elements 12 to 14.
    float parent[16];  // the object the light hangs under
    float local[16];   // the light's transform relative to it
    float expected;    // at the origin, normal up, colour 1
  };
  // The light ends up at world (1000, 10, 1000); at distance sqrt(2 * 1000^2 + 100) the normal-up
  // cosine is 10 over that, about 0.00707.
  const Case cases[] = {
      {"omni under an object far away",
       1,
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1000, 0, 1000, 1},
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1},
       10 / std::sqrt(1000.0f * 1000.0f * 2 + 100.0f)},
      // Below and pointing up relative to an upside-down object: above and down in the world.
      {"spot under an object upside down",
       2,
       {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 200, 0, 0, 1},
       {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, -200, -10, 0, 1},
       1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* holder = Add("holder", "Model", editorhost::KIND_MODEL);
    std::memcpy(holder->transform, c.parent, sizeof c.parent);
    // AddLight with a holder hangs the new light under that object, so its transform is read
    // relative to the holder.
    Raylet::CLightEdObject* light = AddLight(holder, c.type);
    ASSERT_NE(light, nullptr);
    std::memcpy(static_cast<SceneObject*>(light->object)->transform, c.local, sizeof c.local);
    light->attenuationOn = 0;
    light->hotSpot = 60;
    light->fallOff = 90;
    Raylet::CLightContainer lights(true);
    lights.Add(light);
    CLightMapTerrGen generator;
    generator.CollectLights(&lights);
    Vector3 colour{-1, -1, -1};
    generator.CalcTexelLighting({0, 0, 0}, {0, 1, 0}, &colour);
    EXPECT_NEAR(colour.x, c.expected, 1e-5f);
    // Only x and y are checked; the light colour is white, so z would repeat them.
    EXPECT_NEAR(colour.y, c.expected, 1e-5f);
  }
}

TEST_F(TerrainLightmapTest, TexelRectangle) {
  struct Case {
    const char* what;
    float minimum[2], maximum[2];  // x, z
    int width, height;
    STerrainTexelRect expected;
  };
  // Worked cases on a 100-unit terrain: x = 25 on width 8 maps to 2, and an empty [2, 2) widens
  // left to [1, 2); x = 0 widens right instead; x 10 to 30 maps to 0.8 to 2.4, floored and ceiled
  // to [0, 3); outside values clamp to [0, 8].
  const Case cases[] = {
      {"collapsed column widened to the left", {25, 0}, {25, 100}, 8, 8, {1, 2, 0, 8}},
      {"collapsed at the left edge widened right", {0, 0}, {0, 100}, 8, 8, {0, 1, 0, 8}},
      {"collapsed at the right edge", {100, 0}, {100, 100}, 8, 8, {7, 8, 0, 8}},
      {"collapsed row", {0, 60}, {100, 60}, 8, 10, {0, 8, 5, 6}},
      {"floor and ceiling", {10, 10}, {30, 90}, 8, 8, {0, 3, 0, 8}},
      {"outside clamped", {-50, -50}, {150, 150}, 8, 8, {0, 8, 0, 8}},
      {"whole", {0, 0}, {100, 100}, 256, 4, {0, 256, 0, 4}},
  };
  const Vector3 size{100, 10, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float extents[6] = {c.minimum[0], 0, c.minimum[1], c.maximum[0], 0, c.maximum[1]};
    // The result is half-open: x0 and z0 are included, x1 and z1 are not.
    const STerrainTexelRect r = CLightMapTerrGen::GetTexelRange(extents, size, c.width, c.height);
    EXPECT_EQ(r.x0, c.expected.x0);
    EXPECT_EQ(r.x1, c.expected.x1);
    EXPECT_EQ(r.z0, c.expected.z0);
    EXPECT_EQ(r.z1, c.expected.z1);
  }

  // The whole rectangle reads no old file: a missing or broken one is fine.
  for (const char* old : {"", "not an image"}) {
    if (*old) {
      std::FILE* file = std::fopen("terrain.tga", "wb");
      std::fputs(old, file);
      std::fclose(file);
    }
    CLightMapTerrGen generator;
    const float whole[6] = {0, 0, 0, 100, 0, 100};
    EXPECT_TRUE(generator.GenerateTerrainLightMap("terrain.tga", 8, 8, whole, 0, nullptr, nullptr)) << old;
    EXPECT_EQ(Load("terrain.tga").width, 8u);
  }
}

TEST_F(TerrainLightmapTest, RefusalsLeaveTheFileAsItWas) {
  // A good 16 x 16 file is made first, and each refusal below must leave its bytes unchanged.
  EXPECT_EQ(Run(Params(16, 16)), 1);
  const std::string sixteen = ReadAll("terrain.tga");
  ASSERT_FALSE(sixteen.empty());
  // Clears modal scripts left pending so a stale hook cannot catch a later dialog.
  headless::ClearModalScripts();

  struct Case {
    const char* what;
    std::function<void(STerrainLightmapParams&)> change;
    const char* log;
    bool dialogShown;
  };
  const float half[6] = {0, 0, 0, 50, 0, 50};
  // The first three cases are refused before any dialog appears; the old file of another size and
  // the missing level are refused once the dialog runs.
  const Case cases[] = {
      {"width 0", [](STerrainLightmapParams& p) { p.width = 0; }, "lightmap size 0 x 16 refused", false},
      {"height above the cap", [](STerrainLightmapParams& p) { p.height = 16385; }, "refused", false},
      {"empty file name", [](STerrainLightmapParams& p) { p.fileName.clear(); }, nullptr, false},
      {"old file of another size",
       [&](STerrainLightmapParams& p) {
         p.width = p.height = 8;
         p.wholeTerrain = 0;
         std::copy(half, half + 6, p.extents);
       },
       "Blad odczytu lightmapy z pliku (podczas generacji kawalka lightmapy).\r\n", true},
      {"no level", [&](STerrainLightmapParams&) { scene().hasLevel = false; },
       "[CLightMapTerrGen::GenerateTerrainLightMap] Level == NULL.\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The no-level case clears hasLevel, so each iteration sets it again before changing its own
    // parameters.
    scene().hasLevel = true;
    STerrainLightmapParams params = Params(16, 16);
    c.change(params);
    testkit::ClearDebugOutput();
    bool shown = false;
    EXPECT_EQ(Run(params, [&](CDialog&) { shown = true; }), 0);
    // When no dialog appeared, the hook Run registered is still pending and is cleared here.
    if (!c.dialogShown) headless::ClearModalScripts();
    EXPECT_EQ(shown, c.dialogShown);
    if (c.log) {
      EXPECT_NE(testkit::DebugOutput().find(c.log), std::string::npos) << testkit::DebugOutput();
    }
    EXPECT_EQ(ReadAll("terrain.tga"), sixteen);
  }
  scene().hasLevel = true;

  // An unreadable old file for a partial run.
  {
    // Half-terrain extents force the generator to read the old file; a non-image file makes the
    // call fail and leaves it untouched.
    std::FILE* file = std::fopen("broken.tga", "wb");
    std::fputs("broken", file);
    std::fclose(file);
    testkit::ClearDebugOutput();
    CLightMapTerrGen generator;
    EXPECT_FALSE(generator.GenerateTerrainLightMap("broken.tga", 8, 8, half, 0, nullptr, nullptr));
    EXPECT_NE(testkit::DebugOutput().find("Blad otwarcia pliku lightmapy.\r\n"), std::string::npos);
    EXPECT_EQ(ReadAll("broken.tga"), "broken");
  }

  // Cancelled during the run: a second press posted before the run starts
  // arrives with the first pump.
  testkit::ClearDebugOutput();
  // Command 1733 posted to the dialog cancels: result 2, tracing started but never reported done,
  // file unchanged.
  EXPECT_EQ(Run(Params(16, 16), [](CDialog& dialog) { PostMessageA(dialog.m_hWnd, WM_COMMAND, 1733, 0); }), 2);
  EXPECT_NE(testkit::DebugOutput().find("Tracing terrain...\r\n"), std::string::npos);
  EXPECT_EQ(testkit::DebugOutput().find("Tracing terrain done."), std::string::npos);
  EXPECT_EQ(ReadAll("terrain.tga"), sixteen);

  // A quit during the run cancels it the same way and is posted again for
  // the editor's own loop.
  testkit::ClearDebugOutput();
  // TakeQuit returning 4 shows the quit code reached the queue again after the run consumed it.
  EXPECT_EQ(Run(Params(16, 16), [](CDialog&) { PostQuitMessage(4); }), 2);
  EXPECT_NE(testkit::DebugOutput().find("Tracing terrain...\r\n"), std::string::npos);
  EXPECT_EQ(testkit::DebugOutput().find("Tracing terrain done."), std::string::npos);
  EXPECT_EQ(ReadAll("terrain.tga"), sixteen);
  EXPECT_EQ(testkit::TakeQuit(), 4);
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(TerrainLightmapTest, TerrainOfNoSizeIsRefused) {
  CLightMapTerrGen generator;
  const float whole[6] = {0, 0, 0, 100, 0, 100};
  // A terrain of width 0 makes the run refuse with no file written.
  scene().CreateTerrain(4, 4, 0, 10, 100, 0);
  testkit::ClearDebugOutput();
  EXPECT_FALSE(generator.GenerateTerrainLightMap("terrain.tga", 4, 4, whole, 0, nullptr, nullptr));
  EXPECT_NE(testkit::DebugOutput().find("terrain size 0 x 100 refused"), std::string::npos) << testkit::DebugOutput();
  EXPECT_FALSE(FS_exists("terrain.tga"));
}

// A level without terrain: the run is refused through the dialog, result 0.
class LevelWithoutTerrainTest : public RayletTest {};

TEST_F(LevelWithoutTerrainTest, RunIsRefusedAndLogged) {
  ASSERT_TRUE(FS_add_source("", 0, 0, 0));
  ui::Driver driver;
  // No terrain is created in this fixture; PendingModalScripts of 0 below shows the dialog
  // appeared and consumed the hook.
  driver.OnNextModal([&](CDialog&) { driver.Advance(500); });
  STerrainLightmapParams params;
  params.fileName = "terrain.tga";
  params.width = params.height = 4;
  params.wholeTerrain = 1;
  testkit::ClearDebugOutput();
  host->RunEditorAction("Generate terrain lightmap", nullptr, &params);
  EXPECT_EQ(host->lastActionResult, 0);
  EXPECT_NE(testkit::DebugOutput().find("[CLightMapTerrGen::GenerateTerrainLightMap] Teren == NULL.\r\n"),
            std::string::npos);
  EXPECT_FALSE(FS_exists("terrain.tga"));
  EXPECT_EQ(headless::PendingModalScripts(), 0u);
}

TEST_F(TerrainLightmapTest, NegativeLightsSubtractWithoutShadowRays) {
  struct Case {
    const char* what;
    bool sun;
    float negative;  // colour of a negative omni high above the middle
    bool blocker;    // over z < 50, between the omni and the terrain
    Rgb lit, shaded;  // texels at z > 50 and z < 50
  };
  // The negative omni is so high that it acts straight down at full strength: sun red 0.5 minus
  // 0.25 is 0.25, written as 63; green and blue go below 0 and clamp to 0.
  const Case cases[] = {
      {"negative only", false, 1.0f, false, {0, 0, 0}, {0, 0, 0}},
      {"sun minus a negative light", true, 0.25f, false, {63, 0, 0}, {63, 0, 0}},
      {"the negative light passes the blocker", true, 0.25f, true, {63, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* blocker = c.blocker ? AddBlocker(-1, 101, -1, 50, 5, 1) : nullptr;
    // Only the shaded row values differ with the blocker: the sun is blocked there but the
    // negative light still subtracts, so those texels reach 0.
    Raylet::CLightEdObject* omni = AddOmni(50, 1e6f, 50, c.negative, c.negative, c.negative, true);
    STerrainLightmapParams params = Params(4, 4);
    params.useSun = c.sun ? 1 : 0;
    EXPECT_EQ(Run(params), 1);
    const Image image = Load("terrain.tga");
    ASSERT_EQ(image.texels.size(), 16u);
    for (unsigned row = 0; row < 4; ++row)
      for (unsigned column = 0; column < 4; ++column) {
        const Rgb expected = row >= 2 ? c.shaded : c.lit;
        const Rgb texel = image.At(column, row);
        // A tolerance of 1 allows for rounding of channel values.
        EXPECT_NEAR(texel.r, expected.r, 1) << column << "," << row;
        EXPECT_NEAR(texel.g, expected.g, 1);
        EXPECT_NEAR(texel.b, expected.b, 1);
      }
    // The omni and any blocker are deleted after each case so the next case starts without them.
    CPooledList doomed;
    doomed.AddTail(omni->object);
    if (blocker) doomed.AddTail(static_cast<IEngineObject*>(blocker));
    scene().Select(static_cast<SceneObject*>(omni->object), true);
    host->DeleteObjects(&doomed);
  }
}

// Partial extents with no old file fall back to the whole terrain, so all 64 texels get the sun
// colour.
TEST_F(TerrainLightmapTest, MissingFileWithoutWholeTerrainGeneratesTheWholeTerrain) {
  STerrainLightmapParams params = Params(8, 8);
  params.wholeTerrain = 0;
  const float corner[6] = {0, 0, 0, 10, 0, 10};  // one texel's worth
  std::copy(corner, corner + 6, params.extents);
  testkit::ClearDebugOutput();
  EXPECT_EQ(Run(params), 1);
  EXPECT_NE(testkit::DebugOutput().find(
                "Terrain lightmap file doesn't exist - lightmap will be generated for whole terrain.\r\n"),
            std::string::npos);
  const Image image = Load("terrain.tga");
  ASSERT_EQ(image.texels.size(), 64u);
  for (const Rgb& texel : image.texels) EXPECT_EQ(texel, (Rgb{127, 63, 31}));

  // From the job list: the members, whose extents read back as 0, 0, 0.
  testkit::ClearDebugOutput();
  // members.tga does not exist yet, so as above the whole terrain is generated whatever the
  // extents read back as.
  Raylet::CEAJGenerateTerrainLightmap action;
  action.FindMember("File name")->GetValue().SetFromText("members.tga");
  action.FindMember("Width")->GetValue().SetFromText("4");
  action.FindMember("Height")->GetValue().SetFromText("4");
  action.FindMember("Use sun")->GetValue().SetFromText("true");
  driver.OnNextModal([&](CDialog&) { driver.Advance(500); });
  // Process returns the same result code as the editor action.
  EXPECT_EQ(action.Process(nullptr, nullptr), 1);
  EXPECT_EQ(Load("members.tga").texels, std::vector<Rgb>(16, Rgb{127, 63, 31}));
}

// Every exit puts the scene back: updates, helpers in the grid, bit 0x8 of
// every object, the temporary sun.
TEST_F(TerrainLightmapTest, EveryExitPutsTheSceneBack) {
  // Three blockers side by side at x 0, 20 and 40, each covering a 10 x 10 square at height 5.
  SceneObject* caster = AddBlocker(0, 10, 0, 10, 5, 1);       // 0x8 clear before
  SceneObject* nonCaster = AddBlocker(20, 30, 0, 10, 5, 0);   // 0x8 set before
  SceneObject* unknown = AddBlocker(40, 50, 0, 10, 5, -1);    // no parameters, 0x8 set before
  SceneObject* helper = Add("Helper", "HelperEditorObject", editorhost::KIND_OBJECT);
  nonCaster->flags |= 0x8;
  unknown->flags |= 0x8;
  caster->flags |= 0x100;  // another bit stays as it is

  enum Exit { kFinished, kCancelled, kThrown };
  for (Exit exit : {kFinished, kCancelled, kThrown}) {
    SCOPED_TRACE(exit);
    // Snapshot taken before each exit; after the run the flags must match it exactly, bit 0x100
    // included.
    const unsigned flags[3] = {caster->flags, nonCaster->flags, unknown->flags};
    // A record (casting shadows) reaches the object with the first run's
    // temporary sun, as every new scene object gets one.
    const bool unknownHasRecord = Raylet::CPluginLParams::Get(unknown, false) != nullptr;
    bool seen = false;
    auto during = [&](CDialog& dialog) {
      seen = true;
      EXPECT_FALSE(scene().updatesEnabled);
      EXPECT_FALSE(scene().IsInGrid(helper));
      EXPECT_NE(plugin().temporarySun, nullptr);
      EXPECT_TRUE(caster->flags & 0x8);
      EXPECT_FALSE(nonCaster->flags & 0x8);
      // During the run bit 0x8 follows castShadows: set for the caster, clear for the non-caster,
      // and set for the unknown object only if it has a record.
      EXPECT_EQ((unknown->flags & 0x8) != 0, unknownHasRecord);
      if (exit == kCancelled) PostMessageA(dialog.m_hWnd, WM_COMMAND, 1733, 0);
      // The throw leaves the dialog; the action then reports 0 and the host records a failure,
      // cleared at the end of the loop.
      if (exit == kThrown) throw std::runtime_error("thrown inside the dialog");
    };
    const int result = Run(Params(16, 16), during);
    EXPECT_TRUE(seen);
    EXPECT_EQ(result, exit == kFinished ? 1 : exit == kCancelled ? 2 : 0);
    EXPECT_TRUE(scene().updatesEnabled);
    EXPECT_TRUE(scene().IsInGrid(helper));
    EXPECT_EQ(plugin().temporarySun, nullptr);
    EXPECT_EQ(caster->flags, flags[0]);
    EXPECT_EQ(nonCaster->flags, flags[1]);
    EXPECT_EQ(unknown->flags, flags[2]);
    // No sun-type light may remain after any exit.
    for (Raylet::CLightEdObject* light : plugin().EditorLights().Lights()) EXPECT_NE(light->type, Raylet::LIGHT_SUN);
    host->failures.clear();  // the thrown case is reported by the host
  }
}

// A PNG of width x height RGB zeros: a few bytes a row once compressed.
std::string ZeroPng(uint32_t width, uint32_t height) {
  // PNG stores lengths, sizes and CRCs big-endian.
  const auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  const auto chunk = [&be32](const char* type, const std::string& data) {
    const std::string body = type + data;
    // The CRC covers the chunk type and data but not the length.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return be32(uint32_t(data.size())) + body + be32(uint32_t(crc));
  };
  // Each row is a filter byte 0 then width * 3 zero bytes; for 4096 x 4096 that is 50,335,744
  // bytes before compression.
  const std::string rows(size_t(height) * (1 + size_t(width) * 3), '\0');  // filter 0, black
  std::string packed(compressBound(uLong(rows.size())), '\0');
  uLongf size = uLongf(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
            uLong(rows.size()), 9);
  packed.resize(size);
  // IHDR holds width, height, bit depth 8, colour type 2 (RGB) and zero compression, filter and
  // interlace methods.
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x02\0\0\0", 5)) +
         chunk("IDAT", packed) + chunk("IEND", "");
}

// The old file's size is read from its header: a file of another size is
// refused before its image is decoded.
TEST_F(TerrainLightmapTest, OldFileOfAnotherSizeIsRefusedBeforeDecoding) {
  const struct {
    const char* what;
    std::string file;
    bool read;
  } cases[] = {
      {"PNG of the run's size", ZeroPng(8, 8), true},
      {"PNG of 4096 x 4096", ZeroPng(4096, 4096), false},
      {"PNG of 8 x 9", ZeroPng(8, 9), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::ClearDebugOutput();
    // Pre-filled with 1 so a successful read shows itself by writing zeros.
    std::vector<uint8_t> rgb(8 * 8 * 3, 1);
    CMemoryImageSource source(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size());
    bool read = false;
    const int64_t growth =
        testkit::PeakMemoryGrowth([&] { read = CLightMapTerrGen::ReadOldLightmap(source, 8, 8, rgb.data()); });
    EXPECT_EQ(read, c.read);
    if (read) {
      EXPECT_EQ(rgb, std::vector<uint8_t>(8 * 8 * 3, 0));
    } else {
      EXPECT_NE(testkit::DebugOutput().find("[CLightMapTerrGen::GenerateTerrainLightMap]"), std::string::npos);
    }
    // Decoding 4096 x 4096 RGB would need 50,331,648 bytes, far above 16 MiB, so staying below
    // shows the size came from the header alone.
    EXPECT_LT(growth, int64_t(16) << 20);
  }
}

}  // namespace
}  // namespace testing_raylet
