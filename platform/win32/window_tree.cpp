#include "platform/win32/window_tree.h"

#include <algorithm>

#include "platform/win32/core_internal.h"
#include "platform/win32/window.h"

HWND GetWindow(HWND window, UINT command) {
  if (!IsWindow(window)) return nullptr;
  if (command == GW_CHILD) {
    const std::vector<HWND> children = win32_core::ChildrenOf(window);
    return children.empty() ? nullptr : children.front();
  }
  HWND parent = GetParent(window);
  if (!parent) return nullptr;  // top-level order is not kept
  const std::vector<HWND> siblings = win32_core::ChildrenOf(parent);
  auto at = std::find(siblings.begin(), siblings.end(), window);
  switch (command) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      return at + 1 < siblings.end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV:
      return at > siblings.begin() ? *(at - 1) : nullptr;
    default:
      return nullptr;
  }
}

HWND GetDlgItem(HWND parent, int id) {
  for (HWND child : win32_core::ChildrenOf(parent))
    if (GetWindowLongPtrA(child, GWLP_ID) == id) return child;
  return nullptr;
}

HWND SetParent(HWND window, HWND parent) {
  if (!IsWindow(window) || (parent && !IsWindow(parent))) return nullptr;
  if (parent && win32_core::IsWindowOrDescendant(parent, window)) return nullptr;
  HWND previous = GetParent(window);
  if (!win32_core::Reparent(window, parent)) return nullptr;
  return previous ? previous : GetDesktopWindow();
}

namespace headless {

std::vector<HWND> ChildWindows(HWND window) { return win32_core::ChildrenOf(window); }

size_t WindowCount() { return win32_core::WindowCount(); }

}  // namespace headless
