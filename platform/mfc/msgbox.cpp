#include "platform/mfc/msgbox.h"

#include <string>

#include "platform/mfc/module_state.h"

namespace {
std::string g_appName = "Tavisk";
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  headless::CheckUiThread("AfxMessageBox");
  return MessageBoxA(nullptr, text, g_appName.c_str(), type);
}

LPCSTR AfxGetAppName() { return g_appName.c_str(); }

namespace headless {

void SetAppName(LPCSTR name) { g_appName = name ? name : ""; }

}  // namespace headless
