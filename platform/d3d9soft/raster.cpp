/*
 * Turns clip-space triangles, lines and points into calls to ShadePixel. A primitive is dropped if
 * any position is not finite. Otherwise it is clipped or tested against seven planes in
 * homogeneous space, mapped to the viewport by ToScreen, and rasterised. Triangles use fixed-point
 * edge functions with 8 subpixel bits and either the draw's span routine or ShadeSpan. Lines step
 * one pixel at a time along their major axis, and points fill a square. The constructor fixes
 * which attribute indices are interpolated and whether per-pixel level of detail is computed, and
 * both choices hold for the whole draw.
 */
#include "platform/d3d9soft/raster.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d9soft/pixel_ops.h"
#include "platform/d3d9soft/pixel_stage.h"
#include "platform/d3d9soft/sampler.h"

namespace d3d9soft {

namespace {

// Six frustum planes plus the w > 0 plane in Distance.
constexpr int kPlanes = 7;
// Each plane can add at most one vertex to a convex polygon, so a triangle clipped by seven planes
// has at most 3 + 7 vertices.
constexpr int kMaxPolygon = 3 + kPlanes;
constexpr int kSubpixelBits = 8;
// 256 steps per pixel: screen positions are rounded to 1/256 of a pixel.
constexpr double kSubpixel = 1 << kSubpixelBits;
// Screen coordinates stay far inside what the fixed-point set-up holds.
constexpr float kScreenLimit = 1 << 22;

// Signed distance of a clip-space position to a clip plane; inside >= 0. The
// seventh plane keeps w away from 0, so the division by w is always safe.
inline double Distance(const float p[4], int plane) {
  const double x = p[0], y = p[1], z = p[2], w = p[3];
  switch (plane) {
    case 0: return w + x;
    case 1: return w - x;
    case 2: return w + y;
    case 3: return w - y;
    // The near plane is z >= 0 and the far plane is z <= w, the Direct3D clip-space depth range.
    case 4: return z;
    case 5: return w - z;
    default: return w - 1e-6;
  }
}

bool Finite(const ClipVertex& v) {
  return std::isfinite(v.pos[0]) && std::isfinite(v.pos[1]) && std::isfinite(v.pos[2]) && std::isfinite(v.pos[3]);
}

// Positions are blended in double to place the plane intersection accurately, attributes in float;
// the point size is taken from a.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, double t) {
  ClipVertex out;
  const float f = static_cast<float>(t);
  for (int i = 0; i < 4; ++i) out.pos[i] = static_cast<float>(a.pos[i] + (static_cast<double>(b.pos[i]) - a.pos[i]) * t);
  for (int i = 0; i < kAttributes; ++i) out.attr[i] = a.attr[i] + (b.attr[i] - a.attr[i]) * f;
  out.pointSize = a.pointSize;
  return out;
}

// Sutherland-Hodgman against every plane; returns the vertex count.
int ClipPolygon(ClipVertex* polygon, int count) {
  // Wholly inside: every plane would keep the polygon as it is.
  bool inside = true;
  for (int i = 0; i < count && inside; ++i)
    for (int plane = 0; plane < kPlanes && inside; ++plane) inside = Distance(polygon[i].pos, plane) >= 0;
  if (inside) return count;
  ClipVertex scratch[kMaxPolygon];
  ClipVertex* in = polygon;
  // The two buffers alternate: each plane reads from in and writes to out, then they swap.
  ClipVertex* out = scratch;
  // Clipping stops early once a plane has removed the whole polygon.
  for (int plane = 0; plane < kPlanes && count > 0; ++plane) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
      const ClipVertex& a = in[i];
      const ClipVertex& b = in[(i + 1) % count];
      const double da = Distance(a.pos, plane), db = Distance(b.pos, plane);
      // An inside vertex is kept, and an edge that crosses the plane adds its intersection at t =
      // da / (da - db); for example, da = 2 and db = -2 give t = 0.5. The n < kMaxPolygon test
      // caps the output at the array size.
      if (da >= 0) out[n++] = a;
      if ((da >= 0) != (db >= 0) && n < kMaxPolygon) out[n++] = Lerp(a, b, da / (da - db));
    }
    count = n;
    std::swap(in, out);
  }
  // After an odd number of swaps the result sits in scratch and is copied back to the caller's
  // array.
  if (in != polygon) std::copy(in, in + count, polygon);
  return count;
}

// Twice the signed area of the triangle; with y pointing down, a positive value means clockwise on
// screen.
inline float SignedArea(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

}  // namespace

