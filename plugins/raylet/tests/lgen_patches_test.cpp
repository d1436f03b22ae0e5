// Cutting sub-meshes into patches and placing their samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "plugins/raylet/lgen.h"

namespace {

SLGenMesh MeshOf(std::vector<Vector3> positions, std::vector<Vector3> normals,
                 std::vector<uint32_t> indices) {
  // Only positions, normals and indices are filled; vertexCount is taken from the positions and
  // every other array stays as a default mesh has it.
  SLGenMesh m;
  m.positions = std::move(positions);
  m.normals = std::move(normals);
  m.vertexCount = static_cast<uint32_t>(m.positions.size());
  m.indices = std::move(indices);
  return m;
}

// 98 x 48 units in y = 0, x 0..98, z 0..48, normal +y, wound so (B-A)x(C-A) is +y.
SLGenMesh Quad() {
  // (0, 0, 48) x (98, 0, 48) = (0, 4704, 0), so both triangles face +y.
  return MeshOf({{0, 0, 0}, {0, 0, 48}, {98, 0, 48}, {98, 0, 0}},
                std::vector<Vector3>(4, Vector3{0, 1, 0}), {0, 1, 2, 0, 2, 3});
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(LGenPatches, QuadGivesOnePatchWithAxesSizesAndSamples) {
  CLGen gen;
  std::vector<SLGenPatch> patches;
  // The second argument is the sub-mesh number the patches record.
  gen.BuildNodePatches(Quad(), 0, &patches);
  ASSERT_EQ(patches.size(), 1u);
  const SLGenPatch& p = patches[0];
  // S runs along +z and T along -x in this setup.
  EXPECT_TRUE(p.axisS.IsNear(Vector3{0, 0, 1}, 1e-6f));
  EXPECT_TRUE(p.axisT.IsNear(Vector3{-1, 0, 0}, 1e-6f));
  // The sizes, 50 and 100, exceed the 48 and 98 extents of the quad.
  EXPECT_FLOAT_EQ(p.sizeS, 50.0f);
  EXPECT_FLOAT_EQ(p.sizeT, 100.0f);
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 4);
  ASSERT_EQ(p.faces.size(), 2u);
  EXPECT_EQ(p.faces[0].border, 0);
  EXPECT_EQ(p.faces[1].border, 0);
  ASSERT_EQ(p.samples.size(), 16u);
  // Each texel is 100 / 4 = 25 along T and 50 / 4 = 12.5 along S; the first centres are 98 + 1 -
  // 12.5 = 86.5 and -1 + 6.25 = 5.25. Row i steps along -x and column k along +z, and sample i * 4
  // + k is row i, column k.
  const float rowX[4] = {86.5f, 61.5f, 36.5f, 11.5f};
  const float colZ[4] = {5.25f, 17.75f, 30.25f, 42.75f};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) {
      const SLGenSample& s = p.samples[i * 4 + k];
      EXPECT_EQ(s.used, 1);
      EXPECT_TRUE(s.position.IsNear(Vector3{rowX[i], 0, colZ[k]}, 1e-3f)) << i << "," << k;
      EXPECT_TRUE(s.normal.IsNear(Vector3{0, 1, 0}, 1e-6f));
    }
  for (const SLGenFace& f : p.faces)
    for (auto& uv : f.uv) {
      // The span reaches past the faces, so no face coordinate touches 0 or 1.
      EXPECT_GT(uv[0], 0.0f);
      EXPECT_LT(uv[0], 1.0f);
      EXPECT_GT(uv[1], 0.0f);
      EXPECT_LT(uv[1], 1.0f);
    }
}

