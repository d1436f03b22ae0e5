// Menus: a table of menus, each a list of items (text, command id or
// sub-menu, flags). Nothing is shown; tests read the items.
#pragma once

#include <string>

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

namespace headless {

int MenuCount();  // menus not yet destroyed
void ResetMenus();

}  // namespace headless
