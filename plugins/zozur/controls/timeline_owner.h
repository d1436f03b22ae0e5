// What the timeline's ruler, scroll bars and information window ask of the
// window that holds them (the main timeline control). They find it through
// GetParent at each use; a parent that does not implement this gets no call.
#pragma once

class CTimeScrollbar;
class CWnd;

namespace Zozur {

class CTrackCtrl;
class CTrackKey;

class ITimelineOwner {
 public:
  // The film time shown by the time marker and the information window.
  virtual float CurrentFilmTime() const = 0;
  virtual void SetCurrentTime(float time, bool redraw) = 0;
  // The film time under the mouse, written on every press and move.
  virtual float MouseTime() const = 0;
  virtual void SetMouseTime(float time) = 0;
  // The information window, or null.
  virtual CWnd* InfoWindow() = 0;

  // Ruler markers.
  virtual void OnMarkGrabbed() = 0;
  virtual void OnMarkMoved(float oldTime, float newTime) = 0;
  virtual void OnMarkReleased(bool inside) = 0;
  virtual void RecalcRows(bool first, bool second) = 0;
  // At screen coordinates; row and key may be null.
  virtual void ShowContextMenu(int x, int y, CTrackCtrl* row, CTrackKey* key) = 0;

  // Scroll-bar requests, each naming the bar.
  virtual void OnScrollLineBack(CTimeScrollbar* bar) = 0;
  virtual void OnScrollLineForward(CTimeScrollbar* bar) = 0;
  virtual void OnScrollPageBack(CTimeScrollbar* bar) = 0;
  virtual void OnScrollPageForward(CTimeScrollbar* bar) = 0;
  virtual void OnScrollThumbDrag(CTimeScrollbar* bar, float position) = 0;

 protected:
  ~ITimelineOwner() = default;
};

// The owner behind `window`'s parent, or null.
ITimelineOwner* TimelineOwnerOf(const CWnd* window);

}  // namespace Zozur
