// The planting grid over the engine's managers, the vegetation types and
// their engine records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/rerovide/tests/rerovide_fixture.h"

namespace {

using namespace testing_rerovide;
using Rerovide::CRerovideGrid;
using Rerovide::TreeInstanceDesc;

TreeInstanceDesc At(int type, float x, float z) {
  TreeInstanceDesc desc{static_cast<uint8_t>(type), {}, 1};
  const Vector3 p{x, 0, z};
  desc.transform.SetTranslation(&p);
  return desc;
}

TEST_F(RerovideTest, GridTakesTreesStrictlyInside) {
  const CRerovideGrid& grid = plugin().Grid();
  TreeInstanceDesc inside = At(0, 50, 50);
  EXPECT_EQ(grid.AddTree(&inside), nullptr);  // no type in use yet
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  const struct {
    const char* what;
    TreeInstanceDesc desc;
    bool added;
  } cases[] = {
      {"inside", At(oak->GetEngineIndex(), 50, 50), true},
      {"on the origin line", At(oak->GetEngineIndex(), 0, 50), false},
      {"on the far edge", At(oak->GetEngineIndex(), 1000, 50), false},
      {"far edge in z", At(oak->GetEngineIndex(), 50, 1000), false},
      {"type not in use", At(7, 50, 50), false},
  };
  for (const auto& c : cases) EXPECT_EQ(grid.AddTree(&c.desc) != nullptr, c.added) << c.what;
  grid.AddTrees({At(oak->GetEngineIndex(), 150, 50), At(oak->GetEngineIndex(), -5, 50)});
  EXPECT_EQ(CRerovideGrid::CountTreeInstances(trees().grid), 2);
  scene().hasTreeManager = false;
  EXPECT_EQ(grid.AddTree(&cases[0].desc), nullptr);
  scene().hasTreeManager = true;
}

TEST_F(RerovideTest, GridQueriesCellsAroundTheBox) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  const CRerovideGrid& grid = plugin().Grid();
  // One tree in each of the cells (0, 0), (1, 0), (3, 0) and (0, 2); two in (5, 5).
  for (const auto& p : std::vector<std::pair<float, float>>{{50, 50}, {150, 50}, {350, 50}, {50, 250}, {550, 550}, {560, 560}}) {
    TreeInstanceDesc desc = At(oak->GetEngineIndex(), p.first, p.second);
    ASSERT_NE(grid.AddTree(&desc), nullptr);
  }
  const struct {
    const char* what;
    MinMaxBox box;
    int count;
  } cases[] = {
      {"left of the origin reaches column 0 and 1", Box(-500, 10, -10, 20), 2},
      {"one cell more on each side", Box(210, 10, 220, 20), 2},
      {"nothing near", Box(810, 810, 820, 820), 0},
      {"a whole chain", Box(550, 550, 551, 551), 2},
      {"NaN", Box(std::nanf(""), 0, 10, 10), 0},
  };
  for (const auto& c : cases) {
    std::vector<EngineTreeInstance*> found;
    EXPECT_EQ(CRerovideGrid::QueryBox(trees().grid, found, c.box), c.count) << c.what;
    EXPECT_EQ(static_cast<int>(found.size()), c.count) << c.what;
  }
  // Grass joins through the manager's query; both lists start empty.
  IRerovideObject* g = GrassType("g", "grass.mat");
  const Vector3 patch{555, 0, 555};
  grass().AddPatch(g->GetEngineIndex(), &patch, 3);
  std::vector<EngineTreeInstance*> found(5, nullptr);
  std::vector<GrassPatchRef> patches(2);
  const MinMaxBox box = Box(540, 540, 570, 570);
  grid.QueryTreesAndGrass(&box, &found, &patches);
  EXPECT_EQ(found.size(), 2u);
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].patch->scale, 3);
  grid.RemoveGrass(patches);
  EXPECT_EQ(GrassCount(), 0);
  grid.RemoveTrees(found);
  EXPECT_EQ(CRerovideGrid::CountTreeInstances(trees().grid), 4);
}

TEST_F(RerovideTest, GrassOffTheGridIsNotHandedOn) {
  IRerovideObject* g = GrassType("g", "grass.mat");
  const CRerovideGrid& grid = plugin().Grid();
  const struct {
    Vector3 p;
    int type;
  } cases[] = {{{1000, 0, 500}, g->GetEngineIndex()}, {{-1, 0, 500}, g->GetEngineIndex()}, {{500, 0, 500}, 9}};
  for (const auto& c : cases) {
    Rerovide::GrassPatchDesc desc{static_cast<uint8_t>(c.type), c.p, 0};
    grid.AddGrassPatch(&desc);
  }
  EXPECT_EQ(GrassCount(), 0);
}

