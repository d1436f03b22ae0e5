// The tools: removal, the repeat timer, names, cursors, property lists and
// copies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/win32/window.h"
#include "plugins/rerovide/tests/rerovide_fixture.h"
#include "shared/log/log.h"
#include "shared/log/log_testing.h"

namespace {

using namespace testing_rerovide;
using Rerovide::RemovalCandidate;

// Adds one instance of `type` at (x, 0, z) through the plug-in's grid and returns what the grid
// gives back.
EngineTreeInstance* Plant(Rerovide::IPluginImpl& plugin, IRerovideObject* type, float x, float z) {
  Rerovide::TreeInstanceDesc desc{type->GetEngineIndex(), {}, 1};
  const Vector3 p{x, 0, z};
  desc.transform.SetTranslation(&p);
  return plugin.Grid().AddTree(&desc);
}

// The ramp is black in its left column and white in its right. With extents 100 around x = 500,
// the candidates at 450, 475, 500 and 560 are expected to weigh 0, 0.5, 1 and 0.
TEST_F(RerovideTest, RemovalWeightsFollowTheBitmap) {
  WriteGreyTga("ramp.tga", 2, 2, {0, 255, 0, 255});
  CRerovideTool* tool = Tool(2);
  ASSERT_TRUE(tool->GetBrush()->LoadBitmap("ramp.tga"));
  tool->GetBrush()->SetExtents(100);
  std::vector<RemovalCandidate> candidates;
  // Only the first candidate is also off-centre in z (450). The others sit on z = 500.
  for (float x : {450.0f, 475.0f, 500.0f, 560.0f}) candidates.push_back({{x, 0, x == 450 ? 450.0f : 500.0f}, 9, nullptr, 0});
  const Vector3 centre{500, 0, 500};
  tool->ComputeRemovalWeights(&centre, candidates);
  const float expected[] = {0, 0.5f, 1.0f, 0};
  for (size_t i = 0; i < candidates.size(); ++i) EXPECT_NEAR(candidates[i].weight, expected[i], 1e-5f) << i;
  // Extents that cannot map a pixel weigh nothing.
  for (float extents : {0.0f, -5.0f, std::nanf("")}) {
    tool->GetBrush()->SetExtents(extents);
    tool->ComputeRemovalWeights(&centre, candidates);
    for (const RemovalCandidate& candidate : candidates) EXPECT_EQ(candidate.weight, 0.0f) << extents;
  }
}

// Removal makes one random draw per selected tree, in the order the query returns them. The pine
// is counted in the extents but never drawn for.
TEST_F(RerovideTest, RemovalDrawsDecideInQueryOrder) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  IRerovideObject* pine = TreeType("pine", "pine.3da");
  // Six selected trees in one cell, in chain order, and one of another type.
  std::vector<EngineTreeInstance*> planted;
  // Six oaks at x = 505 to 530, z = 505, all in the same 100-wide cell (5, 5) as the pine at 520,
  // 520.
  for (int i = 0; i < 6; ++i) planted.push_back(Plant(plugin(), oak, 505.0f + 5 * i, 505));
  ASSERT_NE(Plant(plugin(), pine, 520, 520), nullptr);
  CRerovideTool* tool = Tool(2);
  ASSERT_TRUE(tool->GetBrush()->LoadBitmap("white.tga"));
  tool->GetBrush()->SetExtents(100);
  tool->AddType(oak);
  srand(1);  // draws 41, 67, 34, 0, 69, 24 (mod 100): the 4th and 6th go
  testkit::ClearDebugOutput();
  const Vector3 centre{500, 0, 500};
  // The log counts all seven trees inside the extents, the unselected pine included.
  EXPECT_TRUE(tool->DoOperation(&centre));
  EXPECT_NE(testkit::DebugOutput().find("[CRerovideToolRemove::DoOperation] in ext: trees 7, grass 0\n"),
            std::string::npos);
  std::vector<EngineTreeInstance*> left = Trees();
  // Seven planted minus the two that the draws removed.
  ASSERT_EQ(left.size(), 5u);
  for (int i : {3, 5}) EXPECT_FALSE(trees().IsLive(planted[i])) << i;
  for (int i : {0, 1, 2, 4}) EXPECT_TRUE(trees().IsLive(planted[i])) << i;
}

