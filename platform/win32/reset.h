// Returns the whole Win32 core to its state at process start (windows,
// classes, queue, timers, clock, keys, boxes, registry, modules, priorities,
// hooks, tooltips' state, tracked-menu records and choices). For tests that
// run several scenarios in one process.
#pragma once

namespace headless {

void ResetWin32();

}  // namespace headless
