// The render list's records: the entity it calls back, the draw request,
// the result word of a callback and the sort key's bit layout.
#pragma once

#include <cstdint>

#include "engine/base/radix_sort.h"

class CSurface;
struct SMaterial;
class CEntity;

// One queued draw. `morph_target` is the surface's target when it was queued.
struct SDrawRequest {
  CSurface* surface;
  CSurface* morph_target;
  SMaterial* material;
  CEntity* entity;  // null for a plain request
  void* user;       // the entity's own value
};

// Something the render list draws. Render gets the request (for instanced
// materials the gather buffer: up to the instance count of requests, ended
// early by a copy with entity and user value null), sets the world matrix and
// whatever else the draw needs, and answers a result word (r_RENDER_*).
class CEntity {
 public:
  virtual ~CEntity() = default;
  virtual uint32_t Render(SDrawRequest* request) = 0;
};

// Result word of CEntity::Render.
enum : uint32_t {
  r_RENDER_AGAIN = 0x10000,     // call again and draw again
  r_RENDER_CONSUMED = 0x40000,  // bits 0-15 requests used, starting with this one
  r_RENDER_COUNT_MASK = 0xFFFF,
};

// Sort key: bit 31 ClearDepthStencil or the caller's flag, 27-30 render
// target, 22-26 sort weight, 8-21 material id, 0-7 the instanced surface
// hash; depth-sorted requests carry the depth value in bits 0-21.
enum : uint32_t {
  r_KEY_FLAG = 0x80000000u,
  r_KEY_MATERIAL_BITS = 0xFFFFFF00u,
  r_KEY_DEPTH_KEEP = 0xFFC00000u,
  r_KEY_DEPTH_MAX = 0x3FFFFFu,
};

// Bits 0-21 for a view distance `depth` under a far plane `far`: 0 at the far
// plane growing toward 4,194,303 near the eye, clamped; 0 without a far plane.
uint32_t DepthKeyBits(float depth, float far);
// Bits 0-7 of an instanced request: ((address >> 8) ^ address) & 0xFF.
uint32_t InstanceKeyBits(const CSurface* surface);
