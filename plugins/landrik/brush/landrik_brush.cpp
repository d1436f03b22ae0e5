/*
 * Holds the sculpting brush's settings and hands mouse events and drawing to the height function
 * it owns, passing itself so the function can read those settings. The brush owns its shape bitmap
 * and its function. It borrows its mask image from the host's image manager and creates a matching
 * scene texture. GetBoxes gives the square a stroke touches, ComputeWeights fills vertex weights
 * from the shape, and ApplyMask then scales those weights by the mask. Clone builds a separate
 * brush with its own copies and its own mask load, so destroying one brush leaves the other's
 * resources alone.
 */
#include "plugins/landrik/brush/landrik_brush.h"

#include <cmath>
#include <memory>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/images.h"
#include "plugins/landrik/brush/landrik_bitmap.h"
#include "plugins/landrik/plugin/plugin_links.h"
#include "plugins/landrik/stroke/landrik_function.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/log/log.h"
#include "shared/props/member.h"

namespace Landrik {

// The brush owns both pointers, so they are deleted here. The mask goes back through ReleaseMask
// instead, because the image manager owns that image.
CLandrikBrush::~CLandrikBrush() {
  delete m_bitmap;
  delete m_function;
  ReleaseMask();
}

void CLandrikBrush::SetName(const char* name) {
  // A null name and an empty name differ: GetName returns null only for the first.
  m_hasName = name != nullptr;
  m_name = name ? name : "";
}

ILandrikBrush* CLandrikBrush::Clone() {
  auto* clone = new CLandrikBrush();
  clone->m_name = m_name;
  clone->m_hasName = m_hasName;
  clone->m_power = m_power;
  clone->m_usageDensity = m_usageDensity;
  clone->m_extent = m_extent;
  clone->m_fade = m_fade;
  clone->m_hardness = m_hardness;
  // The copy gets its own function and bitmap objects, so each brush can delete its own without
  // touching the other's.
  clone->m_function = m_function ? m_function->Clone() : nullptr;
  clone->m_bitmap = m_bitmap ? m_bitmap->Clone() : nullptr;
  // The copy starts with the flag set, so IsBitmapChanged reports true for it whatever the
  // source's flag was.
  clone->m_bitmapChanged = true;
  // The mask is loaded again through the image manager rather than by sharing the pointer, so each
  // brush releases only its own image and texture. The enabled flag is copied after the load, and
  // it is copied even when the load fails.
  if (!m_maskPath.empty()) clone->LoadMask(m_maskPath.c_str());
  clone->m_maskEnabled = m_maskEnabled;
  return clone;
}

// Passes `this` so the function can read power, extent and the other settings. Without a function
// the event is logged and dropped.
void CLandrikBrush::Start(ITerrainModification* modification, int view, const POINT* point, unsigned flags) {
  if (!m_function) {
    Log_Printf("[CLandrikBrush::Start] no function interface available\n");
    return;
  }
  m_function->Start(modification, this, view, point, flags);
}

void CLandrikBrush::End(ITerrainModification* modification, int view, const POINT* point, unsigned flags) {
  if (!m_function) {
    Log_Printf("[CLandrikBrush::End] no function interface available\n");
    return;
  }
  m_function->End(modification, this, view, point, flags);
}

void CLandrikBrush::OnMouseMove(ITerrainModification* modification, int view, const POINT* point, unsigned flags,
                                uintptr_t word, const POINT* movement) {
  if (!m_function) {
    Log_Printf("[CLandrikBrush::OnMouseMove] no function interface available\n");
    return;
  }
  m_function->OnMouseMove(modification, this, view, point, flags, word, movement);
}

// Returns false when there is no function, the same as a function that draws nothing.
bool CLandrikBrush::RenderFunction(ITerrainModification* modification, const Vector3* point) {
  return m_function ? m_function->Render(modification, this, point) : false;
}

// Takes ownership of `bitmap`. Passing the pointer already held keeps it alive, and passing null
// frees the old shape and leaves none.
void CLandrikBrush::SetBitmap(ILandrikBitmap* bitmap) {
  if (bitmap != m_bitmap) delete m_bitmap;
  m_bitmap = bitmap;
  m_bitmapChanged = true;
}

CRawImage* CLandrikBrush::GetBitmapImage() { return m_bitmap ? m_bitmap->GetImage() : nullptr; }

const char* CLandrikBrush::GetBitmapPath() { return m_bitmap ? m_bitmap->GetPath() : nullptr; }

bool CLandrikBrush::LoadBitmap(const char* path) {
  if (!path) {
    Log_Printf("[CLandrikBrush::LoadBitmap] no path\n");
    return false;
  }
  // A file that does not load leaves the shape the brush had.
  auto bitmap = std::make_unique<CLandrikBitmap>();
  // On failure the unique_ptr frees the new bitmap, and release() hands it over only after Load
  // succeeds.
  if (!bitmap->Load(path)) return false;
  SetBitmap(bitmap.release());
  return true;
}

void CLandrikBrush::SetFunction(ILandrikFunction* function) {
  // Same ownership rule as SetBitmap: the old function is deleted unless it is the one being set
  // again.
  if (function != m_function) delete m_function;
  m_function = function;
}

const char* CLandrikBrush::GetFunctionName() {
  if (!m_function) {
    Log_Printf("[CLandrikBrush::GetFunctionName] no function\n");
    return nullptr;
  }
  return m_function->GetClassName();
}

bool CLandrikBrush::GetFunctionAttributes(std::list<CMember*>* out) {
  if (!out) {
    Log_Printf("[CLandrikBrush::GetFunctionAttributes] no attributes list\n");
    return false;
  }
  if (!m_function) {
    Log_Printf("[CLandrikBrush::GetFunctionAttributes] no function\n");
    return false;
  }
  m_function->GetAttributes(out);
  return true;
}

bool CLandrikBrush::SetFunctionAttributes(const std::list<CMember*>* in) {
  if (!in) {
    Log_Printf("[CLandrikBrush::SetFunctionAttributes] no attributes list\n");
    return false;
  }
  if (!m_function) {
    Log_Printf("[CLandrikBrush::SetFunctionAttributes] no function\n");
    return false;
  }
  // Stops at the first null member or the first attribute the function refuses. Members set before
  // that point stay set, so a false result can leave the function partly changed.
  for (const CMember* member : *in) {
    if (!member) {
      Log_Printf("[CLandrikBrush::SetFunctionAttributes] NULL member on list\n");
      return false;
    }
    if (!m_function->SetAttribute(member)) {
      Log_Printf("[CLandrikBrush::SetFunctionAttributes] failed to set attribute %s\n", member->GetName().c_str());
      return false;
    }
  }
  return true;
}

void CLandrikBrush::ReleaseMask() {
  // The pointers are cleared even when no image manager or scene is there to take them, so the
  // brush never keeps a handle after this call.
  IEditorApp* app = HostLink().GetApp();
  if (m_maskImage) {
    IImageManager* manager = app ? app->GetImageManager() : nullptr;
    if (manager) manager->Release(m_maskImage);
    m_maskImage = nullptr;
  }
  if (m_maskTexture) {
    if (IEngineScene* scene = HostLink().GetScene()) scene->ReleaseTexture(m_maskTexture);
    m_maskTexture = 0;
  }
}

void CLandrikBrush::LoadMask(const char* path) {
  IEditorApp* app = HostLink().GetApp();
  IImageManager* manager = app ? app->GetImageManager() : nullptr;
  // Without a path or an image manager nothing happens, and the present mask stays.
  if (!path || !manager) return;
  const std::string newPath = path;  // `path` may be the mask path itself
  // The old mask is released before the new one loads, so a failed load leaves the brush with no
  // mask and an empty path.
  ReleaseMask();
  CRawImage* image = manager->Load(newPath.c_str(), 1);
  // The image is converted to one byte per pixel, because ApplyMask indexes the pixels as bytes at
  // `r * w + c`.
  if (!image || !image->ConvertTo(IMG_L8)) {
    if (image) manager->Release(image);
    m_maskPath.clear();
    Log_Printf("[CLandrikBrush::LoadMask] cannot load mask %s\n", newPath.c_str());
    return;
  }
  m_maskImage = image;
  m_maskPath = newPath;
  // The texture is made only when a scene exists. Otherwise it stays 0, the value ReleaseMask
  // left.
  if (IEngineScene* scene = HostLink().GetScene())
    m_maskTexture = scene->CreateTextureFromImage(image, "landrik_edit_heightmap");
}

int CLandrikBrush::GetMaskWidth() { return m_maskImage ? static_cast<int>(m_maskImage->width) : 0; }

// Multiplies the weight of each vertex inside `extents` by the mask value there, sampled
// bilinearly and divided by 255. Vertices outside the box keep their weight. Nothing happens when
// the mask is off or missing, or when the box has no width or depth in x or z.
void CLandrikBrush::ApplyMask(CVertDataSet* set, const MinMaxBox* extents) {
  if (!m_maskImage || !m_maskEnabled || !set || !extents) return;
  const uint8_t* mask = m_maskImage->levels[0][0];
  const int w = static_cast<int>(m_maskImage->width), h = static_cast<int>(m_maskImage->height);
  const float spanX = extents->max.x - extents->min.x, spanZ = extents->max.z - extents->min.z;
  if (!mask || w <= 0 || h <= 0 || !(spanX > 0.0f) || !(spanZ > 0.0f)) return;
  // Pixels per world unit. For example, a 256-pixel mask over a span of 25600 gives sx = 0.01.
  const float sx = static_cast<float>(w) / spanX, sz = static_cast<float>(h) / spanZ;
  auto clamp = [](float value, int last) {
    return value <= 0.0f ? 0 : (value >= static_cast<float>(last) ? last : static_cast<int>(value));
  };
  // Worked example with sx = 0.01 and v.x = 1234: fx = 12.34, so c0 = 12, c1 = 13 and tx = 0.34.
  // The result is 66% of column 12 blended with 34% of column 13.
  for (SVertData& v : set->valid) {
    if (v.x < extents->min.x || v.x > extents->max.x || v.y < extents->min.y || v.y > extents->max.y ||
        v.z < extents->min.z || v.z > extents->max.z)
      continue;
    const float fx = sx * v.x, fz = sz * v.z;
    const float wx = std::trunc(fx), wz = std::trunc(fz);
    // Clamping keeps every lookup inside the image. At the last column c0 and c1 are both w - 1,
    // so the sample there is just the edge pixel.
    const int c0 = clamp(wx, w - 1), c1 = clamp(wx + 1.0f, w - 1);
    const int r0 = clamp(wz, h - 1), r1 = clamp(wz + 1.0f, h - 1);
    const float tx = fx - wx, tz = fz - wz;
    auto m = [&](int c, int r) { return static_cast<float>(mask[static_cast<size_t>(r) * w + c]); };
    const float sample = (1.0f - tz) * ((1.0f - tx) * m(c0, r0) + tx * m(c1, r0)) +
                         tz * ((1.0f - tx) * m(c0, r1) + tx * m(c1, r1));
    v.weight *= sample / 255.0f;
  }
}

bool CLandrikBrush::SetCursor() {
  if (!m_function) {
    Log_Printf("[CLandrikBrush::SetCursor] no function interface\n");
    return false;
  }
  return m_function->SetCursor();
}

// With extent 3200 at x = 1000 and z = 500 on an 8192-unit terrain, the marker is (-600, -1100) to
// (2600, 2100). The work box is (0, 0) to (2600, 2100). Both boxes have y = 0, and `work` is
// returned even when it is null.
MinMaxBox* CLandrikBrush::GetBoxes(MinMaxBox* work, float x, float z, MinMaxBox* marker, float sizeX, float sizeZ) {
  const float half = m_extent * 0.5f;
  if (marker) *marker = MinMaxBox{{x - half, 0.0f, z - half}, {x + half, 0.0f, z + half}};
  if (work) {
    work->min = Vector3{x - half > 0.0f ? x - half : 0.0f, 0.0f, z - half > 0.0f ? z - half : 0.0f};
    work->max = Vector3{x + half < sizeX ? x + half : sizeX, 0.0f, z + half < sizeZ ? z + half : sizeZ};
  }
  return work;
}

void CLandrikBrush::ComputeWeights(CVertDataSet* set, const Vector3* center) {
  // The vertex set does the weighting from the shape bitmap, using the brush's extent, power and
  // hardness. The fade and usage density are not passed on.
  if (set) set->GetDataFromBitmap(center, m_extent, m_bitmap, m_power, m_hardness);
}

}  // namespace Landrik