TEST_F(RerovideTest, TypesHaveTheirMembers) {
  const struct {
    const char* name;
    const char* category;
    const char* typeName;
    float value;
  } common[] = {
      {"priority", "generation", "int", 1000}, {"rand factor", "generation", "int", 1},
      {"size base", "generation", "float", 0},  {"distance", "generation", "float", 0},
      {"scale min", "generation", "float", 1},  {"scale max", "generation", "float", 1},
      {"max slope [deg]", "generation", "float", 90}, {"altitude min", "generation", "float", -1},
      {"altitude max", "generation", "float", -1},    {"visibility range", "misc", "float", 22000},
  };
  CRerovideTreeObject tree;
  CRerovideGrassObject grassType;
  for (IRerovideObject* type : std::vector<IRerovideObject*>{&tree, &grassType}) {
    std::vector<std::string> names;
    for (const CMember* member : type->GetMemberList()) names.push_back(member->GetName());
    for (size_t i = 0; i < 10; ++i) {
      SCOPED_TRACE(common[i].name);
      ASSERT_EQ(names[i], common[i].name);
      const CMember* member = type->FindMember(common[i].name);
      EXPECT_EQ(member->GetCategory(), common[i].category);
      EXPECT_STREQ(member->GetTypeName(), common[i].typeName);
      EXPECT_EQ(std::string(common[i].typeName) == "int" ? member->GetValue().GetInt() : member->GetValue().GetFloat(),
                common[i].value);
    }
    EXPECT_STREQ(type->GetName(), "<noname>");
    EXPECT_EQ(type->GetEngineIndex(), Rerovide::kNoEngineIndex);
    std::list<CMember*> generation;
    type->AppendGenerationMembers(generation);
    EXPECT_EQ(generation.size(), 9u);
  }
  std::vector<std::string> treeNames, grassNames;
  for (const CMember* member : tree.GetMemberList()) treeNames.push_back(member->GetName());
  for (const CMember* member : grassType.GetMemberList()) grassNames.push_back(member->GetName());
  EXPECT_EQ(std::vector<std::string>(treeNames.begin() + 10, treeNames.end()),
            (std::vector<std::string>{"size top", "blend range", "collision", "mesh"}));
  EXPECT_EQ(tree.FindMember("collision")->GetType(), MEMBER_BOOL);
  EXPECT_TRUE(tree.FindMember("collision")->GetValue().GetBool());
  EXPECT_EQ(tree.FindMember("mesh")->GetType(), MEMBER_STRING);
  EXPECT_EQ(tree.FindMember("blend range")->GetValue().GetFloat(), 15000.0f);
  EXPECT_EQ(std::vector<std::string>(grassNames.begin() + 10, grassNames.end()),
            (std::vector<std::string>{"material", "width", "height", "tex coord left", "tex coord right",
                                      "tex coord top", "tex coord bottom", "lvert amplitude 1", "lvert amplitude 2",
                                      "lvert speed 1", "lvert speed 2", "rvert amplitude 1", "rvert amplitude 2",
                                      "rvert speed 1", "rvert speed 2"}));
  EXPECT_EQ(grassType.FindMember("tex coord bottom")->GetValue().GetFloat(), 1.0f);
  EXPECT_EQ(grassType.FindMember("rvert speed 2")->GetCategory(), "moving grass data");
  EXPECT_TRUE(tree.IsTree());
  EXPECT_FALSE(grassType.IsTree());
  tree.SetName(nullptr);
  EXPECT_STREQ(tree.GetName(), "<noname>");

  plugin().BuildGenerationAttributeList();
  std::vector<std::string> columns;
  for (const auto& attribute : plugin().GenerationAttributes()) {
    columns.push_back(attribute.name);
    EXPECT_TRUE(attribute.enabled);
  }
  EXPECT_EQ(columns, (std::vector<std::string>{"priority", "rand factor", "size base", "distance", "scale min",
                                               "scale max", "max slope [deg]", "altitude min", "altitude max",
                                               "size top"}));
  // A clone is a copy with its own members.
  SetMember(&tree, "priority", 7);
  tree.SetName("elm");
  std::unique_ptr<IRerovideObject> clone(tree.Clone());
  EXPECT_STREQ(clone->GetName(), "elm");
  EXPECT_TRUE(clone->IsTree());
  EXPECT_EQ(clone->FindMember("priority")->GetValue().GetInt(), 7);
  EXPECT_NE(clone->FindMember("priority"), tree.FindMember("priority"));
}

