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
};
