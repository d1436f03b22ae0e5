// The tab control "SysTabControl32": tabs with texts in a side table per
// window, laid out left to right along the client top, 20 px high and 12 px
// wider than their text (8 px a character). The first tab inserted becomes
// the current one; a click on another tab asks the parent with
// TCN_SELCHANGING (non-zero keeps the old tab) and reports TCN_SELCHANGE,
// both through WM_NOTIFY. TCM_SETCURSEL notifies nobody.
#pragma once

#include <string>

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/types.h"

#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_INSERTITEMA (TCM_FIRST + 7)  // wParam index, lParam TCITEMA*; the index or -1
#define TCM_GETCURSEL (TCM_FIRST + 11)   // -1 without tabs
#define TCM_SETCURSEL (TCM_FIRST + 12)   // the previous tab, -1 for an index out of range

#define TCN_FIRST (0U - 550U)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

#define TCIF_TEXT 0x0001

struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

namespace headless {

enum { kTabHeight = 20 };

// Registers "SysTabControl32" (again after ResetWin32).
void RegisterTabControlClass();
// Tab `index`'s text ("" outside) and its rectangle in client coordinates.
std::string TabItemText(HWND window, int index);
RECT TabItemRect(HWND window, int index);

}  // namespace headless
