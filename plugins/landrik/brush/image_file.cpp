/*
 * Wraps CImageLib::Load in a unique_ptr and turns its engine and file exceptions into a logged
 * null; no other exception type is caught.
 */
#include "plugins/landrik/brush/image_file.h"

#include "shared/ImageLib/image_lib.h"
#include "shared/file/file.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

namespace Landrik {

std::unique_ptr<CRawImage> LoadImageFile(const char* path) {
  if (!path) return nullptr;
  try {
    return std::unique_ptr<CRawImage>(CImageLib::Load(path));
  } catch (const CEngineException& e) {
    Log_Printf("[Landrik::LoadImageFile] %s: %s\n", path, e.text ? e.text : "");
  } catch (const fs::file_exception& e) {
    Log_Printf("[Landrik::LoadImageFile] %s: %s\n", path, fs::file_exception::GetText(e));
  }
  return nullptr;
}

}  // namespace Landrik
