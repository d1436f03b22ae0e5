// Welding, explosion, face normals and adjacency of the generator's meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>

#include "plugins/raylet/lgen_mesh.h"
#include "plugins/raylet/lgen_sort.h"

namespace {

// Two copies of one triangle, exploded (6 vertices) with every array present;
// `tweak` changes corner 3, the copy of corner 0.
SLGenMesh TwoCopies(const std::function<void(SLGenMesh&)>& tweak) {
  SLGenMesh m;
  // Without a layout, Allocate sizes every attribute array for 6 vertices and 6 indices; the cases
  // rely on this when they set vectors2, blends or a texture set.
  m.Allocate(6, 6, nullptr);
  const Vector3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  for (uint32_t v = 0; v < 6; ++v) {
    // Vertices 3 to 5 repeat vertices 0 to 2, so the second triangle is an exact copy of the first
    // until `tweak` changes it.
    m.positions[v] = p[v % 3];
    m.normals[v] = {0, 1, 0};
    m.colours[v] = 0x11223344;
    // Every texture set gets the same coordinates: corners 0, 1 and 2 differ by u (0, 0.25, 0.5),
    // but each copy matches its original.
    for (auto& set : m.texCoords) set[v] = {0.25f * (v % 3), 0.5f};
    m.blends[v] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Identity indices keep the mesh exploded: each of the 6 corners has its own vertex.
    m.indices[v] = v;
  }
  // `tweak` runs after all arrays are filled, so whatever it writes wins.
  tweak(m);
  return m;
}

// Compares raw bytes, so unlike IsNear it tells apart any two values whose bits differ, including
// any rounding.
bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LGenMeshWeld, CornerCasesTable) {
  struct Case {
    const char* name;
    std::function<void(SLGenMesh&)> tweak;
    bool ignoreVectors, ignoreTexCoords;
    uint32_t expectedVertices;
  };
  // An expected count of 3 means corner 3 joined corner 0 and corners 4 and 5 joined 1 and 2; 4
  // means only corner 3 stayed apart. The two x cases put the position tolerance between 0.00005
  // and 0.0002. The last two cases show that a colour or a blend difference keeps corners apart
  // even when vectors and texture coordinates are ignored.
  const Case cases[] = {
      {"identical", [](SLGenMesh&) {}, false, false, 3},
      {"x 0.00005 apart", [](SLGenMesh& m) { m.positions[3].x = 0.00005f; }, false, false, 3},
      {"x 0.0002 apart", [](SLGenMesh& m) { m.positions[3].x = 0.0002f; }, false, false, 4},
      {"uv 0.5 apart", [](SLGenMesh& m) { m.texCoords[2][3].u = 0.5f; }, false, false, 4},
      {"uv 0.5 apart, uv ignored", [](SLGenMesh& m) { m.texCoords[2][3].u = 0.5f; }, false, true, 3},
      {"normal apart", [](SLGenMesh& m) { m.normals[3] = {1, 0, 0}; }, false, false, 4},
      {"normal apart, vectors ignored", [](SLGenMesh& m) { m.normals[3] = {1, 0, 0}; }, true, false, 3},
      {"second vector apart", [](SLGenMesh& m) { m.vectors2[3] = {0, 0, 1}; }, false, false, 4},
      {"colour key differs, all ignored", [](SLGenMesh& m) { m.colours[3] = 0x11223345; }, true, true, 4},
      {"blend value differs, all ignored", [](SLGenMesh& m) { m.blends[3].values[3] = 9; }, true, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unwelded copy, so each corner's welded position can be checked against where it started.
    SLGenMesh original = TwoCopies(c.tweak);
    SLGenMesh m = TwoCopies(c.tweak);
    ASSERT_TRUE(m.Weld(c.ignoreVectors, c.ignoreTexCoords));
    EXPECT_EQ(m.vertexCount, c.expectedVertices);
    // Welding renumbers vertices but never drops or adds indices.
    ASSERT_EQ(m.indices.size(), 6u);
    for (uint32_t k = 0; k < 6; ++k) {
      ASSERT_LT(m.indices[k], m.vertexCount);
      // The 1e-4 tolerance allows for a corner that now takes its partner's slightly different
      // position.
      EXPECT_TRUE(m.positions[m.indices[k]].IsNear(original.positions[k], 1e-4f));
    }
    // Corners 1/4 and 2/5 are never tweaked, so they merge in every case.
    EXPECT_EQ(m.indices[1], m.indices[4]);
    EXPECT_EQ(m.indices[2], m.indices[5]);
  }
}

TEST(LGenMeshWeld, WeldedPositionIsFirstSortedCornersBitForBit) {
  // Vertex 0 (x = 0) sorts before vertex 3 (x = 0.00005); the class keeps the
  // higher-numbered vertex 3 but with vertex 0's position.
  SLGenMesh m = TwoCopies([](SLGenMesh& mesh) { mesh.positions[3].x = 0.00005f; });
  ASSERT_TRUE(m.Weld(false, false));
  EXPECT_EQ(m.indices[0], m.indices[3]);
  // Bit-for-bit zero: the welded vertex takes vertex 0's position as it is, not a blend of the
  // two.
  EXPECT_TRUE(SameBits(m.positions[m.indices[0]], Vector3{0, 0, 0}));

  // Positions within tolerance are made identical even when the corners stay
  // apart for another attribute.
  SLGenMesh apart = TwoCopies([](SLGenMesh& mesh) {
    mesh.positions[3].x = 0.00005f;
    // The colour difference keeps the two corners as separate vertices.
    mesh.colours[3] = 7;
  });
  ASSERT_TRUE(apart.Weld(false, false));
  EXPECT_EQ(apart.vertexCount, 4u);
  EXPECT_NE(apart.indices[0], apart.indices[3]);
  // Their positions still become identical, so welding snaps positions within tolerance before it
  // decides which corners to join.
  EXPECT_TRUE(SameBits(apart.positions[apart.indices[0]], apart.positions[apart.indices[3]]));
}

TEST(LGenMeshWeld, PerPatchKeysSplitSharedEdge) {
  // A quad of two triangles sharing an edge, exploded; welding joins the shared
  // corners unless the two triangles carry different keys.
  for (uint32_t secondKey : {1u, 2u}) {
    SLGenMesh m;
    m.Allocate(4, 6, nullptr);
    // Assigning the vectors replaces the allocated arrays, giving 4 shared corners and two
    // triangles.
    m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    m.indices = {0, 1, 2, 0, 2, 3};
    // After Explode every corner owns a vertex: 6 vertices and indices 0 to 5.
    ASSERT_TRUE(m.Explode());
    ASSERT_EQ(m.vertexCount, 6u);
    // The colour acts as a per-triangle key: corners 0 to 2 belong to the first triangle and 3 to
    // 5 to the second.
    for (uint32_t k = 0; k < 6; ++k) m.colours[k] = k < 3 ? 1u : secondKey;
    ASSERT_TRUE(m.Weld(false, false));
    // Key 1 lets the two shared corners rejoin (6 - 2 = 4); key 2 keeps them apart, and no two
    // corners of one triangle share a position, so all 6 stay.
    EXPECT_EQ(m.vertexCount, secondKey == 1 ? 4u : 6u) << "key " << secondKey;
  }
}

TEST(LGenMeshWeld, ExplodeCopiesAttributesAndWeldRestores) {
  SLGenMesh m;
  m.Allocate(4, 6, nullptr);
  m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  m.texCoords[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.indices = {0, 1, 2, 0, 2, 3};
  SLGenMesh indexed;
  // An indexed reference to compare the exploded and rewelded mesh against.
  indexed.CopyFrom(m);

  ASSERT_TRUE(m.Explode());
  ASSERT_EQ(m.vertexCount, 6u);
  for (uint32_t k = 0; k < 6; ++k) {
    // Explode leaves identity indices; positions and texture coordinates are copied from the
    // corner each index pointed at.
    EXPECT_EQ(m.indices[k], k);
    EXPECT_TRUE(SameBits(m.positions[k], indexed.positions[indexed.indices[k]]));
    EXPECT_EQ(m.texCoords[0][k].u, indexed.texCoords[0][indexed.indices[k]].u);
  }
  ASSERT_TRUE(m.Weld(false, false));
  // The duplicated corners carry identical attributes, so welding restores the original 4
  // vertices.
  EXPECT_EQ(m.vertexCount, 4u);
  for (uint32_t k = 0; k < 6; ++k)
    EXPECT_TRUE(SameBits(m.positions[m.indices[k]], indexed.positions[indexed.indices[k]]));
}

TEST(LGenMeshWeld, AllocateFollowsLayoutAndInconsistentMeshIsRefused) {
  SLGenMesh layout;
  layout.Allocate(1, 3, nullptr);
  // The layout drops the normals and texture set 3.
  layout.normals.clear();
  layout.texCoords[3].clear();
  SLGenMesh m;
  // Allocate copies which arrays exist from the layout and sizes only those.
  m.Allocate(5, 9, &layout);
  EXPECT_EQ(m.positions.size(), 5u);
  EXPECT_TRUE(m.normals.empty());
  EXPECT_TRUE(m.texCoords[3].empty());
  EXPECT_EQ(m.indices.size(), 9u);

  // Index 5 equals the vertex count, so it points one past the last vertex.
  m.indices[4] = 5;  // past the last vertex
  EXPECT_FALSE(m.IsConsistent());
  EXPECT_FALSE(m.Explode());
  EXPECT_FALSE(m.Weld(false, false));
  // A refused Weld leaves the vertex count as it was.
  EXPECT_EQ(m.vertexCount, 5u);
  m.indices[4] = 0;
  // The indices are valid again; only the colour array is now too short for 5 vertices.
  m.colours.resize(3);  // array shorter than the vertex count
  EXPECT_FALSE(m.Weld(false, false));
}

TEST(LGenMeshWeld, ComparatorHostileKeysStayInBounds) {
  // Positions 0.00006 apart chain across the tolerance, so the comparison is
  // not transitive; keys mostly near-equal with a few far ones.
  std::mt19937 rng(7);
  // Steps of 0 to 40 give coordinates that are multiples of 0.00006, at most 0.0024.
  std::uniform_int_distribution<int> step(0, 40);
  SLGenMesh m;
  const uint32_t n = 3 * 2000;
  m.Allocate(n, n, nullptr);
  // Weld also has to work when the vectors2 and blends arrays are absent.
  m.vectors2.clear();
  m.blends.clear();
  for (uint32_t v = 0; v < n; ++v) {
    const float x = step(rng) * 0.00006f;
    // About one vertex in 41 jumps to z = 5, far from all the others.
    m.positions[v] = {x, step(rng) * 0.00006f, step(rng) == 0 ? 5.0f : 0.0f};
    m.normals[v] = {0, 1, step(rng) * 0.00006f};
    // About 2 in 41 vertices get colour 1, adding a second key that splits otherwise near-equal
    // corners.
    m.colours[v] = step(rng) < 2 ? 1 : 0;
    m.indices[v] = v;
  }
  SLGenMesh original;
  original.CopyFrom(m);
  ASSERT_TRUE(m.Weld(false, false));
  EXPECT_LT(m.vertexCount, n);
  ASSERT_TRUE(m.IsConsistent());
  for (uint32_t k = 0; k < n; ++k)
    ASSERT_TRUE(m.positions[m.indices[k]].IsNear(original.positions[k], 1.0001e-4f)) << k;
}

TEST(LGenMeshWeld, LargeGridWeldsBackPastSixteenBits) {
  // 180 x 180 quads: 64 800 triangles, 194 400 exploded corners.
  const uint32_t q = 180, side = q + 1;
  SLGenMesh m;
  // 181 x 181 = 32 761 shared vertices and 6 x 180 x 180 = 194 400 indices.
  m.Allocate(side * side, 6 * q * q, nullptr);
  m.vectors2.clear();
  m.blends.clear();
  for (uint32_t z = 0; z < side; ++z)
    for (uint32_t x = 0; x < side; ++x) m.positions[z * side + x] = {float(x), 0, float(z)};
  size_t k = 0;
  for (uint32_t z = 0; z < q; ++z)
    for (uint32_t x = 0; x < q; ++x) {
      // a is the quad's corner, b the next in x, d the next in z and c the diagonal.
      const uint32_t a = z * side + x, b = a + 1, c = a + side + 1, d = a + side;
      // Wound as (a, c, b) and (a, d, c); the second gives B - A = (0, 0, 1), C - A = (1, 0, 1)
      // and a cross product of (0, 1, 0).
      for (uint32_t i : {a, c, b, a, d, c}) m.indices[k++] = i;
    }
  ASSERT_TRUE(m.Explode());
  ASSERT_EQ(m.vertexCount, 6 * q * q);
  ASSERT_TRUE(m.Weld(false, false));
  // The exploded corners collapse back to the 32 761 grid points.
  EXPECT_EQ(m.vertexCount, side * side);
  const Vector3 n = m.FaceNormal(m.TriangleCount() - 1);
  EXPECT_TRUE(n.IsNear(Vector3{0, 1, 0}, 1e-6f));

  // The last triangle shares edges with its quad's other half and the quad
  // before it.
  SLGenAdjacency adj;
  adj.Build(m.indices.data(), m.indices.size());
  std::vector<uint32_t> list;
  adj.Neighbours(&list, m.TriangleCount() - 1);
  ASSERT_GE(list.size(), 2u);
  // The first two entries are the edge neighbours: 64 798 is the quad's other half, and 64 796 is
  // the previous quad's (a, c, b) half, whose edge c-b is this triangle's d-a.
  EXPECT_EQ(std::set<uint32_t>(list.begin(), list.begin() + 2), (std::set<uint32_t>{64796, 64798}));
}

TEST(LGenAdjacency, TriangleNumbersPastSixteenBits) {
  // A strip of 70 000 triangles: triangle t is (t, t + 1, t + 2).
  std::vector<uint32_t> strip;
  // The largest index is 70 001, so vertex and triangle numbers both need more than 16 bits.
  for (uint32_t t = 0; t < 70000; ++t) strip.insert(strip.end(), {t, t + 1, t + 2});
  SLGenAdjacency adj;
  adj.Build(strip.data(), strip.size());
  std::vector<uint32_t> list;
  adj.Neighbours(&list, 69000);
  ASSERT_GE(list.size(), 2u);
  // Triangles 68 999 and 69 001 share an edge; they come first.
  EXPECT_EQ(std::set<uint32_t>(list.begin(), list.begin() + 2), (std::set<uint32_t>{68999, 69001}));
  // After them come 68 998 and 69 002, which share only a vertex.
  EXPECT_EQ(std::set<uint32_t>(list.begin(), list.end()),
            (std::set<uint32_t>{68998, 68999, 69001, 69002}));
}

TEST(LGenMeshFaceNormal, OrientationAndDegenerate) {
  SLGenMesh m;
  m.Allocate(6, 6, nullptr);
  // Triangle 0 gives (0, 0, 2) x (3, 0, 0) = (0, 6, 0), normalised to +y; triangle 1's corners lie
  // on one line, so its cross product is zero.
  m.positions = {{0, 0, 0}, {0, 0, 2}, {3, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  for (uint32_t k = 0; k < 6; ++k) m.indices[k] = k;
  EXPECT_TRUE(m.FaceNormal(0).IsNear(Vector3{0, 1, 0}, 1e-6f));  // (B-A) x (C-A)
  const Vector3 d = m.FaceNormal(1);
  EXPECT_FALSE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
  // With 6 indices there are only triangles 0 and 1.
  EXPECT_FALSE(std::isfinite(m.FaceNormal(2).x));  // no such triangle
  // CornerPosition(t, c) points at positions[indices[3t + c]]: triangle 1, corner 2 is index 5.
  EXPECT_EQ(m.CornerPosition(1, 2), &m.positions[5]);
  EXPECT_EQ(m.CornerNormal(0, 1), &m.normals[1]);
  // A triangle or corner out of range gives null.
  EXPECT_EQ(m.CornerPosition(2, 0), nullptr);
  EXPECT_EQ(m.CornerPosition(0, 3), nullptr);
}

TEST(LGenAdjacency, QuadAndFan) {
  SLGenAdjacency quad;
  const uint32_t quadIndices[] = {0, 1, 2, 0, 2, 3};
  quad.Build(quadIndices, 6);
  for (uint32_t t : {0u, 1u}) {
    std::vector<uint32_t> list;
    quad.Neighbours(&list, t);
    // In a quad of two triangles each triangle's only neighbour is the other one.
    EXPECT_EQ(list, std::vector<uint32_t>{1 - t});
  }

  // Six triangles around vertex 0, rim 1..6: t's edge neighbours are t - 1 and
  // t + 1 (mod 6); the other three share only vertex 0.
  std::vector<uint32_t> fan;
  // Triangle t is (0, 1 + t, 1 + (t + 1) % 6); the last wraps round to rim vertex 1.
  for (uint32_t t = 0; t < 6; ++t) fan.insert(fan.end(), {0, 1 + t, 1 + (t + 1) % 6});
  SLGenAdjacency adj;
  adj.Build(fan.data(), fan.size());
  for (uint32_t t = 0; t < 6; ++t) {
    SCOPED_TRACE(t);
    std::vector<uint32_t> list;
    adj.Neighbours(&list, t);
    // All five other triangles share vertex 0, so all are listed, each once and never t itself.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(std::set<uint32_t>(list.begin(), list.begin() + 2),
              (std::set<uint32_t>{(t + 5) % 6, (t + 1) % 6}));
    std::set<uint32_t> all(list.begin(), list.end());
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(all.count(t), 0u);
  }

  // Three triangles on one edge: both others are listed for it, and a
  // duplicate edge (same triangle twice) is listed once per record.
  const uint32_t fin[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
  SLGenAdjacency fins;
  fins.Build(fin, 9);
  // The list starts non-empty: Neighbours appends and keeps the 42.
  std::vector<uint32_t> list{42};
  fins.Neighbours(&list, 0);
  EXPECT_EQ(list, (std::vector<uint32_t>{42, 1, 2}));
  list.clear();
  // With 9 indices only triangles 0 to 2 exist; the list stays empty.
  fins.Neighbours(&list, 3);  // no such triangle
  EXPECT_TRUE(list.empty());
}

TEST(LGenSort, StableAndMatchesStdOnConsistentKeys) {
  std::mt19937 rng(3);
  std::vector<std::pair<int, int>> items;
  // Keys 0 to 49 over 1000 items give many ties; the second member records the original order, so
  // equality with std::stable_sort proves that MergeSort is stable.
  for (int i = 0; i < 1000; ++i) items.push_back({int(rng() % 50), i});
  auto expected = items;
  auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(expected.begin(), expected.end(), byKey);
  lgen::MergeSort(items, byKey);
  EXPECT_EQ(items, expected);
}

}  // namespace
