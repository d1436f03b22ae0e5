// Resource ids of the terrain plug-in and its resource table.
#pragma once

#include "platform/mfc/resources.h"

namespace Landrik {

// Cursors of the height functions.
enum {
  IDC_CURSOR_HEIGHT = 2106,
  IDC_CURSOR_POINT_HEIGHT = 2107,
  IDC_CURSOR_BLUR = 2108,
  IDC_CURSOR_SET_HEIGHT = 2109,
  IDC_CURSOR_RAMP = 2110,
  IDC_CURSOR_POSTERIZE = 2115,
};

extern const AFX_RESOURCE_TABLE kResources;

}  // namespace Landrik
