/*
 * Fixed-function vertex processing for the software device. VertexStage::Prepare reads a draw's
 * state once: the element layout from the declaration or the FVF, the stream data, the matrices,
 * the lights, the texture coordinate setup, fog and point size. It reports what it cannot do and
 * returns false when the draw cannot be drawn. Run then turns one vertex index into a ClipVertex:
 * it fetches elements by usage through Fetch, brings positions to clip space, lights in camera
 * space, and computes texture coordinates, a fog factor and a point size. Prepare must run for
 * each draw before Run or Fetch, since they only read the members it sets.
 */
#include "platform/d3d9soft/vertex_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9record/names.h"
#include "platform/d3d9soft/unsupported.h"

namespace d3d9soft {

namespace {

using d3d9record::RasterInput;
using d3d9record::StateSnapshot;

// Bytes per element type; 0 marks types that Decode cannot read, such as the 16-bit float ones,
// which Prepare drops with a report.
UINT ElementSize(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
      return 4;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
      return 8;
    case D3DDECLTYPE_FLOAT3:
      return 12;
    case D3DDECLTYPE_FLOAT4:
      return 16;
    default:
      return 0;  // not read by this device
  }
}

// memcpy reads a possibly unaligned float without breaking aliasing rules.
float F32(const BYTE* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

// Little-endian 16-bit values; the int16_t cast makes the bytes FF FF read as -1.
float S16(const BYTE* p) { return static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8)); }
float U16(const BYTE* p) { return static_cast<float>(p[0] | p[1] << 8); }

// Decodes one element; out keeps its defaults (0 0 0 1) past the element's
// components. Returns the number of components.
int Decode(BYTE type, const BYTE* p, float out[4]) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4: {
      // Relies on FLOAT1 to FLOAT4 being consecutive enum values, so FLOAT3 gives 3 components.
      const int n = type - D3DDECLTYPE_FLOAT1 + 1;
      for (int i = 0; i < n; ++i) out[i] = F32(p + 4 * i);
      return n;
    }
    case D3DDECLTYPE_D3DCOLOR:
      // A D3DCOLOR lies in memory as blue, green, red, alpha; the bytes 00 80 FF FF give r = 1, g
      // ≈ 0.502, b = 0, a = 1.
      out[0] = p[2] / 255.f, out[1] = p[1] / 255.f, out[2] = p[0] / 255.f, out[3] = p[3] / 255.f;
      return 4;
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_UBYTE4N: {
      const float scale = type == D3DDECLTYPE_UBYTE4N ? 1.f / 255.f : 1.f;
      for (int i = 0; i < 4; ++i) out[i] = p[i] * scale;
      return 4;
    }
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_SHORT4N: {
      const int n = type == D3DDECLTYPE_SHORT2 || type == D3DDECLTYPE_SHORT2N ? 2 : 4;
      const bool norm = type == D3DDECLTYPE_SHORT2N || type == D3DDECLTYPE_SHORT4N;
      for (int i = 0; i < n; ++i) {
        const float v = S16(p + 2 * i);
        // -32768 / 32767 falls just below -1, so normalized shorts are clamped to -1.
        out[i] = norm ? std::max(v / 32767.f, -1.f) : v;
      }
      return n;
    }
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_USHORT4N: {
      const int n = type == D3DDECLTYPE_USHORT2N ? 2 : 4;
      for (int i = 0; i < n; ++i) out[i] = U16(p + 2 * i) / 65535.f;
      return n;
    }
    default:
      return 0;
  }
}

