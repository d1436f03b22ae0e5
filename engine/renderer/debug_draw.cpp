#include "engine/renderer/debug_draw.h"

void r_AddDebugLine(const float*, const float*, const float*) {}

// The line and point lists come with debug drawing; until then neither
// holds anything, so nothing is queued.
void r_QueueDebugLines() {}

void r_QueueDebugPoints() {}
