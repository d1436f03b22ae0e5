// The position a trackbar's WM_HSCROLL code leads to: the code applied once
// more to the current position, clamped to the range; thumb codes take the
// reported position, any other code keeps it.
#pragma once

#include "platform/mfc/controls.h"

int SliderStepPosition(const CSliderCtrl& slider, UINT code, UINT position);