// Row-major product; with row vectors, Multiply(world, view) applies world first, then view.
void Multiply(const float a[4][4], const float b[4][4], float out[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
}

// D3DMATRIX and float[4][4] share one row-major layout of 16 floats.
void Load(const D3DMATRIX& m, float out[4][4]) { std::memcpy(out, m.m, sizeof(float) * 16); }

// Row vector times matrix.
void Transform4(const float v[4], const float m[4][4], float out[4]) {
  for (int j = 0; j < 4; ++j) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
}

void Transform3(const float v[3], const float m[3][3], float out[3]) {
  for (int j = 0; j < 3; ++j) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalize(float v[3]) {
  const float length = std::sqrt(Dot(v, v));
  if (length > 0.f)
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// The inverse of a 4 x 4 matrix by cofactors; false when it is singular.
bool Invert4(const float m[4][4], float out[4][4]) {
  float co[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float minor[3][3];
      for (int i = 0, mi = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0, mj = 0; j < 4; ++j)
          if (j != c) minor[mi][mj++] = m[i][j];
        ++mi;
      }
      const float det3 = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                         minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                         minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
      co[r][c] = (r + c) % 2 ? -det3 : det3;
    }
  const float det = m[0][0] * co[0][0] + m[0][1] * co[0][1] + m[0][2] * co[0][2] + m[0][3] * co[0][3];
  if (std::fabs(det) < 1e-20f || !std::isfinite(det)) return false;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = co[c][r] / det;
  return true;
}

// The normal transform: the inverse transpose of the whole world-view matrix
// (its last column counts), cut to 3 x 3; m itself when it cannot be
// inverted.
void NormalMatrix(const float m[4][4], float out[3][3]) {
  float inverse[4][4];
  // Uniform scale by 2 gives normals scaled by 0.5, which D3DRS_NORMALIZENORMALS can undo; a
  // singular matrix falls back to m's upper 3 x 3.
  if (!Invert4(m, inverse)) {
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s) out[r][s] = m[r][s];
    return;
  }
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) out[r][s] = inverse[s][r];
}

void ColorOf(const D3DCOLORVALUE& c, float out[4]) { out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a; }

float Clamp01(float v) { return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f; }

float StateFloat(const StateSnapshot& s, D3DRENDERSTATETYPE state) { return s.RenderStateFloat(state); }

