#include "platform/win32/reset.h"

#include "platform/win32/core_internal.h"
#include "platform/win32/menu.h"

namespace headless {

void ResetWin32() {
  win32_core::ResetWindows();
  win32_core::ResetMessages();
  win32_core::ResetTimers();
  win32_core::ResetClock();
  win32_core::ResetInput();
  win32_core::ResetMessageBoxes();
  win32_core::ResetRegistry();
  win32_core::ResetModules();
  win32_core::ResetProcess();
  win32_core::ResetProgress();
  win32_core::ResetToolTips();
  ClearTrackedMenus();
}

}  // namespace headless
