#include "platform/d3d9soft/output.h"

#include <cstdio>
#include <string>

#include "platform/d3d9soft/png_output.h"
#include "platform/d3d9soft/x11_output.h"

namespace d3d9soft {

namespace {

struct OutputState {
  OutputOptions options;
  unsigned frames = 0;
  bool pngFailureReported = false;
};

OutputState& State() {
  static OutputState state;
  return state;
}

}  // namespace

void StartOutput(const OutputOptions& options) {
  OutputState& state = State();
  state = OutputState();
  state.options = options;
  CloseDisplayOutput();
  if (options.useDisplay) OpenDisplayOutput();
}

void PresentFrame(const d3d9record::Image& frame, HWND window) {
  OutputState& state = State();
  ++state.frames;
  const bool shown = ShowOnDisplay(frame, window);
  if (state.options.pngPath.empty() || (shown && !state.options.pngWithWindow)) return;
  const std::string path = NumberedName(state.options.pngPath, state.frames);
  std::string error;
  if (!WritePngFile(path, frame, &error) && !state.pngFailureReported) {
    // Once per run; the frame still reaches the window.
    std::fprintf(stderr, "soft device: cannot write %s: %s\n", path.c_str(), error.c_str());
    state.pngFailureReported = true;
  }
}

}  // namespace d3d9soft