// FVF codes as declaration elements, all in stream 0.
bool FvfElements(DWORD fvf, std::vector<D3DVERTEXELEMENT9>* out) {
  WORD offset = 0;
  auto add = [&](BYTE type, BYTE usage, BYTE index) {
    out->push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
    offset = static_cast<WORD>(offset + ElementSize(type));
  };
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  switch (position) {
    case D3DFVF_XYZ:
      add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
      break;
    case D3DFVF_XYZRHW:
      add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
      break;
    case D3DFVF_XYZW:
      add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
      break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
      add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
      // The blend weights after the position are skipped by offset only; no element is declared
      // for them.
      offset = static_cast<WORD>(offset + 4 * ((position - D3DFVF_XYZ) / 2));  // blend weights, unused
      break;
    default:
      return false;
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  // Two bits per set at bit 16 + 2i pick its size; kSizes maps 0, 1, 2, 3 to 2, 3, 4 and 1 floats,
  // so a set with no size bits is FLOAT2.
  const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  static const BYTE kSizes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
  for (UINT i = 0; i < sets && i < 8; ++i)
    add(kSizes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
  return true;
}

}  // namespace

float ClampPointSize(float size) {
  // The negated test also sends NaN to 1; sizes are kept within [1, 64].
  if (!(size >= 1.f)) return 1.f;
  return size < 64.f ? size : 64.f;
}

// Returns false, leaving the draw undrawn, for an unknown FVF position or a stream frequency other
// than 1 on a stream an element reads.
bool VertexStage::Prepare(const RasterInput& input) {
  const d3d9record::DrawCall& draw = *input.draw;
  const StateSnapshot& s = draw.state;
  elements_.clear();
  std::vector<D3DVERTEXELEMENT9> declared;
  if (input.declaration) {
    declared = input.declaration->elements;
  } else if (!FvfElements(s.fvf, &declared)) {
    Unsupported("FVF position " + d3d9record::X(s.fvf & D3DFVF_POSITION_MASK));
    return false;
  }
  for (const D3DVERTEXELEMENT9& e : declared) {
    // Stream 0xFF is the declaration's end marker; elements on streams beyond kStreams are skipped
    // without a report.
    if (e.Stream == 0xFF) break;
    if (e.Stream >= d3d9record::kStreams) continue;
    if (ElementSize(e.Type) == 0) {
      Unsupported("vertex element type " + std::to_string(e.Type));
      continue;
    }
    elements_.push_back({e.Stream, e.Offset, e.Type, e.Usage, e.UsageIndex});
  }

  // Streams: buffers, or the caller's data for the user-pointer draws.
  for (UINT i = 0; i < d3d9record::kStreams; ++i) {
    streams_[i] = Stream();
    const d3d9record::StreamSlot& slot = s.streams[i];
    // A frequency other than 1 matters only for a stream that has a buffer, or for stream 0, and
    // only if some element reads from it.
    if (slot.frequency != 1 && (input.streams[i] || i == 0)) {
      bool used = false;
      for (const Element& e : elements_) used = used || e.stream == i;
      if (used) {
        Unsupported("stream frequency " + d3d9record::X(slot.frequency));
        return false;
      }
    }
    if (input.streams[i]) {
      // Fetch checks every read against `size`, so a short buffer gives absent elements, not reads
      // past its end.
      const std::vector<BYTE>& bytes = input.streams[i]->store.Read();
      streams_[i].bytes = bytes.data();
      streams_[i].size = bytes.size();
      streams_[i].offset = slot.offset;
      streams_[i].stride = slot.stride;
    }
  }
  if (draw.userVertices) {
    // The recorder checked the indices against this range.
    uint64_t count = draw.numVertices ? static_cast<uint64_t>(draw.minIndex) + draw.numVertices : 0;
    if (!draw.userIndices) {
      // Non-indexed counts follow the primitive type: 5 triangle-strip primitives need 7 vertices,
      // and strips and fans share the default case.
      switch (draw.type) {
        case D3DPT_POINTLIST: count = draw.primitives; break;
        case D3DPT_LINELIST: count = 2ull * draw.primitives; break;
        case D3DPT_LINESTRIP: count = draw.primitives + 1ull; break;
        case D3DPT_TRIANGLELIST: count = 3ull * draw.primitives; break;
        default: count = draw.primitives + 2ull; break;
      }
    }
    streams_[0].bytes = static_cast<const BYTE*>(draw.userVertices);
    streams_[0].size = static_cast<size_t>(count * draw.userStride);
    streams_[0].offset = 0;
    streams_[0].stride = draw.userStride;
  }

  pretransformed_ = false;
  // One POSITIONT element makes the whole draw pretransformed, which also turns lighting off and
  // routes fog to the specular alpha.
  for (const Element& e : elements_) pretransformed_ = pretransformed_ || e.usage == D3DDECLUSAGE_POSITIONT;
  viewport_ = s.viewport;

  float world[4][4], view[4][4];
  Load(s.Transform(D3DTS_WORLD), world);
  Load(s.Transform(D3DTS_VIEW), view);
  Load(s.Transform(D3DTS_PROJECTION), projection_);
  Multiply(world, view, worldView_);
  NormalMatrix(worldView_, normalMatrix_);
  if (s.RenderState(D3DRS_VERTEXBLEND) != D3DVBF_DISABLE) Unsupported("D3DRS_VERTEXBLEND");
  if (s.RenderState(D3DRS_INDEXEDVERTEXBLENDENABLE)) Unsupported("D3DRS_INDEXEDVERTEXBLENDENABLE");
  if (s.RenderState(D3DRS_CLIPPLANEENABLE)) Unsupported("D3DRS_CLIPPLANEENABLE");

  lighting_ = s.RenderState(D3DRS_LIGHTING) && !pretransformed_;
  normalize_ = s.RenderState(D3DRS_NORMALIZENORMALS) != 0;
  specularOn_ = s.RenderState(D3DRS_SPECULARENABLE) != 0;
  localViewer_ = s.RenderState(D3DRS_LOCALVIEWER) != 0;
  colorVertex_ = s.RenderState(D3DRS_COLORVERTEX) != 0;
  diffuseSource_ = s.RenderState(D3DRS_DIFFUSEMATERIALSOURCE);
  ambientSource_ = s.RenderState(D3DRS_AMBIENTMATERIALSOURCE);
  specularSource_ = s.RenderState(D3DRS_SPECULARMATERIALSOURCE);
  emissiveSource_ = s.RenderState(D3DRS_EMISSIVEMATERIALSOURCE);
  material_ = s.material;
  const D3DCOLOR ambient = s.RenderState(D3DRS_AMBIENT);
  // D3DRS_AMBIENT is an ARGB colour, unpacked here into r, g, b, a.
  globalAmbient_[0] = (ambient >> 16 & 0xFF) / 255.f;
  globalAmbient_[1] = (ambient >> 8 & 0xFF) / 255.f;
  globalAmbient_[2] = (ambient & 0xFF) / 255.f;
  globalAmbient_[3] = (ambient >> 24) / 255.f;
  lights_.clear();
  if (lighting_) {
    // Lights are moved into camera space, where Run lights; directions use only the view's 3 x 3
    // part, so translation does not move them.
    float view3[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) view3[r][c] = view[r][c];
    for (const auto& entry : s.lights) {
      if (!entry.second.enabled) continue;
      const D3DLIGHT9& l = entry.second.light;
      if (l.Type != D3DLIGHT_POINT && l.Type != D3DLIGHT_DIRECTIONAL) {
        Unsupported(l.Type == D3DLIGHT_SPOT ? "D3DLIGHT_SPOT" : "light type " + std::to_string(l.Type));
        continue;
      }
      // The first eight usable enabled lights, in the container's order, are kept; the rest are
      // reported once.
      if (lights_.size() >= 8) {
        Unsupported("more than 8 active lights");
        break;
      }
      struct Light light = {};
      light.type = l.Type;
      const float position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.f};
      float p[4];
      Transform4(position, view, p);
      std::copy(p, p + 3, light.position);
      // Negated so that, as for point lights, `l` points from the surface towards the light.
      const float direction[3] = {-l.Direction.x, -l.Direction.y, -l.Direction.z};
      Transform3(direction, view3, light.direction);
      Normalize(light.direction);
      ColorOf(l.Diffuse, light.diffuse);
      ColorOf(l.Specular, light.specular);
      ColorOf(l.Ambient, light.ambient);
      light.range = l.Range;
      light.att0 = l.Attenuation0, light.att1 = l.Attenuation1, light.att2 = l.Attenuation2;
      lights_.push_back(light);
    }
  }

  // Texture coordinates of the stages that draw.
  stageCount_ = 0;
  // The same run of stages as PrepareStages: up to the first DISABLE colour operation, at most
  // kTexStages.
  for (int i = 0; i < kTexStages && s.StageState(i, D3DTSS_COLOROP) != D3DTOP_DISABLE; ++i) {
    StageCoords& stage = stages_[i];
    const DWORD index = s.StageState(i, D3DTSS_TEXCOORDINDEX);
    stage.set = static_cast<int>(index & 7);
    // The high word of D3DTSS_TEXCOORDINDEX selects generated coordinates; such a mode is reported
    // and the stage gets set -1, which Run reads as (0, 0, 0, 1).
    if (index & 0xFFFF0000u) {
      Unsupported("D3DTSS_TEXCOORDINDEX mode " + d3d9record::X(index & 0xFFFF0000u));
      stage.set = -1;
    }
    const DWORD flags = s.StageState(i, D3DTSS_TEXTURETRANSFORMFLAGS);
    stage.count = static_cast<int>(flags & 0xFF);
    // A count above 4 or an unknown flag bit is reported, and the stage then takes no matrix.
    if (stage.count > 4 || (flags & ~(0xFFu | D3DTTFF_PROJECTED))) {
      Unsupported("D3DTSS_TEXTURETRANSFORMFLAGS " + d3d9record::X(flags));
      stage.count = 0;
    }
    if (stage.count) Load(s.Transform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + i)), stage.matrix);
    stageCount_ = i + 1;
  }

  // fogMode_ 0 means no fog (factor 1), -1 means the specular alpha carries the factor, and
  // otherwise it holds the D3DFOG mode computed per vertex.
  fogMode_ = 0;
  if (s.RenderState(D3DRS_FOGENABLE)) {
    const DWORD table = s.RenderState(D3DRS_FOGTABLEMODE), vertex = s.RenderState(D3DRS_FOGVERTEXMODE);
    if (table != D3DFOG_NONE) {
      // Table fog is reported and leaves fogMode_ 0, so such draws get no fog.
      Unsupported("D3DRS_FOGTABLEMODE " + std::to_string(table));
    } else if (vertex == D3DFOG_NONE || pretransformed_) {
      fogMode_ = -1;
    } else if (vertex == D3DFOG_LINEAR || vertex == D3DFOG_EXP || vertex == D3DFOG_EXP2) {
      fogMode_ = static_cast<int>(vertex);
    } else {
      Unsupported("D3DRS_FOGVERTEXMODE " + std::to_string(vertex));
    }
  }
  rangeFog_ = s.RenderState(D3DRS_RANGEFOGENABLE) != 0;
  fogStart_ = StateFloat(s, D3DRS_FOGSTART);
  fogEnd_ = StateFloat(s, D3DRS_FOGEND);
  fogDensity_ = StateFloat(s, D3DRS_FOGDENSITY);
  pointSize_ = StateFloat(s, D3DRS_POINTSIZE);
  // Point scale and sprites only change point lists; the engine leaves
  // sprites on for every draw.
  if (draw.type == D3DPT_POINTLIST) {
    if (s.RenderState(D3DRS_POINTSCALEENABLE)) Unsupported("D3DRS_POINTSCALEENABLE");
    if (s.RenderState(D3DRS_POINTSPRITEENABLE)) Unsupported("D3DRS_POINTSPRITEENABLE");
  }
  return true;
}

