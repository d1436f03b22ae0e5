// The six helper objects that show the selected camera track's position,
// target and control points in the views.
#pragma once

class CFilmTrack;
class CPooledList;

namespace Zozur {

class CCameraHelpersController {
 public:
  // Places the helpers at the track's state at `time`; null hides them.
  void UpdateObjects(CFilmTrack*, float) {}
  void Render() {}
  // Forgets the listed objects among its own.
  void ForgetObjects(CPooledList*) {}
  // Moved helpers write their positions back into the track's keys.
  void OnObjectsMoved() {}
  void Reset() {}
};

}  // namespace Zozur
