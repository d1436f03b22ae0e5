// Mesa's off-screen renderer drawing the peer scene (llvmpipe in the calling
// thread), kept apart from the Direct3D declarations.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/soft_peer_scene.h"

namespace peer {

class GlRenderer {
 public:
  // False in ok() when no context could be made. With `mips` the texture has
  // its whole chain (MakeMipChain), sampled from the nearest level.
  GlRenderer(const std::vector<Vertex>& vertices, bool mips);
  ~GlRenderer();
  bool ok() const { return ok_; }
  // Clears, draws every triangle and waits for the frame.
  void Frame();
  // The frame, top row first, words 0xAARRGGBB.
  const uint32_t* Pixels() const { return pixels_.data(); }

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  const std::vector<Vertex>& vertices_;
  std::vector<uint32_t> pixels_;
  bool ok_ = false;
};

}  // namespace peer
