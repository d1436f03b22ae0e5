// Planting with the area and single tools: the draws, spacing, priorities,
// filters and the engine records they write.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/win32/input.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "shared/log/log.h"
#include "shared/math/matrix4.h"

namespace {

using namespace testing_rerovide;

// Tolerance for matching positions and matrix entries; the expected coordinates are written with
// three decimals, so 1e-3 lets them match the computed floats.
const float kTol = 1e-3f;

// Finds a tree by its translation, which this matrix keeps in row 3 (m[3][0] is x, m[3][2] is z);
// height is ignored, the first match within kTol wins, and nullptr means no tree stands there.
EngineTreeInstance* FindTree(const std::vector<EngineTreeInstance*>& trees, float x, float z) {
  for (EngineTreeInstance* tree : trees)
    if (std::fabs(tree->transform.m[3][0] - x) < kTol && std::fabs(tree->transform.m[3][2] - z) < kTol) return tree;
  return nullptr;
}

// Expected transform of a plant: the position is set first, then a turn about y and a uniform
// scale of the 3x3 part; the turn is in degrees, since 138 gives row 0 as (cos 138°, 0, -sin 138°)
// = (-0.7431, 0, -0.6691), the values the first test checks.
Matrix4 Placement(float x, float y, float z, int rotation, float scale) {
  Matrix4 m;
  const Vector3 p{x, y, z};
  m.SetTranslation(&p);
  m.RotateY(static_cast<float>(rotation));
  m.Scale3x3(scale);
  return m;
}

void ExpectTransform(const EngineTreeInstance* tree, const Matrix4& expected) {
  // ASSERT in a void helper only leaves the helper, so a missing tree records one failure and the
  // calling test goes on.
  ASSERT_NE(tree, nullptr);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(tree->transform.m[r][c], expected.m[r][c], kTol) << r << "," << c;
}

// The planted positions and turns follow from the deterministic random sequence the tests run
// with, so any added, removed or reordered draw in the area tool moves them; four of the fifteen
// plants are checked.
TEST_F(RerovideTest, AreaToolPlantsAtTheDrawnPoints) {
  IRerovideObject* oak = TreeType("oak", "trees\\oak.3da");
  CRerovideTool* tool = AreaTool();
  tool->AddType(oak);
  const Vector3 centre{500, 0, 500};
  EXPECT_TRUE(tool->DoOperation(&centre));
  const std::vector<EngineTreeInstance*> planted = Trees();
  // One operation at the centre yields fifteen plants of the only selected type.
  ASSERT_EQ(planted.size(), 15u);
  // Each row gives a planted position and its turn in degrees; the scale stays 1 because the
  // type's scale range is left as created.
  const struct {
    float x, z;
    int rotation;
  } cases[] = {{509.665f, 490.437f, 138}, {537.330f, 458.705f, 87}, {454.570f, 468.223f, 171}, {507.375f, 497.479f, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    EngineTreeInstance* tree = FindTree(planted, c.x, c.z);
    ExpectTransform(tree, Placement(c.x, 0, c.z, c.rotation, 1));
    // This guard is needed because a failed ASSERT in ExpectTransform does not stop this loop.
    if (tree) {
      EXPECT_EQ(tree->type, oak->GetEngineIndex());
    }
  }
  // Row 0 of the first plant: rotated by 138 degrees about y.
  const EngineTreeInstance* first = FindTree(planted, 509.665f, 490.437f);
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->transform.m[0][0], -0.7431f, 1e-4f);
  EXPECT_NEAR(first->transform.m[0][2], -0.6691f, 1e-4f);
}

// Oak, with rand factor 3, scale range 0.5 to 1.5 and distance 20, shares the selection with pine
// at distance 30. Three operations at one centre run on one sequence, and each candidate that
// spacing refuses must take only the draws it used itself, or every later position would shift.
TEST_F(RerovideTest, RefusedCandidatesConsumeOnlyTheirOwnDraws) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  SetMember(oak, "rand factor", 3);
  SetMember(oak, "distance", 20);
  SetMember(oak, "scale min", 0.5f);
  SetMember(oak, "scale max", 1.5f);
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(oak));
  IRerovideObject* pine = TreeType("pine", "pine.3da");
  SetMember(pine, "distance", 30);
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(pine));
  CRerovideTool* tool = AreaTool();
  tool->AddType(oak);
  tool->AddType(pine);
  const Vector3 centre{500, 0, 500};
  // The three operations share one centre, so later candidates fall among earlier plants.
  for (int i = 0; i < 3; ++i) tool->DoOperation(&centre);
  const std::vector<EngineTreeInstance*> planted = Trees();
  // The first candidate keeps the position and 138-degree turn of the single-type test and now
  // also draws a scale inside 0.5 to 1.5.
  ExpectTransform(FindTree(planted, 509.665f, 490.437f), Placement(509.665f, 0, 490.437f, 138, 0.921875f));
  // In the single-type test an oak stood at this point; now it carries a pine, so the type is
  // picked for each candidate.
  const EngineTreeInstance* third = FindTree(planted, 454.570f, 468.223f);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->type, pine->GetEngineIndex());
  // No plant stands at this candidate point, and the next check shows its refusal left the
  // sequence where the following candidate expects it.
  EXPECT_EQ(FindTree(planted, 526.968f, 457.117f), nullptr);
  // This plant's position, 76-degree turn and scale come out as the sequence gives them only if
  // the refused candidates before it consumed no extra draws.
  ExpectTransform(FindTree(planted, 513.311f, 514.864f), Placement(513.311f, 0, 514.864f, 76, 0.5390625f));
  int oaks = 0, pines = 0;
  // Anything that is not an oak is counted as a pine, the only other selected type; the sixteen
  // plants split 12 to 4.
  for (const EngineTreeInstance* tree : planted) (tree->type == oak->GetEngineIndex() ? oaks : pines)++;
  EXPECT_EQ(oaks, 12);
  EXPECT_EQ(pines, 4);
}