// attributes_ lists the indices interpolated at each pixel: kDiffuse up to kTex, the four
// coordinates of each stage that uses a texture, and kFog when fog is on. texAttributes_ holds
// only the texture indices, which ShadeSpan interpolates twice more for level of detail.
Raster::Raster(const PixelState& pixels, const SpanDraw& span, const D3DVIEWPORT9& viewport, DWORD cullMode,
               DWORD fillMode)
    : pixels_(pixels), span_(span), viewport_(viewport), cullMode_(cullMode), fillMode_(fillMode) {
  lod_ = NeedsLod();
  if (pixels_.zTest) depthCode_ = CodeOf(pixels_.depth->format);
  // The attributes the pixel stage reads; the others stay 0.
  for (int n = kDiffuse; n < kTex; ++n) attributes_.push_back(n);
  for (int s = 0; s < pixels_.stages; ++s) {
    if (!pixels_.stage[s].usesTexture) continue;
    for (int n = kTex + 4 * s; n < kTex + 4 * s + 4; ++n) texAttributes_.push_back(n);
  }
  attributes_.insert(attributes_.end(), texAttributes_.begin(), texAttributes_.end());
  if (pixels_.fog) attributes_.push_back(kFog);
}

// True when any stage that reads a texture needs a level of detail; when false, every pixel gets
// lod 0.
bool Raster::NeedsLod() const {
  for (int i = 0; i < pixels_.stages; ++i)
    if (pixels_.stage[i].usesTexture && d3d9soft::NeedsLod(pixels_.stage[i].sampler)) return true;
  return false;
}

// Divides by w, then maps to the viewport: x from -1..1 to X..X+Width, y flipped so that +1 is the
// top row, and z from 0..1 to MinZ..MaxZ. For example, Width 640, X 0 and x/w = 0 give 320. invW
// is kept for perspective-correct interpolation.
ScreenVertex Raster::ToScreen(const ClipVertex& v) const {
  ScreenVertex s;
  s.invW = 1.f / v.pos[3];
  const float halfW = static_cast<float>(viewport_.Width) * 0.5f, halfH = static_cast<float>(viewport_.Height) * 0.5f;
  s.x = static_cast<float>(viewport_.X) + (v.pos[0] * s.invW + 1.f) * halfW;
  s.y = static_cast<float>(viewport_.Y) + (1.f - v.pos[1] * s.invW) * halfH;
  s.z = viewport_.MinZ + v.pos[2] * s.invW * (viewport_.MaxZ - viewport_.MinZ);
  std::copy(v.attr, v.attr + kAttributes, s.attr);
  s.pointSize = v.pointSize;
  return s;
}

void Raster::Triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
  if (!Finite(a) || !Finite(b) || !Finite(c)) return;
  ClipVertex polygon[kMaxPolygon];
  polygon[0] = a, polygon[1] = b, polygon[2] = c;
  // With flat shading, vertex a's colour attributes are copied to the other two before clipping,
  // so new vertices made by clipping carry them too.
  if (pixels_.flat) {
    for (int v = 1; v < 3; ++v)
      std::copy(a.attr + kDiffuse, a.attr + kTex, polygon[v].attr + kDiffuse);
  }
  const int count = ClipPolygon(polygon, 3);
  // Fewer than three vertices means the triangle was clipped away.
  if (count < 3) return;
  ScreenVertex screen[kMaxPolygon];
  for (int i = 0; i < count; ++i) screen[i] = ToScreen(polygon[i]);
  if (fillMode_ == D3DFILL_SOLID) {
    // The clipped polygon is drawn as a fan from vertex 0, and each fan triangle is culled on its
    // own in FillTriangle.
    for (int i = 1; i + 1 < count; ++i) FillTriangle(screen[0], screen[i], screen[i + 1]);
    return;
  }
  // In wireframe and point modes the whole polygon is culled once by the sum of its fan areas, so
  // its edges or vertices are drawn together or not at all. The !(area != 0.f) form also rejects
  // NaN.
  float area = 0.f;
  for (int i = 1; i + 1 < count; ++i) area += SignedArea(screen[0], screen[i], screen[i + 1]);
  if (!(area != 0.f) || (cullMode_ == D3DCULL_CCW && area < 0.f) || (cullMode_ == D3DCULL_CW && area > 0.f))
    return;
  for (int i = 0; i < count; ++i) {
    if (fillMode_ == D3DFILL_WIREFRAME)
      DrawLine(screen[i], screen[(i + 1) % count]);
    else
      DrawPoint(screen[i]);
  }
}