TEST(LGenPatches, CubeGivesSixPatchesWithBordersAndCoordinatesInside) {
  // Unit cube, 8 shared corners; outward faces.
  std::vector<Vector3> pos = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<Vector3> normals(8);
  // Normals point outward from the cube's centre and are left unnormalised.
  for (int v = 0; v < 8; ++v) normals[v] = Vector3{pos[v].x - 0.5f, pos[v].y - 0.5f, pos[v].z - 0.5f};
  // Two triangles per side: z = 0, z = 1, y = 0, y = 1, x = 0, x = 1.
  std::vector<uint32_t> idx = {0, 2, 1, 0, 3, 2,  4, 5, 6, 4, 6, 7,  0, 1, 5, 0, 5, 4,
                               3, 7, 6, 3, 6, 2,  0, 4, 7, 0, 7, 3,  1, 2, 6, 1, 6, 5};
  CLGen gen;
  std::vector<SLGenPatch> patches;
  // Sub-mesh 3 must be copied into every patch.
  gen.BuildNodePatches(MeshOf(pos, normals, idx), 3, &patches);
  ASSERT_EQ(patches.size(), 6u);
  for (const SLGenPatch& p : patches) {
    EXPECT_EQ(p.subMesh, 3);
    int own = 0, border = 0;
    for (const SLGenFace& f : p.faces) {
      (f.border ? border : own)++;
      for (auto& uv : f.uv)
        if (!f.border) {
          EXPECT_GE(uv[0], 0.0f);
          EXPECT_LE(uv[0], 1.0f);
          EXPECT_GE(uv[1], 0.0f);
          EXPECT_LE(uv[1], 1.0f);
        }
    }
    EXPECT_EQ(own, 2);
    // Each side also takes border faces from the sides next to it.
    EXPECT_GT(border, 0);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 2);
    // Texel centres lie 0.75 from the centre of a 3 x 3 span: off the unit face.
    for (const SLGenSample& s : p.samples) EXPECT_EQ(s.used, 0);
  }
}

TEST(LGenPatches, DegenerateFaceAndBadNormalsLeaveNoNaN) {
  // The quad plus a zero-area triangle on its corner; one vertex normal is NaN.
  SLGenMesh m = Quad();
  // Vertex 4 lies on vertex 3, so triangle (3, 4, 3) has no area.
  m.positions.push_back({98, 0, 0});
  m.normals.push_back({NAN, 0, 0});
  m.vertexCount = 5;
  m.indices.insert(m.indices.end(), {3, 4, 3});
  // A zero normal together with vertex 4's NaN normal.
  m.normals[1] = {0, 0, 0};  // cannot be normalised
  CLGen gen;
  std::vector<SLGenPatch> patches;
  gen.BuildNodePatches(m, 0, &patches);
  ASSERT_EQ(patches.size(), 1u);
  // The zero-area triangle is left out; only the quad's two faces remain.
  EXPECT_EQ(patches[0].faces.size(), 2u);
  for (const SLGenSample& s : patches[0].samples) {
    EXPECT_EQ(s.used, 1);
    // The samples stay finite even next to the zero and NaN vertex normals.
    EXPECT_TRUE(Finite(s.position) && Finite(s.normal));
  }
}

TEST(LGenPatches, SmoothingAngleSplitsAFold) {
  // Two triangles folded 60 degrees along the z axis.
  const float c = std::cos(60 * 3.14159265f / 180), s = std::sin(60 * 3.14159265f / 180);
  // The first triangle lies in y = 0; the second rises 60 degrees about the z axis. No normals are
  // given, so they come from the faces.
  SLGenMesh m = MeshOf({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {-10 * c, 10 * s, 0}}, {}, {0, 1, 2, 0, 3, 1});
  // 45 and 70 degrees lie on either side of the 60 degree fold.
  for (float angleDeg : {45.0f, 70.0f}) {
    CLGen gen;
    gen.SetSmoothingAngle(angleDeg * 3.14159265f / 180);
    std::vector<SLGenPatch> patches;
    gen.BuildNodePatches(m, 0, &patches);
    // A smoothing angle below the fold splits the faces into one patch each.
    ASSERT_EQ(patches.size(), angleDeg < 60 ? 2u : 1u) << angleDeg;
    if (angleDeg < 60) {
      ASSERT_EQ(patches[0].faces.size(), 2u);
      // Each patch lists the other triangle as its second face, marked as a border face.
      EXPECT_EQ(patches[0].faces[1].border, 1);
      EXPECT_EQ(patches[1].faces[1].border, 1);  // the first patch's face
    }
  }
}

