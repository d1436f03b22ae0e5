// Menus: a table of menus, each a list of items (text, command id or
// sub-menu, flags). Nothing is shown; tests read the items.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

#define MF_STRING 0x0000
#define MF_BYCOMMAND 0x0000
#define MF_ENABLED 0x0000
#define MF_UNCHECKED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800

// TrackPopupMenu flags. Alignment and button flags are only recorded.
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Also destroys the sub-menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// With MF_POPUP, `idOrMenu` is the sub-menu (then owned by this menu).
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCSTR text);
// `position` is a command id, or with MF_BYPOSITION an index (-1 appends).
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCSTR text);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// RemoveMenu, and a removed sub-menu is destroyed.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Replaces the item (by command, also inside sub-menus, or MF_BYPOSITION)
// with a new one of the flags, id or sub-menu and text; a replaced sub-menu
// is destroyed.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCSTR text);
int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
// -1 for a sub-menu or a bad position; 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// Copies the text (terminated, at most capacity - 1 bytes) and returns its length.
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int capacity, UINT flags);
// The item's flags; 0xFFFFFFFF when it does not exist.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The previous enable flags, or 0xFFFFFFFF.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
// The previous check flag, or 0xFFFFFFFF.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);

// Shows nothing: the menu is recorded (headless::TrackedMenus) and the user's
// choice is the next one queued with headless::QueueMenuChoice (none queued:
// no choice). With TPM_RETURNCMD the chosen id is returned (0 for none) and
// nothing is sent; otherwise a choice is posted to `owner` as WM_COMMAND
// (unless TPM_NONOTIFY) and the answer is TRUE. 0 for a bad menu or owner.
// `reserved` and `rect` are ignored.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

namespace headless {

int MenuCount();  // menus not yet destroyed
void ResetMenus();

// An item of a tracked menu as it stood when the menu was tracked.
struct TrackedMenuItem {
  std::string text;
  UINT id = 0;      // 0 for a separator or a sub-menu
  UINT flags = 0;   // MF_ flags
  bool grayed = false;     // MF_GRAYED or MF_DISABLED: cannot be chosen
  bool checked = false;    // MF_CHECKED
  bool separator = false;  // MF_SEPARATOR
  std::vector<TrackedMenuItem> items;  // a sub-menu's items
};

struct TrackedMenu {
  HMENU menu = nullptr;
  UINT flags = 0;  // TPM_ flags
  int x = 0;
  int y = 0;
  HWND owner = nullptr;
  std::vector<TrackedMenuItem> items;
  UINT chosen = 0;  // the id chosen, 0 for none
};

// The user's choice in the next tracked menu; 0 chooses nothing. An id that
// is not an enabled command item of that menu (sub-menus included) is no
// choice and writes one line on standard error.
void QueueMenuChoice(UINT id);
// Every menu tracked since the last clear, in order.
const std::vector<TrackedMenu>& TrackedMenus();
// Forgets queued choices and records (also done by ResetWin32).
void ClearTrackedMenus();

}  // namespace headless
