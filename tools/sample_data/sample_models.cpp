// Sample models, built with the 3DA writer: the default cube, the six debug
// shapes, a model with levels of detail, an animated model, a skinned model
// and two models with collision data.
#include <cmath>
#include <string>

#include "engine/model/testing/test3da_writer.h"
#include "sample_data.h"

namespace {

using W = Test3DAWriter;
constexpr float kPi = 3.14159265358979f;

// Where the viewable models stand, in the viewer's units. Its camera looks
// down -z from (0, 100, 250) and its one light is a point light at the
// origin: a model about 100 units across standing here, behind, below and to
// the left of the origin, fills a fair part of the first frame, and the
// faces the camera sees face the light.
constexpr float kStand[3] = {-70, -60, -230};

// Triangle-list geometry with a normal and one texture coordinate per vertex.
struct Shape {
  std::vector<float> positions, normals, uv;
  std::vector<uint16_t> list;

  uint16_t Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    positions.insert(positions.end(), {x, y, z});
    normals.insert(normals.end(), {nx, ny, nz});
    uv.insert(uv.end(), {u, v});
    return static_cast<uint16_t>(positions.size() / 3 - 1);
  }
  void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { list.insert(list.end(), {a, b, c, a, c, d}); }
  uint32_t VertexCount() const { return static_cast<uint32_t>(positions.size() / 3); }
};

// Box of half extents (hx, hy, hz) around (cx, cy, cz), four vertices a face.
Shape Box(float hx, float hy, float hz, float cx = 0, float cy = 0, float cz = 0) {
  Shape s;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const float h[3] = {hx, hy, hz}, c[3] = {cx, cy, cz};
      uint16_t corner[4];
      const int su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        float p[3], n[3] = {0, 0, 0};
        p[axis] = c[axis] + sign * h[axis];
        p[u] = c[u] + su[k] * h[u] * sign;
        p[v] = c[v] + sv[k] * h[v];
        n[axis] = static_cast<float>(sign);
        corner[k] = s.Vertex(p[0], p[1], p[2], n[0], n[1], n[2], su[k] > 0 ? 1.0f : 0.0f, sv[k] > 0 ? 0.0f : 1.0f);
      }
      s.Quad(corner[0], corner[1], corner[2], corner[3]);
    }
  return s;
}

// Latitude-longitude sphere.
Shape Sphere(float radius, int slices, int stacks) {
  Shape s;
  for (int i = 0; i <= stacks; ++i) {
    const float theta = kPi * i / stacks;
    for (int j = 0; j <= slices; ++j) {
      const float phi = 2 * kPi * j / slices;
      const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      s.Vertex(radius * n[0], radius * n[1], radius * n[2], n[0], n[1], n[2], float(j) / slices, float(i) / stacks);
    }
  }
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      const auto at = [&](int a, int b) { return static_cast<uint16_t>(a * (slices + 1) + b); };
      s.Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    }
  return s;
}

