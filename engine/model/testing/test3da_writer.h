// Builds 3DA model files in memory for tests, fuzz seeds and sample data:
// header, material table, nodes with sub-meshes and vertex arrays, track
// records of every class, and a kind-1 or kind-2 collision section. After
// Build, Layout() tells where each record went, for the corruption hooks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Test3DAWriter {
 public:
  // One stored key: its time and the floats after it, in stored order.
  struct Key {
    int32_t time;
    std::vector<float> fields;
  };

  struct Blend {
    uint8_t bones[4];
    uint16_t weights[4];  // 32768 = 1.0
  };

  // Arrays left empty are absent (offset 0). list/strip empty: offset 0.
  struct SubMesh {
    uint32_t material = 0;
    std::vector<uint16_t> list;
    std::vector<uint16_t> strip;
    uint32_t vertexCount = 0;
    std::vector<float> positions;  // 3 per vertex
    std::vector<float> tangents;   // 3 per vertex
    std::vector<uint8_t> colours;  // blue, green, red, alpha per vertex
    std::vector<float> normals;    // 3 per vertex
    std::vector<float> uv[4];      // 2 per vertex
    std::vector<uint8_t> unread;   // any bytes
    std::vector<Blend> blend;
  };

  struct Node {
    uint32_t type = 1;
    std::string name;
    float boxA[3] = {};
    float boxB[3] = {};
    uint16_t parent = 0xFFFF;
    std::vector<SubMesh> subMeshes;
    int position = -1;  // track ids from AddTrack/AddEuler; -1 none
    int rotation = -1;
    int scale = -1;
    float offsetMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  };

  // Kind-1 collision. Nodes and meshes name their triangles by material
  // index; surface words start as `surfaces` when given, else 0xEEEE.
  struct OctreeNode {
    std::vector<uint16_t> materials;
    std::vector<uint16_t> surfaces;
    int children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // node indices
  };
  struct CollisionMesh {
    std::vector<uint16_t> materials;
    std::vector<uint16_t> surfaces;
  };
  struct Blob {
    std::vector<OctreeNode> nodes;
    int rootA = -1;
    int rootB = -1;
    std::vector<CollisionMesh> meshes;
  };

  // Kind-2 collision: a list of siblings, each with its triangles' 16-bit
  // indices and a list of children.
  struct TreeNode {
    std::vector<uint16_t> indices;
    std::vector<TreeNode> children;
  };
  struct Trees {
    std::vector<TreeNode> a;  // empty: block A has size 0
    std::vector<TreeNode> b;
    std::vector<std::vector<TreeNode>> records;  // block C, one tree per record
  };

  // Where Build put things: offsets from the file's first byte, except the
  // kind-1 ones, which count from the blob's first byte.
  struct Layout {
    uint32_t materialTable = 0;
    std::vector<uint32_t> nodes;
    std::vector<std::vector<uint32_t>> subMeshes;
    std::vector<std::vector<uint32_t>> listIndices;  // per node, per sub-mesh
    std::vector<uint32_t> tracks;                    // record of each track id
    std::vector<uint32_t> trackKeys;                 // its keys (0 for Euler)
    uint32_t imageSize = 0;
    std::vector<uint32_t> octreeNodes;               // by node index
    std::vector<uint32_t> octreeTriangles;           // triangle array by node index
    std::vector<uint32_t> collisionMeshes;
    std::vector<uint32_t> meshMaterials;
    std::vector<uint32_t> meshSurfaces;
    std::vector<uint32_t> treeNodes;                 // kind 2, in the order written
    uint32_t blockC = 0;
  };

  explicit Test3DAWriter(uint32_t version = 519) : version_(version) {}

  void SetAnimationLength(uint32_t frames) { animationLength_ = frames; }
  void AddMaterial(const std::string& name) { materials_.push_back(name); }
  void AddNode(const Node& node) { nodes_.push_back(node); }

  // A key with `value` and every other stored field filled for its class:
  // TCB tension, continuity and bias 0; Bezier controls equal to the value.
  static Key ValueKey(uint32_t type, int dimension, int32_t time, const std::vector<float>& value);
  // Track records; the id is what Node::position etc. take. Nodes may share a track.
  int AddTrack(uint32_t type, int dimension, const std::vector<Key>& keys);
  int AddEuler(const int (&angles)[3], const uint32_t (&axes)[3]);

  // Values stored in the last node's and last sub-mesh's next offsets.
  void SetLastNext(uint32_t node, uint32_t subMesh) {
    lastNodeNext_ = node;
    lastSubMeshNext_ = subMesh;
  }

  void SetBlob(const Blob& blob);
  void SetTrees(const Trees& trees);

  // The whole file: image, then the collision section.
  std::vector<uint8_t> Build();
  const Layout& layout() const { return layout_; }

  // Corruption hooks on a built file.
  static void PatchU32(std::vector<uint8_t>& file, uint32_t at, uint32_t value);
  static void PatchU16(std::vector<uint8_t>& file, uint32_t at, uint16_t value);
  static uint32_t ReadU32(const std::vector<uint8_t>& file, uint32_t at);
  // Makes node `from`'s next offset point at node `to`.
  void LinkNodes(std::vector<uint8_t>& file, size_t from, size_t to) const;
  // Makes sub-mesh `from`'s next offset point at sub-mesh `to`, both of `node`.
  void LinkSubMeshes(std::vector<uint8_t>& file, size_t node, size_t from, size_t to) const;

  // Writes the bytes to a file on disk (for a folder mounted with FS_add_source).
  static void WriteFile(const std::vector<uint8_t>& file, const std::string& path);

 private:
  struct Track {
    uint32_t type;
    int dimension;
    std::vector<Key> keys;
    int angles[3];
    uint32_t axes[3];
  };

  class Out;
  uint32_t WriteTrack(Out& out, size_t id, std::vector<uint32_t>* written);
  void WriteBlob(Out& out);
  void WriteTrees(Out& out);

  uint32_t version_;
  uint32_t animationLength_ = 100;
  std::vector<std::string> materials_;
  std::vector<Node> nodes_;
  std::vector<Track> tracks_;
  uint32_t lastNodeNext_ = 0;
  uint32_t lastSubMeshNext_ = 0;
  uint32_t collisionKind_ = 0;
  Blob blob_;
  Trees trees_;
  Layout layout_;
};