void Raster::FillTriangle(const ScreenVertex& a, const ScreenVertex& b0, const ScreenVertex& c0) {
  for (const ScreenVertex* v : {&a, &b0, &c0})
    if (!(std::fabs(v->x) < kScreenLimit && std::fabs(v->y) < kScreenLimit)) return;
  const float area = SignedArea(a, b0, c0);
  // Clockwise on screen (y down) is a positive area.
  if (!(area != 0.f) || (cullMode_ == D3DCULL_CCW && area < 0.f) || (cullMode_ == D3DCULL_CW && area > 0.f))
    return;
  // When the area is negative, b and c swap so that the order is clockwise and A below is positive
  // for every triangle kept.
  const ScreenVertex& b = area > 0.f ? b0 : c0;
  const ScreenVertex& c = area > 0.f ? c0 : b0;
  const ScreenVertex* v[3] = {&a, &b, &c};

  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    // Snapped to 1/256 of a pixel; for example, x = 10.3 becomes llround(2636.8) = 2637.
    X[i] = std::llround(v[i]->x * kSubpixel);
    Y[i] = std::llround(v[i]->y * kSubpixel);
  }
  const int64_t A = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (A <= 0) return;  // degenerate after snapping

  const Rect& clip = pixels_.clip;
  // Bounding box in whole pixels: the shift floors, and the clip's right and bottom are exclusive.
  const int64_t minX = std::max<int64_t>(clip.left, std::min({X[0], X[1], X[2]}) >> kSubpixelBits);
  const int64_t maxX = std::min<int64_t>(clip.right - 1, std::max({X[0], X[1], X[2]}) >> kSubpixelBits);
  const int64_t minY = std::max<int64_t>(clip.top, std::min({Y[0], Y[1], Y[2]}) >> kSubpixelBits);
  const int64_t maxY = std::min<int64_t>(clip.bottom - 1, std::max({Y[0], Y[1], Y[2]}) >> kSubpixelBits);
  if (minX > maxX || minY > maxY) return;

  // Edge k runs opposite vertex k: from v[k+1] to v[k+2]. Inside: E >= 0,
  // and E == 0 only on a top or left edge.
  int64_t stepX[3], stepY[3], rowStart[3], bias[3];
  // The centre of the first pixel in subpixels; pixel 5 gives 5 * 256 + 128 = 1408.
  const int64_t px0 = minX * 256 + 128, py0 = minY * 256 + 128;
  static_assert(kSubpixelBits == 8, "pixel centres below assume 8 bits");
  for (int k = 0; k < 3; ++k) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
    // E = dx * (py - Y[i]) - dy * (px - X[i]), so one pixel to the right adds -dy * 256 and one
    // row down adds dx * 256.
    stepX[k] = -dy * 256;
    stepY[k] = dx * 256;
    rowStart[k] = dx * (py0 - Y[i]) - dy * (px0 - X[i]);
    // A shared edge is top or left in only one of its two triangles, so the bias of 0 or -1 gives
    // a pixel centre lying exactly on that edge to a single triangle.
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    bias[k] = topLeft ? 0 : -1;
  }

  // Depth plane and its slope for the bias.
  const float dzdx = ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / area * (area > 0.f ? 1.f : -1.f);
  const float dzdy = ((c.z - a.z) * (b.x - a.x) - (b.z - a.z) * (c.x - a.x)) / area * (area > 0.f ? 1.f : -1.f);
  float zBias = pixels_.depthBias;
  // For example, slopeBias 2, dzdx 0.01 and dzdy -0.03 add 2 * 0.03 = 0.06 to the constant bias.
  if (pixels_.slopeBias != 0.f) zBias += pixels_.slopeBias * std::max(std::fabs(dzdx), std::fabs(dzdy));
  // A tiny area can make the slopes infinite or NaN; the bias then falls back to 0.
  if (!std::isfinite(zBias)) zBias = 0.f;

  TriangleSetup t;
  // Dividing an edge value by A gives that vertex's barycentric weight: E_k equals A at vertex k,
  // and the three weights sum to 1.
  t.invA = 1.0 / static_cast<double>(A);
  for (int i = 0; i < 3; ++i) {
    t.stepX[i] = stepX[i];
    t.invW[i] = v[i]->invW;
    t.z[i] = v[i]->z;
    // Attributes over w, interpolated in screen space.
    for (int n : attributes_) t.attrW[i][n] = v[i]->attr[n] * v[i]->invW;
  }
  t.zBias = zBias;

  for (int k = 0; k < 3; ++k) {
    t.stepY[k] = stepY[k];
    t.rowStart[k] = rowStart[k];
    t.bias[k] = bias[k];
  }
  t.minX = minX, t.maxX = maxX, t.minY = minY, t.maxY = maxY;
  // The span routine takes the whole set-up. Otherwise ForEachRow passes each covered run of a
  // row, with its edge values at x0, to ShadeSpan.
  if (span_.routine)
    span_.routine(span_, t);
  else
    t.ForEachRow([&](int y, int x0, int x1, const int64_t e[3]) { ShadeSpan(t, y, x0, x1, e); });
}

