// Texture images of hit surfaces for the shadow test, loaded once per run and
// shared by the object and terrain generators.
#pragma once

#include <cstddef>

class CRawImage;
struct STraceSurface;

class BitmapsCache {
 public:
  // The surface's texture image in A8R8G8B8 (bytes B, G, R, A), loaded on
  // first use; null when it cannot be read (logged once). Keyed by the
  // record's address: Clear it before the host may free its records.
  static const CRawImage* Get(const STraceSurface* surface);
  // Frees every image.
  static void Clear();
  // Surfaces looked up since the last Clear.
  static size_t Size();
};
