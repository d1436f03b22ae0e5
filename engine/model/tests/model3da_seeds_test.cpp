// Regenerates the fuzz seeds of the 3DA decoder from the fixture writer:
// engine_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzSeeds'
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/model/tests/model3da_fixture.h"

namespace {

using W = Test3DAWriter;

// Runs only when disabled tests are enabled. It fails at once without TAVISK_SOURCE_DIR, and
// writes each seed into that source tree's fuzz/corpus/model3da directory.
TEST(Model3DASeeds, DISABLED_WriteFuzzSeeds) {
  const char* root = std::getenv("TAVISK_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const std::string dir = std::string(root) + "/fuzz/corpus/model3da/";

  // Three plain seeds: the full model built with its default argument, the full model built with
  // 521, and a writer with nothing added.
  W::WriteFile(model3da_test::FullModel().Build(), dir + "full_519.3da");
  W::WriteFile(model3da_test::FullModel(521).Build(), dir + "full_521.3da");
  W::WriteFile(W().Build(), dir + "no_nodes.3da");

  // The full model with its blob replaced. Material lists mix ordinary indices with 65535, node 0
  // has child slot 1 pointing at node 1, and the two roots name nodes 0 and 2.
  W blob = model3da_test::FullModel();
  W::Blob b;
  b.nodes.resize(3);
  b.nodes[0].materials = {0, 1};
  b.nodes[0].children[1] = 1;
  b.nodes[1].materials = {65535};
  b.nodes[2].materials = {2};
  b.rootA = 0;
  b.rootB = 2;
  b.meshes.resize(2);
  b.meshes[0].materials = {1, 0};
  b.meshes[1].materials = {65535};
  blob.SetBlob(b);
  W::WriteFile(blob.Build(), dir + "kind1.3da");

  // One type-3 node with trees that nest a node holding 65535 among its indices and a leaf child.
  W trees;
  W::Node helper;
  helper.type = 3;
  helper.name = "Point";
  trees.AddNode(helper);
  W::TreeNode leaf;
  W::TreeNode node;
  node.indices = {65535, 3};
  node.children = {leaf};
  W::Trees t;
  t.a = {node, leaf};
  t.b = {leaf};
  t.records = {{node}, {leaf}};
  trees.SetTrees(t);
  W::WriteFile(trees.Build(), dir + "kind2.3da");

  // The claiming models are written under their own names beside the hand-built seeds.
  for (const model3da_test::ClaimingModel& m : model3da_test::ClaimingModels()) W::WriteFile(m.file, dir + m.name);
}

}  // namespace
