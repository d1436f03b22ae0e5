// The plug-in object's film clock as the controls' tests set it.
#pragma once

#include <string>

#include "plugins/zozur/controls/film_clock.h"

namespace controls_test {

class FilmClockDouble : public Zozur::IFilmClock {
 public:
  int FrameRate() const override { return frameRate; }
  std::string CameraNameAt(float time) const override {
    askedTime = time;
    return camera;
  }
  int frameRate = 30;
  std::string camera;
  mutable float askedTime = -1.0f;  // the time of the last question
};

}  // namespace controls_test
