#include "plugins/rerovide/tools/pump_messages.h"

#include "platform/win32/messages.h"

namespace Rerovide {

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace Rerovide
