// A real display that shows headless windows (the software Direct3D 9
// device's X11 output) follows the message loop and the cursor here.
#pragma once

namespace headless {

struct DisplayHooks {
  // At each empty PeekMessageA result: read the display's events without
  // blocking.
  void (*idle)() = nullptr;
  // SetCursorPos moved the cursor to this screen point.
  void (*cursorMoved)(int screenX, int screenY) = nullptr;
  // ShowCursor left the display count at `count` (below 0: hidden).
  void (*cursorShown)(int count) = nullptr;
};

// Replaces the hooks (all null: none).
void SetDisplayHooks(const DisplayHooks& hooks);
const DisplayHooks& CurrentDisplayHooks();

}  // namespace headless
