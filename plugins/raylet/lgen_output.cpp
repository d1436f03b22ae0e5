// The re-split mesh written with the patches: every corner carries its
// patch-local lightmap coordinates in set 3.
#include "plugins/raylet/lgen.h"

bool CLGen::BuildOutputMesh(const SLGenMesh& subMesh, int subMeshIndex, const std::vector<SLGenPatch>& patches,
                            SLGenMesh* out) {
  out->CopyFrom(subMesh);
  if (!out->Explode()) return false;
  if (out->texCoords[3].empty()) out->texCoords[3].assign(out->vertexCount, SLGenTexCoord{0, 0});
  // Patch numbers keep corners of different patches apart; they are not stored.
  out->colours.assign(out->vertexCount, 0);
  const uint32_t triangles = out->TriangleCount();
  for (const SLGenPatch& patch : patches) {
    if (patch.subMesh != subMeshIndex) continue;
    for (const SLGenFace& face : patch.faces) {
      if (face.border || face.index >= triangles) continue;
      for (int c = 0; c < 3; ++c) {
        const uint32_t v = face.index * 3 + c;
        out->texCoords[3][v] = {face.uv[c][0], face.uv[c][1]};
        out->colours[v] = patch.number;
      }
    }
  }
  if (!out->Weld(false, false)) return false;
  out->colours.clear();
  return true;
}