// PlantAt directly with one type of the tool's selection.
struct SpacingCase {
  // The label is printed when a case fails; x is the offset along x from (500, 0, 500), and
  // planted is the expected result of PlantAt.
  const char* what;
  float x;
  bool planted;
};

// Each type is spaced only from plants of its own kind: the grass pass plants its first at (500,
// 0, 500) although the tree already stands there.
TEST_F(RerovideTest, SameTypeKeepsItsDistance) {
  IRerovideObject* tree = TreeType("a", "a.3da");
  SetMember(tree, "distance", 20);
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(tree));
  IRerovideObject* grassType = GrassType("g", "grass.mat");
  SetMember(grassType, "distance", 4);
  ASSERT_TRUE(plugin().UpdateGrassTypeInEngine(grassType));
  CRerovideTool* tool = Tool(1);
  for (IRerovideObject* type : {tree, grassType}) {
    SCOPED_TRACE(type->GetName());
    tool->GetTypes().assign(1, type);
    // The tree refuses 15 and takes 20.5, just past its distance of 20; the grass refuses 5 and
    // takes 6.5 against its distance of 4. The far case is measured from the first plant alone,
    // because the near one was refused.
    const float first = type->IsTree() ? 15 : 5, second = type->IsTree() ? 20.5f : 6.5f;
    const SpacingCase cases[] = {{"first", 0, true}, {"too near", first, false}, {"far enough", second, true}};
    for (const SpacingCase& c : cases) {
      const Vector3 p{500 + c.x, 0, 500};
      EXPECT_EQ(tool->PlantAt(&p, true), c.planted) << c.what;
    }
  }
  // Two of each kind remain, from the first and far cases; the near ones left nothing.
  EXPECT_EQ(Trees().size(), 2u);
  EXPECT_EQ(GrassCount(), 2);
}

