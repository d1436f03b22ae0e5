// What the tracer sees of an object showing a 3DA model: the triangles of
// the mesh nodes its entities name, placed by each entity's world matrix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/engine.h"

namespace editorhost {

// Appends the list and strip triangles of every mesh entity of `model`
// (node type 1, found by name in the 3DA file `bytes`), corners moved by the
// entity's world matrix (row vectors), texture coordinates from set 0. False
// with `error`, nothing appended, for bytes that do not decode, a mesh
// entity the file lacks or an array or index that lies outside the node.
bool ModelTriangles(const std::vector<uint8_t>& bytes, const SLoadedModel& model, std::vector<TraceTriangle>* out,
                    std::string* error);

}  // namespace editorhost
