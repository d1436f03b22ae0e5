#include "plugins/rerovide/tools/rerovide_brush.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/crt/crt.h"
#include "platform/host/editor_app.h"
#include "platform/host/images.h"
#include "plugins/rerovide/plugin/plugin_links.h"
#include "shared/math/float_to_int.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"
#include "shared/props/member.h"

namespace Rerovide {

namespace {

// Draws of GetRandomPoint before it gives up on a box no sample reaches.
const int kMaxPointDraws = 1000;

// An 8-bit image with pixels, else null (the image is deleted).
CRawImage* AsGrey(CRawImage* image) {
  if (!image) return nullptr;
  if (Image_GetBitsPerPixel(image->format) != 8 && !image->ConvertTo(IMG_L8)) {
    delete image;
    return nullptr;
  }
  if (!image->levels[0][0] || image->width == 0 || image->height == 0) {
    delete image;
    return nullptr;
  }
  return image;
}

IImageManager* Images() {
  IEditorApp* app = HostLink().GetApp();
  return app ? app->GetImageManager() : nullptr;
}

CMember* FloatMember(const char* name, float value) {
  CMember* member = new CMember(name, MEMBER_FLOAT, &value, "Properties", 0);
  member->SetTypeName("float");
  return member;
}

// A path member, its text passed through the editor's display rewrite.
CMember* PathMember(const char* name, const std::string& path) {
  char text[260];
  const size_t length = std::min(path.size(), sizeof text - 1);
  std::memcpy(text, path.data(), length);
  text[length] = '\0';
  if (IEditorApp* app = HostLink().GetApp()) app->AdjustPathText(text);
  text[sizeof text - 1] = '\0';
  const char* value = text;
  CMember* member = new CMember(name, MEMBER_STRING, &value, "Properties", 0);
  member->SetTypeName("string");
  return member;
}

const CMember* Find(const std::list<CMember*>& members, const char* name) {
  for (const CMember* member : members)
    if (member && member->GetName() == name) return member;
  return nullptr;
}

}  // namespace

CRerovideBitmap::CRerovideBitmap(const char* file) {
  if (!file) return;
  try {
    m_image = AsGrey(CImageLib::Load(file));
  } catch (const CEngineException&) {
    m_image = nullptr;  // a picture that does not decode counts as not loaded
  }
  if (m_image) m_fileName = file;
}

CRerovideBitmap::~CRerovideBitmap() { delete m_image; }

IRerovideBitmap* CRerovideBitmap::Clone() const { return new CRerovideBitmap(m_fileName.c_str()); }

CRerovideBrush::CRerovideBrush(const CRerovideBrush& other)
    : m_extents(other.m_extents), m_power(other.m_power), m_hardness(other.m_hardness) {
  if (other.m_bitmap) {
    m_bitmap = other.m_bitmap->Clone();
    if (!m_bitmap->GetImage()) DeleteBitmap();
  }
  BuildSamplingTable();
  if (!other.m_maskName.empty()) LoadMaskBitmap(other.m_maskName.c_str());
  m_maskEnabled = other.m_maskEnabled;
}

CRerovideBrush::~CRerovideBrush() {
  DeleteBitmap();
  ReleaseMask();
}

void CRerovideBrush::DeleteBitmap() {
  delete m_bitmap;
  m_bitmap = nullptr;
}

void CRerovideBrush::ReleaseMask() {
  if (m_maskImage) {
    if (IImageManager* images = Images()) images->Release(m_maskImage);
  }
  m_maskImage = nullptr;
}

void CRerovideBrush::SetHardness(float hardness) {
  m_hardness = hardness;
  BuildSamplingTable();
}

bool CRerovideBrush::LoadBitmap(const char* file) {
  if (!file) {
    Console_Printf("[CRerovideBrush::LoadBitmap] null ptr passed to function\n");
    return false;
  }
  DeleteBitmap();
  m_bitmap = new CRerovideBitmap(file);
  if (!m_bitmap->GetImage()) {
    Log_Printf("[CRerovideBrush::LoadBitmap] cannot load brush bitmap %s\n", file);
    DeleteBitmap();
  }
  m_bitmapChanged = 1;
  BuildSamplingTable();
  return m_bitmap != nullptr;
}

void CRerovideBrush::BuildSamplingTable() {
  m_samples.clear();
  m_total = 0;
  const CRawImage* image = m_bitmap ? m_bitmap->GetImage() : nullptr;
  if (!image || !image->levels[0][0]) return;
  const int h = ClampedInt(m_hardness * 255.0f, -256, 256, 0);
  const uint8_t* pixels = image->levels[0][0];
  const size_t count = static_cast<size_t>(image->width) * image->height;
  // Weight of a non-black pixel; a negative hardness still leaves it one value.
  int weights[256];
  for (int v = 0; v < 256; ++v) weights[v] = std::max(std::min(v + h, 255), 0);
  // The total first, so that a bitmap too large to draw from is refused
  // before anything is allocated.
  int64_t total = 0;
  size_t samples = 0;
  for (size_t i = 0; i < count; ++i) {
    const int v = pixels[i];
    if (v == 0) continue;
    total += weights[v] + 1;
    ++samples;
  }
  if (total > INT_MAX) {
    Console_Printf("[CRerovideBrush::BuildSamplingTable] bitmap %s is too large\n", m_bitmap->GetFileName());
    DeleteBitmap();
    return;
  }
  m_samples.reserve(samples);
  int next = 0;
  for (unsigned y = 0; y < image->height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * image->width;
    for (unsigned x = 0; x < image->width; ++x) {
      const int v = row[x];
      if (v == 0) continue;
      const int hi = next + weights[v];
      m_samples.push_back({static_cast<int>(x), static_cast<int>(y), next, hi});
      next = hi + 1;
    }
  }
  m_total = next;
}

void CRerovideBrush::GetArea(float x, float z, const Vector3* terrainMax, MinMaxBox* out) const {
  if (!terrainMax || !out) return;
  const float half = m_extents / 2;
  out->min = Vector3{std::max(x - half, 0.0f), 0, std::max(z - half, 0.0f)};
  out->max = Vector3{std::min(x + half, terrainMax->x), terrainMax->y, std::min(z + half, terrainMax->z)};
}

void CRerovideBrush::GetBox(float x, float z, const Vector3* terrainMax, Vector3* centre, Vector3* halfSize) const {
  if (!terrainMax) return;
  MinMaxBox area;
  GetArea(x, z, terrainMax, &area);
  const Vector3 c{(area.min.x + area.max.x) / 2, terrainMax->y / 2, (area.min.z + area.max.z) / 2};
  if (centre) *centre = c;
  if (halfSize) *halfSize = Vector3{c.x - area.min.x, terrainMax->y / 2, c.z - area.min.z};
}

void CRerovideBrush::GetRandomPoint(Vector3* out, float cx, float cz, const MinMaxBox* box, int) {
  if (!out) return;
  *out = Vector3{-1, -1, -1};
  const CRawImage* image = m_bitmap ? m_bitmap->GetImage() : nullptr;
  if (m_total <= 0 || m_samples.empty() || !image || !box) return;
  const float originX = cx - m_extents / 2, originZ = cz - m_extents / 2;
  const float cellX = m_extents / image->width, cellZ = m_extents / image->height;
  for (int draw = 0; draw < kMaxPointDraws; ++draw) {
    const int64_t first = rand();
    const int r = static_cast<int>(first * rand() % m_total);
    size_t lo = 0, hi = m_samples.size() - 1;
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (m_samples[mid].hi < r)
        lo = mid + 1;
      else
        hi = mid;
    }
    const BrushSample& sample = m_samples[lo];
    const float x = originX + sample.x * cellX + rand() * cellX / 32767;
    const float z = originZ + sample.y * cellZ + rand() * cellZ / 32767;
    if (box->min.x <= x && x <= box->max.x && box->min.z <= z && z <= box->max.z) {
      *out = Vector3{x, 0, z};
      return;
    }
  }
}

