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
      lists.resize(top.begin);
      stack.pop_back();
      continue;
    }
    const uint32_t face = lists[top.next++];
    if (!usable[face]) continue;
    const uint32_t owner = (*assigned)[face];
    if (owner == 0 && Dot(faceNormals[face], n) >= minDot)
      enter(face);  // invalidates `top`
    else if (owner != number)
      members->push_back({face, 1});
  }
}

// The faces of a patch as sample placement tests them: corners along S and
// T, the box of the projected corners widened by 0.001, and buckets of a
// grid over the patch that list, in face order, the faces whose S/T box
// touches them. A sample takes the first face, in face order, that holds it;
// only faces whose box holds the point can, so its bucket's list suffices.
class FaceLocator {
 public:
  explicit FaceLocator(const SLGenPatch& patch) : patch_(patch) {
    const size_t count = patch.faces.size();
    flat_.resize(count);
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (size_t i = 0; i < count; ++i) {
      const SLGenFace& f = patch.faces[i];
      Flat& flat = flat_[i];
      for (int c = 0; c < 3; ++c) {
        flat.s[c] = Dot(f.projected[c], patch.axisS);
        flat.t[c] = Dot(f.projected[c], patch.axisT);
      }
      for (int axis = 0; axis < 3; ++axis) {
        float a = Get(f.projected[0], axis), b = Get(f.projected[1], axis), c = Get(f.projected[2], axis);
        flat.boxLo[axis] = std::min({a, b, c}) - 0.001f;
        flat.boxHi[axis] = std::max({a, b, c}) + 0.001f;
      }
      flat.det = (flat.s[1] - flat.s[0]) * (flat.t[2] - flat.t[0]) - (flat.s[2] - flat.s[0]) * (flat.t[1] - flat.t[0]);
      flat.sLo = std::min({flat.s[0], flat.s[1], flat.s[2]});
      flat.sHi = std::max({flat.s[0], flat.s[1], flat.s[2]});
      flat.tLo = std::min({flat.t[0], flat.t[1], flat.t[2]});
      flat.tHi = std::max({flat.t[0], flat.t[1], flat.t[2]});
      if (!std::isfinite(flat.sLo + flat.sHi + flat.tLo + flat.tHi)) continue;  // never holds a point
      lo[0] = std::min(lo[0], flat.sLo);
      hi[0] = std::max(hi[0], flat.sHi);
      lo[1] = std::min(lo[1], flat.tLo);
      hi[1] = std::max(hi[1], flat.tHi);
    }
    // About one face per bucket; a margin keeps points on a box edge inside.
    side_ = std::max(1, std::min(256, static_cast<int>(std::sqrt(static_cast<double>(count)))));
    for (int a = 0; a < 2; ++a) {
      const float margin = 0.01f + 1e-4f * std::max(std::fabs(lo[a]), std::fabs(hi[a]));
      origin_[a] = lo[a] - margin;
      const float span = hi[a] - lo[a] + 2 * margin;
      scale_[a] = span > 0 && std::isfinite(span) ? side_ / span : 0.0f;
      margin_[a] = margin;
    }
    // Bucket b lists faces_[start_[b] .. start_[b + 1]): counted first, then filled.
    start_.assign(static_cast<size_t>(side_) * side_ + 1, 0);
    std::vector<size_t> fill;
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < count; ++i) {
        const Flat& f = flat_[i];
        if (!std::isfinite(f.sLo + f.sHi + f.tLo + f.tHi)) continue;
        const int s0 = Bucket(f.sLo - margin_[0], 0), s1 = Bucket(f.sHi + margin_[0], 0);
        const int t0 = Bucket(f.tLo - margin_[1], 1), t1 = Bucket(f.tHi + margin_[1], 1);
        for (int t = t0; t <= t1; ++t)
          for (int s = s0; s <= s1; ++s) {
            const size_t b = static_cast<size_t>(t) * side_ + s;
            if (pass == 0)
              ++start_[b + 1];
            else
              faces_[fill[b]++] = static_cast<uint32_t>(i);
          }
      }
      if (pass == 0) {
        for (size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
        faces_.resize(start_.back());
        fill.assign(start_.begin(), start_.end() - 1);
      }
    }
  }

  // Position and normal of the first face whose projected triangle holds
  // `point`; false when none does.
  bool Place(const Vector3& point, SLGenSample* sample) const {
    const float px = Dot(point, patch_.axisS), py = Dot(point, patch_.axisT);
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    const size_t b = static_cast<size_t>(Bucket(py, 1)) * side_ + Bucket(px, 0);
    for (size_t at = start_[b]; at < start_[b + 1]; ++at) {
      const uint32_t i = faces_[at];
      const Flat& f = flat_[i];
      bool inBox = true;
      for (int axis = 0; axis < 3; ++axis)
        if (Get(point, axis) < f.boxLo[axis] || Get(point, axis) > f.boxHi[axis]) inBox = false;
      if (!inBox || !(std::fabs(f.det) > 0.0f)) continue;
      const float b1 = ((px - f.s[0]) * (f.t[2] - f.t[0]) - (f.s[2] - f.s[0]) * (py - f.t[0])) / f.det;
      const float b2 = ((f.s[1] - f.s[0]) * (py - f.t[0]) - (px - f.s[0]) * (f.t[1] - f.t[0])) / f.det;
      const float b0 = 1.0f - b1 - b2;
      if (!(b0 >= 0.0f && b1 >= 0.0f && b2 >= 0.0f)) continue;
      const SLGenFace& face = patch_.faces[i];
      sample->used = 1;
      sample->position =
          Add(Add(Scale(face.corners[0], b0), Scale(face.corners[1], b1)), Scale(face.corners[2], b2));
      const Vector3 normal =
          Add(Add(Scale(face.normals[0], b0), Scale(face.normals[1], b1)), Scale(face.normals[2], b2));
      // A normal that cannot be normalised falls back to the face's own.
      const Vector3 unit = Normalized(normal);
      sample->normal = Finite(unit) && Dot(unit, unit) > 0.5f ? unit : face.normal;
      return true;
    }
    return false;
  }

 private:
  struct Flat {
    float s[3], t[3];
    float boxLo[3], boxHi[3];
    float det;
    float sLo, sHi, tLo, tHi;
  };

  static float Get(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

  // Bucket column (a = 0) or row (a = 1) of a coordinate, clamped to the grid.
  int Bucket(float value, int a) const {
    const float at = (value - origin_[a]) * scale_[a];
    if (!(at > 0.0f)) return 0;
    return at >= side_ ? side_ - 1 : static_cast<int>(at);
  }

  const SLGenPatch& patch_;
  std::vector<Flat> flat_;
  int side_ = 1;
  float origin_[2] = {0, 0}, scale_[2] = {0, 0}, margin_[2] = {0, 0};
  std::vector<size_t> start_;
  std::vector<uint32_t> faces_;
};

}  // namespace

