/*
 * Runs one recorded draw through the fixed-function pipeline. RasterizeDraw first builds the pixel
 * state and prepares the vertex stage, and returns early if either step fails. It then builds a
 * Raster with a span routine, the viewport, the cull mode and the fill mode. It walks the draw's
 * primitives and asks a VertexSource for each corner vertex. VertexSource reads indices from the
 * user's pointer, from the bound index buffer, or from none at all, and runs each distinct indexed
 * vertex through the stage only once.
 */
#include "platform/d3d9soft/draw.h"

#include <cstring>
#include <vector>

#include "platform/d3d9soft/pixel_stage.h"
#include "platform/d3d9soft/raster.h"
#include "platform/d3d9soft/span.h"
#include "platform/d3d9soft/unsupported.h"
#include "platform/d3d9soft/vertex_stage.h"

namespace d3d9soft {

namespace {

using d3d9record::DrawCall;
using d3d9record::RasterInput;

// For triangle strips and fans (the default case), 5 triangles consume 5 + 2 = 7 vertices.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    default: return primitives + 2;
  }
}

// The vertices of a draw in the order its primitives use them.
class VertexSource {
 public:
  VertexSource(const RasterInput& input, const VertexStage& stage) : input_(input), stage_(stage) {
    const DrawCall& d = *input.draw;
    if (d.userIndices) {
      indices_ = static_cast<const BYTE*>(d.userIndices);
      indexSize_ = d.userIndexFormat == D3DFMT_INDEX32 ? 4 : 2;
      // User indices are bounded only by what the primitives read: 4 triangles with 32-bit indices
      // give 12 * 4 = 48 bytes.
      indexLimit_ = static_cast<size_t>(VertexCount(d.type, d.primitives)) * indexSize_;
    } else if (d.method == "DrawIndexedPrimitive" && input.indices) {
      indexSize_ = input.indices->format == D3DFMT_INDEX32 ? 4 : 2;
      const auto& bytes = input.indices->store.Read();
      // startIndex counts indices, so it is scaled to a byte offset into the buffer.
      const size_t start = static_cast<size_t>(d.startIndex) * indexSize_;
      indices_ = start <= bytes.size() ? bytes.data() + start : nullptr;
      indexLimit_ = start <= bytes.size() ? bytes.size() - start : 0;
      base_ = d.baseVertexIndex;
    } else {
      // A draw from a user vertex pointer begins at vertex 0 of that array; otherwise it begins at
      // startVertex of the stream.
      base_ = d.userVertices ? 0 : d.startVertex;
    }
    if (indices_) {
      // Every index lies in minIndex .. minIndex + numVertices - 1 (the
      // recorder checked them); each vertex runs through the stage once.
      cache_.resize(d.numVertices);
      done_.assign(d.numVertices, false);
      min_ = d.minIndex;
    }
  }

  // Vertex i of the draw; false when it cannot be had (nothing is drawn).
  bool Get(UINT i, ClipVertex* out) {
    if (!indices_) {
      stage_.Run(base_ + i, out);
      return true;
    }
    // Index i occupies bytes i*size up to (i+1)*size - 1; with 2-byte indices and a limit of 6,
    // only i = 0..2 pass.
    if ((static_cast<size_t>(i) + 1) * indexSize_ > indexLimit_) return false;
    DWORD index = 0;
    std::memcpy(&index, indices_ + static_cast<size_t>(i) * indexSize_, indexSize_);
    // index >= min_ is tested first, so the unsigned subtraction cannot wrap; an index outside the
    // cache drops the primitive that uses it.
    if (index < min_ || index - min_ >= cache_.size()) return false;
    const size_t slot = index - min_;
    if (!done_[slot]) {
      // The base vertex is added in 64 bits, so a negative baseVertexIndex still works.
      stage_.Run(base_ + static_cast<int64_t>(index), &cache_[slot]);
      done_[slot] = true;
    }
    *out = cache_[slot];
    return true;
  }

 private:
  const RasterInput& input_;
  const VertexStage& stage_;
  const BYTE* indices_ = nullptr;
  size_t indexLimit_ = 0;
  UINT indexSize_ = 2;
  int64_t base_ = 0;
  UINT min_ = 0;
  std::vector<ClipVertex> cache_;
  std::vector<bool> done_;
};

}  // namespace

void RasterizeDraw(const RasterInput& input) {
  if (input.shaderBound) {
    Unsupported("drawing with a vertex or pixel shader");
    return;
  }
  PixelState pixels;
  if (!PreparePixelState(input, &pixels)) return;
  VertexStage stage;
  if (!stage.Prepare(input)) return;
  // This runs after both preparations, so their failures return first; an empty clip rectangle
  // means no pixel could be written.
  if (pixels.clip.Empty()) return;

  const DrawCall& d = *input.draw;
  const d3d9record::StateSnapshot& s = d.state;
  DWORD fill = s.RenderState(D3DRS_FILLMODE);
  if (fill != D3DFILL_SOLID && fill != D3DFILL_WIREFRAME && fill != D3DFILL_POINT) {
    Unsupported("D3DRS_FILLMODE " + std::to_string(fill));
    // An unknown fill mode is reported and then drawn as solid.
    fill = D3DFILL_SOLID;
  }
  DWORD cull = s.RenderState(D3DRS_CULLMODE);
  // An unknown cull mode is replaced silently, with no report.
  if (cull != D3DCULL_NONE && cull != D3DCULL_CW && cull != D3DCULL_CCW) cull = D3DCULL_NONE;
  // Only solid fill gets a span routine chosen for the draw's state; wireframe and point fill use
  // a default SpanDraw.
  Raster raster(pixels, fill == D3DFILL_SOLID ? ChooseSpan(input, pixels) : SpanDraw(), s.viewport, cull, fill);
  VertexSource source(input, stage);

  const UINT count = VertexCount(d.type, d.primitives);
  ClipVertex v[3];
  switch (d.type) {
    case D3DPT_POINTLIST:
      for (UINT i = 0; i < count; ++i)
        if (source.Get(i, &v[0])) raster.Point(v[0]);
      return;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: {
      const bool strip = d.type == D3DPT_LINESTRIP;
      for (UINT p = 0; p < d.primitives; ++p) {
        // Strip line p joins vertices p and p+1; list line p joins 2p and 2p+1.
        const UINT first = strip ? p : 2 * p;
        if (source.Get(first, &v[0]) && source.Get(first + 1, &v[1])) raster.Line(v[0], v[1]);
      }
      return;
    }
    default:
      for (UINT p = 0; p < d.primitives; ++p) {
        UINT i0, i1, i2;
        if (d.type == D3DPT_TRIANGLELIST) {
          i0 = 3 * p, i1 = 3 * p + 1, i2 = 3 * p + 2;
        } else if (d.type == D3DPT_TRIANGLESTRIP) {
          // Odd triangles of a strip swap their first two vertices, so that
          // every triangle keeps the strip's winding.
          i0 = p + (p & 1), i1 = p + 1 - (p & 1), i2 = p + 2;
        } else {
          // Fan triangles all share vertex 0: p = 2 uses 0, 3, 4. For strips, p = 1 gives 2, 1, 3.
          i0 = 0, i1 = p + 1, i2 = p + 2;
        }
        // If any corner cannot be fetched, only that triangle is skipped.
        if (source.Get(i0, &v[0]) && source.Get(i1, &v[1]) && source.Get(i2, &v[2]))
          raster.Triangle(v[0], v[1], v[2]);
      }
      return;
  }
}

}  // namespace d3d9soft
