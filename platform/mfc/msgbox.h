// Message boxes of the application, and its name (their caption).
#pragma once

#include "platform/win32/windows.h"

// The box goes through MessageBoxA (recorded, answered from the test's
// presets) with the application's name as caption.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
LPCSTR AfxGetAppName();

namespace headless {

void SetAppName(LPCSTR name);

}  // namespace headless
