#include "platform/win32/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/win32/messages.h"
#include "platform/win32/ui_thread.h"
#include "platform/win32/window.h"

namespace {

struct Item {
  UINT flags;  // MF_ flags other than MF_BYPOSITION
  UINT_PTR id;
  HMENU subMenu;
  std::string text;
};

struct Menus {
  std::map<uintptr_t, std::vector<Item>> menus;
  uintptr_t next = 0x20000;
};

Menus& M() {
  static Menus menus;
  return menus;
}

struct Tracking {
  std::deque<UINT> choices;
  std::vector<headless::TrackedMenu> records;
};

Tracking& T() {
  static Tracking tracking;
  return tracking;
}

std::vector<Item>* Find(HMENU menu) {
  auto found = M().menus.find(reinterpret_cast<uintptr_t>(menu));
  return found == M().menus.end() ? nullptr : &found->second;
}

HMENU NewMenu() {
  const uintptr_t handle = M().next++;
  M().menus[handle];
  return reinterpret_cast<HMENU>(handle);
}

// The index of the item, by command (also inside sub-menus: `owner` gets
// the menu holding it) or by position.
int Locate(HMENU menu, UINT item, UINT flags, HMENU* owner) {
  std::vector<Item>* items = Find(menu);
  if (!items) return -1;
  *owner = menu;
  if (flags & MF_BYPOSITION) return item < items->size() ? static_cast<int>(item) : -1;
  for (size_t i = 0; i < items->size(); ++i) {
    const Item& entry = (*items)[i];
    if (entry.flags & MF_POPUP) {
      const int inner = Locate(entry.subMenu, item, flags, owner);
      if (inner >= 0) return inner;
      *owner = menu;
    } else if (!(entry.flags & MF_SEPARATOR) && entry.id == item) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

Item MakeItem(UINT flags, UINT_PTR idOrMenu, LPCSTR text) {
  Item item{flags & ~static_cast<UINT>(MF_BYPOSITION), 0, nullptr, text ? text : ""};
  if (flags & MF_POPUP)
    item.subMenu = reinterpret_cast<HMENU>(idOrMenu);
  else
    item.id = idOrMenu;
  return item;
}

constexpr UINT kUnchoosable = MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP;

// The items of `menu` with their sub-menus; `depth` bounds a menu that holds itself.
std::vector<headless::TrackedMenuItem> Snapshot(HMENU menu, int depth = 0) {
  std::vector<headless::TrackedMenuItem> out;
  const std::vector<Item>* items = Find(menu);
  if (!items || depth > 32) return out;
  for (const Item& item : *items) {
    headless::TrackedMenuItem entry;
    entry.text = item.text;
    entry.id = (item.flags & (MF_POPUP | MF_SEPARATOR)) ? 0 : static_cast<UINT>(item.id);
    entry.flags = item.flags;
    entry.grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    entry.checked = (item.flags & MF_CHECKED) != 0;
    entry.separator = (item.flags & MF_SEPARATOR) != 0;
    if (item.flags & MF_POPUP) entry.items = Snapshot(item.subMenu, depth + 1);
    out.push_back(std::move(entry));
  }
  return out;
}

// Whether a user can choose command `id` in `menu`: an enabled command item,
// reached through enabled sub-menus.
bool Choosable(const std::vector<headless::TrackedMenuItem>& items, UINT id) {
  for (const headless::TrackedMenuItem& item : items) {
    if (item.grayed || item.separator) continue;
    if (item.flags & MF_POPUP) {
      if (Choosable(item.items, id)) return true;
    } else if (item.id == id) {
      return true;
    }
  }
  return false;
}

}  // namespace

HMENU CreateMenu() {
  headless::CheckUiThread("CreateMenu");
  return NewMenu();
}
HMENU CreatePopupMenu() {
  headless::CheckUiThread("CreatePopupMenu");
  return NewMenu();
}

BOOL DestroyMenu(HMENU menu) {
  std::vector<Item>* items = Find(menu);
  if (!items) return FALSE;
  std::vector<Item> owned = std::move(*items);
  M().menus.erase(reinterpret_cast<uintptr_t>(menu));
  for (const Item& item : owned)
    if (item.flags & MF_POPUP) DestroyMenu(item.subMenu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return Find(menu) ? TRUE : FALSE; }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCSTR text) {
  return InsertMenuA(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, idOrMenu, text);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCSTR text) {
  std::vector<Item>* items = Find(menu);
  if (!items || ((flags & MF_POPUP) &&
                 (!Find(reinterpret_cast<HMENU>(idOrMenu)) || reinterpret_cast<HMENU>(idOrMenu) == menu)))
    return FALSE;
  const Item item = MakeItem(flags, idOrMenu, text);
  if (flags & MF_BYPOSITION) {
    if (position >= items->size())
      items->push_back(item);
    else
      items->insert(items->begin() + position, item);
    return TRUE;
  }
  HMENU owner = nullptr;
  const int index = Locate(menu, position, flags, &owner);
  if (index < 0) return FALSE;
  std::vector<Item>* target = Find(owner);
  target->insert(target->begin() + index, item);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = nullptr;
  const int index = Locate(menu, position, flags, &owner);
  if (index < 0) return FALSE;
  std::vector<Item>* items = Find(owner);
  items->erase(items->begin() + index);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = nullptr;
  const int index = Locate(menu, position, flags, &owner);
  if (index < 0) return FALSE;
  std::vector<Item>* items = Find(owner);
  const Item removed = (*items)[index];
  items->erase(items->begin() + index);
  if (removed.flags & MF_POPUP) DestroyMenu(removed.subMenu);
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCSTR text) {
  HMENU owner = nullptr;
  const int index = Locate(menu, position, flags, &owner);
  if (index < 0) return FALSE;
  if ((flags & MF_POPUP) && (!Find(reinterpret_cast<HMENU>(idOrMenu)) || reinterpret_cast<HMENU>(idOrMenu) == owner))
    return FALSE;
  const Item item = MakeItem(flags, idOrMenu, text);
  Item& slot = (*Find(owner))[index];
  const HMENU replaced = (slot.flags & MF_POPUP) && slot.subMenu != item.subMenu ? slot.subMenu : nullptr;
  slot = item;
  if (replaced) DestroyMenu(replaced);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  std::vector<Item>* items = Find(menu);
  return items ? static_cast<int>(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::vector<Item>* items = Find(menu);
  if (!items || position < 0 || static_cast<size_t>(position) >= items->size()) return static_cast<UINT>(-1);
  const Item& item = (*items)[position];
  if (item.flags & MF_POPUP) return static_cast<UINT>(-1);
  return static_cast<UINT>(item.id);
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::vector<Item>* items = Find(menu);
  if (!items || position < 0 || static_cast<size_t>(position) >= items->size()) return nullptr;
  return (*items)[position].subMenu;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int capacity, UINT flags) {
  HMENU owner = nullptr;
  const int index = Locate(menu, item, flags, &owner);
  if (index < 0) return 0;
  const std::string& text = (*Find(owner))[index].text;
  if (!buffer || capacity <= 0) return static_cast<int>(text.size());
  const size_t count = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  HMENU owner = nullptr;
  const int index = Locate(menu, item, flags, &owner);
  return index < 0 ? 0xFFFFFFFF : (*Find(owner))[index].flags;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  HMENU owner = nullptr;
  const int index = Locate(menu, item, enable, &owner);
  if (index < 0) return 0xFFFFFFFF;
  UINT& flags = (*Find(owner))[index].flags;
  const UINT previous = flags & (MF_GRAYED | MF_DISABLED);
  flags = (flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  HMENU owner = nullptr;
  const int index = Locate(menu, item, check, &owner);
  if (index < 0) return 0xFFFFFFFF;
  UINT& flags = (*Find(owner))[index].flags;
  const DWORD previous = flags & MF_CHECKED;
  flags = (flags & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
  return previous;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner, const RECT* /*rect*/) {
  headless::CheckUiThread("TrackPopupMenu");
  if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
  Tracking& tracking = T();
  headless::TrackedMenu record;
  record.menu = menu;
  record.flags = flags;
  record.x = x;
  record.y = y;
  record.owner = owner;
  record.items = Snapshot(menu);
  UINT choice = 0;
  if (!tracking.choices.empty()) {
    choice = tracking.choices.front();
    tracking.choices.pop_front();
  }
  if (choice != 0 && !Choosable(record.items, choice)) {
    std::fprintf(stderr, "TrackPopupMenu: item %u cannot be chosen in this menu\n", choice);
    choice = 0;
  }
  record.chosen = choice;
  tracking.records.push_back(std::move(record));
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
  if (choice != 0 && !(flags & TPM_NONOTIFY)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(choice, 0), 0);
  return TRUE;
}

namespace headless {

int MenuCount() { return static_cast<int>(M().menus.size()); }

void ResetMenus() { M() = Menus(); }

void QueueMenuChoice(UINT id) { T().choices.push_back(id); }

const std::vector<TrackedMenu>& TrackedMenus() { return T().records; }

void ClearTrackedMenus() { T() = Tracking(); }

}  // namespace headless
