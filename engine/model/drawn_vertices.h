// Where a model's mesh is drawn: the vertices of one of its surfaces at the
// pose of the model's last Render, as the renderer places them.
#pragma once

#include <vector>

class CEntity3DA;
class CSurface;

// Three floats a vertex; `normals` and `tangents` empty when the surface has
// no such stream.
struct SDrawnVertices {
  std::vector<float> positions;  // world space
  std::vector<float> normals;    // world directions, not normalised
  std::vector<float> tangents;
};

// Reads the surface's streams of usage index 0 through LockSurface for
// reading (CEngineException when the renderer's streams are write-only):
// a skinned mesh's vertices blended over the model's node matrices, as the
// renderer blends them (tangents by the same matrices), any other mesh's
// through its world matrix. `out` keeps its capacity.
void ReadDrawnVertices(const CEntity3DA& entity, CSurface* surface, SDrawnVertices* out);
