// Key visuals: what a track row shows for one engine film key. The row owns
// its visuals; a visual never owns its engine key.
#pragma once

#include <string>

#include "platform/win32/types.h"

class CDC;
class CFilmKey;
class CFilmKeyFactory;
class CMenu;

namespace Zozur {

class CFilmKeyDuplicator;
class CTrackCtrl;
struct FilmKeyDisplayParams;

class CTrackKey {
 public:
  CTrackKey() = default;
  CTrackKey(const CTrackKey&) = delete;
  CTrackKey& operator=(const CTrackKey&) = delete;
  virtual ~CTrackKey() = default;

  // Takes the engine key; with takeTimes also its times.
  virtual void SetEngineKey(CFilmKey* key, bool takeTimes) = 0;
  // Also shows the key in the key attributes window when it is visible.
  virtual void Select(bool on);
  // Opens the key in the key attributes window.
  virtual void Edit();
  virtual float GetDuration() const = 0;
  // At (x, y) with `pixelsPerSecond`, inside `clip`; `preview` adds the
  // outline of a drag copy. Nothing for a null context or a hidden key.
  virtual void Draw(CDC* dc, int x, int y, float pixelsPerSecond, const RECT* clip, bool preview) const = 0;
  // Remembers the time; RestoreTime puts it back (unless keep, also into the
  // engine key) and forgets it either way.
  virtual void SaveTime();
  virtual void RestoreTime(bool keep);
  // Whether `time` lies on the key at `secondsPerPixel`.
  virtual bool HitTest(float time, float secondsPerPixel) const = 0;
  // A press on the key drawn at (x, y) starts a drag at film time `time`.
  virtual void OnMouseDown(int x, int y, float pixelsPerSecond, const POINT* point, float time) = 0;
  virtual void OnMouseUp() = 0;
  // A mouse move to film time `time` while the key is dragged in `row`.
  virtual void Drag(UINT flags, float time, CTrackCtrl* row) = 0;
  // False for a null source. Copies the label, colours and height; with
  // withTime the time too (into the engine key as well); the engine data
  // when both have engine keys.
  virtual bool CopyFrom(const CTrackKey* source, bool withTime);
  // Equal labels, colours, heights and engine data; with withTime equal
  // times too (within 0.000001).
  virtual bool IsEqual(const CTrackKey* other, bool withTime) const;
  // Unmarks every key of the row's head row when this one is marked.
  virtual void ClearGroupMarks(CTrackCtrl* row) = 0;
  // Whether pixel `x` lies on a resize handle of the key drawn at `keyX`.
  virtual bool HitTestHandle(int x, int keyX, float pixelsPerSecond) const;

  // Colours, the height when not negative, hidden unless visible. Nothing
  // for null.
  void ApplyDisplayParams(const FilmKeyDisplayParams* record);
  // Lower, or as high and shorter. False for null.
  bool IsSmallerThan(const CTrackKey* other) const;
  // The length of the keyed content; -1 without an engine key.
  float GetNaturalDuration() const;
  float GetSavedTime() const { return m_savedTime; }

  // The key menu: the items of `keyMenu`'s first pop-up, greyed by what the
  // key allows and what the duplicator holds, and for keys with methods the
  // two method pop-ups with the key's methods checked.
  void BuildContextMenu(CMenu* popup, CMenu* keyMenu, const CFilmKeyDuplicator* duplicator) const;
  // Every item of `source` appended to `popup`: sub-menus as new pop-ups,
  // id 0 as a separator.
  static void AppendMenuItems(CMenu* popup, CMenu* source);
  // The command of a method of the in (or out) side; 0, and a log line, for
  // a method outside 0..5.
  static UINT GetIDByMethod(int method, bool out);

  // Unless visualOnly, also the engine key's start and end.
  void SetTime(float time, bool visualOnly);
  float GetTime() const { return m_time; }
  CFilmKey* GetEngineKey() const { return m_engineKey; }
  // Forgets the engine key without touching it; returns it.
  CFilmKey* ReleaseEngineKey();
  bool IsSelected() const { return m_selected; }
  bool IsMarked() const { return m_marked; }
  void SetMarked(bool marked) { m_marked = marked; }

