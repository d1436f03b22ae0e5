#include "plugins/zozur/controls/film_time.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "plugins/zozur/controls/film_clock.h"

namespace Zozur {

int SaturatingInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace Zozur

void FormatFilmTime(float seconds, char* out, size_t size) {
  if (!out || size == 0) return;
  const int fps = Zozur::FilmClock().FrameRate();
  if (fps < 1) return;
  float rest = std::isfinite(seconds) ? seconds : 0.0f;
  const int hours = Zozur::SaturatingInt(rest * 0.00027777778f);
  rest -= static_cast<float>(hours) * 3600.0f;
  const int minutes = Zozur::SaturatingInt(0.016666668f * rest);
  rest -= static_cast<float>(minutes) * 60.0f;
  const int whole = Zozur::SaturatingInt(rest);
  const int frame = Zozur::SaturatingInt((rest - static_cast<float>(whole)) * static_cast<float>(fps));
  std::snprintf(out, size, "%d:%d:%d:%dF", hours, minutes, whole, frame);
}
