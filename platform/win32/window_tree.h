// Walking and changing the window tree: the children of a window in
// creation order, a dialog's item by control id, re-parenting.
#pragma once

#include <vector>

#include "platform/win32/types.h"

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// GW_CHILD: the first child; GW_HWNDNEXT/PREV/FIRST/LAST: among the
// window's siblings; GW_OWNER: null (no owned windows). Null otherwise.
HWND GetWindow(HWND window, UINT command);
// The first child with that control id, or null.
HWND GetDlgItem(HWND parent, int id);
// Moves the window under `parent` (null: top level), keeping its rectangle
// numbers; returns the previous parent, or null on failure (also for a
// parent inside the window's own subtree).
HWND SetParent(HWND window, HWND parent);

namespace headless {

// The direct children of a window, in creation order.
std::vector<HWND> ChildWindows(HWND window);
// Every window not yet destroyed (for leak checks).
size_t WindowCount();

}  // namespace headless