// Thirty patches of each type share the same positions, x = 480 to 509. Only the selected type may
// lose patches.
TEST_F(RerovideTest, RemovalTakesSelectedGrass) {
  IRerovideObject* g = GrassType("g", "grass.mat");
  IRerovideObject* other = GrassType("h", "other.mat");
  for (int i = 0; i < 30; ++i) {
    const Vector3 p{480.0f + i, 0, 500};
    grass().AddPatch(g->GetEngineIndex(), &p, 0);
    grass().AddPatch(other->GetEngineIndex(), &p, 0);
  }
  CRerovideTool* tool = Tool(2);
  ASSERT_TRUE(tool->GetBrush()->LoadBitmap("white.tga"));
  tool->GetBrush()->SetExtents(100);
  tool->AddType(g);
  const Vector3 centre{500, 0, 500};
  // The draws are random, so the test needs twenty passes and only bounds what remains of the
  // selected type.
  for (int i = 0; i < 20; ++i) tool->DoOperation(&centre);
  EXPECT_EQ(grass().CountPatches(other->GetEngineIndex()), 30);
  EXPECT_LT(grass().CountPatches(g->GetEngineIndex()), 5);
}

// Pressing the button applies the tool and starts one host timer. Each tick applies it again until
// release, and each application plants 15 trees with this brush.
TEST_F(RerovideTest, RepeatTimerAppliesWhileTheButtonIsDown) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  CRerovideTool* tool = AreaTool();
  tool->AddType(oak);
  plugin().SetCurrentTool(tool);
  const Vector3 centre{500, 0, 500};
  tool->OnMouseDown(&centre);
  EXPECT_TRUE(tool->IsActive());
  EXPECT_EQ(host->Timers().size(), 1u);
  const int updates = host->updates;
  host->AdvanceTime(90);
  EXPECT_EQ(Trees().size(), 4u * 15u);  // the press and three ticks
  // Each of the three ticks triggers one host update.
  EXPECT_EQ(host->updates, updates + 3);
  tool->OnMouseUp();
  tool->OnMouseUp();  // a second release stops nothing
  EXPECT_FALSE(tool->IsActive());
  EXPECT_TRUE(host->Timers().empty());
  // -1 marks a tool with no timer running.
  EXPECT_EQ(tool->TimerId(), -1);
  // A timer that cannot start leaves the tool idle.
  host->failTimerStarts = 1;
  tool->OnMouseDown(&centre);
  EXPECT_FALSE(tool->IsActive());
  EXPECT_EQ(Trees().size(), 60u);
  // A new level deletes the active tool: its timer stops first.
  host->failTimerStarts = 0;
  tool->OnMouseDown(&centre);
  ASSERT_EQ(host->Timers().size(), 1u);
  // OnNew while the tool is active must stop its timer before the tool goes, and leaves no current
  // tool.
  plugin().OnNew();
  EXPECT_TRUE(host->Timers().empty());
  EXPECT_EQ(plugin().GetCurrentTool(), nullptr);
}

// Tools 0 to 2 are checked against their class names, labels and cursor resources. A tool's name
// defaults to its class name.
TEST_F(RerovideTest, ToolsHaveNamesLabelsAndCursors) {
  const struct {
    const char* className;
    const char* label;
    int cursor;
  } cases[] = {{"RerovideToolAdd", "[+]", 2205}, {"RerovideToolAddSingle", "[+S]", 2207}, {"RerovideToolRemove", "[-]", 2206}};
  for (int i = 0; i < 3; ++i) {
    CRerovideTool* tool = Tool(i);
    EXPECT_STREQ(tool->GetClassName(), cases[i].className);
    EXPECT_STREQ(tool->GetName(), cases[i].className);
    EXPECT_STREQ(tool->GetLabel(), cases[i].label);
    EXPECT_EQ(tool->GetCursorHandle(), LoadCursorA(Plugin_GetModuleHandle(), MAKEINTRESOURCEA(cases[i].cursor)));
    ASSERT_TRUE(tool->SetCursor());
    EXPECT_EQ(GetCursor(), tool->GetCursorHandle());
  }
  // A base tool with a resource id that has no cursor logs at construction, and cannot set a
  // cursor later.
  CRerovideTool base(4000);  // no such cursor
  EXPECT_NE(testkit::DebugOutput().find("[CRerovideTool::CRerovideTool] unable to load cursor for 4000\n"),
            std::string::npos);
  EXPECT_FALSE(base.SetCursor());
  EXPECT_STREQ(base.GetLabel(), "[UNK]");
  EXPECT_STREQ(base.GetClassName(), "RerovideTool");
  base.SetName("mine");
  EXPECT_STREQ(base.GetName(), "mine");
  // A null name falls back to the class name.
  base.SetName(nullptr);
  EXPECT_STREQ(base.GetName(), "RerovideTool");
  std::vector<std::string> filters;
  // A base tool has only the eight filter members, all in "common" and all -1 by default.
  for (const CMember* member : base.GetMembers()) {
    filters.push_back(member->GetName());
    EXPECT_EQ(member->GetCategory(), "common");
    EXPECT_EQ(member->GetValue().GetFloat(), -1.0f);
  }
  EXPECT_EQ(filters, (std::vector<std::string>{"x min", "y min", "z min", "x max", "y max", "z max", "slope min",
                                               "slope max"}));
}

