// The plug-ins' tool bar class: the tool bar as it is, for classes to
// derive from.
#pragma once

#include "platform/mfc/toolbar.h"

class CToolBarReg : public CToolBar {
 public:
  CToolBarReg() = default;
  ~CToolBarReg() override = default;
};
