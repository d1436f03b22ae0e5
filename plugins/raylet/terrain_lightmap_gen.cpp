/*
 * Computes a terrain lightmap texel by texel. GenerateTerrainLightMap checks the level, the
 * terrain and the size, then maps the requested extents to a rectangle of texels. When only part
 * is regenerated it reads the earlier file, and it turns the editor lights into run records. It
 * then lights each texel of the rectangle and saves the whole grid through a temporary file. A
 * texel sums the enabled lights at its terrain point, weighted by attenuation, spot cone and how
 * the surface faces the light, and each light is tested with a shadow ray through the level. A
 * shadow ray may pass and be tinted by several surfaces before it counts as blocked. The light
 * records and the bitmaps cache are cleared on every exit path, and a white mask that is black
 * where a ray was blocked is handed to the scene as a texture.
 */
#include "plugins/raylet/terrain_lightmap_gen.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/QuelmarEngine2/QuelmarEngine2.h"
#include "platform/crt/crt.h"
#include "platform/crt/paths.h"
#include "plugins/raylet/bitmaps_cache.h"
#include "plugins/raylet/generate_terrain_dlg.h"
#include "plugins/raylet/lgen_vec.h"
#include "plugins/raylet/light_container.h"
#include "plugins/raylet/plugin.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"
#include "shared/math/float_to_int.h"

namespace Raylet {

using lgen::Dot;
using lgen::NormalizeSafe;

namespace {

const float kHalfDegree = 0.008726646f;  // radians of half a degree
const float kSunDistance = 100000.0f;
const float kStepLength = 0.1f;
const float kTargetTolerance = 0.5f;
// Transparent layers one shadow ray passes before it counts as blocked.
const int kMaxLayers = 256;
const char kOpenFailed[] = "[CLightMapTerrGen::GenerateTerrainLightMap] Blad otwarcia pliku lightmapy.\n";
const char kReadFailed[] =
    "[CLightMapTerrGen::GenerateTerrainLightMap] Blad odczytu lightmapy z pliku (podczas generacji kawalka "
    "lightmapy).\n";

Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A hit within 0.5 units of the target on each axis is the ray reaching the terrain point itself,
// not an occluder.
bool NearTarget(const Vector3& p, const Vector3& target) {
  return std::fabs(p.x - target.x) <= kTargetTolerance && std::fabs(p.y - target.y) <= kTargetTolerance &&
         std::fabs(p.z - target.z) <= kTargetTolerance;
}

// The run's texture images go with the run.
class ClearBitmapsCache {
 public:
  ClearBitmapsCache() = default;
  ~ClearBitmapsCache() { BitmapsCache::Clear(); }
  ClearBitmapsCache(const ClearBitmapsCache&) = delete;
  ClearBitmapsCache& operator=(const ClearBitmapsCache&) = delete;
};

// A null image means the file could not be opened or decoded and logs the open message; an image
// of the wrong format, shape or size logs the read message. Either way rgb is left untouched.
bool CopyOldLightmap(const CRawImage* image, int width, int height, uint8_t* rgb) {
  if (!image) {
    Log_Printf("%s", kOpenFailed);
    return false;
  }
  if (image->format != IMG_R8G8B8 || image->cube || image->depth > 1 || !image->levels[0][0] ||
      image->width != static_cast<unsigned>(width) || image->height != static_cast<unsigned>(height)) {
    Log_Printf("%s", kReadFailed);
    return false;
  }
  const uint8_t* bgr = image->levels[0][0];
  const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < texels; ++i) {
    // The stored texels are B, G, R; they are swapped into R, G, B, the order LightTexels writes.
    rgb[3 * i] = bgr[3 * i + 2];
    rgb[3 * i + 1] = bgr[3 * i + 1];
    rgb[3 * i + 2] = bgr[3 * i];
  }
  return true;
}

template <typename Source>
CRawImage* LoadImage(Source& source) {
  try {
    return CImageLib::Load(source);
  } catch (const CEngineException&) {  // a broken PNG
    return nullptr;
  }
}

}  // namespace