void Raster::ShadeSpan(const TriangleSetup& t, int y, int x0, int x1, const int64_t e0[3]) {
  // lx and ly are how the barycentric weights change one pixel to the right and one row down; they
  // give texture-coordinate derivatives.
  const float lx[3] = {static_cast<float>(t.stepX[0] * t.invA), static_cast<float>(t.stepX[1] * t.invA),
                       static_cast<float>(t.stepX[2] * t.invA)};
  const float ly[3] = {static_cast<float>(t.stepY[0] * t.invA), static_cast<float>(t.stepY[1] * t.invA),
                       static_cast<float>(t.stepY[2] * t.invA)};
  // Perspective-correct interpolation: the weights scaled by 1/w blend the attributes stored over
  // w, and dividing by the summed weights recovers each attribute. A zero sum gives 0.
  auto interpolate = [&](const float l[3], const std::vector<int>& which, float out[kAttributes]) {
    const float w0 = l[0] * t.invW[0], w1 = l[1] * t.invW[1], w2 = l[2] * t.invW[2];
    const float sum = w0 + w1 + w2;
    const float scale = sum != 0.f ? 1.f / sum : 0.f;
    for (int n : which) out[n] = (l[0] * t.attrW[0][n] + l[1] * t.attrW[1][n] + l[2] * t.attrW[2][n]) * scale;
  };

  float* attr = attr_;
  float lod[kTexStages] = {};
  // The edge values advance in exact integers, so the weights carry no error accumulated along the
  // row.
  int64_t e[3] = {e0[0], e0[1], e0[2]};
  for (int x = x0; x <= x1; ++x, e[0] += t.stepX[0], e[1] += t.stepX[1], e[2] += t.stepX[2]) {
    const float l[3] = {static_cast<float>(e[0] * t.invA), static_cast<float>(e[1] * t.invA),
                        static_cast<float>(e[2] * t.invA)};
    // Depth is blended linearly because z has already been divided by w and so varies linearly on
    // screen.
    const float z = l[0] * t.z[0] + l[1] * t.z[1] + l[2] * t.z[2] + t.zBias;
    // Hidden pixels are not shaded; ShadePixel tests again and writes.
    if (!DepthPasses(pixels_, depthCode_, x, y, z)) continue;
    interpolate(l, attributes_, attr);
    // The texture coordinates are also found at the pixel to the right and the one below. Their
    // differences, scaled by the base level's size, are steps in texels, and rho is the larger
    // squared length. For example, a u step of 0.01 on a 256-wide texture is 2.56 texels, giving
    // rho 6.5536.
    if (lod_) {
      float ax[kAttributes], ay[kAttributes];
      const float lxp[3] = {l[0] + lx[0], l[1] + lx[1], l[2] + lx[2]};
      const float lyp[3] = {l[0] + ly[0], l[1] + ly[1], l[2] + ly[2]};
      interpolate(lxp, texAttributes_, ax);
      interpolate(lyp, texAttributes_, ay);
      for (int s = 0; s < pixels_.stages; ++s) {
        const SamplerState& sampler = pixels_.stage[s].sampler;
        // A stage with no texture keeps lod 0.
        if (!sampler.texture) continue;
        const float w = static_cast<float>(sampler.texture->levels[0]->store.width);
        const float h = static_cast<float>(sampler.texture->levels[0]->store.height);
        const int tc = kTex + 4 * s;
        const float ux = (ax[tc] - attr[tc]) * w, vx = (ax[tc + 1] - attr[tc + 1]) * h;
        const float uy = (ay[tc] - attr[tc]) * w, vy = (ay[tc + 1] - attr[tc + 1]) * h;
        const float rho = std::max(ux * ux + vx * vx, uy * uy + vy * vy);
        lod[s] = LodOfRho(rho);
      }
    }
    ShadePixel(pixels_, x, y, z, attr, lod);
  }
}

