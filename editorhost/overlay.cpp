/*
 * Encodes level 0 of a 2D image as the PNG bytes of a file in memory, through libpng. EncodePng
 * checks the format and palette, copies the pixels with their red and blue bytes swapped, and
 * builds a row pointer for each row. Write then drives libpng inside a setjmp. A libpng error
 * reaches OnError, which stores the message in the shared WriteContext and longjmps back, so Write
 * returns false. OnWrite appends each piece of output to the vector held in that same context, and
 * warnings and flushes are ignored.
 */
#include "editorhost/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editorhost/editor_host.h"

namespace editorhost {

namespace {

// Level 0 of a 2D image copied and converted; null when it cannot be.
std::unique_ptr<CRawImage> CopyAs(const CRawImage& image, ImageFormat format) {
  // Only level 0 of a flat image is taken; a missing level 0, a cube map or a volume gives null.
  if (!image.levels[0][0] || image.cube || image.depth > 1) return nullptr;
  auto copy = std::make_unique<CRawImage>();
  if (!copy->Create(image.format, image.width, image.height, 1, false, false)) return nullptr;
  // The copy is made in the source format so sizes match, and ConvertTo then changes it in place.
  std::memcpy(copy->levels[0][0], image.levels[0][0], image.GetLevelSize(0));
  if (!copy->ConvertTo(format)) return nullptr;
  return copy;
}

}  // namespace

bool TerrainOverlay::BeginPaint(const CRawImage* image, const CRawImage* brush, int paintFlags) {
  m_host.Record("ITerrainOverlay::BeginPaint", Args({image ? "image" : "(null)", brush ? "brush" : "(null)",
                                                     std::to_string(paintFlags)}));
  if (!image) {
    m_host.Fail("ITerrainOverlay::BeginPaint: no image");
    return false;
  }
  // Both images are converted before anything is stored, so a failing brush leaves the earlier
  // picture and brush in place.
  std::unique_ptr<CRawImage> picture = CopyAs(*image, IMG_A8R8G8B8);
  if (!picture) {
    m_host.Fail("ITerrainOverlay::BeginPaint: the image cannot be painted");
    return false;
  }
  if (brush) {
    std::unique_ptr<CRawImage> grey = CopyAs(*brush, IMG_L8);
    if (!grey) {
      m_host.Fail("ITerrainOverlay::BeginPaint: the brush cannot be used");
      return false;
    }
    // Without a brush the previous one is kept.
    m_brush = std::move(grey);
  }
  m_picture = std::move(picture);
  flags = paintFlags;
  painting = true;
  return true;
}

void TerrainOverlay::EndPaint() {
  m_host.Record("ITerrainOverlay::EndPaint");
  // This returns Fail's void result.
  if (!painting) return m_host.Fail("ITerrainOverlay::EndPaint: not painting");
  painting = false;
}

CRawImage* TerrainOverlay::GetImage() {
  m_host.Record("ITerrainOverlay::GetImage");
  return m_picture.get();
}

void TerrainOverlay::SetBrush(const MinMaxBox* area, const CRawImage* brush) {
  m_host.Record("ITerrainOverlay::SetBrush", Args({area ? "area" : "(null)", brush ? "brush" : "(null)"}));
  if (area) brushArea = *area;
  if (brush) {
    std::unique_ptr<CRawImage> grey = CopyAs(*brush, IMG_L8);
    if (!grey) return m_host.Fail("ITerrainOverlay::SetBrush: the brush cannot be used");
    m_brush = std::move(grey);
  }
}

void TerrainOverlay::SetChannelFlags(int value) {
  m_host.Record("ITerrainOverlay::SetChannelFlags", std::to_string(value));
  channelFlags = value;
}

void TerrainOverlay::SetBlending(float value) {
  m_host.Record("ITerrainOverlay::SetBlending", Num(value));
  blending = value;
}

const char* TerrainOverlay::GetMaterialName() {
  m_host.Record("ITerrainOverlay::GetMaterialName");
  return materialName.c_str();
}

void TerrainOverlay::SetMaterialName(const char* name) {
  m_host.Record("ITerrainOverlay::SetMaterialName", name ? name : "(null)");
  materialName = name ? name : "";
}

bool TerrainOverlay::GetTexelMapping() {
  m_host.Record("ITerrainOverlay::GetTexelMapping");
  return texelMapping;
}

void TerrainOverlay::SetTexelMapping(bool on) {
  m_host.Record("ITerrainOverlay::SetTexelMapping", on ? "1" : "0");
  texelMapping = on;
}

void TerrainOverlay::Paint(const MinMaxBox& area, ITerrain2DFunction* function, float power, float hardness) {
  m_host.Record("ITerrainOverlay::Paint", Args({Num(area.min.x), Num(area.min.z), Num(area.max.x), Num(area.max.z),
                                                Num(power), Num(hardness)}));
  if (!painting || !m_picture) return m_host.Fail("ITerrainOverlay::Paint: not painting");
  if (!function) return m_host.Fail("ITerrainOverlay::Paint: no function");
  Terrain* terrain = m_host.scene().terrain();
  if (!terrain) return m_host.Fail("ITerrainOverlay::Paint: the level has no terrain");
  bool accepts = false;
  // AcceptsImage gets true when bit 0 of the paint flags is clear. When the function declines,
  // nothing is painted and no failure is reported.
  m_host.Call(nullptr, "ITerrain2DFunction::AcceptsImage", [&] { accepts = function->AcceptsImage(!(flags & 1)); });
  if (!accepts) return;
  const unsigned width = m_picture->width, height = m_picture->height;
  const float areaX = area.max.x - area.min.x, areaZ = area.max.z - area.min.z;
  uint8_t* pixels = m_picture->levels[0][0];
  for (unsigned row = 0; row < height; ++row) {
    // Pixel centres are spread over the terrain's extent. With a height of 4 and size[2] of 100,
    // rows sit at z 12.5, 37.5, 62.5 and 87.5, and only those inside the area, bounds included,
    // are painted.
    const float z = (static_cast<float>(row) + 0.5f) / static_cast<float>(height) * terrain->size[2];
    if (z < area.min.z || z > area.max.z) continue;
    for (unsigned column = 0; column < width; ++column) {
      const float x = (static_cast<float>(column) + 0.5f) / static_cast<float>(width) * terrain->size[0];
      if (x < area.min.x || x > area.max.x) continue;
      float a = 1.0f;
      if (m_brush) {
        // The brush is stretched over the area. An area with no extent on an axis uses brush texel
        // 0 there, and the min keeps u = 1 at the far edge on the last texel.
        const float u = areaX > 0 ? (x - area.min.x) / areaX : 0.0f;
        const float v = areaZ > 0 ? (z - area.min.z) / areaZ : 0.0f;
        const unsigned bx = std::min(m_brush->width - 1, static_cast<unsigned>(u * static_cast<float>(m_brush->width)));
        const unsigned bz =
            std::min(m_brush->height - 1, static_cast<unsigned>(v * static_cast<float>(m_brush->height)));
        a = m_brush->levels[0][0][static_cast<size_t>(bz) * m_brush->width + bx] / 255.0f;
      }
      // Hardness raises any nonzero weight, capped at 1, so a weight of 0.5 with hardness 0.3
      // gives 0.8; a zero weight stays zero.
      if (a >= 0.0001f) a = std::min(1.0f, a + hardness);
      uint8_t* p = pixels + (static_cast<size_t>(row) * width + column) * 4;
      // The picture stores bytes as B, G, R, A. The function sees R, G, B, A, and its result is
      // swapped back.
      unsigned char rgba[4] = {p[2], p[1], p[0], p[3]};
      m_host.Call(nullptr, "ITerrain2DFunction::Apply", [&] { function->Apply(rgba, a, power, 0); });
      p[0] = rgba[2];
      p[1] = rgba[1];
      p[2] = rgba[0];
      p[3] = rgba[3];
    }
  }
}

ITerrainOverlay* EditorHost::GetTerrainOverlay() {
  Record("IEditorApp::GetTerrainOverlay");
  // The host returns null while overlayOn is false.
  return overlayOn ? &m_overlay : nullptr;
}

}  // namespace editorhost