void CRerovideBrush::GetMaskTitle(std::string* out) const {
  if (!out) return;
  const size_t slash = m_maskName.find_last_of("/\\");
  *out = slash == std::string::npos ? m_maskName : m_maskName.substr(slash + 1);
}

void CRerovideBrush::LoadMaskBitmap(const char* file) {
  if (!file) return;
  const std::string path = file;  // may be the brush's own name
  ReleaseMask();
  IImageManager* images = Images();
  CRawImage* image = images ? images->Load(path.c_str(), 1) : nullptr;
  if (image && (!image->ConvertTo(IMG_L8) || !image->levels[0][0] || image->width == 0 || image->height == 0)) {
    images->Release(image);
    image = nullptr;
  }
  if (!image) Log_Printf("[CRerovideBrush::LoadMaskBitmap] cannot load mask bitmap %s\n", path.c_str());
  m_maskImage = image;
  m_maskName = image ? path : std::string();
}

bool CRerovideBrush::TestMask(const Vector3* p, const MinMaxBox* box) const {
  if (!m_maskImage || !m_maskEnabled) return true;
  if (!p || !box) return false;
  if (!(box->min.x <= p->x && p->x <= box->max.x && box->min.y <= p->y && p->y <= box->max.y &&
        box->min.z <= p->z && p->z <= box->max.z))
    return false;
  const float width = box->max.x - box->min.x, depth = box->max.z - box->min.z;
  if (!(width > 0) || !(depth > 0)) return false;
  const int mw = static_cast<int>(m_maskImage->width), mh = static_cast<int>(m_maskImage->height);
  const int column = ClampedInt(p->x * mw / width, 0, mw - 1, -1);
  const int row = ClampedInt(p->z * mh / depth, 0, mh - 1, -1);
  if (column < 0 || row < 0) return false;
  return m_maskImage->levels[0][0][static_cast<size_t>(row) * mw + column] != 0;
}