// Six triangles fanned out from one edge overlap near it; a sample takes the
// first of them, in face order, that holds it. Their third corners' normals
// differ, so a sample's normal tells which face it took.
TEST(LGenPatches, OverlappingFacesGiveSamplesToTheFirst) {
  std::vector<Vector3> positions{{0, 0, 0}, {0, 0, 100}}, normals{{0, 1, 0}, {0, 1, 0}};
  std::vector<uint32_t> indices;
  for (int k = 0; k < 6; ++k) {
    // Third corners run from (60, 20) to (100, 80), so the six triangles overlap near the shared
    // edge x = 0.
    positions.push_back({60.0f + 8 * k, 0, 20.0f + 12 * k});
    // x tilts of -0.5 to 0.5 give every third corner a different normal.
    Vector3 n{0.2f * (k - 2.5f), 1, 0};
    n.Normalize();
    normals.push_back(n);
    indices.insert(indices.end(), {0, 1, 2u + k});
  }
  const SLGenMesh m = MeshOf(positions, normals, indices);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed);
    SLGenMesh ordered = m;
    if (reversed)
      for (int k = 0; k < 6; ++k) ordered.indices[3 * k + 2] = 7 - k;
    CLGen gen;
    gen.SetTexelDensity(20);
    std::vector<SLGenPatch> patches;
    gen.BuildNodePatches(ordered, 0, &patches);
    ASSERT_EQ(patches.size(), 1u);
    int checked = 0, overlapped = 0;
    for (const SLGenSample& s : patches[0].samples) {
      if (!s.used) continue;
      // Barycentric coordinates in x/z on each face, in face order.
      int first = -1, holding = 0;
      bool clear = true;
      double b[3] = {};
      for (int f = 0; f < 6 && clear; ++f) {
        const Vector3& c = positions[ordered.indices[3 * f + 2]];
        // With corners (0, 0) and (0, 100), the determinant in x/z is 0 x c.z - 100 x c.x, taken
        // here as its magnitude 100 x c.x; b2 needs only x, since the first two corners both have
        // x = 0.
        const double det = 100.0 * c.x;  // corners (0, 0), (0, 100), c in x/z
        const double b2 = s.position.x / double(c.x);
        const double b1 = (s.position.z * double(c.x) - s.position.x * double(c.z)) / det;
        const double b0 = 1 - b1 - b2, low = std::min({b0, b1, b2});
        if (std::fabs(low) < 1e-3) clear = false;  // too near an edge to tell
        // Keeps the first face in order that holds the sample strictly inside.
        if (low > 0 && first < 0) {
          first = f;
          b[0] = b0, b[1] = b1, b[2] = b2;
        }
        holding += low > 0;
      }
      if (!clear || first < 0) continue;
      const Vector3& n2 = normals[ordered.indices[3 * first + 2]];
      // The first two corners have normal (0, 1, 0), so the interpolation is b0 and b1 times +y
      // plus b2 times the third corner's normal.
      Vector3 want{float(b[2] * n2.x), float(b[0] + b[1] + b[2] * n2.y), float(b[2] * n2.z)};
      want.Normalize();
      EXPECT_TRUE(s.normal.IsNear(want, 1e-4f)) << s.position.x << ", " << s.position.z;
      ++checked;
      // Counts the samples held by more than one face, where the face order decides the result.
      overlapped += holding > 1;
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(overlapped, 20);
  }
}

TEST(LGenPatches, LargeSmoothGridIsOnePatchWithoutDeepRecursion) {
  const uint32_t q = 180, side = q + 1;
  SLGenMesh m;
  for (uint32_t z = 0; z < side; ++z)
    for (uint32_t x = 0; x < side; ++x) {
      m.positions.push_back({float(x), 0, float(z)});
      m.normals.push_back({0, 1, 0});
    }
  m.vertexCount = side * side;
  for (uint32_t z = 0; z < q; ++z)
    for (uint32_t x = 0; x < q; ++x) {
      const uint32_t a = z * side + x, b = a + 1, c = a + side + 1, d = a + side;
      // The same winding as the quad, so every face faces +y and one patch holds them all.
      m.indices.insert(m.indices.end(), {a, d, c, a, c, b});
    }
  CLGen gen;
  std::vector<SLGenPatch> patches;
  gen.BuildNodePatches(m, 0, &patches);
  ASSERT_EQ(patches.size(), 1u);
  // 2 x 180 x 180 = 64 800 faces.
  EXPECT_EQ(patches[0].faces.size(), 2u * q * q);
  EXPECT_EQ(patches[0].width, 6);
  for (const SLGenSample& s : patches[0].samples) EXPECT_EQ(s.used, 1);
}

}  // namespace
