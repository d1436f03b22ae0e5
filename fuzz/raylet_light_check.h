// What every light a reader keeps must hold: finite values within the light
// tab's bounds, a finite transform and a known type.
#pragma once

#include <cmath>

#include "plugins/raylet/light_ed_object.h"

inline bool SoundLight(const Raylet::CLightEdObject& light) {
  if (light.type < Raylet::LIGHT_NONE || light.type > Raylet::LIGHT_SUN) return false;
  for (float c : light.colour)
    if (!std::isfinite(c)) return false;
  // Within the light tab's bounds (NaN fails every comparison).
  return light.range >= 0 && std::isfinite(light.range) && light.fallOff >= 0 && light.fallOff <= 180 &&
         light.hotSpot >= 0 && light.hotSpot <= light.fallOff &&
         (!light.object || Raylet::IsFiniteMatrix(light.object->GetTransform()));
}
