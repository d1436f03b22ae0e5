// 3DA model files: the image (header, material table, nodes, sub-meshes and
// track records, all little-endian, offsets from the first byte) and its
// decoding into records. The bytes are never changed; the records view them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/track.h"
#include "engine/model/view3da.h"
#include "shared/math/matrix4.h"

namespace fs {
class file;
}

constexpr uint32_t k3DAMagic = 0x5F414433;  // "3DA_"
constexpr uint32_t k3DAViewerVersion = 519;
constexpr uint32_t k3DALightmapVersion = 521;
constexpr uint32_t k3DAHeaderSize = 68;
constexpr uint32_t k3DAMaterialSize = 252;
constexpr uint32_t k3DANodeSize = 152;
constexpr uint32_t k3DASubMeshSize = 68;
constexpr uint32_t k3DABlendSize = 12;
constexpr uint32_t k3DAMaxSubMeshVertices = 0x10000;  // what 16-bit indices address
constexpr uint16_t k3DANoParent = 0xFFFF;

// The version this program reads: 519 unless changed (the lightmap plug-in
// sets 521 when it loads).
void Set3DAProgramVersion(uint32_t version);
uint32_t Get3DAProgramVersion();

struct S3DAHeader {
  uint32_t magic = k3DAMagic;
  uint32_t version = 0;
  uint32_t nodeCount = 0;
  uint32_t animationLength = 0;  // frames; the unit of key times
  uint32_t materialOffset = 0;
  uint32_t materialCount = 0;
  uint32_t unused6 = 0;
  uint32_t unused7 = 0;
  uint32_t firstNode = 0;
  uint32_t unused9[6] = {};
  uint32_t collisionKind = 0;  // 0 none, 1 blob, 2 trees; others count as 0
  uint32_t imageSize = 0;      // where the collision section starts

  // The collision kind as read: 1, 2, or 0 for any other value.
  uint32_t CollisionKind() const { return collisionKind == 1 || collisionKind == 2 ? collisionKind : 0; }
};

struct S3DAMaterial {
  std::string name;  // the material file name
};

enum S3DANodeType : uint32_t {
  NODE3DA_MESH = 1,
  NODE3DA_SKINNED = 2,
  NODE3DA_HELPER = 3,
  NODE3DA_BONE = 4,
};

// The per-vertex arrays of a sub-mesh, in stored order.
enum S3DAArray {
  ARRAY3DA_POSITIONS,  // float3
  ARRAY3DA_TANGENTS,   // float3
  ARRAY3DA_COLOURS,    // 4 bytes: blue, green, red, alpha
  ARRAY3DA_NORMALS,    // float3
  ARRAY3DA_UV0,        // float2, sets 0 to 3; set 3 holds lightmap coordinates
  ARRAY3DA_UV1,
  ARRAY3DA_UV2,
  ARRAY3DA_UV3,
  ARRAY3DA_UNREAD,  // an array no reader uses; its element size is unknown
  ARRAY3DA_BLEND,   // 12 bytes: four uint8 bones, four uint16 weights (32768 = 1.0)
  ARRAY3DA_COUNT
};

// Element size of each array (0 for the unread one) and its name in messages.
uint32_t Array3DAElementSize(int array);
const char* Array3DAName(int array);

struct S3DASubMesh {
  uint32_t material = 0;
  View3DA listIndices;   // uint16 each; empty when none
  View3DA stripIndices;  // uint16 each; empty when none
  // One view per S3DAArray of vertexCount elements. A view whose range does
  // not fit its bytes is kept: it throws when read (see View3DA).
  View3DA arrays[ARRAY3DA_COUNT];
  uint32_t vertexCount = 0;
};

struct S3DANode {
  uint32_t type = NODE3DA_MESH;
  std::string name;  // up to the first zero of the 32 stored bytes
  float boxA[3] = {};
  float boxB[3] = {};
  uint16_t parent = k3DANoParent;
  std::vector<S3DASubMesh> subMeshes;
  // Decoded tracks, null when the node has none: position and scale with 3
  // components, rotation with 4 (a quaternion).
  std::unique_ptr<Track_c> position;
  std::unique_ptr<Track_c> rotation;
  std::unique_ptr<Track_c> scale;
  Matrix4 offsetMatrix = {};
};

// A 3DA file held in memory: its bytes (the image, possibly followed by the
// collision section) and, after Relocate3DA, the decoded records.
class Image3DA {
 public:
  Image3DA() : bytes_(std::make_shared<std::vector<uint8_t>>()) {}
  explicit Image3DA(std::vector<uint8_t> bytes)
      : bytes_(std::make_shared<std::vector<uint8_t>>(std::move(bytes))) {}

  const Bytes3DA& bytes() const { return bytes_; }
  const S3DAHeader& header() const { return header_; }
  const std::vector<S3DAMaterial>& materials() const { return materials_; }
  const std::vector<S3DANode>& nodes() const { return nodes_; }
  std::vector<S3DANode>& nodes() { return nodes_; }

 private:
  friend bool Relocate3DA(Image3DA& image, uint32_t acceptedVersion);

  Bytes3DA bytes_;
  S3DAHeader header_;
  std::vector<S3DAMaterial> materials_;
  std::vector<S3DANode> nodes_;
};

// Checks the magic and the version (the program's own, or `acceptedVersion`
// when that is not 0) and decodes the image. False, with one log line naming
// the fault, for a wrong magic or version and for any structure that does not
// lie inside the image; the records are then empty.
bool Relocate3DA(Image3DA& image, uint32_t acceptedVersion);

// Rest pose of node `index`: scale, then rotation, then position of the
// tracks' current values, then the parent's rest pose. Throws
// CEngineException "CFile3DA::Initialize(..): 3da file format internal
// error!" when a parent index is not below its child's.
Matrix4 Compute3DABoneMatrix(const Image3DA& image, size_t index);

// The node's box from its two corners: per axis the smaller value is the
// minimum; an extent below 0.001 becomes the centre plus and minus 0.0005.
void Compute3DABox(const S3DANode& node, float minimum[3], float maximum[3]);

// Reads a 3DA file from the start of `file`: the header, then the rest of the
// image (header word 16 bytes in all). False, with a log line, for a file
// shorter than the header or a word 16 below 68 or beyond the file's end
// (checked before allocating). Read faults throw fs::file_exception.
bool Read3DAImage(fs::file& file, std::vector<uint8_t>* image);