TEST_F(RerovideTest, PropertyListAndCloneCarryTheTool) {
  IRerovideObject* oak = TreeType("oak", "oak.3da");
  IRerovideObject* g = GrassType("g", "grass.mat");
  CRerovideTool* tool = AreaTool();
  tool->AddType(oak);
  tool->AddType(g);
  // Adding a type that is already there leaves the list unchanged, so two types remain.
  tool->AddType(oak);
  EXPECT_EQ(tool->GetTypes().size(), 2u);
  SetFilter(tool, "x max", 700);
  tool->SetName("planter");
  std::list<CMember*> members;
  tool->FillProperties(members);
  std::vector<std::string> names;
  for (const CMember* member : members) names.push_back(member->GetName());
  const std::string treeName = "tree[" + std::to_string(oak->GetEngineIndex()) + "]";
  const std::string grassName = "grass[" + std::to_string(g->GetEngineIndex()) + "]";
  // The order is eight filters, then one entry per type (named by engine index, tree before grass
  // as added), then four brush members starting with hardness.
  ASSERT_EQ(names.size(), 8u + 2u + 4u);
  EXPECT_EQ(names[8], treeName);
  EXPECT_EQ(names[9], grassName);
  EXPECT_EQ(names[10], "brush hardness");

  // The clone copies the name, class, types, filters and brush extents, but owns a separate brush.
  std::unique_ptr<IRerovideTool> clone(tool->Clone());
  EXPECT_STREQ(clone->GetName(), "planter");
  EXPECT_STREQ(clone->GetClassName(), "RerovideToolAdd");
  EXPECT_EQ(clone->GetTypes(), tool->GetTypes());
  EXPECT_NE(clone->GetBrush(), tool->GetBrush());
  EXPECT_EQ(clone->GetBrush()->GetExtents(), 100.0f);
  EXPECT_EQ(clone->GetMember("x max")->GetValue().GetFloat(), 700.0f);

  CRerovideTool* other = Tool(2);
  // Reading the list into a different tool carries the filters, the types and the brush extents.
  other->ReadProperties(members);
  EXPECT_EQ(other->GetMember("x max")->GetValue().GetFloat(), 700.0f);
  EXPECT_EQ(other->GetTypes(), (std::vector<IRerovideObject*>{oak, g}));
  EXPECT_EQ(other->GetBrush()->GetExtents(), 100.0f);
  // A type can be removed once; a second removal reports that nothing was there.
  EXPECT_TRUE(other->RemoveType(oak));
  EXPECT_FALSE(other->RemoveType(oak));
  // FillProperties builds members that this test then frees.
  Members_Delete(members);
}

TEST_F(RerovideTest, EngineTypesAreLinkedOnFirstUse) {
  Log_Open(true);
  // The log echoes to stdout here, so the failure line can be checked at the end.
  testing::internal::CaptureStdout();
  CRerovideTool* tool = Tool(1);
  // An unlinked tree type gets the engine type of its mesh.
  IRerovideObject* oak = TreeType("oak", "trees\\oak.3da", false);
  // The first unlinked type takes engine slot 0, and the slot keeps the mesh path exactly as
  // written, backslash included.
  EXPECT_EQ(tool->EnsureEngineType(oak), 0);
  EXPECT_EQ(oak->GetEngineIndex(), 0);
  EXPECT_STREQ(trees().types[0].meshName, "trees\\oak.3da");
  // Another type of the same mesh stays unlinked; so does one without a mesh.
  IRerovideObject* twin = TreeType("twin", "OAK.3da", false);
  // "OAK.3da" differs from "trees\\oak.3da" in folder and letter case, yet is still refused.
  EXPECT_EQ(tool->EnsureEngineType(twin), Rerovide::kNoEngineIndex);
  EXPECT_EQ(tool->EnsureEngineType(TreeType("bare", "", false)), Rerovide::kNoEngineIndex);
  // A full tree table is reported.
  for (int i = 1; i < 255; ++i) trees().FindTreeType(("m" + std::to_string(i) + ".3da").c_str(), true);
  for (int i = 0; i < 256; ++i) trees().types[i].inUse = 1;
  EXPECT_EQ(tool->EnsureEngineType(TreeType("late", "late.3da", false)), Rerovide::kNoEngineIndex);
  // Grass: a new engine type with the type's values; an identical one is refused.
  IRerovideObject* g = GrassType("g", "grass.mat", false);
  EXPECT_EQ(tool->EnsureEngineType(g), 0);
  EXPECT_EQ(grass().typeCount, 1);
  EXPECT_STREQ(grass().types[0].material, "grass.mat");
  // A second grass type with the same material gets no engine type.
  EXPECT_EQ(tool->EnsureEngineType(GrassType("g2", "grass.mat", false)), Rerovide::kNoEngineIndex);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[CRerovideToolAdd::DoOperation] failed to add tree type for mesh late.3da\n"), std::string::npos);
  Log_ResetForTest();
}

}  // namespace
