// Drawing models: requests per level of detail, world matrices of a parent
// chain with a scale track at a time, bone node matrices, and the entity
// callback's world matrix and bone palette.
#include <gtest/gtest.h>

#include "engine/model/tests/file3da_fixture.h"
#include "engine/renderer/render_list.h"

namespace model_test {
namespace {

class Drawing : public ModelLoadTest {
 protected:
  // The requests queued so far as (entity, user), then the list emptied.
  std::vector<std::pair<CEntity*, void*>> TakeRequests() {
    std::vector<std::pair<CEntity*, void*>> taken;
    for (uint32_t i = 0; i < g_pD3DRenderer->m_uRequestCount; ++i)
      taken.emplace_back(g_pD3DRenderer->m_pRequests[i].entity, g_pD3DRenderer->m_pRequests[i].user);
    g_pD3DRenderer->m_uRequestCount = g_pD3DRenderer->m_uSortCount = 0;
    return taken;
  }
};

struct OtherEntity : CEntity {
  uint32_t Render(SDrawRequest*) override { return 0; }
};

TEST_F(Drawing, LevelOfDetailDrawsTheNamesEndingInItsDigit) {
  Begin();
  Test3DAWriter w;
  w.AddMaterial("plain.mat");
  for (const char* name : {"Body_0", "Body_1", "Gun_0", "Hull"}) {
    Test3DAWriter::Node n = MeshNode(name);
    n.subMeshes.push_back(Mesh(0, 3));
    w.AddNode(n);
  }
  WriteModel("tank.3da", w);
  CFile3DA* model = g_File3DAMgr.LoadFile("tank.3da", 0, -1, 0, 0);
  ASSERT_NE(model, nullptr);
  CEntity* body0 = model->Entities()[0].get();
  CEntity* body1 = model->Entities()[1].get();
  CEntity* gun0 = model->Entities()[2].get();
  int marker = 0;
  using Requests = std::vector<std::pair<CEntity*, void*>>;
  model->Render(0, nullptr, &marker, 0);  // the user value counts only with an override
  EXPECT_EQ(TakeRequests(), (Requests{{body0, model}, {gun0, model}}));
  // Nodes without tracks stand at identity.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(model->Entities()[3]->current.m[r][c], r == c ? 1.0f : 0.0f);
  model->Render(0, nullptr, nullptr, 1);
  EXPECT_EQ(TakeRequests(), (Requests{{body1, model}}));
  model->Render(0, nullptr, nullptr, 2);
  EXPECT_TRUE(TakeRequests().empty());
  OtherEntity other;
  model->Render(0, &other, &marker, 1);
  EXPECT_EQ(TakeRequests(), (Requests{{&other, &marker}}));
  g_File3DAMgr.ReleaseFile(model);
}

void ExpectMatrix(const Matrix4& m, const float (&rows)[4][3]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], rows[r][c], 1e-5f) << "row " << r << " column " << c;
}

TEST_F(Drawing, MatricesFollowTracksParentsScaleAndOffsets) {
  Begin();
  Write("skin.mat", "Shader() { Stream(\"weight\", 0) Stream(\"texcoord\", 0) Pass() { } }\r\n");
  using W = Test3DAWriter;
  W w;
  w.AddMaterial("skin.mat");
  const auto still3 = [&w](std::vector<float> v) { return w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, v)}); };
  const int identity = w.AddTrack(3, 4, {W::ValueKey(3, 4, 0, {0, 0, 0, 1})});
  // Root: at t = 5 half way to (2, 4, 6) and to 180 degrees about z.
  W::Node root = MeshNode("Root");
  root.position = w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {0, 0, 0}), W::ValueKey(3, 3, 10, {2, 4, 6})});
  root.rotation = w.AddTrack(3, 4, {W::ValueKey(3, 4, 0, {0, 0, 0, 1}), W::ValueKey(3, 4, 10, {0, 0, 1, 0})});
  W::Node child = MeshNode("Child", 3, 0);
  child.position = still3({0, 1, 0});
  child.rotation = identity;
  child.scale = still3({2, 2, 2});
  W::Node bone = MeshNode("Bone", 4, 0);
  bone.position = still3({0, 0, 0});
  bone.rotation = identity;
  bone.offsetMatrix[12] = -1;
  bone.offsetMatrix[13] = -2;
  bone.offsetMatrix[14] = -3;
  W::Node skin = MeshNode("Skin_0", 2);
  skin.subMeshes.push_back(Mesh(0, 3));
  for (const W::Node& n : {root, child, bone, skin}) w.AddNode(n);
  WriteModel("chain.3da", w);
  CFile3DA* model = g_File3DAMgr.LoadFile("chain.3da", 0, -1, 0, 0);
  ASSERT_NE(model, nullptr);

  model->Render(5, nullptr, nullptr, 0);
  const auto& e = model->Entities();
  // (0, 0, sin 45, cos 45) as the engine's rotation matrix: x goes to -y.
  ExpectMatrix(e[0]->current, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 2, 3}});
  // Scaled by 2, moved by (0, 1, 0) in the root's frame.
  ExpectMatrix(e[1]->current, {{0, -2, 0}, {2, 0, 0}, {0, 0, 2}, {2, 2, 3}});
  ExpectMatrix(e[2]->current, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {1, 2, 3}});
  // The bone: offset (translation (-1, -2, -3)) followed by its current matrix.
  ExpectMatrix(model->NodeMatrices()[2], {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 3, 0}});
  EXPECT_EQ(reinterpret_cast<uintptr_t>(model->NodeMatrices()) % 16, 0u);
  ExpectMatrix(model->NodeMatrices()[0], {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});

  // The skinned entity's callback: palette and identity world.
  SDrawRequest request = {e[3]->bundles[0].surface, nullptr, e[3]->bundles[0].material, e[3].get(), model};
  g_pRenderer->m_uMatrixDirty = 0;
  EXPECT_EQ(e[3]->Render(&request), 0u);
  EXPECT_EQ(g_pRenderer->m_pBonePalette, model->NodeMatrices());
  EXPECT_EQ(g_pRenderer->m_iBoneCount, 16);
  EXPECT_EQ(g_pRenderer->m_uMatrixDirty, 0x10010000u | 0x09F09F1Fu);
  ExpectMatrix(g_pRenderer->m_mWorld, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});
  // Any other entity: its current matrix.
  g_pRenderer->m_uMatrixDirty = 0;
  EXPECT_EQ(e[1]->Render(&request), 0u);
  EXPECT_EQ(g_pRenderer->m_uMatrixDirty, 0x09F09F1Fu);
  ExpectMatrix(g_pRenderer->m_mWorld, {{0, -2, 0}, {2, 0, 0}, {0, 0, 2}, {2, 2, 3}});
  g_pRenderer->m_pBonePalette = nullptr;
  g_File3DAMgr.ReleaseFile(model);
}

}  // namespace
}  // namespace model_test
