// The key menu and the copying of menu items into a pop-up.
#include "platform/host/film.h"
#include "platform/mfc/menu.h"
#include "plugins/zozur/plugin/resources.h"
#include "plugins/zozur/timeline/key_kinds.h"
#include "plugins/zozur/timeline/key_selection.h"
#include "plugins/zozur/timeline/track_key.h"
#include "shared/log/log.h"

namespace Zozur {

void CTrackKey::AppendMenuItems(CMenu* popup, CMenu* source) {
  if (!popup || !source) return;
  for (int i = 0; i < source->GetMenuItemCount(); ++i) {
    const std::string text = source->GetMenuString(static_cast<UINT>(i), MF_BYPOSITION);
    if (CMenu* sub = source->GetSubMenu(i)) {
      HMENU copy = ::CreatePopupMenu();
      CMenu wrapper;
      wrapper.Attach(copy);
      AppendMenuItems(&wrapper, sub);
      wrapper.Detach();
      popup->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(copy), text.c_str());
    } else if (const UINT id = source->GetMenuItemID(i)) {
      popup->AppendMenu(MF_STRING, id, text.c_str());
    } else {
      popup->AppendMenu(MF_SEPARATOR);
    }
  }
}

UINT CTrackKey::GetIDByMethod(int method, bool out) {
  static const UINT kIn[] = {ID_TL_IN_SMOOTH,     ID_TL_IN_SMOOTH + 1, ID_TL_IN_SMOOTH + 2,
                             ID_TL_IN_SMOOTH + 3, ID_TL_IN_SMOOTH + 4, ID_TL_IN_INVERSE};
  static const UINT kOut[] = {ID_TL_OUT_SMOOTH,     ID_TL_OUT_SMOOTH + 1, ID_TL_OUT_SMOOTH + 2,
                              ID_TL_OUT_SMOOTH + 3, ID_TL_OUT_SMOOTH + 4, ID_TL_OUT_INVERSE};
  if (method < BEZIER_SMOOTH || method > BEZIER_INVERSE) {
    Log_Printf("[CTrackKey::GetIDByMethod] unknown method\n");
    return 0;
  }
  return out ? kOut[method] : kIn[method];
}

void CTrackKey::BuildContextMenu(CMenu* popup, CMenu* keyMenu, const CFilmKeyDuplicator* duplicator) const {
  const CFilmKey* engine = m_engineKey;
  if (!popup || !engine || !keyMenu) return;
  AppendMenuItems(popup, keyMenu->GetSubMenu(0));
  const CTrackKey* source = duplicator ? duplicator->GetSourceKey() : nullptr;
  if (!source || !source->GetEngineKey() || source->GetEngineKey()->kind != engine->kind)
    popup->EnableMenuItem(ID_TL_PASTE_ATTRIBUTES, MF_BYCOMMAND | MF_GRAYED);
  if (engine->flags & FILMKEY_FLAG_NO_DURATION) {
    popup->EnableMenuItem(ID_TL_SET_DURATION, MF_BYCOMMAND | MF_GRAYED);
    popup->EnableMenuItem(ID_TL_CALC_DURATION, MF_BYCOMMAND | MF_GRAYED);
  } else if (engine->GetNaturalDuration() < 0.0f) {
    popup->EnableMenuItem(ID_TL_CALC_DURATION, MF_BYCOMMAND | MF_GRAYED);
  }
  if (!KindHasMethods(engine->kind)) return;
  CMenu methods;
  if (!methods.LoadMenu(IDR_TIMELINE_BEZIER_MENU)) return;
  popup->AppendMenu(MF_SEPARATOR);
  AppendMenuItems(popup, methods.GetSubMenu(0));
  if (const UINT in = GetIDByMethod(engine->inMethod, false)) popup->CheckMenuItem(in, MF_BYCOMMAND | MF_CHECKED);
  if (const UINT out = GetIDByMethod(engine->outMethod, true)) popup->CheckMenuItem(out, MF_BYCOMMAND | MF_CHECKED);
  methods.DestroyMenu();
}

}  // namespace Zozur
