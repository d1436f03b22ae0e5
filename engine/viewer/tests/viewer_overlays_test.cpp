// The viewer's overlays on the software device lie on the model as it is
// drawn: the mesh bounding boxes (key b) around it and the vertex normals
// (key 1) on it, for every sample model, the skinned one in a bent pose too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/viewer/tests/viewer_test.h"
#include "engine/viewer/viewer_frame.h"

namespace {

using viewer_testing::ViewerAppTest;

struct Pixel {
  int64_t x, y;
};

bool IsClear(D3DCOLOR c) { return (c & 0xFFFFFF) == 0x333A33; }
bool IsAxis(D3DCOLOR c) {
  const D3DCOLOR rgb = c & 0xFFFFFF;
  return rgb == 0xFF0000 || rgb == 0x00FF00 || rgb == 0x0000FF;
}
bool IsModel(D3DCOLOR c) { return !IsClear(c) && !IsAxis(c); }
bool IsGreenTint(D3DCOLOR c) {
  const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  return g > r + 0x30 && g > b + 0x30;
}

int64_t Cross(const Pixel& o, const Pixel& a, const Pixel& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise (monotone chain).
std::vector<Pixel> Hull(std::vector<Pixel> points) {
  std::sort(points.begin(), points.end(),
            [](const Pixel& a, const Pixel& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (points.size() < 3) return points;
  std::vector<Pixel> hull(2 * points.size());
  size_t k = 0;
  for (const Pixel& p : points) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

// Whether `p` lies in the hull or within `slack` pixels of it.
bool InHull(const std::vector<Pixel>& hull, const Pixel& p, double slack) {
  if (hull.size() < 3) return false;
  for (size_t i = 0; i < hull.size(); ++i) {
    const Pixel& a = hull[i];
    const Pixel& b = hull[(i + 1) % hull.size()];
    const double length = std::hypot(double(b.x - a.x), double(b.y - a.y));
    if (double(Cross(a, b, p)) < -slack * length) return false;
  }
  return true;
}

class ViewerOverlaysTest : public ViewerAppTest {
 protected:
  // The model on the software device, paused at `frames` animation frames.
  ViewerFrame_c* Show(const char* model, int frames) {
    Close();
    Arrange(d3d9soft::SoftConfig(), true);
    ViewerFrame_c* frame = Start(model);
    Type(frame, "p");
    for (int i = 0; i < frames; ++i) Type(frame, "]");
    return frame;
  }
  static void Type(ViewerFrame_c* frame, const char* keys) {
    for (const char* key = keys; *key; ++key) frame->WindowProc(frame->m_hWnd, WM_CHAR, *key, 0);
  }
  static d3d9record::Image Draw(ViewerFrame_c* frame) {
    frame->OnPain();
    return d3d9record::FrontImage();
  }
};

// Each sample model and pose: the boxes show green where the clear colour
// was, and every pixel of the model lies within the outline they make.
TEST_F(ViewerOverlaysTest, BoundingBoxesEncloseTheDrawnModel) {
  const struct {
    const char* model;
    int frames;
  } cases[] = {{"models/cube.3da", 0},    {"models/tank.3da", 0},     {"models/arm.3da", 30},
               {"models/skinned.3da", 0}, {"models/skinned.3da", 30}, {"models/crate.3da", 0},
               {"models/slab.3da", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " at frame " + std::to_string(c.frames));
    ViewerFrame_c* frame = Show(c.model, c.frames);
    ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
    const d3d9record::Image plain = Draw(frame);
    Type(frame, "b");
    const d3d9record::Image boxed = Draw(frame);
    ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
    ASSERT_EQ(boxed.pixels.size(), plain.pixels.size());

    std::vector<Pixel> model, green;
    for (unsigned y = 0; y < plain.height; ++y)
      for (unsigned x = 0; x < plain.width; ++x) {
        if (IsModel(plain.At(x, y))) model.push_back({x, y});
        if (IsClear(plain.At(x, y)) && IsGreenTint(boxed.At(x, y))) green.push_back({x, y});
      }
    ASSERT_GE(model.size(), 5000u);
    EXPECT_GE(green.size(), 1000u);
    const std::vector<Pixel> outline = Hull(green);
    size_t outside = 0;
    for (const Pixel& p : model) outside += !InHull(outline, p, 1.5);
    EXPECT_EQ(outside, 0u) << "of " << model.size() << " model pixels";
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
  }
}

// Each sample model and pose: the white normal lines start on the model,
// so every pixel they add lies within their length of a model pixel.
TEST_F(ViewerOverlaysTest, NormalsStartOnTheDrawnVertices) {
  const struct {
    const char* model;
    int frames;
  } cases[] = {{"models/cube.3da", 0},    {"models/tank.3da", 0},     {"models/arm.3da", 30},
               {"models/skinned.3da", 0}, {"models/skinned.3da", 30}, {"models/crate.3da", 0},
               {"models/slab.3da", 0}};
  // Ten units seen from the start camera are at most this many pixels.
  constexpr int kReach = 24;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " at frame " + std::to_string(c.frames));
    ViewerFrame_c* frame = Show(c.model, c.frames);
    ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;
    const d3d9record::Image plain = Draw(frame);
    Type(frame, "1");
    const d3d9record::Image normals = Draw(frame);
    ASSERT_EQ(frame->m_uErrorFlag, 0u) << frame->m_szError;

    std::vector<uint8_t> model(plain.pixels.size());
    for (size_t i = 0; i < plain.pixels.size(); ++i) model[i] = IsModel(plain.pixels[i]);
    size_t lines = 0, far = 0;
    for (unsigned y = 0; y < plain.height; ++y)
      for (unsigned x = 0; x < plain.width; ++x) {
        if ((normals.At(x, y) & 0xFFFFFF) != 0xFFFFFF || normals.At(x, y) == plain.At(x, y)) continue;
        ++lines;
        bool near = false;
        for (int dy = -kReach; dy <= kReach && !near; ++dy)
          for (int dx = -kReach; dx <= kReach && !near; ++dx) {
            const int64_t nx = int64_t(x) + dx, ny = int64_t(y) + dy;
            near =
                nx >= 0 && ny >= 0 && nx < plain.width && ny < plain.height && model[ny * plain.width + nx];
          }
        far += !near;
      }
    EXPECT_GE(lines, 50u);
    EXPECT_EQ(far, 0u) << "of " << lines << " normal pixels";
  }
}

}  // namespace
