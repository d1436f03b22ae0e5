// What the controls read of the film plug-in object: its frame rate and the
// film camera active at a time.
#pragma once

#include <string>

namespace Zozur {

class IFilmClock {
 public:
  // Frames per second of film time.
  virtual int FrameRate() const = 0;
  // The film camera active at `time` in the current film; "" without one.
  virtual std::string CameraNameAt(float time) const = 0;

 protected:
  ~IFilmClock() = default;
};

// The clock in use: the plug-in object's, unless another was set.
const IFilmClock& FilmClock();
// Null puts the plug-in object's back (tests stand in with their own).
void SetFilmClock(const IFilmClock* clock);
// The plug-in object's clock (defined beside the plug-in object).
const IFilmClock& PluginFilmClock();

}  // namespace Zozur
