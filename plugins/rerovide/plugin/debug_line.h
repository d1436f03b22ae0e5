// A segment of the debug channel "Rerovide: calc lighting debug lines".
#pragma once

#include "shared/math/vector3.h"

namespace Rerovide {

struct DebugLine {
  Vector3 from;
  Vector3 to;
};

}  // namespace Rerovide
