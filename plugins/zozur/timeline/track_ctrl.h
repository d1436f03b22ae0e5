// A track row of the timeline: a head row (kind 21) stands for one film
// track and has an expand button; a sub-row shows the keys of one kind of
// that track as key visuals over the time axis.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/controls.h"
#include "plugins/zozur/controls/grid_ctrl.h"

class CFilmTrack;
class CMenu;
class IEngineObject;
struct Matrix4;

namespace Zozur {

class CTrackKey;
class CZozurMainCtrl;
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
  // A key of another kind (or camera lane) goes to the first child row that
  // takes it. False without a key or engine key, when no row takes it or
  // the film track refuses the engine key. Records an added key unless
  // noUndo or alreadyInTrack.
  bool AddKey(CTrackKey* key, bool redraw, bool alreadyInTrack, bool noUndo);
  // Between these, keys added to this row and its sub-rows join the end of
  // their lists; the end orders each list tallest and longest first, stably:
  // on rows that start empty, what one ordered insertion per key gives.
  void BeginKeyBatch();
  void EndKeyBatch();
  // Takes the key out (and its engine key out of the film track, destroyed
  // with destroy and fromUndo); unless fromUndo the deletion is recorded and
  // the record keeps the key; with destroy and fromUndo the visual goes.
  void DeleteKey(CTrackKey* key, bool destroy, bool redraw, bool fromUndo);
  // Every key goes, with its engine key (taken out of the film track and
  // destroyed); nothing is recorded.
  void DeleteAllKeys(bool redraw);
  // The first key strictly within 0.00001 s of `time`.
  CTrackKey* FindKeyAt(float time) const;
  // The nearest key at or after (forward) or at or before `time`, more than
  // 0.000001 s and less than 100000 s away; the earlier listed of equals.
  CTrackKey* FindNearestKey(float time, bool forward) const;

  // Geometry over the client area: the name column, then the time area up
  // to the right edge. A time area without width or an empty or NaN
  // visible span maps nothing.
  float PixelToTime(const POINT* point) const;
  // The top of a key by baseline mode (0 top, 1 middle, 2 bottom); -1 for
  // other modes.
  int GetKeyTop(const CTrackKey* key, const RECT* client) const;
  // The last key in list order that is shown, lies at the point's height
  // and whose time span holds the point; null without one.
  CTrackKey* HitTestKey(const POINT* point) const;

  // Placement among the other keys of the row of the key's engine kind;
  // a key whose engine key may overlap is left alone. Inside the time range
  // (both ends) and on no other key.
  bool IsTimeFree(const CTrackKey* key, float time) const;
  // A free time; a timed key is shortened to the gap before the next key
  // (a gap of 0.001 s or less is not applied). The key is not moved.
  bool CanPlaceKey(CTrackKey* key, float time);
  // The end of the nearest key before and the start of the nearest key
  // after the key, else the range ends; nothing changes without an engine
  // key or for one that may overlap.
  void GetFreeInterval(const CTrackKey* key, float* low, float* high) const;
  // Where a dragged key edge at `anchor` goes: along the grid, or in free
  // mode to the timeline's mouse time, kept off the neighbours' edges;
  // clamped into the range. Range begin - 1 without a key.
  float GetDragTime(const CTrackKey* key, float anchor, bool forward, bool freeMode) const;
  // Fits a proposed start and duration of a dragged timed key between the
  // other keys; false refuses the step.
  bool ResolveTimedKeyOverlap(const CTrackKey* key, float pointerTime, float* start, float* duration,
                              float oldDuration) const;
  // Counted; the window, when there is one, is invalidated too.
  void Invalidate(bool erase);
  int Invalidations() const { return m_invalidations; }

  CFilmTrack* GetFilmTrack() const { return m_track; }
  void SetFilmTrack(CFilmTrack* track) { m_track = track; }
  int GetKind() const { return m_kind; }
  void SetKind(int kind) { m_kind = kind; }
  int GetCameraIndex() const { return m_cameraIndex; }
  // Camera rows also move their keys to the lane.
  void SetCameraIndex(int lane);
  // A sub-row of this head row: one per kind, camera rows (kind 0) only
  // under the level track, numbered by lane (the first lane with
  // firstLane); it shares the film track and is named by its kind.
  bool AddChildRow(CTrackCtrl* row, bool firstLane);
  // The first child of the kind on the lane (-2: any lane).
  CTrackCtrl* FindChildRow(int kind, int lane) const;

  // Sub-rows of a head row, made through the main control in the order of
  // the film track's class; `laneCount` camera lanes for the level track.
  void CreateKindRows(int laneCount);
  // False without a parent window or when the main control cannot make
  // the row.
  bool AddKindRow(int kind);
  // Takes the row out of the children; later camera lanes move down one.
  void RemoveChildRow(CTrackCtrl* row);
  // The last child of kind 1, or null.
  CTrackCtrl* FindAnimationRow();
  // Right before the plain animation row among the children.
  bool InsertAnimationRow(CTrackCtrl* row);
  // One row per mesh element the track's animation keys name; a missing
  // element is reported and replaced by the user's choice.
  bool CreateAnimationElementRows();
  // The row the new element row goes before: the row of the element's
  // highest ancestor with one, else the plain animation row; null when the
  // object has no such element.
  CTrackCtrl* FindAnimationParentRow(CTrackCtrl* newRow);
  void RenameAnimationElement(const char* oldName, const char* newName);
  bool HasChildRowNamed(const char* name) const;