void CLGen::BuildPatchFaces(const SLGenMesh& subMesh, int subMeshIndex,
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
    patches->push_back(std::move(patch));
  }
}

void CLGen::PlaceSamples(SLGenPatch* patch) {
  patch->samples.assign(static_cast<size_t>(patch->width) * patch->height, SLGenSample{});
  const FaceLocator locator(*patch);
  for (int i = 0; i < patch->height; ++i)
    for (int k = 0; k < patch->width; ++k) {
      const float ft = float(2 * i + 1 - patch->height) / patch->height * patch->sizeT * 0.5f;
      const float fs = float(2 * k + 1 - patch->width) / patch->width * patch->sizeS * 0.5f;
      const Vector3 point = Add(patch->centre, Add(Scale(patch->axisT, ft), Scale(patch->axisS, fs)));
      locator.Place(point, &patch->samples[static_cast<size_t>(i) * patch->width + k]);
    }
}

void CLGen::BuildNodePatches(const SLGenMesh& subMesh, int subMeshIndex,
                             std::vector<SLGenPatch>* patches) const {
  const size_t first = patches->size();
  BuildPatchFaces(subMesh, subMeshIndex, patches);
  for (size_t p = first; p < patches->size(); ++p) PlaceSamples(&(*patches)[p]);
}
