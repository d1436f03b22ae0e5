// The plug-ins' tool bar class: the tool bar as it is, for classes to
// derive from.
#pragma once

#include "platform/mfc/toolbar.h"

class CToolBarReg : public CToolBar {
 public:
  CToolBarReg() = default;
  ~CToolBarReg() override = default;

  // Gives each button the command id `map` makes of its resource id.
  template <class Map>
  void MapButtonIds(Map map) {
    for (int i = 0; i < GetCount(); ++i) {
      UINT id = 0, style = 0;
      int image = 0;
      GetButtonInfo(i, id, style, image);
      SetButtonInfo(i, map(id), style, image);
    }
  }

  // Makes the bar afresh in the host's tool bar area from resource `id`, its
  // buttons' ids mapped and its caption set; false when the host refuses it.
  template <class App, class Map>
  bool CreateInHost(App* app, unsigned id, const char* caption, Map map) {
    if (GetSafeHwnd()) DestroyWindow();
    if (!app->CreatePluginToolBar(this, id)) return false;
    MapButtonIds(map);
    SetWindowText(caption);
    return true;
  }
};