  // Shown and expanded flags. A head row's 20 kind flags say which of its
  // sub-rows may show; a sub-row holds a copy.
  void UpdateShownState(bool open);
  void ApplyKindFlags(const unsigned char* flags, bool shown);
  void SetExpanded(bool expanded, bool relayout);
  // The expand button: toggles, stores the flag with the row's owner.
  void OnExpandButton();
  // A sub-row also records its kind as shown or not with its head row.
  void SetShown(bool on);
  // Stores the head row's kind flags with the row's owner for the current
  // film; nothing for kind 21.
  void StoreKindVisibility(CTrackCtrl* row, int kind, bool on);
  const unsigned char* GetKindFlags() const { return m_kindFlags; }
  bool IsShown() const { return m_shown; }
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

  // Whether the point lies on a resize handle of the current key.
  bool HitTestCurrentKeyHandle(const POINT* point) const;
  // A press on a key selects it and starts its drag (with Shift a drag
  // copy); in the name cell it selects the track's object or camera track;
  // elsewhere it clears the key selection.
  void OnLButtonDown(UINT flags, CPoint point) override;
  // Records a drag that changed the key's time or duration; drops a drag
  // copy.
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  // Tells the timeline the film time under the pointer and drags.
  void OnMouseMove(UINT flags, CPoint point) override;
  // The timeline's context menu for this row and the key under the point.
  void OnRButtonDown(UINT flags, CPoint point) override;
  // The items of `trackMenu`'s first pop-up the row offers, appended to
  // `popup`. Nothing without either menu or a film track.
  void ShowTrackMenu(CMenu* popup, CMenu* trackMenu);
  CTrackKey* GetDragKey() const { return m_dragKey; }
  // The row: frame, name cell and label, grid, keys (the selected one
  // last), a drag copy, the ruler's markers, the time cursor, and on head
  // rows the expand button.
  void OnDraw();
  // Home and End set the film time to the start or end of the key under
  // the mouse cursor.
  void OnKeyDown(UINT key, UINT repeat, UINT flags);

  // Time edits of the whole row.
  // The grid's range; keys lying outside it leave the row (their engine
  // keys stay in the film), keys running past its end end there.
  void SetRange(float a, float b) override;
  // A ruler marker drag: the keys remember their times at the grab; keys
  // starting or ending within 0.1 s of the marker follow each move; at the
  // release they stay (keep) or go back.
  void SaveKeyTimes();
  void MoveKeysAtTime(float oldTime, float newTime);
  void RestoreKeyTimes(bool keep);
  // Stretches the span [at, at + oldLength] to newLength in the engine keys
  // (a head row: in its sub-rows' keys); the visuals follow at the next
  // rebuild. Nothing for an old length of 0.000001 or less, a negative new
  // length or values that are not finite.
  void ScaleTimeSpan(float at, float oldLength, float newLength);
  // Moves the engine keys of the row's kind starting at or after `at` by
  // delta, not before 0; a key that would end before the film start is
  // deleted with an undo record. The caller rebuilds the rows.
  void ShiftKeys(float at, float delta);
  // The current key, an animation key, is moved to the mesh element `name`
  // and the rows are rebuilt (this row goes with them); false without a
  // current film knowing `object` as an actor, or without such a key.
  bool SetAnimationKeyElement(const char* name, IEngineObject* object);

  // Transform keys: the track's object moved from `oldMatrix` to
  // `newMatrix` at `time`. Position, rotation and scale, each in its
  // sub-row: a changed channel gets a new key there (recorded for undo), or
  // the key already at the time takes the new value and its in and out
  // points move with it (not recorded). Nothing for a negative time.
  void SetTransformKeys(float time, const Matrix4& newMatrix, const Matrix4& oldMatrix);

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
  bool m_keyBatch = false;

  static CTrackKey* s_currentKey;

  LRESULT OnPaintMessage(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

  // Pixels per second of the time area; 0 without one.
  float PixelsPerSecond(const CRect& client) const;
  int TimeToPixel(float time, float pixelsPerSecond) const;
  void PressInNameCell(UINT flags);
  // Another key of the row of the same engine kind as `key`'s.
  bool IsOther(const CTrackKey* key, const CTrackKey* other) const;
  // The key is destroyed: nothing here or in the undo history keeps it.
  void Forget(CTrackKey* key);
  // The timeline holding this row, or null without a window.
  CZozurMainCtrl* MainCtrl() const;
  // Whether this row takes a sub-row of the kind: one per kind, camera
  // lanes only on a head row of the level track (or of none).
  bool CanAdopt(int kind) const;
};

}  // namespace Zozur
