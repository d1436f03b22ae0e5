// Debug primitives collected during a frame and drawn by the render-list
// flush.
#pragma once

// Queues a line from `from` to `to` (x, y, z each) in colour `rgba` (floats
// 0 to 1). Until the line list exists nothing is queued.
void r_AddDebugLine(const float* from, const float* to, const float* rgba);

// Flush hooks, called by FlushRenderList before it sorts: queue the line
// list and the point list with their surfaces and materials when they hold
// anything. Until the lists exist there is nothing to queue.
void r_QueueDebugLines();
void r_QueueDebugPoints();