// Each side is checked on its own, so 16384 x 1 passes while 0 x 512 and 16385 x 16 are refused.
bool CLightMapTerrGen::SizeAllowed(int width, int height) {
  if (width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide) return true;
  Log_Printf("[CLightMapTerrGen::GenerateTerrainLightMap] lightmap size %d x %d refused (1 to %d texels a side).\n",
             width, height, kMaxSide);
  return false;
}

STerrainTexelRect CLightMapTerrGen::GetTexelRange(const float extents[6], const Vector3& size, int width,
                                                  int height) {
  STerrainTexelRect r;
  // Extents are divided by the terrain size with no origin subtracted, then floored or ceiled
  // outward to whole texels and clamped to 0..width or 0..height. For example, x from 10 to 20
  // over a size of 100 at width 64 gives floor(6.4) = 6 and ceil(12.8) = 13, so columns [6, 13).
  r.x0 = ClampedInt(std::floor(static_cast<double>(extents[0]) / size.x * width), 0, width, 0);
  r.x1 = ClampedInt(std::ceil(static_cast<double>(extents[3]) / size.x * width), 0, width, 0);
  r.z0 = ClampedInt(std::floor(static_cast<double>(extents[2]) / size.z * height), 0, height, 0);
  r.z1 = ClampedInt(std::ceil(static_cast<double>(extents[5]) / size.z * height), 0, height, 0);
  // An empty span is widened by one texel, downward when possible: with both ends at 64 for width
  // 64 the columns become [63, 64), and with both at 0 they become [0, 1).
  if (r.x0 == r.x1) {
    if (r.x0 > 0)
      --r.x0;
    else if (r.x1 < width)
      ++r.x1;
  }
  if (r.z0 == r.z1) {
    if (r.z0 > 0)
      --r.z0;
    else if (r.z1 < height)
      ++r.z1;
  }
  return r;
}

bool CLightMapTerrGen::ReadOldLightmap(const char* path, int width, int height, uint8_t* rgb) {
  try {
    fs::file file;
    file.Open(path, 0);
    CFileImageSource source(file, file.GetLength());
    return ReadOldLightmap(source, width, height, rgb);
  } catch (const fs::file_exception&) {
    // An open failure is routed through CopyOldLightmap so it logs the same open message as an
    // image that cannot be decoded.
    return CopyOldLightmap(nullptr, width, height, rgb);
  }
}

bool CLightMapTerrGen::ReadOldLightmap(CImageSource& source, int width, int height, uint8_t* rgb) {
  // A file of another size is refused before its image is decoded.
  unsigned storedWidth = 0, storedHeight = 0;
  // If the size cannot be read from the header, the full decode below still rejects a wrong size
  // through CopyOldLightmap.
  if (CImageLib::ReadSize(source, &storedWidth, &storedHeight) &&
      (storedWidth != static_cast<unsigned>(width) || storedHeight != static_cast<unsigned>(height))) {
    Log_Printf("%s", kReadFailed);
    return false;
  }
  std::unique_ptr<CRawImage> image(LoadImage(source));
  return CopyOldLightmap(image.get(), width, height, rgb);
}

