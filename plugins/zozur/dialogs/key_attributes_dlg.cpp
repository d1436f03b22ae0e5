#include "plugins/zozur/dialogs/key_attributes_dlg.h"

#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

CFilmKeyAttributesDlg::CFilmKeyAttributesDlg() : CDialog(IDD_KEY_ATTRIBUTES) { Create(IDD_KEY_ATTRIBUTES); }

CFilmKeyAttributesDlg::~CFilmKeyAttributesDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

void CFilmKeyAttributesDlg::SetKey(CTrackKey* key, bool refreshOnly) {
  if (locked || refreshOnly) return;
  m_keyVisual = key;
  m_key = key ? key->GetEngineKey() : nullptr;
}

void CFilmKeyAttributesDlg::Show(int showCommand) {
  if (!GetSafeHwnd()) return;
  const bool show = showCommand != SW_HIDE;
  if (show == IsVisible() || (show && locked)) return;
  ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CFilmKeyAttributesDlg::Reset() {
  m_keyVisual = nullptr;
  m_key = nullptr;
}

bool CFilmKeyAttributesDlg::IsVisible() { return GetSafeHwnd() && IsWindowVisible(); }

}  // namespace Zozur
