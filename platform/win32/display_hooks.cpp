#include "platform/win32/display_hooks.h"

namespace headless {

namespace {

DisplayHooks& Hooks() {
  static DisplayHooks hooks;
  return hooks;
}

}  // namespace

void SetDisplayHooks(const DisplayHooks& hooks) { Hooks() = hooks; }

const DisplayHooks& CurrentDisplayHooks() { return Hooks(); }

}  // namespace headless
