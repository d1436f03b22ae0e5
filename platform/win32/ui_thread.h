// The user-interface thread: everything that creates windows, menus, device
// contexts or GDI objects must run on it.
#pragma once

namespace headless {

// Aborts with a message naming `function` when called on another thread than
// the one that first used the layer.
void CheckUiThread(const char* function);

}  // namespace headless
