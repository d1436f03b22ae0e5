// The message pump of long jobs that run on the UI thread: the editor's
// windows keep answering while the job works, and a quit is not lost.
#pragma once

#include <functional>

#include "platform/win32/messages.h"

// Why a pump returned.
enum class EPumpEnd {
  kDrained,  // no message left: the job goes on
  kQuit,     // WM_QUIT came and was posted again: the job stops
  kStopped,  // a hook ended the pump
};

// Optional hooks of a pump.
struct SPumpHooks {
  // Sees each message but WM_QUIT before it is dispatched; true: the caller
  // took it, it is not dispatched and the pump ends.
  std::function<bool(const MSG&)> take;
  // Asked after each dispatch; true ends the pump.
  std::function<bool()> done;
};

// Translates and dispatches the thread's pending messages. WM_QUIT is posted
// again with its exit code, so the host's own loop ends as well.
EPumpEnd PumpMessages(const SPumpHooks& hooks = SPumpHooks());
