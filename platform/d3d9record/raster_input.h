// What a rasteriser hooked into the device gets of one draw: the recorded
// draw and the objects bound for it.
#pragma once

#include "platform/d3d9record/buffers.h"
#include "platform/d3d9record/core.h"
#include "platform/d3d9record/resources.h"
#include "platform/d3d9record/shaders.h"

namespace d3d9record {

struct RasterInput {
  const DrawCall* draw = nullptr;
  Surface* target = nullptr;  // render target 0
  Surface* depth = nullptr;   // null when none is bound
  VertexBuffer* streams[kStreams] = {};
  IndexBuffer* indices = nullptr;
  VertexDeclaration* declaration = nullptr;  // null: the FVF code applies
  ObjectCore* textures[kSamplerSlots] = {};
  bool shaderBound = false;
};

}  // namespace d3d9record