TEST_F(RerovideTest, TypesReachTheirEngineRecords) {
  IRerovideObject* oak = TreeType("oak", "trees\\oak.3da", false);
  const struct {
    const char* name;
    float value;
  } treeValues[] = {{"priority", 11}, {"size base", 2}, {"size top", 3}, {"distance", 4}, {"altitude min", 5},
                    {"altitude max", 6}, {"max slope [deg]", 7}, {"visibility range", 8}, {"blend range", 9},
                    {"rand factor", 10}, {"scale max", 12}, {"scale min", 0.5f}, {"collision", 0}};
  for (const auto& v : treeValues) SetMember(oak, v.name, v.value);
  trees().FindTreeType("other.3da", true);
  char* oldMesh = nullptr;
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(oak));
  const EngineTreeType& t = trees().types[oak->GetEngineIndex()];
  EXPECT_EQ(oak->GetEngineIndex(), 1);
  oldMesh = t.meshName;
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(oak));  // again: the old strings are freed
  EXPECT_EQ(t.inUse, 1);
  EXPECT_STREQ(t.meshName, "oak.3da");
  EXPECT_STREQ(t.typeName, "oak");
  (void)oldMesh;
  EXPECT_EQ(t.priority, 11);
  EXPECT_EQ(t.sizeBase, 2);
  EXPECT_EQ(t.sizeTop, 3);
  EXPECT_EQ(t.distance, 4);
  EXPECT_EQ(t.altitudeMin, 5);
  EXPECT_EQ(t.altitudeMax, 6);
  EXPECT_EQ(t.maxSlope, 7);
  EXPECT_EQ(t.visibilityRange, 8);
  EXPECT_EQ(t.blendRange, 9);
  EXPECT_EQ(t.randFactor, 10);
  EXPECT_EQ(t.scaleMax, 12);
  EXPECT_EQ(t.scaleMin, 0.5f);
  EXPECT_EQ(t.flags & 1u, 1u);
  SetMember(oak, "collision", 1);
  ASSERT_TRUE(plugin().UpdateTreeTypeInEngine(oak));
  EXPECT_EQ(t.flags & 1u, 0u);
  // A second type of a mesh the engine already has stays unlinked.
  IRerovideObject* twin = TreeType("twin", "OTHER.3da", false);
  EXPECT_FALSE(plugin().UpdateTreeTypeInEngine(twin));
  EXPECT_EQ(twin->GetEngineIndex(), Rerovide::kNoEngineIndex);

  IRerovideObject* g = GrassType("meadow", "grass.mat", false);
  const char* grassNames[] = {"priority", "rand factor", "size base", "distance", "scale min", "scale max",
                              "max slope [deg]", "altitude min", "altitude max", "visibility range", "width",
                              "height", "tex coord left", "tex coord right", "tex coord top", "tex coord bottom",
                              "lvert amplitude 1", "lvert amplitude 2", "lvert speed 1", "lvert speed 2",
                              "rvert amplitude 1", "rvert amplitude 2", "rvert speed 1", "rvert speed 2"};
  float value = 1;
  for (const char* name : grassNames) SetMember(g, name, value++);
  ASSERT_TRUE(plugin().UpdateGrassTypeInEngine(g));
  ASSERT_TRUE(plugin().UpdateGrassTypeInEngine(g));
  const EngineGrassType& r = grass().types[g->GetEngineIndex()];
  EXPECT_STREQ(r.typeName, "meadow");
  EXPECT_STREQ(r.material, "grass.mat");
  const float fields[] = {static_cast<float>(r.priority), static_cast<float>(r.randFactor), r.sizeBase, r.distance,
                          r.scaleMin, r.scaleMax, r.maxSlope, r.altitudeMin, r.altitudeMax, r.visibilityRange,
                          r.width, r.height, r.texLeft, r.texRight, r.texTop, r.texBottom, r.lvertAmp[0],
                          r.lvertAmp[1], r.lvertSpeed[0], r.lvertSpeed[1], r.rvertAmp[0], r.rvertAmp[1],
                          r.rvertSpeed[0], r.rvertSpeed[1]};
  for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i], i + 1.0f) << grassNames[i];
  EXPECT_EQ(plugin().FindGrassType(g), g->GetEngineIndex());
  // An identical type is not linked a second time; trees are not grass.
  IRerovideObject* same = GrassType("same", "grass.mat", false);
  for (const char* name : {"tex coord left", "tex coord right", "tex coord top", "tex coord bottom"})
    SetMember(same, name, g->FindMember(name)->GetValue().GetFloat());
  EXPECT_FALSE(plugin().UpdateGrassTypeInEngine(same));
  EXPECT_FALSE(plugin().UpdateGrassTypeInEngine(oak));
  EXPECT_FALSE(plugin().UpdateTreeTypeInEngine(g));
  EXPECT_FALSE(plugin().UpdateTreeTypeInEngine(nullptr));
}

}  // namespace