// B (size top 10, priority 5) stands at (500, 500); A comes at (505, 500).
class NeighbourTest : public RerovideTest {
 protected:
  // Registers b in the engine with size top 10 and priority 5; a is only created, and each test
  // sets its priority and engine update.
  void SetUp() override {
    RerovideTest::SetUp();
    b = TreeType("b", "b.3da");
    SetMember(b, "size top", 10);
    SetMember(b, "priority", 5);
    ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(b));
    a = TreeType("a", "a.3da");
  }
  // Adds b through the grid directly, so none of a tool's spacing or priority checks run; a failed
  // ASSERT here leaves only this helper.
  void PlantB() {
    Rerovide::TreeInstanceDesc desc{b->GetEngineIndex(), Placement(500, 0, 500, 0, 1), 1};
    ASSERT_NE(plugin().Grid().AddTree(&desc), nullptr);
  }
  IRerovideObject* a = nullptr;
  IRerovideObject* b = nullptr;
};

// A lands 5 units from B, inside B's size top of 10. B stays unless Ctrl is held or allowOverwrite
// is set, and even then only while A's priority is above B's: at the equal priority 5, Ctrl still
// keeps B.
TEST_F(NeighbourTest, PrioritiesDecideWhoStays) {
  // A fresh single tool each row.
  SetMember(a, "priority", 10);
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(a));
  const struct {
    const char* what;
    bool ctrl;
    bool overwrite;
    int priorityA;
    bool replaced;
  } cases[] = {
      {"keep", false, false, 10, false},
      {"ctrl", true, false, 10, true},
      {"overwrite flag", false, true, 10, true},
      {"equal priority", true, false, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row starts from B alone.
    for (EngineTreeInstance* tree : Trees()) trees().RemoveTree(tree);
    PlantB();
    SetMember(a, "priority", static_cast<float>(c.priorityA));
    ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(a));
    // Each row gets a fresh clone, owned here, so nothing a previous row left in a tool can decide
    // this row's result.
    std::unique_ptr<IRerovideTool> tool(Tool(1)->Clone());
    tool->GetTypes().assign(1, a);
    // Ctrl and the overwrite flag are set only around the operation and reset right after it, so
    // they cannot leak into the next row or test.
    headless::SetKeyDown(VK_CONTROL, c.ctrl);
    plugin().allowOverwrite = c.overwrite;
    const Vector3 p{505, 0, 500};
    EXPECT_EQ(tool->DoOperation(&p), c.replaced);
    headless::SetKeyDown(VK_CONTROL, false);
    plugin().allowOverwrite = 0;
    const std::vector<EngineTreeInstance*> planted = Trees();
    // Exactly one tree remains either way, because a replacement removes B instead of planting
    // beside it.
    ASSERT_EQ(planted.size(), 1u);
    EXPECT_EQ(planted[0]->type, c.replaced ? a->GetEngineIndex() : b->GetEngineIndex());
  }
}

// With the engine refusing type A, PlantAt fails and B must still stand, so neighbours may not be
// removed before the new tree is accepted.
TEST_F(NeighbourTest, RefusedNewTreeDisplacesNothing) {
  PlantB();
  trees().types[a->GetEngineIndex()].inUse = 0;  // the engine no longer takes A
  Tool(1)->GetTypes().assign(1, a);
  const Vector3 p{505, 0, 500};
  EXPECT_FALSE(Tool(1)->PlantAt(&p, false));
  const std::vector<EngineTreeInstance*> planted = Trees();
  ASSERT_EQ(planted.size(), 1u);
  EXPECT_EQ(planted[0]->type, b->GetEngineIndex());
}

