// A render target of the renderer: a render-target texture of the texture
// manager (2D or cube), and whether it uses the shared depth-stencil surface
// and is drawn multisampled.
#pragma once

#include <cstdint>

class CTexture;

struct SRenderTarget {
  CTexture* texture = nullptr;
  uint8_t usesDepth = 0;
  uint8_t multisampled = 0;
};

// Flags of CreateRenderTarget besides the texture manager's.
enum {
  r_RT_DEPTH = 8,
  r_RT_MULTISAMPLED = 16,
};
