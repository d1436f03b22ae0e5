#include <algorithm>
#include <cmath>

#include "plugins/raylet/lgen.h"
#include "plugins/raylet/lgen_vec.h"
#include "shared/log/log.h"

using namespace lgen;

namespace {

Vector3 Normalized(Vector3 v) {
  NormalizeSafe(&v);
  return v;
}

// Helper axis for the patch axes: y unless the normal is nearly along y.
Vector3 HelperAxis(const Vector3& n) {
  if (std::fabs(n.y) < 0.998f) return {0, 1, 0};
  Vector3 candidate{0, 1, 0};
  float value = std::fabs(n.y);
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
  struct Frame {
    std::vector<uint32_t> neighbours;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  auto enter = [&](uint32_t face) {
    (*assigned)[face] = number;
    members->push_back({face, 0});
    stack.emplace_back();
    adjacency.Neighbours(&stack.back().neighbours, face);
  };
  enter(seed);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.neighbours.size()) {
      stack.pop_back();
      continue;
    }
    const uint32_t face = top.neighbours[top.next++];
    if (!usable[face]) continue;
    const uint32_t owner = (*assigned)[face];
    if (owner == 0 && Dot(faceNormals[face], n) >= minDot)
      enter(face);  // invalidates `top`
    else if (owner != number)
      members->push_back({face, 1});
  }
}

// Position and normal of the first face whose projected triangle holds `point`.
bool PlaceSample(const SLGenPatch& patch, const Vector3& point, SLGenSample* sample) {
  const float px = Dot(point, patch.axisS), py = Dot(point, patch.axisT);
  for (const SLGenFace& f : patch.faces) {
    float xs[3], ys[3];
    for (int c = 0; c < 3; ++c) {
      xs[c] = Dot(f.projected[c], patch.axisS);
      ys[c] = Dot(f.projected[c], patch.axisT);
    }
    bool inBox = true;
    for (int axis = 0; axis < 3; ++axis) {
      auto get = [axis](const Vector3& v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
      const float lo = std::min({get(f.projected[0]), get(f.projected[1]), get(f.projected[2])});
      const float hi = std::max({get(f.projected[0]), get(f.projected[1]), get(f.projected[2])});
      if (get(point) < lo - 0.001f || get(point) > hi + 0.001f) inBox = false;
    }
    if (!inBox) continue;
    const float det = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0]);
    if (!(std::fabs(det) > 0.0f)) continue;
    const float b1 = ((px - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (py - ys[0])) / det;
    const float b2 = ((xs[1] - xs[0]) * (py - ys[0]) - (px - xs[0]) * (ys[1] - ys[0])) / det;
    const float b0 = 1.0f - b1 - b2;
    if (!(b0 >= 0.0f && b1 >= 0.0f && b2 >= 0.0f)) continue;
    sample->used = 1;
    sample->position = Add(Add(Scale(f.corners[0], b0), Scale(f.corners[1], b1)), Scale(f.corners[2], b2));
    const Vector3 normal = Add(Add(Scale(f.normals[0], b0), Scale(f.normals[1], b1)), Scale(f.normals[2], b2));
    // A normal that cannot be normalised falls back to the face's own.
    const Vector3 unit = Normalized(normal);
    sample->normal = Finite(unit) && Dot(unit, unit) > 0.5f ? unit : f.normal;
    return true;
  }
  return false;
}

}  // namespace

void CLGen::BuildNodePatches(const SLGenMesh& subMesh, int subMeshIndex,
                             std::vector<SLGenPatch>* patches) const {
  SLGenMesh mesh;
  mesh.positions = subMesh.positions;
  mesh.normals = subMesh.normals;
  mesh.vertexCount = subMesh.vertexCount;
  mesh.indices = subMesh.indices;
  if (mesh.positions.empty() || !mesh.Explode() || !mesh.Weld(false, true)) return;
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

  const float minDot = std::cos(smoothingAngle_);
  std::vector<uint32_t> assigned(faceCount, 0);
  std::vector<std::pair<uint32_t, uint16_t>> members;
  uint32_t number = 0;
  for (uint32_t seed = 0; seed < faceCount; ++seed) {
    if (assigned[seed] != 0 || !usable[seed]) continue;
    const Vector3 n = faceNormals[seed];
    members.clear();
    GrowPatch(seed, ++number, minDot, n, faceNormals, usable, adjacency, &assigned, &members);

    SLGenPatch patch;
    patch.subMesh = subMeshIndex;
    patch.number = number;
    patch.normal = n;
    patch.axisS = Normalized(Cross(HelperAxis(n), n));
    patch.axisT = Cross(patch.axisS, n);
    const Vector3 origin = *mesh.CornerPosition(seed, 0);
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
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
    patch.sizeS = hi[0] - lo[0] + 2.0f;
    patch.sizeT = hi[1] - lo[1] + 2.0f;
    patch.centre = Add(origin, Add(Scale(patch.axisS, (lo[0] + hi[0]) * 0.5f),
                                   Scale(patch.axisT, (lo[1] + hi[1]) * 0.5f)));
    patch.width = TexelCount(patch.sizeS, texelDensity_);
    patch.height = TexelCount(patch.sizeT, texelDensity_);
    for (SLGenFace& face : patch.faces)
      for (int c = 0; c < 3; ++c) {
        const Vector3 rel = Sub(face.projected[c], patch.centre);
        face.uv[c][0] = Dot(rel, patch.axisS) / patch.sizeS + 0.5f;
        face.uv[c][1] = Dot(rel, patch.axisT) / patch.sizeT + 0.5f;
      }
    patch.samples.resize(static_cast<size_t>(patch.width) * patch.height);
    for (int i = 0; i < patch.height; ++i)
      for (int k = 0; k < patch.width; ++k) {
        const float ft = float(2 * i + 1 - patch.height) / patch.height * patch.sizeT * 0.5f;
        const float fs = float(2 * k + 1 - patch.width) / patch.width * patch.sizeS * 0.5f;
        const Vector3 point = Add(patch.centre, Add(Scale(patch.axisT, ft), Scale(patch.axisS, fs)));
        PlaceSample(patch, point, &patch.samples[static_cast<size_t>(i) * patch.width + k]);
      }
    patches->push_back(std::move(patch));
  }
}
