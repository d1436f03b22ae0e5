// Post-process buffers: render targets of post-process effects, global ones
// shared by all effects and local ones per effect, sized from the back
// buffer and made again after every device reset. The one CPPManager lives
// behind g_pPPManager from device creation to shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SRenderTarget;

struct CPPBuffer {
  SRenderTarget* renderTarget = nullptr;
  // Size wanted, before rounding.
  int32_t width = 0;
  int32_t height = 0;
  int32_t colorBits = 0;
  int32_t alphaBits = 0;
  uint8_t multisampled = 0;
  uint8_t usesDepth = 0;
  // Above 0: width and height are the renderer's divided by it.
  int32_t sizeDivisor = 0;
  // Set: colour and alpha bits are those of the back buffer.
  int32_t backBufferBits = 0;
  // A local buffer may share another effect's buffer of the same shape.
  uint8_t linkable = 0;
  // Shares another buffer's render target, which it does not own.
  uint8_t linked = 0;
};

class CPPBufferContainer {
 public:
  enum { kMaxBuffers = 16 };

  CPPBufferContainer() = default;
  // Clear.
  ~CPPBufferContainer();
  CPPBufferContainer(const CPPBufferContainer&) = delete;
  CPPBufferContainer& operator=(const CPPBufferContainer&) = delete;

  // Appends a copy of `buffer` without its render target; null when all
  // 16 places are taken.
  CPPBuffer* AddBuffer(const CPPBuffer& buffer);
  // Destroys the render targets of the unlinked buffers and forgets every
  // buffer's render target.
  void ReleaseTargets();
  // ReleaseTargets; no buffers left.
  void Clear();

  CPPBuffer m_Buffers[kMaxBuffers];
  int m_iCount = 0;
};

struct CPPEffect {
  std::string name;
  CPPBufferContainer localBuffers;
};

// Its own buffers are the global buffers.
class CPPManager : public CPPBufferContainer {
 public:
  ~CPPManager();

  // After a device reset: every buffer's render target, global buffers
  // first, then the local ones effect by effect of the first list. False at
  // the first target that cannot be made.
  bool CreateBuffers();
  // Before a device reset: destroys the owned render targets and forgets
  // every render-target pointer.
  void ReleaseBuffers();
  // At shutdown, before deletion: deletes every effect of both lists.
  void Reset();

  // Effects, owned. Only the first list's local buffers are made.
  std::vector<CPPEffect*> m_Effects[2];

 private:
  // Size and bits recomputed, then the render target made; false when none.
  static bool CreateTarget(CPPBuffer* buffer, const char* effectName);
};

extern CPPManager* g_pPPManager;
