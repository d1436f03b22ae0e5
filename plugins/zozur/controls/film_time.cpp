/*
 * Splits a time in seconds into hours, minutes, whole seconds and the frame within the second,
 * then prints them in the form the header gives.
 */
#include "plugins/zozur/controls/film_time.h"

#include <cmath>
#include <cstdio>

#include "plugins/zozur/controls/film_clock.h"

void FormatFilmTime(float seconds, char* out, size_t size) {
  if (!out || size == 0) return;
  const int fps = Zozur::FilmClock().FrameRate();
  if (fps < 1) return;
  float rest = std::isfinite(seconds) ? seconds : 0.0f;
  const int hours = SaturatingInt(rest * 0.00027777778f);
  rest -= static_cast<float>(hours) * 3600.0f;
  const int minutes = SaturatingInt(0.016666668f * rest);
  rest -= static_cast<float>(minutes) * 60.0f;
  const int whole = SaturatingInt(rest);
  // The fractional second is scaled by the frame rate. For example, 1.5 s at 24 fps gives whole 1
  // and frame 0.5 × 24 = 12.
  const int frame = SaturatingInt((rest - static_cast<float>(whole)) * static_cast<float>(fps));
  std::snprintf(out, size, "%d:%d:%d:%dF", hours, minutes, whole, frame);
}