void CLightMapTerrGen::CollectLights(CLightContainer* lights) {
  m_lights.clear();
  if (!lights) return;
  for (CLightEdObject* editor : lights->Lights()) {
    STerrainLight record;
    record.type = editor->type;
    // Only a stored value of exactly 1 counts as enabled or as attenuation on, while any nonzero
    // isNegative makes the light negative.
    record.enabled = editor->enabled == 1;
    record.attenuationOn = editor->attenuationOn == 1;
    record.negative = editor->isNegative != 0;
    SLGenLight& light = record.light;
    editor->GetWorldPlace(&light.position, &light.direction);
    NormalizeSafe(&light.direction);
    light.colour = {editor->colour[0], editor->colour[1], editor->colour[2]};
    // The angles are taken as full cone angles in degrees and stored as cosines of half of them,
    // e.g. a hot spot of 60 gives cos 30° = 0.866.
    light.hotSpot = std::cos(editor->hotSpot * kHalfDegree);
    light.fallOff = std::cos(editor->fallOff * kHalfDegree);
    light.attenuationStart = 0;
    // With attenuation off the range is 0, which CalcTexelLighting never reads because it only
    // uses the range when attenuationOn is set.
    light.attenuationRange = record.attenuationOn ? editor->range : 0.0f;
    m_lights.push_back(record);
  }
}

void CLightMapTerrGen::ClampColor(Vector3* colour) {
  auto clamp = [](float c) { return c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f; };  // NaN gives 0
  *colour = {clamp(colour->x), clamp(colour->y), clamp(colour->z)};
}

// Lights are handled in m_lights order. Omni and spot lights are weighted by distance and spot
// cone. The sun is unweighted, and any other type is skipped.
bool CLightMapTerrGen::CalcTexelLighting(const Vector3& point, const Vector3& normal, Vector3* colour) {
  Vector3 sum{0, 0, 0};
  bool shadowed = false;
  for (const STerrainLight& record : m_lights) {
    if (!record.enabled) continue;
    const SLGenLight& light = record.light;
    float factor = 1.0f;
    if (record.type == LIGHT_OMNI || record.type == LIGHT_SPOT) {
      const Vector3 d = Sub(point, light.position);
      const float distance = std::sqrt(Dot(d, d));
      if (record.attenuationOn) {
        // Since CollectLights sets the start to 0, the factor is 1 - distance / range: a range of
        // 10 at distance 4 gives 0.6, and beyond 10 the light adds nothing.
        if (distance > light.attenuationRange) continue;
        if (distance > light.attenuationStart)
          factor = 1.0f - (distance - light.attenuationStart) / (light.attenuationRange - light.attenuationStart);
      }
      if (record.type == LIGHT_SPOT) factor *= light.GetSpotFactor(point);
    } else if (record.type != LIGHT_SUN) {
      continue;
    }
    if (factor == 0.0f) continue;

    Vector3 start, toLight;
    if (record.type == LIGHT_SUN) {
      // The sun's ray starts 100000 units back along its direction from the point, so occluders
      // anywhere above the terrain lie on the segment.
      start = {point.x - light.direction.x * kSunDistance, point.y - light.direction.y * kSunDistance,
               point.z - light.direction.z * kSunDistance};
      toLight = {-light.direction.x, -light.direction.y, -light.direction.z};
    } else {
      start = light.position;
      toLight = Sub(light.position, point);
      NormalizeSafe(&toLight);
    }
    const float w = Dot(toLight, normal);
    // Lights behind the surface are dropped; a grazing light with w of 0 passes this test but adds
    // nothing.
    if (w < 0.0f) continue;
    const float k = w * factor;
    // Negative lights subtract without a shadow test and never set the shadowed result; the sum
    // can go below zero until ClampColor.
    if (record.negative) {
      sum = {sum.x - k * light.colour.x, sum.y - k * light.colour.y, sum.z - k * light.colour.z};
      continue;
    }
    // The tint starts as the light colour, and the transparent surfaces the shadow ray crosses may
    // change it before it is added.
    Vector3 tint = light.colour;
    if (IsShadowed(start, point, &tint)) {
      shadowed = true;
      continue;
    }
    sum = {sum.x + k * tint.x, sum.y + k * tint.y, sum.z + k * tint.z};
  }
  ClampColor(&sum);
  *colour = sum;
  return shadowed;
}

