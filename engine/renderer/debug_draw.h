// Debug primitives collected during a frame and drawn by the render-list
// flush.
#pragma once

// Queues a line from `from` to `to` (x, y, z each) in colour `rgba` (floats
// 0 to 1). Until the line list exists nothing is queued.
void r_AddDebugLine(const float* from, const float* to, const float* rgba);
