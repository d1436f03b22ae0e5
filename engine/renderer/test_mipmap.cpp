/*
 * Keeps one texture per slot in the renderer's m_pTestMipmaps and creates each one the first time
 * its slot is asked for.
 */
#include "engine/renderer/test_mipmap.h"

#include <cstdint>

#include "engine/renderer/renderer.h"
#include "engine/renderer/texture_manager.h"

namespace {

// The texture's contents do not matter, only its size.
void FillNothing(CTexture*, void*) {}

// Size 2^n maps to slot n for n below r_TEST_MIPMAPS; any other size shares slot 0 with size 1.
int SlotOf(int size) {
  for (int n = 0; n < r_TEST_MIPMAPS; ++n)
    if (size == (1 << n)) return n;
  return 0;
}

}  // namespace

CTexture* GetTestMipmapTexture(int size) {
  if (!g_pRenderer) return nullptr;
  const int slot = SlotOf(size);
  CTexture*& texture = g_pRenderer->m_pTestMipmaps[slot];
  if (!texture) {
    texture = g_TextureMgr.CreateDynamicTexture("TestMipmap", FillNothing,
                                                reinterpret_cast<void*>(static_cast<intptr_t>(slot)), true, 5, 0,
                                                false);
  }
  return texture;
}
