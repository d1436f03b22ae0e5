// Fuzz target: an image file from memory made into a texture on the
// recording device. The last byte picks the kind (0-3), mipmaps, quality and
// forced 16 bits, so hints, scaling and every upload path are reached.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/renderer/tests/recording_renderer.h"
#include "engine/renderer/texture_manager.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/log/engine_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!recording_renderer::Start() || size == 0) return 0;
  const uint8_t choice = data[size - 1];
  CMemoryImageSource source(data, size - 1);
  std::unique_ptr<CRawImage> image;
  try {
    image.reset(CImageLib::Load(source));
  } catch (const CEngineException&) {
    return 0;  // PNG decoder errors
  }
  if (!image) return 0;
  CTexture* texture = g_TextureMgr.CreateDynamicTexture("fuzz", nullptr, nullptr, choice & 4, 2 + (choice >> 3) % 4,
                                                        choice & 3, choice & 0x80);
  g_TextureMgr.LoadAndConvert(texture, image.get());
  g_TextureMgr.ReleaseTexture(texture);
  return 0;
}
