/*
 * Splits a sub-mesh into lightmap patches. A patch is a set of connected faces whose normals lie
 * within the smoothing angle of a seed face's normal, flattened onto the seed's plane with S/T
 * axes, a box, a texel grid and per-corner UVs. BuildPatchFaces seeds a patch at each free, usable
 * face in index order. GrowPatch grows it through the shared `assigned` table, and
 * BuildNodePatches then has PlaceSamples fill the new grids.
 */
#include <algorithm>
#include <cmath>

#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lgen_vec.h"
#include "shared/log/log.h"

using namespace lgen;

namespace {

// Helper axis for the patch axes: y unless the normal is nearly along y.
Vector3 HelperAxis(const Vector3& n) {
  if (std::fabs(n.y) < 0.998f) return {0, 1, 0};
  Vector3 candidate{0, 1, 0};
  float value = std::fabs(n.y);
  // For a unit normal, the returned axis is one along which n is small: with n.y near 1 it is the
  // smaller of x and z, and with n.y near -1 it is z. This keeps Cross with n well away from zero.
  if (std::fabs(n.x) <= n.y) {
    candidate = {1, 0, 0};
    value = std::fabs(n.x);
  }
  return value > std::fabs(n.z) ? Vector3{0, 0, 1} : candidate;
}

// Grows one patch from `seed` depth first, visiting neighbours in order.
// assigned[f] is the patch number of face f, 0 when free.
void GrowPatch(uint32_t seed, uint32_t number, float minDot, const Vector3& n,
               const std::vector<Vector3>& faceNormals, const std::vector<bool>& usable,
               const SLGenAdjacency& adjacency, std::vector<uint32_t>* assigned,
               std::vector<std::pair<uint32_t, uint16_t>>* members) {
  // The neighbour lists of the open faces sit end to end in `lists`; a frame
  // owns [begin, end) and is popped last in, first out.
  struct Frame {
    size_t begin, end, next;
  };
  std::vector<Frame> stack;
  std::vector<uint32_t> lists, found;
  auto enter = [&](uint32_t face) {
    (*assigned)[face] = number;
    members->push_back({face, 0});
    found.clear();
    adjacency.Neighbours(&found, face);
    const size_t begin = lists.size();
    lists.insert(lists.end(), found.begin(), found.end());
    stack.push_back({begin, lists.size(), begin});
  };
  enter(seed);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.end) {
      // This frame's list is the last block of `lists`, because frames above it were popped first,
      // so truncating to its begin frees exactly that list.
      lists.resize(top.begin);
      stack.pop_back();
      continue;
    }
    const uint32_t face = lists[top.next++];
    if (!usable[face]) continue;
    const uint32_t owner = (*assigned)[face];
    // Faces are compared with the seed's normal, not their neighbour's, so a patch cannot drift
    // round a curve. A free but too-steep face, or one owned by an earlier patch, becomes a border
    // face (flag 1) once per edge that reaches it.
    if (owner == 0 && Dot(faceNormals[face], n) >= minDot)
      enter(face);  // invalidates `top`
    else if (owner != number)
      members->push_back({face, 1});
  }
}

}  // namespace

