/*
 * Drains the pending messages without blocking, passing each to the optional hooks, and tells the
 * caller whether the queue emptied, a quit came or a hook stopped.
 */
#include "shared/plugin/message_pump.h"

EPumpEnd PumpMessages(const SPumpHooks& hooks) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return EPumpEnd::kQuit;
    }
    if (hooks.take && hooks.take(message)) return EPumpEnd::kStopped;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    if (hooks.done && hooks.done()) return EPumpEnd::kStopped;
  }
  return EPumpEnd::kDrained;
}
