// One stream of a surface locked over all its vertices through the
// renderer, unlocked when the lock goes (also when an exception passes).
#pragma once

#include <cstdint>

#include "engine/renderer/renderer.h"

class StreamLock {
 public:
  // Null data when the surface has no such stream; LockSurface's
  // CEngineException passes on.
  StreamLock(CSurface* surface, int semantic, int usageIndex, bool read = false)
      : surface_(surface), semantic_(semantic), usageIndex_(usageIndex) {
    data_ = static_cast<uint8_t*>(g_pRenderer->LockSurface(surface, semantic, usageIndex, -1, 0, read));
  }
  ~StreamLock() {
    if (data_) g_pRenderer->UnlockSurface(surface_, semantic_, usageIndex_);
  }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;
  uint8_t* data() const { return data_; }

 private:
  CSurface* surface_;
  int semantic_;
  int usageIndex_;
  uint8_t* data_ = nullptr;
};