  std::string name;
  unsigned normalColour = 0x808080;
  unsigned highlightColour = 0xC0C0C0;
  int height = 15;
  int state = 0;  // 0 normal, 1 selected, 2 hidden
  bool group = false;  // instants marked to move together

 protected:
  float m_time = 0.0f;
  float m_savedTime = -1.0f;
  CFilmKey* m_engineKey = nullptr;
  float m_lastMouseTime = 0.0f;

 private:
  bool m_selected = false;
  bool m_marked = false;
};

// A key without duration, shown as a narrow bar.
class CNullTimeTrackKey : public CTrackKey {
 public:
  void SetEngineKey(CFilmKey* key, bool takeTimes) override;
  float GetDuration() const override { return 0.0f; }
  // A narrow bar clamped into the clip with a white centre box, a red line
  // when marked; colour keys in their own colour.
  void Draw(CDC* dc, int x, int y, float pixelsPerSecond, const RECT* clip, bool preview) const override;
  // Within half the width (in whole pixels) of the time.
  bool HitTest(float time, float secondsPerPixel) const override;
  // Ctrl toggles the group mark.
  void OnMouseDown(int x, int y, float pixelsPerSecond, const POINT* point, float time) override;
  void OnMouseUp() override { dragging = false; }
  // Along the grid (or with Alt to the pointer) onto free times; marked
  // keys of the head row's sub-rows move along, or none moves.
  void Drag(UINT flags, float time, CTrackCtrl* row) override;
  void ClearGroupMarks(CTrackCtrl* row) override;
  // Whether the key and every other marked key can move by the step.
  bool CanMoveGroupTo(CTrackCtrl* row, float time) const;
  // Also needs a source engine key without duration; copies the width.
  bool CopyFrom(const CTrackKey* source, bool withTime) override;
  bool IsEqual(const CTrackKey* other, bool withTime) const override;

  int width = 6;
  bool dragging = false;
};

// A key with duration, shown as a box from its start to its end.
class CTimedTrackKey : public CTrackKey {
 public:
  // A previous engine key still alive is taken out of its track and
  // destroyed.
  void SetEngineKey(CFilmKey* key, bool takeTimes) override;
  float GetDuration() const override { return m_duration; }
  // A box from the start to the end with a 2-pixel black outline, and its
  // resize handles while selected.
  void Draw(CDC* dc, int x, int y, float pixelsPerSecond, const RECT* clip, bool preview) const override;
  // From the start to the end, both included.
  bool HitTest(float time, float secondsPerPixel) const override;
  // The key's height wide, 3 pixels outside either end.
  bool HitTestHandle(int x, int keyX, float pixelsPerSecond) const override;
  // On the start handle drags the start, on the end handle the end,
  // elsewhere the whole key.
  void OnMouseDown(int x, int y, float pixelsPerSecond, const POINT* point, float time) override;
  void OnMouseUp() override { dragMode = 0; }
  void Drag(UINT flags, float time, CTrackCtrl* row) override;
  void ClearGroupMarks(CTrackCtrl*) override {}
  bool CopyFrom(const CTrackKey* source, bool withTime) override;
  bool IsEqual(const CTrackKey* other, bool withTime) const override;

  // Durations of 0.001 s or less are ignored; unless visualOnly the engine
  // key's end follows.
  void SetDuration(float duration, bool visualOnly);

  int dragMode = 0;  // 0 none, 1 move, 2 start edge, 3 end edge

 private:
  float m_duration = 0.0f;
};

// A new visual with a new engine key of the kind from the factory: kinds
// 0-9 a timed key of 5 s, 10-19 an instant key; null for other kinds or
// without a factory.
CTrackKey* MakeKeyVisual(CFilmKeyFactory* factory, int kind);

// Deletes a key visual and its engine key (taken out of its track first).
void DestroyKeyVisual(CTrackKey* key, CFilmKeyFactory* factory);

}  // namespace Zozur