// The first element matching both usage and usage index is read; `out` starts as (0, 0, 0, 1) and
// `components` is set only on success.
bool VertexStage::Fetch(int64_t index, int usage, int usageIndex, float out[4], int* components) const {
  out[0] = out[1] = out[2] = 0.f;
  out[3] = 1.f;
  for (const Element& e : elements_) {
    if (e.usage != usage || e.usageIndex != usageIndex) continue;
    const Stream& stream = streams_[e.stream];
    if (!stream.bytes || index < 0) return false;
    // Example: stream offset 0, stride 24, element offset 12 and index 3 give at = 84, so a 4-byte
    // element needs at least 88 bytes.
    const uint64_t at = stream.offset + static_cast<uint64_t>(index) * stream.stride + e.offset;
    const UINT size = ElementSize(e.type);
    // The recorder checked the vertex range; an element past the buffer's
    // end (a stride shorter than the layout) reads as absent.
    if (at + size > stream.size) return false;
    const int n = Decode(e.type, stream.bytes + at, out);
    if (components) *components = n;
    return true;
  }
  return false;
}

void VertexStage::Light(const float position[3], const float normal[3], const float vertexDiffuse[4],
                        const float vertexSpecular[4], bool hasDiffuse, bool hasSpecular, float diffuse[4],
                        float specular[4]) const {
  // COLOR1 or COLOR2 take the vertex colour only with D3DRS_COLORVERTEX on and that colour
  // present; otherwise the material's colour is used.
  auto source = [&](DWORD choice, const D3DCOLORVALUE& fallback, float out[4]) {
    if (colorVertex_ && choice == D3DMCS_COLOR1 && hasDiffuse) {
      std::copy(vertexDiffuse, vertexDiffuse + 4, out);
    } else if (colorVertex_ && choice == D3DMCS_COLOR2 && hasSpecular) {
      std::copy(vertexSpecular, vertexSpecular + 4, out);
    } else {
      ColorOf(fallback, out);
    }
  };
  float cd[4], ca[4], cs[4], ce[4];
  source(diffuseSource_, material_.Diffuse, cd);
  source(ambientSource_, material_.Ambient, ca);
  source(specularSource_, material_.Specular, cs);
  source(emissiveSource_, material_.Emissive, ce);

  float ambient[3] = {globalAmbient_[0], globalAmbient_[1], globalAmbient_[2]};
  float lit[3] = {0, 0, 0}, shine[3] = {0, 0, 0};
  for (const struct Light& light : lights_) {
    float l[3] = {light.direction[0], light.direction[1], light.direction[2]};
    float attenuation = 1.f;
    if (light.type != D3DLIGHT_DIRECTIONAL) {
      for (int i = 0; i < 3; ++i) l[i] = light.position[i] - position[i];
      const float distance = std::sqrt(Dot(l, l));
      // A point light farther than its range adds nothing, not even its ambient.
      if (distance > light.range) continue;
      if (distance > 0.f)
        for (float& c : l) c /= distance;
      const float d = light.att0 + light.att1 * distance + light.att2 * distance * distance;
      // Attenuation is 1 / (att0 + att1 d + att2 d²); att0 1, att2 0.25 and d 2 give 0.5, and a
      // denominator of zero or less gives 1.
      attenuation = d > 0.f ? 1.f / d : 1.f;
    }
    // The light's ambient is added before the facing test, so lights behind the surface still
    // brighten its ambient.
    for (int i = 0; i < 3; ++i) ambient[i] += attenuation * light.ambient[i];
    const float nl = Dot(normal, l);
    if (nl <= 0.f) continue;
    for (int i = 0; i < 3; ++i) lit[i] += attenuation * light.diffuse[i] * nl;
    if (!specularOn_) continue;
    // Without a local viewer the eye lies towards -z in camera space.
    float toEye[3] = {0.f, 0.f, -1.f};
    if (localViewer_) {
      for (int i = 0; i < 3; ++i) toEye[i] = -position[i];
      Normalize(toEye);
    }
    // The Blinn halfway vector between the eye and light directions.
    float h[3] = {toEye[0] + l[0], toEye[1] + l[1], toEye[2] + l[2]};
    Normalize(h);
    const float nh = Dot(normal, h);
    if (nh <= 0.f) continue;
    // A power of zero or less gives full specular wherever N·H is positive.
    const float power = material_.Power > 0.f ? std::pow(nh, material_.Power) : 1.f;
    for (int i = 0; i < 3; ++i) shine[i] += attenuation * light.specular[i] * power;
  }
  for (int i = 0; i < 3; ++i) {
    // Emissive plus ambient colour times all ambient plus diffuse colour times the summed N·L
    // light, clamped per channel.
    diffuse[i] = Clamp01(ce[i] + ca[i] * ambient[i] + cd[i] * lit[i]);
    specular[i] = specularOn_ ? Clamp01(cs[i] * shine[i]) : 0.f;
  }
  // Alpha is taken from the diffuse source's alpha and the specular source's alpha, not from the
  // lighting.
  diffuse[3] = Clamp01(cd[3]);
  specular[3] = Clamp01(cs[3]);
}