// Cylinder (topRadius = bottomRadius) or cone (topRadius 0) along y from
// y0 to y1, with `rings` bands, and a bottom cap.
Shape Tube(float bottomRadius, float topRadius, float y0, float y1, int slices, int rings) {
  Shape s;
  for (int r = 0; r <= rings; ++r) {
    const float t = float(r) / rings;
    const float radius = bottomRadius + (topRadius - bottomRadius) * t;
    for (int j = 0; j <= slices; ++j) {
      const float phi = 2 * kPi * j / slices;
      s.Vertex(radius * std::cos(phi), y0 + (y1 - y0) * t, radius * std::sin(phi), std::cos(phi), 0,
               std::sin(phi), float(j) / slices, t);
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int j = 0; j < slices; ++j) {
      const auto at = [&](int a, int b) { return static_cast<uint16_t>(a * (slices + 1) + b); };
      s.Quad(at(r, j), at(r + 1, j), at(r + 1, j + 1), at(r, j + 1));
    }
  const uint16_t centre = s.Vertex(0, y0, 0, 0, -1, 0, 0.5f, 0.5f);
  for (int j = 0; j < slices; ++j) {
    const float a = 2 * kPi * j / slices, b = 2 * kPi * (j + 1) / slices;
    const uint16_t p = s.Vertex(bottomRadius * std::cos(a), y0, bottomRadius * std::sin(a), 0, -1, 0, 0, 0);
    const uint16_t q = s.Vertex(bottomRadius * std::cos(b), y0, bottomRadius * std::sin(b), 0, -1, 0, 1, 0);
    s.list.insert(s.list.end(), {centre, q, p});
  }
  return s;
}

W::SubMesh SubMesh(const Shape& s, uint32_t material) {
  W::SubMesh m;
  m.material = material;
  m.vertexCount = s.VertexCount();
  m.list = s.list;
  m.positions = s.positions;
  m.normals = s.normals;
  m.uv[0] = s.uv;
  return m;
}

W::Node Node(const std::string& name, uint32_t type, uint16_t parent = 0xFFFF) {
  W::Node n;
  n.type = type;
  n.name = name;
  n.parent = parent;
  return n;
}

// The node's box from its sub-meshes' positions.
void FitBox(W::Node* n) {
  bool first = true;
  for (const W::SubMesh& m : n->subMeshes)
    for (size_t i = 0; i < m.positions.size(); ++i) {
      const int c = static_cast<int>(i % 3);
      if (first || m.positions[i] < n->boxA[c]) n->boxA[c] = m.positions[i];
      if (first || m.positions[i] > n->boxB[c]) n->boxB[c] = m.positions[i];
      if (c == 2) first = false;
    }
}

// A mesh node standing still at `position`.
W::Node StaticMesh(W& w, const std::string& name, const Shape& shape, uint32_t material, const float (&position)[3] = {0, 0, 0}) {
  W::Node n = Node(name, 1);
  n.subMeshes.push_back(SubMesh(shape, material));
  FitBox(&n);
  n.position = w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {position[0], position[1], position[2]})});
  n.rotation = w.AddTrack(3, 4, {W::ValueKey(3, 4, 0, {0, 0, 0, 1})});
  return n;
}

std::vector<uint8_t> OneShape(const Shape& shape, const char* material, const float (&position)[3] = {0, 0, 0}) {
  W w;
  w.AddMaterial(material);
  w.AddNode(StaticMesh(w, "Shape_0", shape, 0, position));
  return w.Build();
}

// Body 90 units wide and 180 long, the gun 90 high; the hull a little
// larger, never drawn.
std::vector<uint8_t> LodModel() {
  W w;
  w.AddMaterial("materials/textured.mat");
  w.AddMaterial("materials/stone.mat");
  w.AddMaterial("materials/alphatest.mat");
  w.AddMaterial("default.mat");
  const float k = 45;
  const float (&at)[3] = kStand;
  w.AddNode(StaticMesh(w, "Body_0", Box(k, 0.5f * k, 2 * k), 0, at));
  w.AddNode(StaticMesh(w, "Body_1", Box(k, 0.5f * k, 2 * k), 1, at));
  w.AddNode(StaticMesh(w, "Gun_0", Tube(0.15f * k, 0.15f * k, 0, 2 * k, 8, 1), 2,
                       {at[0], at[1] + 0.6f * k, at[2] + 0.5f * k}));
  w.AddNode(StaticMesh(w, "Hull", Box(1.1f * k, 0.6f * k, 2.1f * k), 3, at));
  return w.Build();
}

