// Where the software device's frames go at each Present: a window on the X
// server, a PNG file, or both.
#pragma once

#include "platform/d3d9record/record.h"
#include "platform/d3d9soft/soft.h"

namespace d3d9soft {

// Starts a run's output (a window is opened at the first Present).
void StartOutput(const OutputOptions& options);
// Shows or writes one presented frame of the device window `window`.
void PresentFrame(const d3d9record::Image& frame, HWND window);
// From the first frame held back on: FinishOutput when the program returns
// from main, calls ExitProcess or is stopped by SIGINT, SIGTERM or SIGHUP.
void FinishAtProgramEnd();

}  // namespace d3d9soft