void CLGen::BuildPatchFaces(const SLGenMesh& subMesh, int subMeshIndex,
                            std::vector<SLGenPatch>* patches) const {
  SLGenMesh mesh;
  mesh.positions = subMesh.positions;
  mesh.normals = subMesh.normals;
  mesh.vertexCount = subMesh.vertexCount;
  mesh.indices = subMesh.indices;
  // Only geometry is copied, so texture sets play no part in the weld. With no positions, or a
  // failed Explode or Weld, the sub-mesh yields no patches.
  if (mesh.positions.empty() || !mesh.Explode() || !mesh.Weld(false, true)) return;
  // Missing normals become zeros, and PlaceRow then falls back to the face normal for these
  // samples.
  if (mesh.normals.empty()) mesh.normals.assign(mesh.vertexCount, Vector3{0, 0, 0});
  for (const Vector3& n : mesh.normals)
    if (!Finite(n)) Log_Printf("invalid normal vector!\n");

  const uint32_t faceCount = mesh.TriangleCount();
  std::vector<Vector3> faceNormals(faceCount);
  std::vector<bool> usable(faceCount);
  for (uint32_t t = 0; t < faceCount; ++t) {
    faceNormals[t] = mesh.FaceNormal(t);
    usable[t] = Finite(faceNormals[t]);
  }
  SLGenAdjacency adjacency;
  adjacency.Build(mesh.indices.data(), mesh.indices.size());

  // A smoothing angle of 0.5236 radians (30 degrees) gives a minDot of 0.866.
  const float minDot = std::cos(smoothingAngle_);
  std::vector<uint32_t> assigned(faceCount, 0);
  std::vector<std::pair<uint32_t, uint16_t>> members;
  uint32_t number = 0;
  for (uint32_t seed = 0; seed < faceCount; ++seed) {
    if (assigned[seed] != 0 || !usable[seed]) continue;
    const Vector3 n = faceNormals[seed];
    members.clear();
    // Numbers start at 1 because 0 marks a free face in `assigned`.
    GrowPatch(seed, ++number, minDot, n, faceNormals, usable, adjacency, &assigned, &members);

    SLGenPatch patch;
    patch.subMesh = subMeshIndex;
    patch.number = number;
    patch.normal = n;
    patch.axisS = Normalized(Cross(HelperAxis(n), n));
    patch.axisT = Cross(patch.axisS, n);
    // The seed's first corner is the plane's origin. Every member corner, border faces included,
    // is dropped onto that plane along n.
    const Vector3 origin = *mesh.CornerPosition(seed, 0);
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    patch.faces.reserve(members.size());
    for (const auto& member : members) {
      SLGenFace face;
      face.index = member.first;
      face.border = member.second;
      face.normal = faceNormals[member.first];
      for (int c = 0; c < 3; ++c) {
        face.corners[c] = *mesh.CornerPosition(member.first, c);
        face.normals[c] = *mesh.CornerNormal(member.first, c);
        const Vector3 rel = Sub(face.corners[c], origin);
        face.projected[c] = Sub(face.corners[c], Scale(n, Dot(rel, n)));
        const float st[2] = {Dot(Sub(face.projected[c], origin), patch.axisS),
                             Dot(Sub(face.projected[c], origin), patch.axisT)};
        for (int a = 0; a < 2; ++a) {
          lo[a] = std::min(lo[a], st[a]);
          hi[a] = std::max(hi[a], st[a]);
        }
      }
      patch.faces.push_back(face);
    }
    // There is one unit of margin on each side: corners spanning -4 to 4 along S give a sizeS of
    // 10.
    patch.sizeS = hi[0] - lo[0] + 2.0f;
    patch.sizeT = hi[1] - lo[1] + 2.0f;
    patch.centre = Add(origin, Add(Scale(patch.axisS, (lo[0] + hi[0]) * 0.5f),
                                   Scale(patch.axisT, (lo[1] + hi[1]) * 0.5f)));
    patch.width = TexelCount(patch.sizeS, texelDensity_);
    patch.height = TexelCount(patch.sizeT, texelDensity_);
    for (SLGenFace& face : patch.faces)
      for (int c = 0; c < 3; ++c) {
        const Vector3 rel = Sub(face.projected[c], patch.centre);
        // In that example, s = -4 maps to 0.1 and s = 4 maps to 0.9, leaving the margin outside
        // the corners.
        face.uv[c][0] = Dot(rel, patch.axisS) / patch.sizeS + 0.5f;
        face.uv[c][1] = Dot(rel, patch.axisT) / patch.sizeT + 0.5f;
      }
    patches->push_back(std::move(patch));
  }
}

void CLGen::BuildNodePatches(const SLGenMesh& subMesh, int subMeshIndex,
                             std::vector<SLGenPatch>* patches) const {
  const size_t first = patches->size();
  BuildPatchFaces(subMesh, subMeshIndex, patches);
  // Only patches appended by this call are placed, so earlier patches keep their samples.
  for (size_t p = first; p < patches->size(); ++p) PlaceSamples(&(*patches)[p]);
}
