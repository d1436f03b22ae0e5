// Resource ids of the terrain plug-in and its resource table.
#pragma once

#include "platform/mfc/resources.h"

namespace Landrik {

enum {
  IDR_LANDRIK_TOOLBAR = 2100,
  IDS_TERRAIN = 2102,  // also the tool bar button of command 1
  ID_SAVE_HEIGHT_MAP = 32796,
  ID_APPLY_PICKED_HEIGHT = 32797,
  ID_FIT_TERRAIN = 32799,
  ID_EDIT_BITMAP_ON_TERRAIN = 32800,
};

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
