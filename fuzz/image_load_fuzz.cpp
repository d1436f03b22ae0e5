// Image loading from memory: every kind of file, told by its first bytes.
#include <cstddef>
#include <cstdint>

#include "shared/ImageLib/image_lib.h"
#include "shared/log/engine_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemoryImageSource source(data, size);
  try {
    CRawImage* image = CImageLib::Load(source);
    if (image && image->format != IMG_A8R8G8B8) image->ConvertTo(IMG_A8R8G8B8);
    delete image;
  } catch (const CEngineException&) {
    // PNG decoder errors are reported this way.
  }
  return 0;
}
