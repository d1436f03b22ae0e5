#include "platform/mfc/menu.h"

#include "platform/mfc/module_state.h"
#include "platform/mfc/wnd.h"

namespace {

// Appends the items to `menu`; pop-ups become owned sub-menus.
bool AppendItems(HMENU menu, const AFX_MENU_ITEM* items, size_t count) {
  for (size_t i = 0; items && i < count; ++i) {
    const AFX_MENU_ITEM& item = items[i];
    if (!(item.flags & MF_POPUP)) {
      if (!::AppendMenuA(menu, item.flags, static_cast<UINT_PTR>(item.id), item.text)) return false;
      continue;
    }
    HMENU popup = ::CreatePopupMenu();
    if (!popup) return false;
    if (!AppendItems(popup, item.items, item.itemCount) ||
        !::AppendMenuA(menu, item.flags, reinterpret_cast<UINT_PTR>(popup), item.text)) {
      ::DestroyMenu(popup);
      return false;
    }
  }
  return true;
}

}  // namespace

CMenu::~CMenu() {
  if (m_owned) DestroyMenu();
}

BOOL CMenu::CreateMenu() {
  headless::CheckUiThread("CMenu::CreateMenu");
  if (m_hMenu) return FALSE;
  m_hMenu = ::CreateMenu();
  m_owned = true;
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
  headless::CheckUiThread("CMenu::CreatePopupMenu");
  if (m_hMenu) return FALSE;
  m_hMenu = ::CreatePopupMenu();
  m_owned = true;
  return TRUE;
}

BOOL CMenu::LoadMenu(UINT id) {
  headless::CheckUiThread("CMenu::LoadMenu");
  if (m_hMenu) return FALSE;
  const AFX_MENU_RESOURCE* resource = AfxFindMenuResource(static_cast<int>(id));
  if (!resource) return FALSE;
  HMENU menu = ::CreateMenu();
  if (!menu) return FALSE;
  if (!AppendItems(menu, resource->items, resource->itemCount)) {
    ::DestroyMenu(menu);
    return FALSE;
  }
  m_hMenu = menu;
  m_owned = true;
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  m_subMenus.clear();
  const BOOL result = ::DestroyMenu(m_hMenu);
  m_hMenu = nullptr;
  m_owned = false;
  return result;
}

BOOL CMenu::Attach(HMENU menu) {
  if (m_hMenu || !IsMenu(menu)) return FALSE;
  m_hMenu = menu;
  m_owned = false;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  m_subMenus.clear();
  m_hMenu = nullptr;
  m_owned = false;
  return menu;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrMenu, LPCSTR text) {
  headless::CheckUiThread("CMenu::AppendMenu");
  return ::AppendMenuA(m_hMenu, flags, idOrMenu, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrMenu, LPCSTR text) {
  headless::CheckUiThread("CMenu::InsertMenu");
  return ::InsertMenuA(m_hMenu, position, flags, idOrMenu, text);
}

std::string CMenu::GetMenuString(UINT item, UINT flags) const {
  const int length = ::GetMenuStringA(m_hMenu, item, nullptr, 0, flags);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(::GetMenuStringA(m_hMenu, item, &text[0], length + 1, flags)));
  return text;
}

CMenu* CMenu::GetSubMenu(int position) {
  HMENU sub = ::GetSubMenu(m_hMenu, position);
  if (!sub) return nullptr;
  std::unique_ptr<CMenu>& wrapper = m_subMenus[sub];
  if (!wrapper) {
    wrapper.reset(new CMenu);
    wrapper->Attach(sub);
  }
  return wrapper.get();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, rect);
}
