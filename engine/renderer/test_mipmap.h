// The "TestMipmap" textures the texture-unit binding shows in place of a
// texture of a given size: one per power of two below 4096, made on first
// use and released at renderer shutdown.
#pragma once

class CTexture;

// The texture of slot log2(size) for a power of two below 4096, else of
// slot 0; null without a renderer.
CTexture* GetTestMipmapTexture(int size);