// A chain Root_0 -> Arm_0 -> Hand_0 -> Tip (a named point) over 60 frames,
// with TCB, Bezier, linear and Euler tracks and a scale track. Sized in
// the viewer's units: about 120 high, so its start camera shows it whole.
// The viewer's one light is a point light at the origin and its camera
// looks down -z from (0, 100, 250): the model stands behind, below and to
// the left of the origin, so the faces the camera sees face the light and
// the world axes pass beside it.
std::vector<uint8_t> AnimatedModel() {
  W w;
  w.SetAnimationLength(60);
  w.AddMaterial("materials/textured.mat");
  const auto key = [](uint32_t type, int dimension, int32_t time, std::vector<float> v) {
    return W::ValueKey(type, dimension, time, v);
  };
  const float s = std::sqrt(0.5f);
  const float k = 80.0f;
  const float x = -80, y = -55, z = -140;  // where the root stands
  W::Node root = StaticMesh(w, "Root_0", Box(0.5f * k, 0.25f * k, 0.5f * k), 0);
  root.position =
      w.AddTrack(1, 3, {key(1, 3, 0, {x, y, z}), key(1, 3, 30, {x, y + 0.5f * k, z}), key(1, 3, 60, {x, y, z})});
  root.rotation = w.AddTrack(1, 4, {key(1, 4, 0, {0, 0, 0, 1}), key(1, 4, 60, {0, s, 0, s})});
  W::Node arm = StaticMesh(w, "Arm_0", Box(0.15f * k, 0.5f * k, 0.15f * k, 0, 0.5f * k, 0), 0);
  arm.parent = 0;
  arm.position = w.AddTrack(2, 3, {key(2, 3, 0, {0, 0.25f * k, 0}), key(2, 3, 60, {0, 0.35f * k, 0})});
  arm.rotation = w.AddTrack(3, 4, {key(3, 4, 0, {0, 0, 0, 1}), key(3, 4, 60, {0, 0, s, s})});
  W::Node hand = StaticMesh(w, "Hand_0", Box(0.2f * k, 0.2f * k, 0.2f * k), 0);
  hand.parent = 1;
  hand.position = w.AddTrack(3, 3, {key(3, 3, 0, {0, k, 0})});
  const int a = w.AddTrack(3, 1, {key(3, 1, 0, {0}), key(3, 1, 60, {1.5f})});
  const int b = w.AddTrack(1, 1, {key(1, 1, 0, {0}), key(1, 1, 60, {0.5f})});
  const int c = w.AddTrack(2, 1, {key(2, 1, 0, {0}), key(2, 1, 60, {0.25f})});
  hand.rotation = w.AddEuler({a, b, c}, {0, 1, 2});
  hand.scale = w.AddTrack(3, 3, {key(3, 3, 0, {1, 1, 1}), key(3, 3, 60, {1.5f, 1.5f, 1.5f})});
  W::Node tip = Node("Tip", 3, 2);
  tip.position = w.AddTrack(3, 3, {key(3, 3, 0, {0, 0.3f * k, 0})});
  tip.rotation = w.AddTrack(3, 4, {key(3, 4, 0, {0, 0, 0, 1})});
  w.AddNode(root);
  w.AddNode(arm);
  w.AddNode(hand);
  w.AddNode(tip);
  return w.Build();
}

// Two bones and a skin: a tube of 192 list indices, 100 units high, blended
// between the bones by height, and a cap of 24 indices on the lower bone.
// The lower bone, and with it the skin, stands where the viewable models
// stand.
std::vector<uint8_t> SkinnedModel() {
  W w;
  w.SetAnimationLength(40);
  w.AddMaterial("materials/skinned.mat");
  const float s = std::sin(0.4f), c = std::cos(0.4f);
  const float k = 50;
  W::Node lower = Node("Bone_Lower", 4);
  lower.position = w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {kStand[0], kStand[1], kStand[2]})});
  lower.rotation = w.AddTrack(3, 4, {W::ValueKey(3, 4, 0, {0, 0, 0, 1})});
  W::Node upper = Node("Bone_Upper", 4, 0);
  upper.position = w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {0, k, 0})});
  upper.rotation =
      w.AddTrack(3, 4, {W::ValueKey(3, 4, 0, {0, 0, 0, 1}), W::ValueKey(3, 4, 40, {s, 0, 0, c})});
  upper.offsetMatrix[13] = -k;  // the inverse of its rest pose above the lower bone
  W::Node skin = Node("Skin_0", 2);
  skin.position = w.AddTrack(3, 3, {W::ValueKey(3, 3, 0, {0, 0, 0})});
  skin.rotation = w.AddTrack(3, 4, {W::ValueKey(3, 4, 0, {0, 0, 0, 1})});
  const Shape tube = Tube(0.6f * k, 0.6f * k, 0, 2 * k, 8, 4);
  Shape body = tube;
  body.list.resize(192);  // the bands without the cap
  W::SubMesh bodyMesh = SubMesh(body, 0);
  for (uint32_t v = 0; v < bodyMesh.vertexCount; ++v) {
    const float t = std::fmin(std::fmax(body.positions[3 * v + 1] / (2 * k), 0.0f), 1.0f);
    const uint16_t upperWeight = static_cast<uint16_t>(t * 32768);
    bodyMesh.blend.push_back({{0, 1, 0, 0}, {static_cast<uint16_t>(32768 - upperWeight), upperWeight, 0, 0}});
  }
  Shape cap;
  for (size_t k = 192; k < tube.list.size(); ++k) {
    const uint16_t i = tube.list[k];
    cap.list.push_back(cap.Vertex(tube.positions[3 * i], tube.positions[3 * i + 1], tube.positions[3 * i + 2],
                                  0, -1, 0, tube.uv[2 * i], tube.uv[2 * i + 1]));
  }
  W::SubMesh capMesh = SubMesh(cap, 0);
  for (uint32_t v = 0; v < capMesh.vertexCount; ++v) capMesh.blend.push_back({{0, 0, 0, 0}, {32768, 0, 0, 0}});
  skin.subMeshes = {bodyMesh, capMesh};
  FitBox(&skin);
  w.AddNode(lower);
  w.AddNode(upper);
  w.AddNode(skin);
  return w.Build();
}

