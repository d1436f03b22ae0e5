// Sub-meshes of decoded 3DA nodes as the generator's meshes and back.
#pragma once

#include <cstdint>

#include "plugins/raylet/lgen_mesh.h"

struct S3DASubMesh;

namespace lgen {

// False when an array the generator reads, or an index list, lies outside
// the model's bytes or has the wrong element size.
bool SubMeshReadable(const S3DASubMesh& subMesh);

// Positions, normals and triangle-list indices; with `texCoords` also the
// four coordinate sets. The sub-mesh must be readable.
void ReadSubMesh(const S3DASubMesh& subMesh, bool texCoords, SLGenMesh* out);

// A sub-mesh record of its own bytes: positions, normals, the coordinate
// sets present and 16-bit list indices. The mesh must have at most 65 536
// vertices.
S3DASubMesh WriteSubMesh(const SLGenMesh& mesh, uint32_t material);

}  // namespace lgen
