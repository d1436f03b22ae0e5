// What every light a reader keeps must hold: finite values, a finite
// transform and a known type.
#pragma once

#include <cmath>

#include "plugins/raylet/light_ed_object.h"

inline bool SoundLight(const Raylet::CLightEdObject& light) {
  if (light.type < Raylet::LIGHT_NONE || light.type > Raylet::LIGHT_SUN) return false;
  for (float c : light.colour)
    if (!std::isfinite(c)) return false;
  return std::isfinite(light.range) && std::isfinite(light.fallOff) && std::isfinite(light.hotSpot) &&
         (!light.object || Raylet::IsFiniteMatrix(light.object->GetTransform()));
}
