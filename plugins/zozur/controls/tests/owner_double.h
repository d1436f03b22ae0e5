// A window holding timeline controls: it answers as the main timeline
// control does and records every request as a line.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/wnd.h"
#include "plugins/zozur/controls/time_scrollbar.h"
#include "plugins/zozur/controls/timeline_owner.h"

namespace controls_test {

// The controls read the fields currentTime, mouseTime and info directly. Requests are appended to
// calls in order. SetCurrentTime both records the call and stores the time, but SetMouseTime only
// stores it, so mouse moves leave no line.
class OwnerWindow : public CWnd, public Zozur::ITimelineOwner {
 public:
  float CurrentFilmTime() const override { return currentTime; }
  void SetCurrentTime(float time, bool redraw) override {
    Note("SetCurrentTime(" + Number(time) + "," + (redraw ? "true" : "false") + ")");
    currentTime = time;
  }
  float MouseTime() const override { return mouseTime; }
  void SetMouseTime(float time) override { mouseTime = time; }
  CWnd* InfoWindow() override { return info; }
  void OnMarkGrabbed() override { Note("OnMarkGrabbed()"); }
  void OnMarkMoved(float oldTime, float newTime) override {
    Note("OnMarkMoved(" + Number(oldTime) + "," + Number(newTime) + ")");
  }
  void OnMarkReleased(bool inside) override {
    Note(std::string("OnMarkReleased(") + (inside ? "true" : "false") + ")");
    // The hook runs after the release is recorded. A test can use it to change the control while
    // the control is still reporting the release.
    if (onRelease) onRelease();
  }
  void RecalcRows(bool a, bool b) override {
    Note(std::string("RecalcRows(") + (a ? "true" : "false") + "," + (b ? "true" : "false") + ")");
  }
  void ShowContextMenu(int x, int y, Zozur::CTrackCtrl* row, Zozur::CTrackKey* key) override {
    Note("ShowContextMenu(" + std::to_string(x) + "," + std::to_string(y) + "," + (row ? "row" : "null") + "," +
         (key ? "key" : "null") + ")");
  }
  void OnScrollLineBack(CTimeScrollbar* bar) override { Note("LineBack" + Bar(bar)); }
  void OnScrollLineForward(CTimeScrollbar* bar) override { Note("LineForward" + Bar(bar)); }
  void OnScrollPageBack(CTimeScrollbar* bar) override { Note("PageBack" + Bar(bar)); }
  void OnScrollPageForward(CTimeScrollbar* bar) override { Note("PageForward" + Bar(bar)); }
  void OnScrollThumbDrag(CTimeScrollbar* bar, float position) override {
    Note("ThumbDrag(" + std::string(bar ? "bar" : "null") + "," + Number(position) + ")");
  }

  // %g drops trailing zeros, so 12 prints as "12", 2.5 as "2.5" and −1 as "−1". This is the form
  // the expected call lines use.
  static std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
  }

  float currentTime = 0.0f;
  float mouseTime = 0.0f;
  // While info is null, InfoWindow returns null to the controls.
  CWnd* info = nullptr;
  std::function<void()> onRelease;
  std::vector<std::string> calls;

 private:
  void Note(const std::string& call) { calls.push_back(call); }
  // Gives "(bar)" or "(null)" depending on whether a scroll bar was passed in.
  static std::string Bar(const CTimeScrollbar* bar) { return bar ? "(bar)" : "(null)"; }
};

}  // namespace controls_test
