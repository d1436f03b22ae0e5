/*
 * Removes the thread's next queued message, giving a WM_QUIT's exit code or -1.
 */
#include "testkit/quit_message.h"

#include "platform/win32/messages.h"

namespace testkit {

int TakeQuit() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) || message.message != WM_QUIT) return -1;
  return static_cast<int>(message.wParam);
}

}  // namespace testkit
