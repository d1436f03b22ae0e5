// Small drawing steps the timeline's controls share.
#pragma once

#include "platform/mfc/dc.h"

namespace Zozur {

// `Rectangle` with the black stock pen and a solid brush of `fill`; the
// context's pen and brush are put back.
void OutlinedRectangle(CDC* dc, const CRect& rect, COLORREF fill);

// The 8-point "Arial" font of the information windows.
void CreateInfoFont(CFont* font, CDC* dc);

}  // namespace Zozur
