/*
 * Creates, shares and frees the render targets of post-process buffers. Before a device reset,
 * ReleaseBuffers destroys the targets the buffers own and nulls every target pointer. Afterwards,
 * CreateBuffers recomputes each buffer's size and bits from the renderer and makes the global
 * targets. For each effect of the first list, it then either links a local buffer to an earlier
 * effect's target of the same shape or makes a new one. A linked buffer's target belongs to the
 * buffer it was taken from, so only unlinked targets are ever destroyed.
 */
#include "engine/renderer/post_process.h"

#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/texture.h"
#include "shared/log/log.h"

CPPManager* g_pPPManager = nullptr;

namespace {

// The smallest power of two not below `value`; at least 1.
int32_t RoundUpToPow2(int32_t value) {
  int32_t p = 1;
  while (p < value && p < (1 << 30)) p <<= 1;
  return p;
}

// Size from the divisor and bits from the back buffer.
void Recompute(CPPBuffer* b) {
  // A divisor of 0 or below keeps the stored size; for example, a 1280x720 back buffer with
  // divisor 4 gives 320x180.
  if (b->sizeDivisor > 0) {
    b->width = g_pD3DRenderer->m_iWidth / b->sizeDivisor;
    b->height = g_pD3DRenderer->m_iHeight / b->sizeDivisor;
  }
  if (b->backBufferBits) {
    b->colorBits = g_pD3DRenderer->GetColorBits();
    b->alphaBits = g_pD3DRenderer->GetAlphaBits();
  }
}

bool SameShape(const CPPBuffer& a, const CPPBuffer& b) {
  return a.width == b.width && a.height == b.height && a.colorBits == b.colorBits && a.alphaBits == b.alphaBits;
}

}  // namespace

CPPBufferContainer::~CPPBufferContainer() { Clear(); }

CPPBuffer* CPPBufferContainer::AddBuffer(const CPPBuffer& buffer) {
  if (m_iCount >= kMaxBuffers) return nullptr;
  CPPBuffer& added = m_Buffers[m_iCount++];
  added = buffer;
  // The copy must not carry the source's target or link state, or Clear would destroy a target
  // this container does not own.
  added.renderTarget = nullptr;
  added.linked = 0;
  return &added;
}

void CPPBufferContainer::ReleaseTargets() {
  for (int i = 0; i < m_iCount; ++i) {
    CPPBuffer& b = m_Buffers[i];
    // A linked target is only forgotten, since the buffer it came from destroys it. Without a
    // renderer the pointer is still dropped.
    if (!b.linked && b.renderTarget && g_pRenderer) g_pRenderer->DestroyRenderTarget(b.renderTarget);
    b.renderTarget = nullptr;
  }
}

void CPPBufferContainer::Clear() {
  ReleaseTargets();
  m_iCount = 0;
}

CPPManager::~CPPManager() { Reset(); }

bool CPPManager::CreateTarget(CPPBuffer* b, const char* effectName) {
  // Sizes of 0 or below become 1. With power-of-two rounding, 320x180 becomes 512x256, while the
  // log still shows the wanted size beside it.
  const int32_t width = g_pD3DRenderer->m_bPow2Rounding ? RoundUpToPow2(b->width) : (b->width > 0 ? b->width : 1);
  const int32_t height =
      g_pD3DRenderer->m_bPow2Rounding ? RoundUpToPow2(b->height) : (b->height > 0 ? b->height : 1);
  if (effectName)
    Log_Printf("[CPPManager::CreateBuffers] Create local buffer %ix%i (%ix%i), rgb:%i,a:%i in '%s'\n", width, height,
               b->width, b->height, b->colorBits, b->alphaBits, effectName);
  else
    Log_Printf("[CPPManager::CreateBuffers] Create global buffer %ix%i (%ix%i), rgb:%i,a:%i\n", width, height,
               b->width, b->height, b->colorBits, b->alphaBits);
  const int flags = 5 | (b->usesDepth ? r_RT_DEPTH : 0) | (b->multisampled ? r_RT_MULTISAMPLED : 0);
  b->linked = 0;
  b->renderTarget =
      g_pD3DRenderer->CreateRenderTarget(width, height, TEXTYPE_2D, b->colorBits, b->alphaBits, flags);
  return b->renderTarget != nullptr;
}

bool CPPManager::CreateBuffers() {
  if (!g_pD3DRenderer) return false;
  for (int i = 0; i < m_iCount; ++i) {
    Recompute(&m_Buffers[i]);
    if (!CreateTarget(&m_Buffers[i], nullptr)) return false;
  }
  // Only the first effect list gets local targets; buffers of the second list keep null targets.
  const std::vector<CPPEffect*>& effects = m_Effects[0];
  for (size_t e = 0; e < effects.size(); ++e) {
    CPPBufferContainer& own = effects[e]->localBuffers;
    for (int i = 0; i < own.m_iCount; ++i) {
      CPPBuffer& b = own.m_Buffers[i];
      Recompute(&b);
      b.linked = 0;
      b.renderTarget = nullptr;
      // The first linkable buffer of the same shape of an earlier effect
      // whose target this effect does not use yet.
      const CPPEffect* from = nullptr;
      SRenderTarget* shared = nullptr;
      // Only effects before e are searched, because they already have targets. Searching stops at
      // the first match, and non-linkable buffers never look.
      for (size_t f = 0; b.linkable && f < e && !shared; ++f) {
        const CPPBufferContainer& other = effects[f]->localBuffers;
        for (int k = 0; k < other.m_iCount && !shared; ++k) {
          const CPPBuffer& candidate = other.m_Buffers[k];
          if (!candidate.linkable || !candidate.renderTarget || !SameShape(candidate, b)) continue;
          bool used = false;
          // A target already taken by an earlier buffer of this same effect is skipped, so two
          // buffers of one effect never share a target.
          for (int j = 0; j < i; ++j) used = used || own.m_Buffers[j].renderTarget == candidate.renderTarget;
          if (used) continue;
          shared = candidate.renderTarget;
          from = effects[f];
        }
      }
      if (shared) {
        Log_Printf("[CPPManager::CreateBuffers] Linking local buffer %ix%i, rgb:%i,a:%i from '%s' to '%s'\n",
                   b.width, b.height, b.colorBits, b.alphaBits, from->name.c_str(), effects[e]->name.c_str());
        b.renderTarget = shared;
        b.linked = 1;
      } else if (!CreateTarget(&b, effects[e]->name.c_str())) {
        return false;
      }
    }
  }
  return true;
}

void CPPManager::ReleaseBuffers() {
  ReleaseTargets();
  for (const std::vector<CPPEffect*>& list : m_Effects)
    for (CPPEffect* effect : list) effect->localBuffers.ReleaseTargets();
}

void CPPManager::Reset() {
  for (std::vector<CPPEffect*>& list : m_Effects) {
    // Deleting an effect runs its container's destructor, which destroys that effect's unlinked
    // targets.
    for (CPPEffect* effect : list) delete effect;
    list.clear();
  }
}
