// What a model takes besides its own geometry: lightmap files (used,
// refused, deleted), collision data (remapped through the materials,
// loaded by kind, shared between lightmapped copies) and skins.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/model/tests/file3da_fixture.h"
#include "engine/renderer/lmap/lightmap_mgr.h"
#include "engine/renderer/lmap/tests/lightmap_fixture.h"
#include "engine/renderer/stream_usage.h"
#include "platform/d3d9record/record.h"

namespace model_test {
namespace {

// The bytes of the surface's stream (semantic, index) for its vertices.
std::vector<uint8_t> StreamBytes(const CSurface* s, int semantic, int index) {
  // Walks the stream records for the first one matching both semantic and usage index, and returns
  // an empty vector when none matches.
  for (uint32_t i = 0; i < s->num_streams; ++i) {
    const SSurfaceStream& st = s->streams[i];
    if (st.semantic != semantic || st.usage_index != index) continue;
    // The window starts base_vertex strides into the stream and spans num_vertices strides. For
    // example, base 4, stride 8 and three vertices give bytes 32 up to 56.
    const size_t at = size_t(s->base_vertex) * st.stride, size = size_t(s->num_vertices) * st.stride;
    // A system-memory stream is sliced in place. Otherwise all of the recorded device buffer's
    // bytes are copied out first and then sliced with the same window.
    if (st.sm_data) return std::vector<uint8_t>(st.sm_data + at, st.sm_data + at + size);
    const std::vector<BYTE> all = d3d9record::Bytes(st.dx_data);
    return std::vector<uint8_t>(all.begin() + at, all.begin() + at + size);
  }
  return {};
}

// Returns 0 instead of reading when four bytes would run past the end, so a stream shorter than
// expected gives zeros.
float FloatAt(const std::vector<uint8_t>& bytes, size_t at) {
  float f = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&f, bytes.data() + at, 4);
  return f;
}

// Builds the value low byte first. Unlike FloatAt it checks no bounds, so the caller must leave
// two bytes after `at`.
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

class Lightmaps : public ModelLoadTest {
 protected:
  // The base setup runs before Begin starts the device. lm.mat asks for texcoord sets 0 and 3,
  // which are the two sets the lightmapped build fills. LMaps must exist before WriteLightmap
  // opens files inside it.
  void SetUp() override {
    ModelLoadTest::SetUp();
    Begin();
    Write("lm.mat", "Shader() { Stream(\"texcoord\", 0) Stream(\"texcoord\", 3) Pass() { } }\r\n");
    // The manager is switched on for every test here, because the lightmap paths checked below
    // only apply while it is enabled.
    g_LightmapMgr.SetEnabled(true);
    std::filesystem::create_directories(Path("LMaps"));
  }
  // box.3da: one mesh node Body_0 of three vertices, material lm.mat;
  // `blob` adds kind-1 collision data.
  void WriteBox(bool blob = false) {
    Test3DAWriter w;
    w.AddMaterial("lm.mat");
    Test3DAWriter::Node n = MeshNode("Body_0");
    // Material slot 0, three vertices and a three-index list.
    n.subMeshes.push_back(Mesh(0, 3, 3));
    w.AddNode(n);
    if (blob) {
      Test3DAWriter::Blob b;
      Test3DAWriter::CollisionMesh mesh;
      // Two collision material entries, both pointing at slot 0, so the blob has something to
      // remap through lm.mat.
      mesh.materials = {0, 0};
      b.meshes.push_back(mesh);
      w.SetBlob(b);
    }
    WriteModel("box.3da", w);
  }
  // The lightmap file of `objectId` holding `storedId` and Body_0's mesh.
  void WriteLightmap(int objectId, uint32_t storedId) {
    // Each object id has its own file, box_<id>.lmap, so one model name can have several lightmap
    // files side by side.
    FILE* f = std::fopen(LightmapPath(objectId).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The id stored in the header is separate from the id in the file name. Writing a mismatch
    // gives a file that belongs to another object.
    ASSERT_TRUE(CLightmapMgr::WriteLightmapHeader(f, storedId));
    // The mesh is the same LightmapMesh the first test compares the streams against, together with
    // a single patch.
    ASSERT_TRUE(CLightmapMgr::WriteLightmapFile(f, LightmapMesh(), {lightmap_test::MakePatch(4, 4, 0, {0}, 9)}));
    std::fclose(f);
  }
  static S3DANode LightmapMesh() {
    std::vector<S3DASubMesh> subs;
    // Indices 0, 1 and 2 stay within the three vertices, so this mesh fits Body_0.
    subs.push_back(lightmap_test::MakeSubMesh(0, 3, {0, 1, 2}, 0.5f));
    return lightmap_test::MakeNode("Body_0", std::move(subs));
  }
  std::string LightmapPath(int objectId) const { return Path("LMaps/box_" + std::to_string(objectId) + ".lmap"); }
};

TEST_F(Lightmaps, ObjectFileGivesLightmappedSurfacesFromItsMesh) {
  WriteBox();
  WriteLightmap(5, 5);
  // Mode 0, object id 5. With a matching lightmap file the model keeps id 5 instead of -1.
  CFile3DA* model = g_File3DAMgr.LoadFile("box.3da", 0, 5, 0, 0);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->m_iObjectId, 5);
  const SMBundle& b = model->Entities()[0]->bundles.at(0);
  EXPECT_TRUE(b.surface->flags & r_CS_LIGHTMAPPED);
  // The material variant is the bank chosen for sub-mesh 0. The other tests show -1 when no
  // lightmap was applied.
  EXPECT_EQ(b.material->variant, g_LightmapMgr.GetSubMeshBank(0));
  EXPECT_GE(b.material->variant, 0);
  // Set 0 comes from the lightmap file's mesh; set 3 is remapped into the bank.
  const S3DANode mesh = LightmapMesh();
  const std::vector<uint8_t> uv0 = StreamBytes(b.surface, SS_TEXCOORD, 0);
  const std::vector<uint8_t> uv3 = StreamBytes(b.surface, SS_TEXCOORD, 3);
  // 24 bytes are three vertices of two floats each. The stream may be longer, because bank vertex
  // counts are rounded up to a multiple of 4.
  ASSERT_GE(uv3.size(), 24u);  // banks round vertex counts up to 4
  for (uint32_t v = 0; v < 3; ++v) {
    EXPECT_FLOAT_EQ(FloatAt(uv0, 8 * v), mesh.subMeshes[0].arrays[ARRAY3DA_UV0].F32(v, 0));
    EXPECT_NE(FloatAt(uv3, 8 * v), mesh.subMeshes[0].arrays[ARRAY3DA_UV3].F32(v, 0));
  }
  // A file that was used stays on disk.
  EXPECT_TRUE(testkit::PathExists(LightmapPath(5)));
  g_File3DAMgr.ReleaseFile(model);
}

TEST_F(Lightmaps, OtherObjectsFileIsKeptAndABadOneDeleted) {
  WriteBox();
  struct Case {
    const char* what;
    bool badTag;
    const char* line;
    bool kept;
  } cases[] = {
      {"another object's id", false, "CFile3DA::Initialize(..): cannot load lightmap file 'LMaps/box_5.lmap': uknown object id!\n", true},
      {"a bad tag", true, "CFile3DA::Initialize(..): cannot load lightmap file 'LMaps/box_5.lmap'\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewritten on every pass with header id 6 while id 5 is loaded, so each case starts from a
    // readable file that belongs to another object.
    WriteLightmap(5, 6);
    // Replaces the whole file with eight bytes that do not form a lightmap header.
    if (c.badTag) Write("LMaps/box_5.lmap", "NOTALMAP");
    // Drops the earlier log output, so the search below sees only this load's lines.
    NewLog();
    CFile3DA* model = g_File3DAMgr.LoadFile("box.3da", 0, 5, 0, 0);
    ASSERT_NE(model, nullptr);
    EXPECT_NE(NewLog().find(c.line), std::string::npos);
    // A file with a foreign id is left alone, while an unreadable one is deleted.
    EXPECT_EQ(testkit::PathExists(LightmapPath(5)), c.kept);
    const SMBundle& b = model->Entities()[0]->bundles.at(0);
    // In both cases the model still loads, only without lightmaps: the flag is clear and the
    // variant is -1.
    EXPECT_FALSE(b.surface->flags & r_CS_LIGHTMAPPED);
    EXPECT_EQ(b.material->variant, -1);
    g_File3DAMgr.ReleaseFile(model);
  }
}

TEST_F(Lightmaps, LightmappedCopiesShareCollisionDataUntilTheLastGoes) {
  WriteBox(true);
  WriteLightmap(5, 5);
  WriteLightmap(6, 6);
  CFile3DA* a = g_File3DAMgr.LoadFile("box.3da", 0, 5, 0, 0);
  // Each id has its own lightmap file, so mode 0 gives two distinct models here.
  CFile3DA* b = g_File3DAMgr.LoadFile("box.3da", 0, 6, 0, 0);
  ASSERT_NE(a, b);
  ASSERT_NE(a->Collision(), nullptr);
  EXPECT_EQ(a->Collision(), b->Collision());
  // A use count of 2 means the two models are the only owners of the collision data.
  EXPECT_EQ(a->Collision().use_count(), 2);
  EXPECT_EQ(g_File3DAMgr.Models().size(), 2u);
  // Releasing one owner leaves the other's data alive, with the use count down to 1.
  g_File3DAMgr.ReleaseFile(a);
  ASSERT_NE(b->Collision(), nullptr);
  EXPECT_EQ(b->Collision().use_count(), 1);
  EXPECT_EQ(b->Collision()->kind, 1u);
  g_File3DAMgr.ReleaseFile(b);  // the data goes with it (LeakSanitizer)
  EXPECT_TRUE(g_File3DAMgr.Models().empty());
}

TEST_F(Lightmaps, SecondModelOfTheSameKeyIsFreedWithoutTouchingTheFirst) {
  WriteBox();
  WriteLightmap(5, 5);
  CFile3DA* first = g_File3DAMgr.LoadFile("box.3da", 0, 5, 0, 0);
  // The same name and id loaded again gives a second model. It is kept out of Models and held only
  // in Unlisted.
  CFile3DA* second = g_File3DAMgr.LoadFile("box.3da", 0, 5, 0, 0);
  ASSERT_NE(first, second);
  EXPECT_EQ(g_File3DAMgr.Models(), std::vector<CFile3DA*>{first});
  EXPECT_EQ(g_File3DAMgr.Unlisted(), std::vector<CFile3DA*>{second});
  NewLog();
  // Releasing the unlisted copy logs the error line and removes it from Unlisted without changing
  // the listed first model.
  g_File3DAMgr.ReleaseFile(second);
  EXPECT_NE(NewLog().find("Mega Error!\n"), std::string::npos);
  EXPECT_EQ(g_File3DAMgr.Models(), std::vector<CFile3DA*>{first});
  EXPECT_TRUE(g_File3DAMgr.Unlisted().empty());
  g_File3DAMgr.ReleaseFile(first);
  // Releasing the listed model normally logs no such error.
  EXPECT_EQ(NewLog().find("Mega Error!"), std::string::npos);
  EXPECT_TRUE(g_File3DAMgr.Models().empty());
}

TEST_F(Lightmaps, MeshThatDoesNotFitTheModelIsBuiltWithoutLightmaps) {
  WriteBox();
  FILE* f = std::fopen(LightmapPath(5).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(CLightmapMgr::WriteLightmapHeader(f, 5));
  // Index 7 of a three-vertex mesh.
  std::vector<S3DASubMesh> subs;
  // Index 7 points past the three vertices, so the mesh cannot be matched to Body_0.
  subs.push_back(lightmap_test::MakeSubMesh(0, 3, {0, 1, 7}, 0.5f));
  ASSERT_TRUE(CLightmapMgr::WriteLightmapFile(f, lightmap_test::MakeNode("Body_0", std::move(subs)),
                                              {lightmap_test::MakePatch(4, 4, 0, {0}, 9)}));
  std::fclose(f);
  NewLog();
  CFile3DA* model = g_File3DAMgr.LoadFile("box.3da", 0, 5, 0, 0);
  ASSERT_NE(model, nullptr);
  // The load still succeeds and reports the misfit. The surface is then built without lightmaps.
  EXPECT_NE(NewLog().find("lightmap mesh of 'Body_0' in 'box.3da' does not fit"), std::string::npos);
  EXPECT_FALSE(model->Entities()[0]->bundles.at(0).surface->flags & r_CS_LIGHTMAPPED);
  g_File3DAMgr.ReleaseFile(model);
}

using Collision = ModelLoadTest;

TEST_F(Collision, SurfaceWordsComeFromTheMaterialsOfTheSlots) {
  Begin();
  // a.mat carries surface flag 5; b.mat carries flags 8 and 1, which combine to 9.
  Write("a.mat", "Shader() { SurfaceFlag(5) Stream(\"texcoord\", 0) Pass() { } }\r\n");
  Write("b.mat", "Shader() { SurfaceFlag(8) SurfaceFlag(1) Pass() { } }\r\n");
  // The lambda builds three material slots, but only slots 0 and 1 are used by sub-meshes. Slot 2
  // (unused.mat) is never loaded.
  const auto model = [](std::vector<uint16_t> meshMaterials) {
    Test3DAWriter w;
    w.AddMaterial("a.mat");
    w.AddMaterial("b.mat");
    w.AddMaterial("unused.mat");
    Test3DAWriter::Node n = MeshNode("Body_0");
    n.subMeshes.push_back(Mesh(0, 3));
    n.subMeshes.push_back(Mesh(1, 3));
    w.AddNode(n);
    Test3DAWriter::Blob blob;
    Test3DAWriter::OctreeNode node;
    // The octree node refers to slot 1 and to 0xFFFF, the no-material value.
    node.materials = {1, 0xFFFF};
    blob.nodes.push_back(node);
    blob.rootA = 0;
    Test3DAWriter::CollisionMesh mesh;
    mesh.materials = std::move(meshMaterials);
    blob.meshes.push_back(mesh);
    w.SetBlob(blob);
    return w;
  };
  Test3DAWriter good = model({0, 1, 2, 0xFFFF});
  WriteModel("good.3da", good);
  CFile3DA* m = g_File3DAMgr.LoadFile("good.3da", 0, -1, 0, 0);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Collision(), nullptr);
  const std::vector<uint8_t>& blob = m->Collision()->blob.bytes();
  const uint32_t words = good.layout().meshSurfaces[0];
  // Slot 0 gives a.mat's 5 and slot 1 gives b.mat's 8|1 = 9. Slot 2 gives 0 because no sub-mesh
  // loaded it, and 0xFFFF becomes 0xEEEE.
  EXPECT_EQ(U16At(blob, words), 5);
  EXPECT_EQ(U16At(blob, words + 2), 9);
  EXPECT_EQ(U16At(blob, words + 4), 0);       // no sub-mesh uses material 2
  EXPECT_EQ(U16At(blob, words + 6), 0xEEEE);  // no material
  // The octree triangle's word, 36 bytes into its record, goes through slot 1 as well and becomes
  // 9.
  EXPECT_EQ(U16At(blob, good.layout().octreeTriangles[0] + 36), 9);
  EXPECT_EQ(NewLog().find("Broken collision data"), std::string::npos);
  g_File3DAMgr.ReleaseFile(m);

  // Slot 3 does not exist in a three-slot model, so the remap fails.
  Test3DAWriter broken = model({3});
  WriteModel("broken.3da", broken);
  m = g_File3DAMgr.LoadFile("broken.3da", 0, -1, 0, 0);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Collision(), nullptr);  // kept
  // The broken entry is set to 0, the collision data is kept, and the log asks for a re-export.
  EXPECT_EQ(U16At(m->Collision()->blob.bytes(), broken.layout().meshMaterials[0]), 0);
  EXPECT_NE(NewLog().find("Mesh: broken.3da. Broken collision data. Please reexport.\n"), std::string::npos);
  g_File3DAMgr.ReleaseFile(m);
}

TEST_F(Collision, TreesLoadByKindAndAShortSectionFailsTheModel) {
  Begin();
  Test3DAWriter w = Box();
  Test3DAWriter::Trees trees;
  Test3DAWriter::TreeNode leaf;
  // A single leaf whose only index is 0xFFFF is enough to make a non-empty tree set.
  leaf.indices = {0xFFFF};
  trees.a = {leaf};
  w.SetTrees(trees);
  std::vector<uint8_t> bytes = w.Build();
  Test3DAWriter::WriteFile(bytes, Path("trees.3da"));
  CFile3DA* m = g_File3DAMgr.LoadFile("trees.3da", 0, -1, 0, 0);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Collision(), nullptr);
  // Tree data loads as kind 2, where the blob gave kind 1.
  EXPECT_EQ(m->Collision()->kind, 2u);
  EXPECT_FALSE(m->Collision()->trees.Empty());
  g_File3DAMgr.ReleaseFile(m);

