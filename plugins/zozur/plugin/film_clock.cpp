// The plug-in object's film clock, as the controls read it.
#include "plugins/zozur/controls/film_clock.h"

#include "plugins/zozur/plugin/plugin.h"

namespace Zozur {

namespace {

class PluginClock : public IFilmClock {
 public:
  int FrameRate() const override { return Plugin().GetFrameRate(); }
  std::string CameraNameAt(float time) const override {
    std::string name;
    Plugin().GetCameraNameAt(&name, time, nullptr);
    return name;
  }
};

}  // namespace

const IFilmClock& PluginFilmClock() {
  static const PluginClock clock;
  return clock;
}

}  // namespace Zozur