bool CLightMapTerrGen::IsShadowed(const Vector3& start, const Vector3& target, Vector3* colour) {
  Vector3 step = Sub(target, start);
  if (!NormalizeSafe(&step)) return false;  // no segment
  // Each restart moves 0.1 units past the last hit along the ray, so the same surface is not found
  // again.
  step = {step.x * kStepLength, step.y * kStepLength, step.z * kStepLength};
  Vector3 from = start;
  for (int layer = 0; layer < kMaxLayers; ++layer) {
    Vector3 hit = target;
    const STraceSurface* surface = nullptr;
    float uv[2] = {0, 0};
    if (!LightMapGen_OcclusionTest(&m_context, &from, &hit, 0, &surface, uv)) return false;
    if (NearTarget(hit, target)) return false;  // the terrain point itself
    // A surface for which SampleTexture returns true blocks the ray; otherwise the ray continues,
    // possibly with colour tinted.
    if (CLGen::SampleTexture(colour, surface, uv)) return true;
    const Vector3 next{hit.x + step.x, hit.y + step.y, hit.z + step.z};
    if (Dot(Sub(target, next), step) <= 0) return false;  // past the target
    // If the restart point does not advance along the ray, the loop could repeat forever, so the
    // ray counts as blocked.
    if (Dot(Sub(next, from), step) <= 0) return true;     // not moving on
    from = next;
  }
  // A ray still crossing surfaces after 256 layers counts as blocked.
  return true;
}

bool CLightMapTerrGen::SaveLightmap(const char* path, const std::vector<uint8_t>& rgb, int width, int height) {
  const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The buffer must hold exactly width x height x 3 bytes, e.g. 4 x 2 texels needs 24.
  if (!path || width <= 0 || height <= 0 || rgb.size() != texels * 3) return false;
  auto* bgr = new uint8_t[texels * 3];
  for (size_t i = 0; i < texels; ++i) {
    bgr[3 * i] = rgb[3 * i + 2];
    bgr[3 * i + 1] = rgb[3 * i + 1];
    bgr[3 * i + 2] = rgb[3 * i];
  }
  CRawImage image;
  image.InitFromData(static_cast<unsigned>(width), static_cast<unsigned>(height), 24, bgr);
  // The image is written beside the target and only then swapped in, so a failed write or replace
  // leaves the earlier lightmap as it was.
  const std::string temporary = crt::SaveTemporary(path, ".tmp");
  if (!SaveImage(&image, temporary.c_str())) {
    Log_Printf("[CLightMapTerrGen::SaveLightmap] cannot write %s\n", temporary.c_str());
    std::remove(crt::TranslatePath(temporary.c_str()).c_str());
    return false;
  }
  if (!crt::ReplaceFile(temporary.c_str(), path)) {
    Log_Printf("[CLightMapTerrGen::SaveLightmap] cannot replace %s\n", path);
    std::remove(crt::TranslatePath(temporary.c_str()).c_str());
    return false;
  }
  return true;
}