  // Dropping the last four bytes cuts the trees section short. With no default model set, LoadFile
  // returns null.
  bytes.resize(bytes.size() - 4);
  Test3DAWriter::WriteFile(bytes, Path("short.3da"));
  NewLog();
  EXPECT_EQ(g_File3DAMgr.LoadFile("short.3da", 0, -1, 0, 0), nullptr);  // no default
  EXPECT_NE(NewLog().find("ERROR [CFile3DA::Initialize] Cannot open short.3da"), std::string::npos);
}

using Skins = ModelLoadTest;

TEST_F(Skins, ReplacesOfLoadedMaterialsHidesAndDefaultLast) {
  Begin();
  Test3DAWriter w = Box();
  WriteModel("models/tank.3da", w);
  // The skin file shares the model's base name. Skin "red" replaces PLAIN.mat (plain.mat in other
  // case) and unloaded.mat, and hides Gun_0. Skin "empty" has no body.
  Write("models/tank.skn",
        "Skin(\"red\")\r\n{\r\n  Replace(\"PLAIN.mat\", \"red.mat\")\r\n  Replace(\"unloaded.mat\", \"x.mat\")\r\n"
        "  Hide(\"Gun_0\")\r\n}\r\nSkin(\"empty\")\r\n");
  CFile3DA* m = g_File3DAMgr.LoadFile("models/tank.3da", 0, -1, 0, 0);
  ASSERT_NE(m, nullptr);
  const SMaterial* plain = m->MaterialSlots()[0];
  ASSERT_NE(plain, nullptr);
  const std::vector<S3DASkin>& skins = m->Skins();
  // Three skins: the two from the file, then Default appended last.
  ASSERT_EQ(skins.size(), 3u);
  EXPECT_EQ(skins[0].name, "red");
  // Only one replace survives, because unloaded.mat names no loaded material. PLAIN.mat matches by
  // plain.mat's name group.
  ASSERT_EQ(skins[0].replaces.size(), 1u);
  EXPECT_EQ(skins[0].replaces[0].nameGroupId, plain->name_group_id);
  EXPECT_EQ(skins[0].replaces[0].material, "red.mat");
  ASSERT_EQ(skins[0].hides.size(), 1u);
  EXPECT_EQ(skins[0].hides[0].node, "Gun_0");
  EXPECT_EQ(skins[0].hides[0].word, 3u);
  EXPECT_EQ(skins[1].name, "empty");
  EXPECT_TRUE(skins[1].replaces.empty());
  EXPECT_EQ(skins[2].name, "Default");
  // Default maps each filled slot back to its own material.
  ASSERT_EQ(skins[2].replaces.size(), 1u);
  EXPECT_EQ(skins[2].replaces[0].nameGroupId, plain->name_group_id);
  EXPECT_EQ(skins[2].replaces[0].material, plain->name);
  g_File3DAMgr.ReleaseFile(m);

  // No skin file and no filled slot: no skins at all.
  Test3DAWriter helper;
  helper.AddMaterial("plain.mat");
  helper.AddNode(MeshNode("Point", 3));
  WriteModel("point.3da", helper);
  m = g_File3DAMgr.LoadFile("point.3da", 0, -1, 0, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->Skins().empty());
  g_File3DAMgr.ReleaseFile(m);
}

}  // namespace
}  // namespace model_test