// A crate 100 units across with a collision hull and a kind-1 section: one
// collision mesh and a one-node octree over the hull's 12 triangles.
std::vector<uint8_t> CrateModel() {
  W w;
  w.AddMaterial("materials/textured.mat");
  w.AddMaterial("materials/hull.mat");
  w.AddNode(StaticMesh(w, "Crate_0", Box(50, 50, 50), 0, kStand));
  w.AddNode(StaticMesh(w, "CollisionHull_0", Box(50, 50, 50), 1, kStand));
  W::Blob blob;
  W::OctreeNode node;
  node.materials.assign(12, 1);
  blob.nodes.push_back(node);
  blob.rootA = 0;
  W::CollisionMesh mesh;
  mesh.materials.assign(12, 1);
  blob.meshes.push_back(mesh);
  w.SetBlob(blob);
  return w.Build();
}

// A lightmapped slab 120 units across with a kind-2 section: two trees and
// one record.
std::vector<uint8_t> SlabModel() {
  W w;
  w.AddMaterial("materials/lightmapped.mat");
  W::Node slab = StaticMesh(w, "Slab_0", Box(60, 10, 60), 0, kStand);
  W::SubMesh& m = slab.subMeshes[0];
  m.uv[3] = m.uv[0];  // lightmap coordinates
  w.AddNode(slab);
  W::Trees trees;
  W::TreeNode leaf;
  leaf.indices = {0, 1, 0xFFFF};
  W::TreeNode root;
  root.indices = {2};
  root.children = {leaf};
  trees.a = {root};
  trees.b = {leaf};
  trees.records = {{leaf}};
  w.SetTrees(trees);
  return w.Build();
}

}  // namespace

std::vector<SampleFile> SampleModels() {
  return {
      {"models/cube.3da", OneShape(Box(50, 50, 50), "default.mat", kStand)},
      {"models/debug/bbox.3da", OneShape(Box(1, 1, 1), "debug.mat")},
      {"models/debug/bsphere.3da", OneShape(Sphere(1, 12, 8), "debug.mat")},
      {"models/debug/odebox.3da", OneShape(Box(0.5f, 0.5f, 0.5f), "debug.mat")},
      {"models/debug/odesphere.3da", OneShape(Sphere(1, 12, 8), "debug.mat")},
      {"models/debug/odecylinder.3da", OneShape(Tube(1, 1, -0.5f, 0.5f, 12, 1), "debug.mat")},
      {"models/debug/odecone.3da", OneShape(Tube(1, 0, -0.5f, 0.5f, 12, 1), "debug.mat")},
      {"models/tank.3da", LodModel()},
      {"models/arm.3da", AnimatedModel()},
      {"models/skinned.3da", SkinnedModel()},
      {"models/crate.3da", CrateModel()},
      {"models/slab.3da", SlabModel()},
  };
}
