// A track row of the timeline: a head row (kind 21) stands for one film
// track and has an expand button; a sub-row shows the keys of one kind of
// that track as key visuals over the time axis.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/controls.h"
#include "plugins/zozur/controls/grid_ctrl.h"

class CFilmTrack;

namespace Zozur {

class CTrackKey;
class IMainCtrlLink;

class CTrackCtrl : public CGridCtrl {
 public:
  // `owner` may be null (no undo records, no selection).
  explicit CTrackCtrl(IMainCtrlLink* owner = nullptr, CFilmTrack* track = nullptr, float rangeBegin = 0.0f,
                      float rangeEnd = 0.0f);
  CTrackCtrl(const CTrackCtrl&) = delete;
  CTrackCtrl& operator=(const CTrackCtrl&) = delete;
  // Deletes every key visual; the engine keys stay.
  ~CTrackCtrl() override;

  // The row window, then its hidden expand button ("+", id 0, 10 x 10).
  // FALSE only when the row window could not be made.
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
              UINT id) override;
  // The main control's name column width; -1 without a parent holding rows.
  int GetNameColumnWidth() const;

  const std::vector<CTrackKey*>& GetKeys() const { return m_keys; }
  // By value: the first key the given one is equal to with its time;
  // otherwise the same pointer. Null for a null key.
  CTrackKey* FindKey(const CTrackKey* key, bool byValue) const;
  // False without a key or engine key, or when the film track refuses the
  // engine key. Records an added key unless noUndo or alreadyInTrack.
  bool AddKey(CTrackKey* key, bool redraw, bool alreadyInTrack, bool noUndo);
  // Takes the key out (and its engine key out of the film track, destroyed
  // with destroy and fromUndo); unless fromUndo the deletion is recorded and
  // the record keeps the key; with destroy and fromUndo the visual goes.
  void DeleteKey(CTrackKey* key, bool destroy, bool redraw, bool fromUndo);
  // Whether the key may stand at `time`: inside the row's time range.
  bool CanPlaceKey(CTrackKey* key, float time);
  // Counted; the window, when there is one, is invalidated too.
  void Invalidate(bool erase);
  int Invalidations() const { return m_invalidations; }

  CFilmTrack* GetFilmTrack() const { return m_track; }
  void SetFilmTrack(CFilmTrack* track) { m_track = track; }
  int GetKind() const { return m_kind; }
  void SetKind(int kind) { m_kind = kind; }
  int GetCameraIndex() const { return m_cameraIndex; }
  void SetCameraIndex(int lane) { m_cameraIndex = lane; }
  bool IsShown() const { return m_shown; }
  void SetShown(bool shown) { m_shown = shown; }
  bool IsExpanded() const { return m_expanded; }
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  CTrackCtrl* GetParentRow() const { return m_parent; }
  const std::vector<CTrackCtrl*>& GetChildren() const { return m_children; }
  CButton& ExpandButton() { return m_expandButton; }
  // Shows or hides the row window, calling the window system only on a
  // change: rows are shown and hidden through this alone.
  void ShowRowWindow(bool show);
  // The key last added to or pressed in any row.
  static CTrackKey* CurrentKey() { return s_currentKey; }

  // Mouse handling of the row comes with its keys' drags.
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;

 private:
  IMainCtrlLink* m_owner;
  int m_invalidations = 0;
  bool m_windowShown = false;

  CPoint m_lastMousePoint;
  float m_pixelsPerSecond = 0.0f;
  CTrackCtrl* m_animationRow = nullptr;
  int m_kind;
  std::vector<CTrackKey*> m_keys;       // owned, in drawing order
  std::vector<CTrackCtrl*> m_children;  // not owned
  CTrackCtrl* m_parent = nullptr;
  std::string m_name;
  CTrackKey* m_dragKey = nullptr;
  float m_pressDuration = 0.0f;
  float m_pressTime = 0.0f;
  CFilmTrack* m_track;
  bool m_shown = true;
  int m_cameraIndex = -1;
  CButton m_expandButton;
  unsigned char m_kindFlags[20] = {};
  bool m_expanded = false;

  static CTrackKey* s_currentKey;
};

}  // namespace Zozur