void VertexStage::Run(int64_t index, ClipVertex* out) const {
  std::fill(out->attr, out->attr + kAttributes, 0.f);
  float position[4];
  // A missing position stays (0, 0, 0, 1).
  Fetch(index, pretransformed_ ? D3DDECLUSAGE_POSITIONT : D3DDECLUSAGE_POSITION, 0, position);
  float color0[4], color1[4];
  const bool hasDiffuse = Fetch(index, D3DDECLUSAGE_COLOR, 0, color0);
  const bool hasSpecular = Fetch(index, D3DDECLUSAGE_COLOR, 1, color1);
  // A vertex without colours counts as white diffuse and black specular with zero alpha.
  if (!hasDiffuse) color0[0] = color0[1] = color0[2] = color0[3] = 1.f;
  if (!hasSpecular) color1[0] = color1[1] = color1[2] = color1[3] = 0.f;
  float* diffuse = out->attr + kDiffuse;
  float* specular = out->attr + kSpecular;

  float camera[4] = {0, 0, 0, 1};
  if (pretransformed_) {
    // Screen x, y, depth and 1/w back to clip space, so that one clipper
    // serves both kinds of vertex.
    const float rhw = position[3];
    // A reciprocal w that is zero, negative or not finite gives w = 0.
    const float w = rhw > 0.f && std::isfinite(rhw) ? 1.f / rhw : 0.f;
    const float vw = static_cast<float>(viewport_.Width), vh = static_cast<float>(viewport_.Height);
    const float range = viewport_.MaxZ - viewport_.MinZ;
    // The inverse of the viewport mapping, times w: with X 0 and Width 640, screen x 320 gives 0;
    // with Y 0, screen y 0 gives +1, the top.
    out->pos[0] = vw > 0.f ? ((position[0] - viewport_.X) * 2.f / vw - 1.f) * w : 0.f;
    out->pos[1] = vh > 0.f ? (1.f - (position[1] - viewport_.Y) * 2.f / vh) * w : 0.f;
    // A zero depth range takes the screen z as is.
    out->pos[2] = (range != 0.f ? (position[2] - viewport_.MinZ) / range : position[2]) * w;
    out->pos[3] = w;
    std::copy(color0, color0 + 4, diffuse);
    std::copy(color1, color1 + 4, specular);
  } else {
    // `camera` is kept for lighting and fog; for pretransformed vertices it stays (0, 0, 0, 1).
    Transform4(position, worldView_, camera);
    Transform4(camera, projection_, out->pos);
    if (lighting_) {
      float normal[4], n[3];
      // A vertex without a normal fetches (0, 0, 0), so no light adds diffuse or specular.
      Fetch(index, D3DDECLUSAGE_NORMAL, 0, normal);
      Transform3(normal, normalMatrix_, n);
      if (normalize_) Normalize(n);
      Light(camera, n, color0, color1, hasDiffuse, hasSpecular, diffuse, specular);
    } else {
      std::copy(color0, color0 + 4, diffuse);
      std::copy(color1, color1 + 4, specular);
    }
  }

  for (int i = 0; i < stageCount_; ++i) {
    const StageCoords& stage = stages_[i];
    float tc[4] = {0, 0, 0, 1};
    int n = 0;
    if (stage.set >= 0 && !Fetch(index, D3DDECLUSAGE_TEXCOORD, stage.set, tc, &n)) tc[3] = 1.f;
    float* dst = out->attr + kTex + 4 * i;
    if (stage.count) {
      // Missing components: the first one after the given ones is 1, the
      // rest 0, so a 2D set takes its translation from the third row.
      float v[4] = {0, 0, 0, 0};
      // Two given coordinates (u, v) become (u, v, 1, 0); none give (1, 0, 0, 0).
      for (int c = 0; c < 4; ++c) v[c] = c < n ? tc[c] : (c == n ? 1.f : 0.f);
      Transform4(v, stage.matrix, dst);
    } else {
      std::copy(tc, tc + 4, dst);
    }
  }

  float fog = 1.f;
  if (fogMode_ == -1) {
    // With no specular colour the factor is 1, i.e. no fog, rather than the zero alpha that Run
    // puts into a missing specular.
    fog = hasSpecular ? color1[3] : 1.f;
  } else if (fogMode_) {
    // Range fog uses the distance to the eye; otherwise camera-space z.
    const float d = rangeFog_ ? std::sqrt(camera[0] * camera[0] + camera[1] * camera[1] + camera[2] * camera[2])
                              : camera[2];
    if (fogMode_ == D3DFOG_LINEAR) {
      // Start equal to end fogs fully.
      fog = fogEnd_ != fogStart_ ? (fogEnd_ - d) / (fogEnd_ - fogStart_) : 0.f;
    } else {
      const float x = d * fogDensity_;
      // Density 0.1 at distance 20 gives x = 2: EXP gives e⁻² ≈ 0.135, EXP2 gives e⁻⁴ ≈ 0.018.
      fog = std::exp(fogMode_ == D3DFOG_EXP ? -x : -x * x);
    }
    fog = Clamp01(fog);
  }
  out->attr[kFog] = fog;

  float size[4];
  // A per-vertex PSIZE element overrides D3DRS_POINTSIZE; either way the size is clamped to [1,
  // 64].
  out->pointSize = ClampPointSize(Fetch(index, D3DDECLUSAGE_PSIZE, 0, size) ? size[0] : pointSize_);
}

}  // namespace d3d9soft
