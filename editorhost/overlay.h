// The test editor's terrain overlay: an A8R8G8B8 picture over the terrain
// box that plug-ins paint through their 2D functions.
#pragma once

#include <memory>
#include <string>

#include "platform/host/host.h"
#include "shared/ImageLib/raw_image.h"

namespace editorhost {

class EditorHost;

// The overlay keeps the last values set through the interface in public fields the test can read.
// It owns its picture and brush, and BeginPaint or SetBrush replaces them.
class TerrainOverlay : public ITerrainOverlay {
 public:
  explicit TerrainOverlay(EditorHost& host) : m_host(host) {}

  bool BeginPaint(const CRawImage* image, const CRawImage* brush, int flags) override;
  void EndPaint() override;
  CRawImage* GetImage() override;
  void SetBrush(const MinMaxBox* area, const CRawImage* brush) override;
  void SetChannelFlags(int flags) override;
  void SetBlending(float blending) override;
  const char* GetMaterialName() override;
  void SetMaterialName(const char* name) override;
  bool GetTexelMapping() override;
  void SetTexelMapping(bool on) override;
  void Paint(const MinMaxBox& area, ITerrain2DFunction* function, float power, float hardness) override;

  // BeginPaint sets this when it succeeds and EndPaint clears it; Paint refuses to run without it.
  bool painting = false;
  // These are the flags given to BeginPaint, and Paint reads bit 0.
  int flags = 0;
  int channelFlags = 0;
  float blending = 0;
  std::string materialName;
  bool texelMapping = false;
  MinMaxBox brushArea{};
  // This is null until a brush has been converted.
  const CRawImage* Brush() const { return m_brush.get(); }

 private:
  EditorHost& m_host;
  std::unique_ptr<CRawImage> m_picture;  // A8R8G8B8
  std::unique_ptr<CRawImage> m_brush;    // L8
};

}  // namespace editorhost
