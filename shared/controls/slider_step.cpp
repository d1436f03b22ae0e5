#include "shared/controls/slider_step.h"

#include <algorithm>

int SliderStepPosition(const CSliderCtrl& slider, UINT code, UINT position) {
  const int low = slider.GetRangeMin(), high = slider.GetRangeMax();
  int p = slider.GetPos();
  switch (code) {
    case TB_LINEUP:
      if (p > low) --p;
      break;
    case TB_LINEDOWN:
      if (p < high) ++p;
      break;
    case TB_PAGEUP:
      if (p > low) p = std::max(low, p - slider.GetPageSize());
      break;
    case TB_PAGEDOWN:
      if (p < high) p = std::min(high, p + slider.GetPageSize());
      break;
    case TB_TOP:
      p = low;
      break;
    case TB_BOTTOM:
      p = high;
      break;
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK:
      p = static_cast<int>(position);
      break;
    default:
      break;
  }
  return p;
}
