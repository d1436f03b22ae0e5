// The test editor's image manager and engine textures.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "shared/ImageLib/image_format.h"

namespace editorhost {

class EditorHost;

class ImageManager : public IImageManager {
 public:
  explicit ImageManager(EditorHost& host) : m_host(host) {}
  ~ImageManager();
  ImageManager(const ImageManager&) = delete;
  ImageManager& operator=(const ImageManager&) = delete;

  CRawImage* Load(const char* path, int flag) override;
  void Release(CRawImage* image) override;
  // Frees the images nobody handed back: a recorded failure.
  void ReleaseLeftovers();
  size_t LiveCount() const { return m_live.size(); }
  int failLoads = 0;  // the next loads answer null

 private:
  EditorHost& m_host;
  std::set<CRawImage*> m_live;
};

// An engine texture: a copy of level 0 of the image it was made from.
struct HostTexture {
  std::string name;
  unsigned width = 0, height = 0;
  ImageFormat format = IMG_NONE;
  std::vector<uint8_t> pixels;
};

}  // namespace editorhost
