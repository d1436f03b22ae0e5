// Writes the generator fuzz target's seeds (run by hand with
// TAVISK_SOURCE_DIR set and --gtest_also_run_disabled_tests).
#include <cstdlib>
#include <string>

#include "plugins/raylet/tests/lgen_fixture.h"

namespace lgen_test {
namespace {

// Disabled, so it runs only on demand; it needs the source directory in the environment.
TEST(LGenSeeds, DISABLED_WriteFuzzSeeds) {
  const char* root = std::getenv("TAVISK_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  // Seeds are written into the fuzz corpus under the source root.
  const std::string dir = std::string(root) + "/fuzz/corpus/raylet_generate/";
  struct Seed {
    const char* file;
    std::vector<Test3DAWriter::Node> nodes;
  };
  const Seed seeds[] = {{"quad.3da", {QuadNode()}}, {"cube.3da", {CubeNode("Cube_1")}},
                        {"quad_and_cube.3da", {QuadNode(), CubeNode()}}};
  for (const Seed& seed : seeds) {
    // Each seed is a lightmap-version file with one material and the listed nodes.
    Test3DAWriter writer(k3DALightmapVersion);
    writer.AddMaterial("plain.mtl");
    for (const auto& node : seed.nodes) writer.AddNode(node);
    Test3DAWriter::WriteFile(writer.Build(), dir + seed.file);
  }
}

}  // namespace
}  // namespace lgen_test