// Each row rebuilds the terrain, resets the type's limits and the tool's filters, sets at most two
// limits and plants once at (500, ·, 500). The limits are inclusive: altitude max 50 takes height
// 50, and altitude min -1 takes -1. A y max filter of 0 restricts nothing, while altitude max 0
// still refuses 0.5.
TEST_F(RerovideTest, SlopeAltitudeAndFilterLimits) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  CRerovideTool* tool = Tool(1);
  tool->GetTypes().assign(1, oak);
  editorhost::Terrain* terrain = scene().terrain();
  // This is tan 30°, with the degrees converted to radians.
  const float tan30 = std::tan(30.0f * 0.017453292f);
  const struct Case {
    const char* what;
    bool plane;  // 30 degrees rising along x, else flat
    float height;
    const char* member;  // of the type, or a filter with "filter:"
    float value;
    const char* member2;
    float value2;
    bool planted;
  } cases[] = {
      {"max slope 29", true, 0, "max slope [deg]", 29, nullptr, 0, false},
      {"max slope 31", true, 0, "max slope [deg]", 31, nullptr, 0, true},
      {"max slope 90", true, 0, "max slope [deg]", 90, nullptr, 0, true},
      {"slope min 20", true, 0, "filter:slope min", 20, nullptr, 0, true},
      {"slope min 40", true, 0, "filter:slope min", 40, nullptr, 0, false},
      {"slope max 20", true, 0, "filter:slope max", 20, nullptr, 0, false},
      {"slope max 40", true, 0, "filter:slope max", 40, nullptr, 0, true},
      {"slope 20 to 40", true, 0, "filter:slope min", 20, "filter:slope max", 40, true},
      {"slope 35 to 45", true, 0, "filter:slope min", 35, "filter:slope max", 45, false},
      {"flat, slope min 10", false, 0, "filter:slope min", 10, nullptr, 0, false},
      {"height 60, altitude max 50", false, 60, "altitude max", 50, nullptr, 0, false},
      {"height 50, altitude max 50", false, 50, "altitude max", 50, nullptr, 0, true},
      {"altitude max 0 at 0.5", false, 0.5f, "altitude max", 0, nullptr, 0, false},
      {"altitude min -1 at -2", false, -2, "altitude min", -1, nullptr, 0, false},
      {"altitude min -1 at -1", false, -1, "altitude min", -1, nullptr, 0, true},
      {"y max 0 is off", false, 10, "filter:y max", 0, nullptr, 0, true},
      {"x min 600", false, 0, "filter:x min", 600, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (EngineTreeInstance* tree : Trees()) trees().RemoveTree(tree);
    for (unsigned iz = 0; iz <= 10; ++iz)
      for (unsigned ix = 0; ix <= 10; ++ix) terrain->At(ix, iz) = c.plane ? ix * 100 * tan30 : 0;
    // The reset gives max slope 90 (the only name starting with 'm') and altitude min and max -1;
    // with these a flat point at height 10 plants, yet altitude min -1 refuses one at -2.
    for (const char* name : {"max slope [deg]", "altitude min", "altitude max"})
      SetMember(oak, name, name[0] == 'm' ? 90.0f : -1.0f);
    // Every tool member is set to -1, which restricts nothing, before a case sets its own filter.
    for (CMember* filter : tool->GetMembers()) {
      const float unset = -1;
      filter->GetValue().SetFromData(&unset);
    }
    for (const auto& set : {std::make_pair(c.member, c.value), std::make_pair(c.member2, c.value2)}) {
      if (!set.first) continue;
      // A "filter:" prefix names a tool filter; skipping its seven characters gives the filter's
      // name.
      if (std::string(set.first).rfind("filter:", 0) == 0)
        SetFilter(tool, set.first + 7, set.second);
      else
        SetMember(oak, set.first, set.second);
    }
    // On the plane the point sits on the terrain at x 500; flat cases take the row's height.
    const Vector3 p{500, c.plane ? 500 * tan30 : c.height, 500};
    EXPECT_EQ(tool->PlantAt(&p, true), c.planted);
  }
}

