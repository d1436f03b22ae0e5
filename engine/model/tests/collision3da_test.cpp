/*
 * Tests the loader's reading of 3DA collision sections, using files made by Test3DAWriter. Each
 * load writes the bytes under the fixture's directory, reads and relocates the image, and then
 * calls Read3DACollision. Kind-1 tests check octree and mesh placement and surface remapping.
 * Kind-2 tests check the three tree blocks, node offsets and freeing. Table-driven cases change
 * one field of a built file and expect the collision to be dropped with a logged message;
 * truncated kind-2 sections are expected to throw fs::file_exception.
 */
#include "engine/model/collision3da.h"

#include <gtest/gtest.h>

#include "engine/model/image3da.h"
#include "engine/model/tests/model3da_fixture.h"
#include "shared/file/file.h"

namespace {

using W = Test3DAWriter;

class Collision3DATest : public model3da_test::Model3DATest {
 protected:
  // Writes `file`, reads its image and collision section as the loader does.
  std::shared_ptr<Collision3DA> Load(const std::vector<uint8_t>& file) {
    // The file is opened by its bare name. The broken-case loops add dir() as a source again after
    // each reset so this lookup still finds it.
    W::WriteFile(file, Path("model.3da"));
    fs::file f;
    f.Open("model.3da", 0);
    std::vector<uint8_t> bytes;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(Read3DAImage(f, &bytes));
    Image3DA image(std::move(bytes));
    EXPECT_TRUE(Relocate3DA(image, 0)) << Log();
    return Read3DACollision(f, image.header(), "model.3da");
  }
};

// Little-endian read with no bounds check; callers pass offsets from the writer's layout.
uint16_t U16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Octree A: root 0 with children 1 (in slot 2) and 3 (slot 5), node 1 with
// child 2; octree B: node 4. Meshes name materials 0, 3 and 65535.
W::Blob SampleBlob() {
  // Surfaces are left empty, so every surface word starts as 0xEEEE. Node 1 has two triangles and
  // node 4 has three. Material 65535 is out of range for any small table.
  W::Blob blob;
  blob.nodes.resize(5);
  blob.nodes[0].materials = {1};
  blob.nodes[0].children[2] = 1;
  blob.nodes[0].children[5] = 3;
  blob.nodes[1].materials = {3, 2};
  blob.nodes[1].children[0] = 2;
  blob.nodes[2].materials = {65535};
  blob.nodes[3].materials = {0};
  blob.nodes[4].materials = {2, 2, 1};
  blob.rootA = 0;
  blob.rootB = 4;
  blob.meshes.resize(2);
  blob.meshes[0].materials = {0, 3, 65535};
  blob.meshes[1].materials = {2};
  return blob;
}

W ModelWithBlob(const W::Blob& blob) {
  W w = model3da_test::FullModel();
  w.SetBlob(blob);
  return w;
}

TEST_F(Collision3DATest, Kind1RemapsEveryTriangleDepthFirst) {
  W w = ModelWithBlob(SampleBlob());
  const std::vector<uint8_t> file = w.Build();
  std::shared_ptr<Collision3DA> collision = Load(file);
  ASSERT_NE(collision, nullptr) << Log();
  EXPECT_EQ(collision->kind, 1u);
  CollisionBlob3DA& blob = collision->blob;
  // The blob holds exactly the bytes after the image, so the blob-relative kind-1 offsets in the
  // layout index blob.bytes() directly.
  ASSERT_EQ(blob.bytes().size(), file.size() - w.layout().imageSize);

  // Depth first, children in slot order, tree A before tree B.
  const W::Layout& l = w.layout();
  ASSERT_EQ(blob.nodes().size(), 5u);
  // The identity order holds because SampleBlob lists its nodes depth first: root 0, its slot-2
  // child 1, that node's child 2, slot-5 child 3, then tree B's node 4.
  const uint32_t order[5] = {0, 1, 2, 3, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(blob.nodes()[i].offset, l.octreeNodes[order[i]]) << i;
  // Roots and children are reported as node indices, not byte offsets.
  EXPECT_EQ(blob.rootA(), 0u);
  EXPECT_EQ(blob.rootB(), 4u);
  EXPECT_EQ(blob.nodes()[0].children[2], 1u);
  EXPECT_EQ(blob.nodes()[0].children[5], 3u);
  EXPECT_EQ(blob.nodes()[1].children[0], 2u);
  ASSERT_EQ(blob.meshes().size(), 2u);

  const uint16_t table[3] = {0x1100, 0x2200, 0x3300};
  // A table of 3 entries leaves materials 3 and 65535 out of range, hence false. Mesh 0's material
  // 0 maps to table[0] = 0x1100. Node 4's materials {2, 2, 1} give 0x3300 first and 0x2200 last.
  EXPECT_FALSE(Remap3DACollisionSurfaces(blob, table, 3));
  const std::vector<uint8_t>& b = blob.bytes();
  // Meshes: 0 -> 0x1100; 3 -> material 0, surface untouched; 65535 untouched.
  EXPECT_EQ(U16(b, l.meshSurfaces[0]), 0x1100);
  EXPECT_EQ(U16(b, l.meshMaterials[0] + 2), 0);
  EXPECT_EQ(U16(b, l.meshSurfaces[0] + 2), 0xEEEE);
  EXPECT_EQ(U16(b, l.meshMaterials[0] + 4), 0xFFFF);
  EXPECT_EQ(U16(b, l.meshSurfaces[0] + 4), 0xEEEE);
  EXPECT_EQ(U16(b, l.meshSurfaces[1]), 0x3300);
  // Octree triangles: surface word at 36, material index at 38.
  const auto surface = [&](int node, int k) { return U16(b, l.octreeTriangles[node] + 64 * k + 36); };
  const auto material = [&](int node, int k) { return U16(b, l.octreeTriangles[node] + 64 * k + 38); };
  EXPECT_EQ(surface(0, 0), 0x2200);
  EXPECT_EQ(material(1, 0), 0);
  EXPECT_EQ(surface(1, 0), 0xEEEE);
  EXPECT_EQ(surface(1, 1), 0x3300);
  EXPECT_EQ(material(2, 0), 0xFFFF);
  EXPECT_EQ(surface(2, 0), 0xEEEE);
  EXPECT_EQ(surface(3, 0), 0x1100);
  EXPECT_EQ(surface(4, 0), 0x3300);
  EXPECT_EQ(surface(4, 2), 0x2200);

  // In range everywhere: true.
  const uint16_t wide[4] = {1, 2, 3, 4};
  // Node 1's first triangle had material 3, reset to 0 by the first call, so it now maps to
  // wide[0] = 1.
  EXPECT_TRUE(Remap3DACollisionSurfaces(blob, wide, 4));
  EXPECT_EQ(surface(1, 0), 1);  // the index reset to 0 above
}

TEST_F(Collision3DATest, Kind1BrokenBlobsAreDropped) {
  struct Case {
    const char* what;
    void (*damage)(const W::Layout&, std::vector<uint8_t>& blob);
  } cases[] = {
      {"child cycle", [](const W::Layout& l, std::vector<uint8_t>& b) { W::PatchU32(b, l.octreeNodes[2] + 32, l.octreeNodes[0]); }},
      {"node in both trees", [](const W::Layout& l, std::vector<uint8_t>& b) { W::PatchU32(b, 4, l.octreeNodes[3]); }},
      {"node outside", [](const W::Layout&, std::vector<uint8_t>& b) { W::PatchU32(b, 0, b.size() - 63); }},
      {"triangles outside",
       [](const W::Layout& l, std::vector<uint8_t>& b) { W::PatchU32(b, l.octreeNodes[4] + 28, b.size() / 64); }},
      {"triangles at 0", [](const W::Layout& l, std::vector<uint8_t>& b) { W::PatchU32(b, l.octreeNodes[0] + 24, 0); }},
      {"mesh outside", [](const W::Layout&, std::vector<uint8_t>& b) { W::PatchU32(b, 8, b.size() - 35); }},
      {"mesh cycle",
       [](const W::Layout& l, std::vector<uint8_t>& b) {
         // The count is raised to 3 so the mesh walk stays within the count while mesh 1 links
         // back to mesh 0.
         W::PatchU32(b, 12, 3);
         W::PatchU32(b, l.collisionMeshes[1] + 32, l.collisionMeshes[0]);
       }},
      {"mesh count", [](const W::Layout&, std::vector<uint8_t>& b) { W::PatchU32(b, 12, 0x40000000); }},
      {"mesh surfaces outside",
       [](const W::Layout& l, std::vector<uint8_t>& b) { W::PatchU32(b, l.collisionMeshes[1] + 12, b.size() - 1); }},
      {"header cut", [](const W::Layout&, std::vector<uint8_t>& b) { b.resize(15); }},
  };
  // Each case damages a fresh copy of the blob and splices it back after the untouched image.
  // Offsets in the cases are blob-relative: for example, a node placed at size − 63 overhangs the
  // end by one byte, and 15 bytes is one short of the blob header.
  for (const Case& c : cases) {
    W w = ModelWithBlob(SampleBlob());
    std::vector<uint8_t> file = w.Build();
    std::vector<uint8_t> blob(file.begin() + w.layout().imageSize, file.end());
    c.damage(w.layout(), blob);
    file.resize(w.layout().imageSize);
    file.insert(file.end(), blob.begin(), blob.end());
    // The reset is followed by adding dir() again so that Load can open model.3da.
    testkit::ResetPlatformState();
    ASSERT_TRUE(FS_add_source(dir().c_str(), 0, 0, 0));
    EXPECT_EQ(Load(file), nullptr) << c.what;
    EXPECT_NE(Log().find("Mesh: model.3da. Broken collision data. Please reexport.\r\n"), std::string::npos)
        << c.what << ": " << Log();
  }
  // The mesh offsets nobody reads are not checked (the writer fills them with
  // values far outside the blob).
  EXPECT_NE(Load(ModelWithBlob(SampleBlob()).Build()), nullptr);
}

// Block A holds a root with two triangles (65535 and 7) at 0, its leaf child at 64 + 2 × 62 = 188,
// and the root's sibling at 252. Tree nodes are numbered in written order: 0 to 2 in A, 3 in B, 4
// to 6 in C.
W::Trees SampleTrees() {
  W::Trees t;
  W::TreeNode leaf;
  W::TreeNode withTriangles;
  withTriangles.indices = {65535, 7};
  withTriangles.children = {leaf};
  t.a = {withTriangles, leaf};  // root and its sibling
  t.b = {leaf};
  t.records = {{withTriangles}, {leaf}};
  return t;
}

TEST_F(Collision3DATest, Kind2TreesWithAbsoluteOffsets) {
  W w = model3da_test::FullModel();
  w.SetTrees(SampleTrees());
  const std::vector<uint8_t> file = w.Build();
  const uint32_t section = w.layout().imageSize;
  // Absolute positions in the file then differ clearly from block offsets, so mixing the two
  // cannot go unnoticed.
  ASSERT_GT(section, 1000u);  // far from the file's start
  std::shared_ptr<Collision3DA> collision = Load(file);
  ASSERT_NE(collision, nullptr) << Log();
  EXPECT_EQ(collision->kind, 2u);
  const CollisionTrees3DA& trees = collision->trees;

  const std::vector<CollisionTrees3DA::Node>& nodes = trees.nodes();
  const uint32_t none = k3DACollisionNone;
  // A: root (2 triangles), its child, its sibling; B: one leaf; C: two trees.
  ASSERT_EQ(nodes.size(), 7u);
  const CollisionTrees3DA::Node& root = nodes[trees.rootA()];
  EXPECT_EQ(root.block, 0u);
  EXPECT_EQ(root.offset, 0u);
  EXPECT_EQ(root.triangleCount, 2u);
  // The first triangle follows the 64-byte node record directly.
  EXPECT_EQ(root.firstTriangle, 64u);
  ASSERT_NE(root.child, none);
  ASSERT_NE(root.sibling, none);
  const CollisionTrees3DA::Node& child = nodes[root.child];
  EXPECT_EQ(child.offset, 64u + 2 * 62);
  EXPECT_EQ(child.triangleCount, 0u);
  EXPECT_EQ(child.firstTriangle, none);
  EXPECT_EQ(child.child, none);
  EXPECT_EQ(nodes[root.sibling].offset, 64u + 2 * 62 + 64);
  // The written absolute positions match block offsets plus the section's.
  EXPECT_EQ(w.layout().treeNodes[1], section + 16 + child.offset);

  const std::vector<uint8_t>& a = trees.block(0);
  EXPECT_EQ(U16(a, 64 + 60), 0);  // 65535 becomes 0
  EXPECT_EQ(U16(a, 64 + 62 + 60), 7);
  EXPECT_EQ(nodes[trees.rootB()].block, 1u);

  ASSERT_EQ(trees.records().size(), 2u);
  const CollisionTrees3DA::Node& r0 = nodes[trees.records()[0]];
  EXPECT_EQ(r0.block, 2u);
  EXPECT_EQ(r0.offset, 24u);  // after the two 12-byte records
  EXPECT_EQ(r0.triangleCount, 2u);
  EXPECT_EQ(U16(trees.block(2), r0.firstTriangle + 60), 0);
  EXPECT_EQ(nodes[trees.records()[1]].block, 2u);

  // Freeing empties the blocks the nodes pointed into.
  Free3DACollision(&collision->trees);
  EXPECT_TRUE(collision->trees.block(0).empty());
  EXPECT_TRUE(collision->trees.block(2).empty());
}

TEST_F(Collision3DATest, Kind2EmptySection) {
  W w;
  // The writer has no nodes, so the section is a 16-byte header with every size zero and nothing
  // after it.
  w.SetTrees(W::Trees());
  std::shared_ptr<Collision3DA> collision = Load(w.Build());
  ASSERT_NE(collision, nullptr);
  EXPECT_TRUE(collision->trees.Empty());
  EXPECT_EQ(collision->trees.rootA(), k3DACollisionNone);
}

TEST_F(Collision3DATest, Kind2BrokenSectionsAreDroppedAndShortReadsThrow) {
  // Positions in the cases are absolute file offsets. For example, 40 triangles after the sibling
  // at 252 end at 252 + 64 + 40 × 62 = 2796, far past block A's 316 bytes. 100 records need a
  // 1200-byte table that block C does not have.
  struct Case {
    const char* what;
    void (*damage)(const W::Layout&, std::vector<uint8_t>& file);
  } cases[] = {
      // Node 0 is A's root, 1 its child, 2 its sibling, 3 B's root.
      {"sibling cycle", [](const W::Layout& l, std::vector<uint8_t>& f) { W::PatchU32(f, l.treeNodes[2] + 32, l.treeNodes[0]); }},
      {"child in another block", [](const W::Layout& l, std::vector<uint8_t>& f) { W::PatchU32(f, l.treeNodes[0] + 28, l.treeNodes[3]); }},
      {"child before the section", [](const W::Layout& l, std::vector<uint8_t>& f) { W::PatchU32(f, l.treeNodes[0] + 28, 12); }},
      {"triangles past the block", [](const W::Layout& l, std::vector<uint8_t>& f) { W::PatchU16(f, l.treeNodes[2] + 24, 40); }},
      {"records without room", [](const W::Layout& l, std::vector<uint8_t>& f) { W::PatchU32(f, l.imageSize + 8, 100); }},
      {"record shares a tree",
       [](const W::Layout& l, std::vector<uint8_t>& f) { W::PatchU32(f, l.blockC + 16, W::ReadU32(f, l.blockC + 4)); }},
      {"record next outside", [](const W::Layout& l, std::vector<uint8_t>& f) { W::PatchU32(f, l.blockC + 8, 1); }},
  };
  for (const Case& c : cases) {
    W w;
    w.SetTrees(SampleTrees());
    std::vector<uint8_t> file = w.Build();
    c.damage(w.layout(), file);
    testkit::ResetPlatformState();
    ASSERT_TRUE(FS_add_source(dir().c_str(), 0, 0, 0));
    EXPECT_EQ(Load(file), nullptr) << c.what;
    EXPECT_NE(Log().find("Broken collision data"), std::string::npos) << c.what;
  }

  W w;
  w.SetTrees(SampleTrees());
  std::vector<uint8_t> file = w.Build();
  // Dropping the last byte leaves block C one byte short.
  std::vector<uint8_t> cut(file.begin(), file.end() - 1);
  EXPECT_THROW(Load(cut), fs::file_exception);
  std::vector<uint8_t> huge = file;
  W::PatchU32(huge, w.layout().imageSize, 0x7FFFFFF0);  // size A far past the end
  EXPECT_THROW(Load(huge), fs::file_exception);
}

}  // namespace