bool CLightMapTerrGen::LightTexels(IEngineLevel* level, IEngineTerrain* terrain, const Vector3& size,
                                   const STerrainTexelRect& rect, int width, int height, uint8_t* lightmap,
                                   uint8_t* mask, CGenerateTerrainLightmapDlg* dialog) {
  // The context is reset and given the level before any shadow ray is traced, because IsShadowed
  // passes m_context to every occlusion test.
  m_context = SLightMapGenContext();
  m_context.level = level;
  ClearOnExit clearContext(m_context);
  Log_Printf("Tracing terrain...\n");
  size_t counter = 0;
  for (int f = rect.z0; f < rect.z1; ++f) {
    Log_Printf("Line %d\n", f);
    for (int j = rect.x0; j < rect.x1; ++j) {
      // The counter runs over all texels of the rectangle, so the dialog is called at the 256th,
      // 512th and later texels, and a false reply ends the run with nothing saved.
      if (++counter % 256 == 0 && dialog && !dialog->OnTexels(counter)) return false;
      // Texel centres: with width 64 and size.x 128, column 0 lies at x = 1.0 and column 63 at x =
      // 127.0.
      Vector3 point{(j + 0.5f) / width * size.x, 0, (f + 0.5f) / height * size.z};
      Vector3 normal{0, 1, 0};
      Vector3 colour{0, 0, 0};
      // Texel row f goes to image row height - 1 - f, e.g. row 0 of a height-4 map is stored as
      // row 3.
      const size_t at = (static_cast<size_t>(height - 1 - f) * static_cast<size_t>(width) + j) * 3;
      // Where the terrain gives no height, the texel stays black and its mask stays white.
      if (terrain->GetHeightAndNormal(point.x, point.z, &point.y, &normal) &&
          CalcTexelLighting(point, normal, &colour))
        mask[at] = mask[at + 1] = mask[at + 2] = 0;
      // Channels are truncated, so 1.0 gives 255 and 0.5 gives 127.
      lightmap[at] = static_cast<uint8_t>(colour.x * 255.0f);
      lightmap[at + 1] = static_cast<uint8_t>(colour.y * 255.0f);
      lightmap[at + 2] = static_cast<uint8_t>(colour.z * 255.0f);
    }
  }
  Log_Printf("Tracing terrain done.\n");
  return true;
}

bool CLightMapTerrGen::GenerateTerrainLightMap(const char* path, int width, int height, const float extents[6],
                                               unsigned char raytraceBoth, CLightContainer* lights,
                                               CGenerateTerrainLightmapDlg* dialog) {
  // Declared first so the cache is cleared on every return below, including the early failures.
  ClearBitmapsCache clearCache;
  IEngineScene* scene = Plugin().GetScene();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  if (!level) {
    Log_Printf("[CLightMapTerrGen::GenerateTerrainLightMap] Level == NULL.\n");
    return false;
  }
  IEngineTerrain* terrain = level->GetTerrain();
  if (!terrain) {
    Log_Printf("[CLightMapTerrGen::GenerateTerrainLightMap] Teren == NULL.\n");
    return false;
  }
  if (!path || !extents || !SizeAllowed(width, height)) return false;
  m_raytraceBoth = raytraceBoth;
  Vector3 size{0, 0, 0};
  terrain->GetSize(&size);
  // The negated comparisons also refuse NaN sizes, which would otherwise pass a plain size.x <= 0
  // test.
  if (!(size.x > 0) || !(size.z > 0) || !std::isfinite(size.x) || !std::isfinite(size.z)) {
    Log_Printf("[CLightMapTerrGen::GenerateTerrainLightMap] terrain size %g x %g refused.\n", size.x, size.z);
    return false;
  }
  // Clears m_lights on every return after this point, so no records outlive the run.
  struct ForgetLights {
    std::vector<STerrainLight>& lights;
    ~ForgetLights() { lights.clear(); }
  } forgetLights{m_lights};

  const STerrainTexelRect rect = GetTexelRange(extents, size, width, height);
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  std::vector<uint8_t> lightmap(bytes, 0);
  // The mask starts white and LightTexels blacks out only the texels with a blocked shadow ray.
  std::vector<uint8_t> mask(bytes, 255);
  // Lightmap texels outside the rectangle must come from the earlier file; if it cannot be read,
  // the run stops before anything is traced or written.
  if (!rect.Whole(width, height) && !ReadOldLightmap(path, width, height, lightmap.data())) return false;
  CollectLights(lights);
  if (!LightTexels(level, terrain, size, rect, width, height, lightmap.data(), mask.data(), dialog)) return false;
  // The mask is handed to the scene before saving, so it is set even when the save below fails.
  scene->SetTextureFromMemory("shadowmap.png", width, height, 24, mask.data());
  return SaveLightmap(path, lightmap, width, height);
}

}  // namespace Raylet