// For each plane, the part of [0, 1] that lies outside is cut from t0 or t1, and a line with both
// ends outside one plane is dropped. For example, da = -1 and db = 3 raise t0 to 0.25.
void Raster::Line(const ClipVertex& a, const ClipVertex& b) {
  if (!Finite(a) || !Finite(b)) return;
  double t0 = 0.0, t1 = 1.0;
  for (int plane = 0; plane < kPlanes; ++plane) {
    const double da = Distance(a.pos, plane), db = Distance(b.pos, plane);
    if (da < 0 && db < 0) return;
    if (da < 0) t0 = std::max(t0, da / (da - db));
    if (db < 0) t1 = std::min(t1, da / (da - db));
  }
  if (t0 > t1) return;
  DrawLine(ToScreen(t0 > 0 ? Lerp(a, b, t0) : a), ToScreen(t1 < 1 ? Lerp(a, b, t1) : b));
}

void Raster::DrawLine(const ScreenVertex& a, const ScreenVertex& b) {
  for (const ScreenVertex* v : {&a, &b})
    if (!(std::fabs(v->x) < kScreenLimit && std::fabs(v->y) < kScreenLimit)) return;
  const float dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0.f && dy == 0.f) return;
  // Stepping along the longer axis gives one pixel per step, with no gaps.
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  const float start = xMajor ? std::min(a.x, b.x) : std::min(a.y, b.y);
  const float end = xMajor ? std::max(a.x, b.x) : std::max(a.y, b.y);
  const Rect& clip = pixels_.clip;
  // Pixels whose centre lies in [start, end) along the major axis.
  const int64_t lo = std::max<int64_t>(static_cast<int64_t>(std::ceil(start - 0.5f)), xMajor ? clip.left : clip.top);
  const int64_t hi =
      std::min<int64_t>(static_cast<int64_t>(std::ceil(end - 0.5f)) - 1, (xMajor ? clip.right : clip.bottom) - 1);
  float attr[kAttributes];
  const float lod[kTexStages] = {};
  for (int64_t i = lo; i <= hi; ++i) {
    const float centre = static_cast<float>(i) + 0.5f;
    const float t = xMajor ? (centre - a.x) / dx : (centre - a.y) / dy;
    const float minor = xMajor ? a.y + t * dy : a.x + t * dx;
    const int64_t m = static_cast<int64_t>(std::floor(minor));
    const int64_t x = xMajor ? i : m, y = xMajor ? m : i;
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
    // Weights by 1/w for perspective-correct attributes; if they sum to 0, a's attributes are
    // used.
    const float wa = (1.f - t) * a.invW, wb = t * b.invW;
    const float sum = wa + wb;
    for (int n = 0; n < kAttributes; ++n) attr[n] = sum != 0.f ? (a.attr[n] * wa + b.attr[n] * wb) / sum : a.attr[n];
    // Lines get only the constant depth bias, with no slope term.
    const float z = a.z + t * (b.z - a.z) + pixels_.depthBias;
    ShadePixel(pixels_, static_cast<int>(x), static_cast<int>(y), z, attr, lod);
  }
}

// A point is kept whole or dropped whole, by its centre alone; it is never partly clipped.
void Raster::Point(const ClipVertex& a) {
  if (!Finite(a)) return;
  for (int plane = 0; plane < kPlanes; ++plane)
    if (Distance(a.pos, plane) < 0) return;
  DrawPoint(ToScreen(a));
}

// Fills the pixels whose centres fall in [v - half, v + half) on both axes, all with v's depth and
// attributes. For example, size 1 at x = 10.5 gives x0 = ceil(9.5) = 10 and x1 = ceil(10.5) = 11,
// which is pixel 10 alone.
void Raster::DrawPoint(const ScreenVertex& v) {
  if (!(std::fabs(v.x) < kScreenLimit && std::fabs(v.y) < kScreenLimit)) return;
  const float half = v.pointSize * 0.5f;
  const Rect& clip = pixels_.clip;
  const int64_t x0 = std::max<int64_t>(static_cast<int64_t>(std::ceil(v.x - half - 0.5f)), clip.left);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(v.x + half - 0.5f)), clip.right);
  const int64_t y0 = std::max<int64_t>(static_cast<int64_t>(std::ceil(v.y - half - 0.5f)), clip.top);
  const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(v.y + half - 0.5f)), clip.bottom);
  const float lod[kTexStages] = {};
  for (int64_t y = y0; y < y1; ++y)
    for (int64_t x = x0; x < x1; ++x)
      ShadePixel(pixels_, static_cast<int>(x), static_cast<int>(y), v.z + pixels_.depthBias, v.attr, lod);
}

}  // namespace d3d9soft
