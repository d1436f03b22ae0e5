// The modeless "Key attributes" window (template 1746): shows the key a
// track row opens or selects. One per plug-in, made hidden on first use.
#pragma once

#include "platform/mfc/dialog.h"
#include "plugins/zozur/plugin/links.h"

class CFilmKey;

namespace Zozur {

enum { IDD_KEY_ATTRIBUTES = 1746, IDC_KEY_NEXT = 1808, IDC_KEY_PREV = 1809 };

class CFilmKeyAttributesDlg : public CDialog, public IKeyAttributesLink {
 public:
  // Makes the window at once, hidden; GetSafeHwnd() is null when it failed.
  CFilmKeyAttributesDlg();
  ~CFilmKeyAttributesDlg() override;

  // The visual becomes the shown key and its engine key the edited one;
  // null shows none. Nothing while locked.
  void SetKey(CTrackKey* key, bool refreshOnly) override;
  // SW_SHOW or SW_HIDE; only on a change, and no SW_SHOW while locked.
  void Show(int showCommand) override;
  // Forgets the key.
  void Reset() override;
  bool IsVisible() override;
  void Hide() override { Show(SW_HIDE); }
  // No row holds an object reference yet.
  bool GetLinkMenuText(IEngineObject*, std::string*) override { return false; }
  void LinkObject(IEngineObject*) override {}
  void SetLocked(bool on) override { locked = on; }

  CTrackKey* GetKeyVisual() const { return m_keyVisual; }
  CTrackKey* GetShownKey() override { return m_keyVisual; }
  CFilmKey* GetKey() const { return m_key; }

  // Set while the timeline rebuilds its rows without keeping the key.
  bool locked = false;

 private:
  CTrackKey* m_keyVisual = nullptr;
  CFilmKey* m_key = nullptr;
};

}  // namespace Zozur
