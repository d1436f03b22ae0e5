// CMenu over the Win32 menus.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/mfc/object.h"
#include "platform/win32/menu.h"

class CWnd;
class CMenu : public CObject {
 public:
  CMenu() = default;
  ~CMenu() override;  // destroys a menu it created
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  // A menu built from the menu resource `id` (module look-up order); false
  // when no module has it or this object already holds a menu.
  BOOL LoadMenu(UINT id);
  // Wraps a menu without owning it.
  BOOL Attach(HMENU menu);
  HMENU Detach();
  HMENU GetSafeHmenu() const { return m_hMenu; }

  BOOL AppendMenu(UINT flags, UINT_PTR idOrMenu = 0, LPCSTR text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrMenu = 0, LPCSTR text = nullptr);
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrMenu = 0, LPCSTR text = nullptr) {
    return ::ModifyMenuA(m_hMenu, position, flags, idOrMenu, text);
  }
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  std::string GetMenuString(UINT item, UINT flags) const;
  UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
  UINT EnableMenuItem(UINT item, UINT enable) { return ::EnableMenuItem(m_hMenu, item, enable); }
  UINT CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(m_hMenu, item, check); }
  // A wrapper of the sub-menu kept by this object, or null.
  CMenu* GetSubMenu(int position);
  // ::TrackPopupMenu with `owner`'s window; `rect` is ignored.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

  HMENU m_hMenu = nullptr;

 private:
  bool m_owned = false;
  std::map<HMENU, std::unique_ptr<CMenu>> m_subMenus;
};