void CRerovideBrush::FillProperties(std::list<CMember*>& members) {
  members.push_back(FloatMember("brush hardness", m_hardness));
  members.push_back(FloatMember("brush power", m_power));
  members.push_back(FloatMember("brush extents size", m_extents));
  if (m_bitmap) members.push_back(PathMember("brush bitmap", m_bitmap->GetFileName()));
  if (m_maskEnabled && !m_maskName.empty()) members.push_back(PathMember("brush mask bitmap", m_maskName));
}

void CRerovideBrush::ReadProperties(const std::list<CMember*>& members) {
  if (const CMember* m = Find(members, "brush hardness")) m_hardness = m->GetValue().GetFloat();
  if (const CMember* m = Find(members, "brush power")) m_power = m->GetValue().GetFloat();
  if (const CMember* m = Find(members, "brush extents size")) m_extents = m->GetValue().GetFloat();
  // Without a bitmap name the brush keeps its own; one that does not load
  // leaves the bitmap it had.
  const CMember* bitmap = Find(members, "brush bitmap");
  const char* bitmapName = bitmap ? bitmap->GetValue().GetString() : nullptr;
  if (bitmapName && *bitmapName) {
    const std::string old = m_bitmap ? m_bitmap->GetFileName() : "";
    if (!LoadBitmap(bitmapName) && !old.empty()) LoadBitmap(old.c_str());
  }
  // A mask that does not load is not in force.
  const CMember* mask = Find(members, "brush mask bitmap");
  const char* maskName = mask ? mask->GetValue().GetString() : nullptr;
  if (maskName && *maskName) {
    LoadMaskBitmap(maskName);
    m_maskEnabled = m_maskImage ? 1 : 0;
  } else {
    m_maskEnabled = 0;
    m_maskName.clear();
    ReleaseMask();
  }
}

std::string CRerovideBrush::UnloadedFile(const std::list<CMember*>& members) const {
  const CMember* bitmap = Find(members, "brush bitmap");
  const char* bitmapName = bitmap ? bitmap->GetValue().GetString() : nullptr;
  if (bitmapName && *bitmapName && !(m_bitmap && std::strcmp(m_bitmap->GetFileName(), bitmapName) == 0))
    return std::string("brush bitmap ") + bitmapName;
  const CMember* mask = Find(members, "brush mask bitmap");
  const char* maskName = mask ? mask->GetValue().GetString() : nullptr;
  if (maskName && *maskName && !m_maskImage) return std::string("mask bitmap ") + maskName;
  return std::string();
}

}  // namespace Rerovide
