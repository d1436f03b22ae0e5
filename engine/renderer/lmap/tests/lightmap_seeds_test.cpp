// Regenerates the fuzz seeds of the lightmap file reader from the writer:
// engine_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteLightmapSeeds'
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/renderer/lmap/tests/lightmap_fixture.h"

namespace lightmap_test {
namespace {

TEST_F(LightmapTest, DISABLED_WriteLightmapSeeds) {
  const char* root = std::getenv("TAVISK_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const std::string dir = std::string(root) + "/fuzz/corpus/lightmap_file/";

  // Two nodes: sub-meshes with shared vertices, patches of two groups, a
  // uniform one.
  std::vector<Block> two = OneBlock(
      MakeNode("Body_0", {MakeSubMesh(1, 4, {0, 1, 2, 2, 1, 3}, 1), MakeSubMesh(0, 3, {0, 1, 2}, 2)}),
      {MakePatch(4, 2, 0, {0, 1}, 1), MakePatch(6, 3, 0, {1}, 2), MakePatch(2, 2, 1, {0}, 3)});
  two.push_back(std::move(
      OneBlock(MakeNode("Glass_1", {MakeSubMesh(2, 3, {2, 1, 0}, 3)}), {MakePatch(3, 3, 0, {0}, 4, true)})[0]));
  WriteLmap("two_nodes.lmap", 42, two);
  testkit::WriteFile(dir + "two_nodes.lmap", testkit::ReadFile(Path("two_nodes.lmap")));

  // A sub-mesh without triangles between two with patches.
  WriteLmap("groups.lmap", 7,
            OneBlock(MakeNode("Box", {MakeSubMesh(0, 3, {0, 1, 2}, 1), MakeSubMesh(1, 0, {}, 2),
                                      MakeSubMesh(2, 3, {0, 1, 2}, 3)}),
                     {MakePatch(2, 2, 0, {0}, 1), MakePatch(5, 4, 2, {0}, 2)}));
  testkit::WriteFile(dir + "groups.lmap", testkit::ReadFile(Path("groups.lmap")));

  // Patches that open a bank each, and one wider than a bank.
  const std::pair<const char*, Bytes> hostile[] = {{"turning_patches.lmap", TurningPatches(16)},
                                                    {"wide_patch.lmap", WidePatch(1025, 8)}};
  for (const auto& h : hostile) {
    Bytes file;
    file.Header(5).Name("Box");
    file.data += h.second.data;
    testkit::WriteFile(dir + h.first, file.data);
  }

  // A header alone.
  WriteLmap("header.lmap", 3, {});
  testkit::WriteFile(dir + "header.lmap", testkit::ReadFile(Path("header.lmap")));
}

}  // namespace
}  // namespace lightmap_test
