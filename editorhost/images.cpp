// The test editor's image manager, engine textures and image files.
#include <cctype>
#include <cstring>

#include "editorhost/editor_host.h"
#include "editorhost/host_files.h"
#include "editorhost/png_writer.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/log/engine_exception.h"
#include "shared/math/matrix4.h"

namespace editorhost {

namespace {

// Null strings are recorded as "(null)".
std::string Text(const char* text) { return text ? text : "(null)"; }

}  // namespace

// --- Image manager ---------------------------------------------------------------

ImageManager::~ImageManager() {
  // Frees still-live images without recording anything; ReleaseLeftovers is the call that records
  // them as a failure.
  for (CRawImage* image : m_live) delete image;
}

CRawImage* ImageManager::Load(const char* path, int flag) {
  m_host.Record("IImageManager::Load", Args({Text(path), std::to_string(flag)}));
  if (!path) return nullptr;
  // Each forced failure uses up one count. The call is recorded but the library is never touched.
  if (failLoads > 0) {
    --failLoads;
    return nullptr;
  }
  CRawImage* image = nullptr;
  // An engine exception from the library becomes a null result; any other exception propagates.
  try {
    image = CImageLib::Load(path);
  } catch (const CEngineException&) {
    image = nullptr;
  }
  // Only successful loads are tracked, so Release can refuse pointers this manager never handed
  // out.
  if (image) m_live.insert(image);
  return image;
}

void ImageManager::Release(CRawImage* image) {
  m_host.Record("IImageManager::Release");
  if (!image) return;
  // erase finds nothing for a foreign or already released pointer, so a double release is recorded
  // as a failure and nothing is deleted twice.
  if (!m_live.erase(image)) return m_host.Fail("IImageManager::Release: not a live image of the manager");
  delete image;
}

void ImageManager::ReleaseLeftovers() {
  if (m_live.empty()) return;
  // Reports the count, then frees the images, so the manager is empty afterwards.
  m_host.Fail("IImageManager: " + std::to_string(m_live.size()) + " image(s) never released");
  for (CRawImage* image : m_live) delete image;
  m_live.clear();
}

IImageManager* EditorHost::GetImageManager() {
  Record("IEditorApp::GetImageManager");
  // With imageManagerOn false, callers see a host without an image manager.
  return imageManagerOn ? &m_images : nullptr;
}

// --- Textures ----------------------------------------------------------------------

unsigned Scene::MakeTexture(const char* op, const CRawImage* image, const char* name) {
  m_host.Record(op, Text(name));
  // Level 0 must have pixels and the format must be in range. A rejected image gives handle 0.
  if (!image || !image->levels[0][0] || image->format >= kImageFormatCount) {
    m_host.Fail(std::string(op) + ": no image");
    return 0;
  }
  // A forced failure returns 0 without recording a failure.
  if (failTextureCreates > 0) {
    --failTextureCreates;
    return 0;
  }
  HostTexture texture;
  texture.name = name ? name : "";
  texture.width = image->width;
  texture.height = image->height;
  texture.format = image->format;
  const uint8_t* pixels = image->levels[0][0];
  // Only level 0 is copied, so the texture does not depend on the image staying alive.
  texture.pixels.assign(pixels, pixels + image->GetLevelSize(0));
  // Handles come from a counter that only increases, so a released handle is never reused.
  const unsigned handle = m_nextTexture++;
  liveTextures.emplace(handle, std::move(texture));
  return handle;
}

unsigned Scene::CreateTexture(const CRawImage* image, const char* name) {
  return MakeTexture("IEngineScene::CreateTexture", image, name);
}

unsigned Scene::CreateTextureFromImage(const CRawImage* image, const char* name) {
  return MakeTexture("IEngineScene::CreateTextureFromImage", image, name);
}

void Scene::ReleaseTexture(unsigned texture) {
  m_host.Record("IEngineScene::ReleaseTexture", std::to_string(texture));
  // Releasing handle 0, the failure value, is silently ignored.
  if (texture == 0) return;
  if (!liveTextures.erase(texture))
    return m_host.Fail("IEngineScene::ReleaseTexture: no texture " + std::to_string(texture));
}

bool Scene::IsTexture(unsigned texture) const { return liveTextures.count(texture) != 0; }

void Scene::RefreshTextures() {
  m_host.Record("IEngineScene::RefreshTextures");
  ++textureRefreshes;
}

bool Scene::ReloadTexture(const char* path) {
  m_host.Record("IEngineCore::ReloadTexture", Text(path));
  if (!path) return false;
  const std::string name = path;
  // Any uppercase letter refuses the path. Otherwise the path must exactly match a texture file or
  // the name of a live texture.
  for (char c : name)
    if (std::isupper(static_cast<unsigned char>(c))) return false;
  if (textureFiles.count(name)) return true;
  for (const auto& entry : liveTextures)
    if (entry.second.name == name) return true;
  return false;
}

void Scene::MakeTextureMatrix(Matrix4* matrix, int width, float sizeX, int reserved) {
  m_host.Record("IEngineScene::MakeTextureMatrix", Args({std::to_string(width), Num(sizeX), std::to_string(reserved)}));
  if (!matrix) return m_host.Fail("IEngineScene::MakeTextureMatrix: no matrix");
  // The identity is set before the size check, so a zero size leaves an identity matrix.
  matrix->SetIdentity();
  if (sizeX == 0) return m_host.Fail("IEngineScene::MakeTextureMatrix: size 0");
  // Scales x and z by 1/sizeX; for example, sizeX 64 gives 0.015625. width and reserved only go
  // into the record.
  matrix->m[0][0] = 1.0f / sizeX;
  matrix->m[2][2] = 1.0f / sizeX;
}

bool Scene::SaveImage(const char* path, const CRawImage* image, const CImagePalette* palette) {
  m_host.Record("IEngineScene::SaveImage", Args({Text(path), palette ? "palette" : "(null)"}));
  if (!path || !*path || !image) {
    m_host.Fail("IEngineScene::SaveImage: no path or image");
    return false;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  // The PNG is built in memory and written with WriteFileWhole. A failure at either step gives one
  // recorded failure with its error text.
  if (!EncodePng(*image, palette, &bytes, &error) || !WriteFileWhole(path, bytes, &error)) {
    m_host.Fail("IEngineScene::SaveImage: " + error);
    return false;
  }
  return true;
}

}  // namespace editorhost