// With no type selected, or with every rand factor at 0, PlantAt fails without drawing; a negative
// factor gives no chance, so all eight plants are the second type.
TEST_F(RerovideTest, TypePickFollowsTheRandFactors) {
  IRerovideObject* first = TreeType("first", "first.3da");
  IRerovideObject* second = TreeType("second", "second.3da");
  CRerovideTool* tool = Tool(1);
  const Vector3 p{500, 0, 500};
  // No type selected, then all factors 0: nothing planted and nothing drawn.
  EXPECT_FALSE(tool->PlantAt(&p, true));
  tool->GetTypes() = {first, second};
  SetMember(first, "rand factor", 0);
  SetMember(second, "rand factor", 0);
  EXPECT_FALSE(tool->PlantAt(&p, true));
  EXPECT_EQ(rand(), 41);  // the sequence was not touched
  SetMember(first, "rand factor", -5);
  SetMember(second, "rand factor", 1);
  for (int i = 0; i < 8; ++i) {
    // The points are 50 units apart along x, far enough that spacing refuses none.
    const Vector3 q{100.0f + 50 * i, 0, 300};
    EXPECT_TRUE(tool->PlantAt(&q, true));
  }
  for (const EngineTreeInstance* tree : Trees()) EXPECT_EQ(tree->type, second->GetEngineIndex());
}

// The single tool refuses (5, 0, 5), plants at (600, 0, 600) and refuses (605, 0, 600) five units
// away, leaving one tree; unlike Tool(0), it shows no brush.
TEST_F(RerovideTest, SingleToolSpacesItsPlants) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  CRerovideTool* tool = Tool(1);
  tool->AddType(oak);
  const struct {
    Vector3 point;
    bool planted;
  } cases[] = {{{5, 0, 5}, false}, {{600, 0, 600}, true}, {{605, 0, 600}, false}};
  for (const auto& c : cases) EXPECT_EQ(tool->DoOperation(&c.point), c.planted) << c.point.x;
  EXPECT_EQ(Trees().size(), 1u);
  EXPECT_FALSE(tool->ShowsBrush(nullptr));
  EXPECT_TRUE(Tool(0)->ShowsBrush(nullptr));
}

// A 2 by 2 grey mask is laid over the box from (0, 0) to (1000, 1000): its black first pixel
// covers (250, 250) and forbids it, while the white ones pass. The box's far edge counts as
// inside, points past it fail, and a box of zero width fails even at its origin.
TEST_F(RerovideTest, MaskForbidsBlackPixels) {
  WriteGreyTga("mask.tga", 2, 2, {0, 255, 255, 255});
  CRerovideTool* tool = Tool(1);
  Rerovide::CRerovideBrush* brush = tool->GetBrush();
  brush->LoadMaskBitmap("mask.tga");
  EXPECT_STREQ(brush->GetMaskName(), "mask.tga");
  // Loading a mask leaves it disabled until SetMaskEnabled.
  EXPECT_FALSE(brush->IsMaskEnabled());
  brush->SetMaskEnabled(true);
  const MinMaxBox box = Box(0, 0, 1000, 1000);
  const struct {
    Vector3 p;
    bool passes;
  } cases[] = {{{250, 0, 250}, false}, {{750, 0, 250}, true}, {{1000, 0, 1000}, true}, {{1001, 0, 500}, false}};
  for (const auto& c : cases) EXPECT_EQ(brush->TestMask(&c.p, &box), c.passes) << c.p.x << "," << c.p.z;
  MinMaxBox flat = box;
  flat.max.x = 0;
  const Vector3 origin{0, 0, 0};
  EXPECT_FALSE(brush->TestMask(&origin, &flat));
  tool->AddType(TreeType("oak", "oak.3da"));
  const Vector3 p{250, 0, 250};
  // PlantAt consults the mask, so the black quarter refuses the oak.
  EXPECT_FALSE(tool->PlantAt(&p, true));
  // A mask that does not load passes everything, enabled or not.
  brush->LoadMaskBitmap("missing.tga");
  // A failed load clears the name and leaves the enabled flag as it was.
  EXPECT_STREQ(brush->GetMaskName(), "");
  EXPECT_TRUE(brush->IsMaskEnabled());
  EXPECT_TRUE(brush->TestMask(&p, &box));
}

}  // namespace
