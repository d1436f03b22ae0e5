#include "platform/d3d9soft/output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/d3d9soft/png_output.h"
#include "platform/d3d9soft/x11_output.h"
#include "platform/win32/process.h"

namespace d3d9soft {

namespace {

struct OutputState {
  OutputOptions options;
  unsigned frames = 0;
  bool pngFailureReported = false;
  // The newest frame not yet written, with its file name.
  d3d9record::Image held;
  std::string heldPath;
  bool holding = false;
  bool finishAtProgramEnd = false;
};

// The state is also read by the thread that waits for a stop signal.
std::mutex& StateLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

OutputState& State() {
  static OutputState state;
  return state;
}

void WritePng(OutputState& state, const std::string& path, const d3d9record::Image& frame) {
  std::string error;
  if (!WritePngFile(path, frame, &error) && !state.pngFailureReported) {
    // Once per run; the frame still reaches the window.
    std::fprintf(stderr, "soft device: cannot write %s: %s\n", path.c_str(), error.c_str());
    state.pngFailureReported = true;
  }
}

void FinishLocked(OutputState& state) {
  if (!state.holding) return;
  state.holding = false;
  WritePng(state, state.heldPath, state.held);
}

// A stop signal's number goes through this pipe to the waiting thread,
// which writes the held frame and then lets the signal end the process.
int g_stopPipe[2] = {-1, -1};
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnStopSignal(int signal) {
  const unsigned char number = static_cast<unsigned char>(signal);
  const int saved = errno;
  if (::write(g_stopPipe[1], &number, 1) != 1) {
    // Nothing waits: end as the signal would have.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  errno = saved;
}

void WaitForStop() {
  unsigned char number = 0;
  ssize_t got;
  do {
    got = ::read(g_stopPipe[0], &number, 1);
  } while (got < 0 && errno == EINTR);
  if (got == 1) FinishOutput();
  ::signal(number, SIG_DFL);
  ::raise(number);
}

// Once a process: writes held frames at its end, however it ends.
void InstallProgramEnd() {
  static const bool installed = [] {
    std::atexit(FinishOutput);
    headless::AtProcessEnd(FinishOutput);
    if (::pipe2(g_stopPipe, O_CLOEXEC) != 0) return true;
    bool any = false;
    for (int signal : kStopSignals) {
      struct sigaction current {};
      // A signal the program ignores or handles stays as it is.
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction stop {};
      stop.sa_handler = OnStopSignal;
      sigemptyset(&stop.sa_mask);
      stop.sa_flags = SA_RESTART;
      any = ::sigaction(signal, &stop, nullptr) == 0 || any;
    }
    if (any) std::thread(WaitForStop).detach();
    return true;
  }();
  (void)installed;
}

}  // namespace

void StartOutput(const OutputOptions& options) {
  std::lock_guard<std::mutex> lock(StateLock());
  OutputState& state = State();
  FinishLocked(state);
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
  if (state.options.pngAtEnd && !shown) {
    // Only the newest frame is kept: encoding and writing each one would
    // cost the run far more than drawing it.
    std::lock_guard<std::mutex> lock(StateLock());
    if (state.finishAtProgramEnd) InstallProgramEnd();
    state.held = frame;
    if (state.heldPath != path) state.heldPath = path;
    state.holding = true;
    return;
  }
  std::lock_guard<std::mutex> lock(StateLock());
  FinishLocked(state);
  WritePng(state, path, frame);
}

void FinishAtProgramEnd() {
  std::lock_guard<std::mutex> lock(StateLock());
  State().finishAtProgramEnd = true;
}

void FinishOutput() {
  std::lock_guard<std::mutex> lock(StateLock());
  FinishLocked(State());
}

}  // namespace d3d9soft
