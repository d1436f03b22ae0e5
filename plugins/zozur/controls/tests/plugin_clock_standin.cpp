// The plug-in object's clock for the controls' own test program, which has
// no plug-in object: no frames, no cameras.
#include "plugins/zozur/controls/film_clock.h"

namespace {

class NoClock : public Zozur::IFilmClock {
 public:
  int FrameRate() const override { return 0; }
  std::string CameraNameAt(float) const override { return ""; }
};

}  // namespace

const Zozur::IFilmClock& Zozur::PluginFilmClock() {
  static const NoClock clock;
  return clock;
}
