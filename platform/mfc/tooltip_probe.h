// For leak checks: whether the layer's one tooltip window (`ToolTipWindow`
// in wnd.h) exists now, without making it.
#pragma once

namespace headless {

bool ToolTipWindowMade();

}  // namespace headless
