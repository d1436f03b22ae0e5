#include "engine/renderer/debug_draw.h"

void r_AddDebugLine(const float*, const float*, const float*) {}
