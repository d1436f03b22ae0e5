/*
 * Holds a brush's shape image together with the data-relative path it came from. Load resolves the
 * path with BrushBitmapFile, decodes the file with LoadImageFile and squares it with PrepareImage;
 * GetPoint, GetXSize and GetYSize then read that image. LoadIni reads a bitmap block's path
 * through PathIn, and Save writes back only the path, so KeepPath lets a bitmap without an image
 * still save. Clone copies both the path and the pixels.
 */
#include "plugins/landrik/brush/landrik_bitmap.h"

#include <algorithm>

#include "plugins/landrik/brush/brush_files.h"
#include "plugins/landrik/brush/image_file.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/parser/parse_tree.h"
#include "shared/props/number_text.h"

namespace Landrik {

CLandrikBitmap::CLandrikBitmap() = default;
CLandrikBitmap::~CLandrikBitmap() = default;

bool CLandrikBitmap::Load(const char* path) {
  if (!path) {
    Log_Printf("[CLandrikBitmap::Load] pszFilePath == NULL\n");
    return false;
  }
  // Cleared first, so a failed load leaves no image and no path, and Save then refuses the bitmap.
  m_image.reset();
  m_path.clear();
  m_hasPath = false;
  const std::string file = BrushBitmapFile(path);
  if (file.empty()) {
    Log_Printf("[CLandrikBitmap::Load] unable to load bitmap file %s\n", path);
    return false;
  }
  std::unique_ptr<CRawImage> source = LoadImageFile(file.c_str());
  if (!source) {
    Log_Printf("[CLandrikBitmap::Load] unable to load bitmap file %s\n", file.c_str());
    return false;
  }
  m_image = PrepareImage(std::move(source));
  if (!m_image) {
    Log_Printf("[CLandrikBitmap::Load] failed to prepare image\n");
    return false;
  }
  // The path as given is kept, not the joined file, so the saved path stays relative to the data
  // folder.
  m_path = path;
  m_hasPath = true;
  return true;
}

// Block formats and sizes the level does not hold are refused.
std::unique_ptr<CRawImage> CLandrikBitmap::PrepareImage(std::unique_ptr<CRawImage> source) {
  if (!source) {
    Log_Printf("[CLandrikBitmap::PrepareImage] pSrcImage == NULL\n");
    return nullptr;
  }
  if (!source->levels[0][0]) {
    Log_Printf("[CLandrikBitmap::PrepareImage] pSrcImage->GetRawData() == NULL\n");
    return nullptr;
  }
  const unsigned bits = Image_GetBitsPerPixel(source->format);
  const unsigned width = source->width, height = source->height;
  // Formats that are not a whole number of bytes per pixel are refused, and level 0 must hold
  // every pixel: a 24-bit 300×200 image needs 3 × 60000 = 180000 bytes.
  if (Image_IsDXT(source->format) || bits == 0 || bits % 8 != 0 || width == 0 || height == 0) return nullptr;
  const uint64_t bytesPerPixel = bits / 8;
  if (uint64_t{width} * height * bytesPerPixel > source->GetLevelSize(0)) return nullptr;
  // An 8-bit square image is kept as it is; any other is cut to its top-left square, so a 300×200
  // RGB image becomes 200×200, taking byte 0 of each pixel.
  if (bits == 8 && width == height) return source;
  const unsigned side = std::min(width, height);
  auto image = std::make_unique<CRawImage>();
  if (!image->Create(IMG_L8, side, side, 1, false, false)) return nullptr;
  uint8_t* out = image->levels[0][0];
  const uint8_t* in = source->levels[0][0];
  for (unsigned i = 0; i < side; ++i)
    for (unsigned j = 0; j < side; ++j)
      out[uint64_t{i} * side + j] = in[(uint64_t{i} * width + j) * bytesPerPixel];
  return image;
}

int CLandrikBitmap::GetXSize() {
  if (!m_image) {
    Log_Printf("[CLandrikBitmap::GetXSize()] no current image\n");
    return 0;
  }
  return static_cast<int>(m_image->width);
}

int CLandrikBitmap::GetYSize() {
  if (!m_image) {
    Log_Printf("[CLandrikBitmap::GetXSize()] no current image\n");
    return 0;
  }
  return static_cast<int>(m_image->height);
}

unsigned char CLandrikBitmap::GetPoint(int x, int y) {
  if (!m_image) {
    Log_Printf("[CLandrikBitmap::GetPoint] no current image\n");
    return 0;
  }
  const uint8_t* data = m_image->levels[0][0];
  if (!data) {
    Log_Printf("[CLandrikBitmap::GetPoint] no current image data\n");
    return 0;
  }
  // Points outside the image read as 0 rather than failing.
  if (x < 0 || y < 0 || static_cast<unsigned>(x) >= m_image->width || static_cast<unsigned>(y) >= m_image->height)
    return 0;
  // Row-major with one byte per pixel, as PrepareImage leaves the image.
  return data[static_cast<size_t>(y) * m_image->width + static_cast<size_t>(x)];
}

ILandrikBitmap* CLandrikBitmap::Clone() {
  auto* clone = new CLandrikBitmap();
  clone->m_path = m_path;
  clone->m_hasPath = m_hasPath;
  if (m_image) {
    clone->m_image = std::make_unique<CRawImage>();
    // A deep copy, so the clone owns its own pixels.
    clone->m_image->CopyFrom(*m_image);
  }
  return clone;
}

bool CLandrikBitmap::Save(fs::file* file, int indent) {
  // A bitmap that neither loaded nor took a path through KeepPath cannot be saved.
  if (!m_hasPath) {
    Log_Printf("[CLandrikBitmap::Save] no bitmap file path\n");
    return false;
  }
  const std::string line = std::string(static_cast<size_t>(std::max(indent, 0)), ' ') + "path( " +
                           Props_QuoteText(m_path.c_str()) + " )\n";
  file->Write(line.data(), static_cast<int>(line.size()));
  return true;
}

std::string CLandrikBitmap::PathIn(const CTCPARSE_KEYWORD* first) {
  const char* path = nullptr;
  for (const CTCPARSE_KEYWORD* key = first; key; key = key->next)
    if (key->IsNamed("path") && key->params && key->params->type == CTCPARSE_TYPE_STRING)
      path = static_cast<const CTCPARSE_STRING*>(key->params)->value;
  return path ? path : "";
}

bool CLandrikBitmap::LoadIni(const CTCPARSE_KEYWORD* first) {
  if (!first) {
    Log_Printf("[CLandrikBitmap::LoadIni] no key\n");
    return false;
  }
  const std::string path = PathIn(first);
  // A block without a path succeeds with neither image nor path, and a later Save of this bitmap
  // fails.
  if (path.empty()) return true;
  return Load(path.c_str());
}

void CLandrikBitmap::KeepPath(const std::string& path) {
  // Any image is dropped, so GetImage gives null and GetPoint reads 0.
  m_image.reset();
  m_path = path;
  m_hasPath = true;
}

}  // namespace Landrik
