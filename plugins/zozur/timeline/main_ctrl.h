// CZozurMainCtrl: the film timeline. It owns the ruler, the two scroll
// bars, the information window and the key description pop-up, the track
// rows (all rows in display order and the shown ones), the undo history,
// the key selection and duplicator, and the 20 key display records.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugins/zozur/controls/adv_wnd.h"
#include "plugins/zozur/controls/info_windows.h"
#include "plugins/zozur/controls/marked_grid_ctrl.h"
#include "plugins/zozur/controls/time_scrollbar.h"
#include "plugins/zozur/dialogs/adjust_time_dlg.h"
#include "plugins/zozur/controls/timeline_owner.h"
#include "plugins/zozur/timeline/key_kinds.h"
#include "plugins/zozur/timeline/key_selection.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/time_edit_undo.h"
#include "plugins/zozur/timeline/undo.h"

class CFilmKey;
class CFilmTrack;
class IEngineFilm;
class IEngineObject;
struct Matrix4;

namespace Zozur {

class CAttachMovieObjectDlg;
class CTrackCtrl;
struct FilmViewSettings;

// Names a row across a rebuild of the rows.
struct FilmRowInfo {
  CFilmTrack* track;
  int kind;
  int lane;
};
// The info that names no row: (null, 21, -1).
FilmRowInfo NoRowInfo();

class CZozurMainCtrl : public CadvWnd, public ITimelineOwner, public IMainCtrlLink {
 public:
  // Loads the default key display records.
  CZozurMainCtrl();
  ~CZozurMainCtrl() override;

  // Fails unless the rectangle is at least 60 wide and 70 high; then the
  // window, the ruler, the bars, the information window and the pop-up,
  // stopping at the first that fails.
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
              UINT id) override;
  void RecalcLayout();
  // With relayout the shown rows are shown, placed and hidden; otherwise
  // the rows in view are only invalidated.
  void RecalcRows(bool invalidate, bool relayout) override;
  // Full rows below the ruler and above the bar, less one; never below 0.
  int GetRowsPerPage() const;

  // Rows.
  // A new hidden, flicker-free row appended to both lists; null when its
  // window cannot be made.
  CTrackCtrl* AddRow(bool redraw);
  // Right before (or after) the anchor in the list of all rows.
  void MoveRow(CTrackCtrl* row, CTrackCtrl* anchor, bool before);
  void DeleteAllRows();
  void GetFirstRowInfo(FilmRowInfo* info) const;
  // Nothing when no row matches.
  void SetFirstRowByInfo(const FilmRowInfo* info);
  void RebuildVisibleRows(bool redraw, const FilmRowInfo* keep);
  // A row of kind 1 named `name` for the head row's mesh element, put
  // right before the row the head row names; null when the window cannot
  // be made or the head row names no row.
  CTrackCtrl* AddAnimationRow(CTrackCtrl* parent, const char* name);
  const std::vector<CTrackCtrl*>& AllRows() const { return m_allRows; }

  // The rows of a film: every row deleted, then a head row per film track
  // in track order with its sub-rows and keys (null: no rows). A call
  // arriving while one runs is run once after it.
  void SetFilm(IEngineFilm* film, bool keepAttributesDialog);
  // For a sort of film track pointers (each argument points to one):
  // level, sun, cameras by name, object tracks by object name, the other
  // lights by their helper object's name, lights without a helper last.
  static int CompareFilmTracks(const void* a, const void* b);
  // The first row of an object track holding the object or of a light
  // track whose helper object it is.
  CTrackCtrl* FindRowByObject(IEngineObject* object) const;
  CTrackCtrl* FindRowWithKey(CTrackKey* key, bool byValue) const;
  // The sub-row showing the engine key.
  CTrackCtrl* FindRowOfKey(CFilmKey* key) const;
  // Every camera key of the current film naming `oldName` names `newName`;
  // false without a current film.
  bool RenameCameraInKeys(const std::string& oldName, const std::string& newName);
  // The key of the last context menu and the key under the mouse.
  CTrackKey* GetSelectedKey() const { return m_selectedKey; }
  CTrackKey* GetHoverKey() const { return m_hoverKey; }
  const std::vector<CTrackCtrl*>& ShownRows() const { return m_shownRows; }
  CTrackCtrl* FirstShownRow() const { return m_firstShownRow; }

  // Time axis and view.
  void SetTimeAxis(float a, float b);
  void SetVisibleSpan(float a, float b, bool redraw);
  void ApplyVisibleRange(bool redraw);
  void UpdateTimePerPixel();
  void SetTicStep(float seconds, bool redraw);
  void SetBigTicEvery(int every, bool redraw);
  void SetRowHeight(int pixels, bool redraw);
  // Null does nothing; words that are not finite numbers are skipped.
  void ApplyViewSettings(const FilmViewSettings* settings);
  // Snapped to a frame; the film goes there when one is current and the
  // time lies within it, otherwise only the time mark goes back.
  void SetCurrentTime(float time, bool redraw) override;
  void ShowTime(float time, bool redraw);

  // Scrolling.
  void OnScrollLineBack(CTimeScrollbar* bar) override;
  void OnScrollLineForward(CTimeScrollbar* bar) override;
  void OnScrollPageBack(CTimeScrollbar* bar) override;
  void OnScrollPageForward(CTimeScrollbar* bar) override;
  void OnScrollThumbDrag(CTimeScrollbar* bar, float position) override;
  void ScrollRowsUp();
  void ScrollRowsDown();

  // Ruler markers.
  void OnMarkGrabbed() override;
  void OnMarkMoved(float oldTime, float newTime) override;
  void OnMarkReleased(bool inside) override;
  void ShowContextMenu(int x, int y, CTrackCtrl* row, CTrackKey* key) override;

  // Key kinds, display records and key-parameter files.
  static const char* GetKeyKindName(int kind);
  // Kinds 0..19, else null.
  FilmKeyDisplayParams* GetKeyDisplayParams(int kind) override;
  bool WriteKeysParamsFile(const char* path) const;
  bool ReadKeysParamsFile(const char* path, FilmKeyDisplayParams* records) const;
  // The editor's "DefaultKeysParams.fkd", or the defaults after a message
  // box when it cannot be read; names set in every case.
  void LoadDefaultKeysParams(FilmKeyDisplayParams* records) const;

  bool Undo();
  bool Redo();

  // Time edits of the whole film, asked by the adjust-time dialog.
  // Lengthens the film and its time axis by `length` (a negative length
  // shortens them, not below 0), stores the axis in the film's view
  // settings, shifts the keys at and after `at` (the selected row's, else
  // every sub-row's) and rebuilds the rows.
  void InsertTime(float at, float length);
  // Stretches the span [at, at + oldLength] to newLength in the keys (the
  // selected row's, else every sub-row's); a longer span lengthens the film
  // as above. The rows are not rebuilt.
  void AdjustTime(float at, float oldLength, float newLength);
  // Each time edit is one undo step (the history before it goes, as its
  // rows do); the edits between these two calls make one step together.
  // False when a step was open already: the caller then ends none.
  bool BeginTimeEdit();
  void EndTimeEdit();
  // A time edit undone or done again: the film's length and the time axis
  // (stored with the film), then the rows built again, the history kept.
  void ShowFilmTimes(IEngineFilm* film, float length, float axisBegin, float axisEnd);
  // An object's move at `time` as transform keys of its row (nothing for a
  // negative time or an object without a row); the row is redrawn.
  void SetObjectTransformKey(IEngineObject* object, float time, const Matrix4& moved, const Matrix4& previous);
  // The row the last context menu was opened on; null for none.
  CTrackCtrl* GetSelectedRow() const { return m_selectedRow; }
  void SetSelectedRow(CTrackCtrl* row) { m_selectedRow = row; }
  // The "Adjust time" dialog, kept with its values for the next opening.
  CAdjustTimeDlg& AdjustTimeDlg() { return m_adjustTime; }

  // What the rows, ruler and windows ask.
  CTrackKey* CreateKeyVisual(int kind) override;
  float GetTimeAxisBegin() override { return m_rangeBegin; }
  float GetTimeAxisEnd() override { return m_rangeEnd; }
  CZozurUndoMgr* GetUndoMgr() override { return &m_undo; }
  CKeySelection* GetKeySelection() override { return &m_selection; }
  CFilmKeyDuplicator* GetDuplicator() override { return &m_duplicator; }
  int GetNameColumnWidth() const override { return m_nameColumnWidth; }
  float CurrentFilmTime() const override { return m_timeCursor; }
  float MouseTime() const override { return m_mouseTime; }
  void SetMouseTime(float time) override { m_mouseTime = time; }
  CWnd* InfoWindow() override { return m_info.get(); }

  CMarkedGridCtrl* Ruler() { return m_ruler.get(); }
  CTimeScrollbar* HorizontalBar() { return m_hbar.get(); }
  CTimeScrollbar* VerticalBar() { return m_vbar.get(); }
  CZozurInfoWnd* Info() { return m_info.get(); }
  CZozurKeyDescrWnd* KeyDescription() { return m_keyDescription.get(); }
  CFilmKeyDuplicator& Duplicator() { return m_duplicator; }
  float GetVisibleBegin() const { return m_visibleBegin; }
  float GetVisibleEnd() const { return m_visibleEnd; }
  float GetSecondsPerPixel() const { return m_secondsPerPixel; }
  int GetRowHeight() const { return m_rowHeight; }

  void OnPaint();
  void OnSize(UINT type, int cx, int cy);

  // The film dialogs the timeline runs.
  // "Filter keys" on a row: the keys filter dialog over the display
  // records with the row's kind flags as the visible column; OK keeps the
  // records and applies the new flags to the row's head row (or, with
  // "Apply to all tracks", to every head row), storing them with each
  // owner. The visible column is put back in every case.
  void OnMenuFilterKeys(CTrackCtrl* row);
  // "Settings": the time range, visible length, tic distance in frames, big
  // tics and labels; OK applies them and stores them with the current film,
  // whose length becomes the range.
  void OnMenuSettings();
  // "Filter actors": the head rows the user keeps shown.
  void OnMenuFilterActors();
  // "Set movie frame": the film time from the frame entered.
  void OnMenuSetMovieFrame();
  // "Camera parameters" of the selected row's camera track; "Track
  // parameters" of the selected sub-row of a camera track.
  void OnMenuCameraParameters();
  void OnMenuTrackParameters();
  // "Attach to object": the attach dialog for the selected row's object
  // track, with the track's parent and element.
  void OnMenuAttachToObject();
  // The modeless "Attach movie object" dialog, made hidden on first use and
  // destroyed with the timeline; null when it cannot be made.
  CAttachMovieObjectDlg* GetAttachDialog();
  // The dialog when it exists, without making it.
  CAttachMovieObjectDlg* AttachDialog() const { return m_attachDialog.get(); }
  // Key description pop-up: a new key is described at once when the pop-up
  // shows, else after 500 ms (timer 0); it hides 3000 ms after the last
  // hover (timer 1). Null hides it.
  void SetHoverKey(CTrackKey* key) override;
  // Timer 0 shows the pop-up, timer 1 hides it; each is killed as it fires.
  void ShowKeyDescription(UINT_PTR id);
  void OnTimer(UINT_PTR id);
  void ForgetKey(const CTrackKey* key) override;
  // Home and End: the film time to the start or end of the key under the
  // pointer; F2 flips the group mark of the first selected key.
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnMouseMove(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);

  // Commands run on the row and key of the last context menu.
  // A plain command (code 0, no extra data, no handler query) goes to
  // OnCommandDispatch and is handled; anything else is not.
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);
  // Ids without an entry, or whose row, key or film is missing, do nothing.
  void OnCommandDispatch(UINT id);
  bool IsChangeActorPending() const { return m_changeActorPending; }
  // Gives the selected row's object track the one selected object; the
  // pending flag is cleared in every case.
  bool ChangeActor();

  // Track files: the kind as a 32-bit word, then the key track's own form
  // (positions and rotations only).
  void OnMenuExportTrack();
  void OnMenuImportTrack();

  void OnMenuAddKey();
  void OnMenuSetKeyPosition();
  void OnMenuSetKeyDuration();
  void OnMenuCalcKeyDuration();
  // side 0 in, 1 out; method 0..5.
  void OnMenuChangeBezierMethod(int side, int method);
  void OnMenuPasteKey();
  void OnMenuPasteAttributes();
  // An object track's object goes back to rest first; a light track asks
  // for its helper to be deleted instead (the rows follow that deletion).
  void OnMenuRemoveTrack();
  void OnMenuAddCameraTrack();
  void OnMenuAddLight(bool gl);
  void OnMenuChangeActor();
  // A camera track at the active view's camera: a field of view, roll,
  // position and target key at 0; the target where the view meets the
  // level, else 5000 units ahead.
  void OnMenuAddCamera();

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  struct AttachDialogDeleter {
    void operator()(CAttachMovieObjectDlg* dialog) const;
  };
  std::unique_ptr<CAttachMovieObjectDlg, AttachDialogDeleter> m_attachDialog;

  int IndexOfShown(const CTrackCtrl* row) const;
  // The page-th row counted back from the last shown row (or the first).
  CTrackCtrl* GetLastPageFirstRow() const;
  void SetFirstShownIndex(int index);
  void SyncVertScroll();
  void UpdateVerticalPage();
  void ScrollTime(float step);
  void InvalidateShownRows();
  // Moves a child only when its rectangle changes.
  static void Place(CWnd* window, int x, int y, int width, int height);
  // The rows a film-wide time edit works on.
  std::vector<CTrackCtrl*> RowsForTimeEdit() const;
  void StoreTimeAxis(IEngineFilm* film);
  // The open time edit takes the film after it, before a rebuild lets go of
  // the keys it deleted.
  void CaptureTimeEdit();

  std::unique_ptr<CTimeScrollbar> m_hbar;
  std::unique_ptr<CTimeScrollbar> m_vbar;
  std::unique_ptr<CMarkedGridCtrl> m_ruler;
  std::unique_ptr<CZozurInfoWnd> m_info;
  std::unique_ptr<CZozurKeyDescrWnd> m_keyDescription;
  CFilmKeyDuplicator m_duplicator;
  CZozurUndoMgr m_undo;
  // Builds one film's rows (SetFilm without the deferral).
  void BuildFilmRows(IEngineFilm* film, bool keepAttributesDialog);
  void BuildTrackRows(IEngineFilm* film, CFilmTrack* track);
  bool m_settingFilm = false;
  bool m_filmPending = false;
  IEngineFilm* m_pendingFilm = nullptr;
  bool m_pendingKeep = false;
  bool m_keepUndo = false;  // a rebuild keeps the history
  std::unique_ptr<CFUATimeEdit> m_timeEdit;  // the time edit being made
  CTrackKey* m_selectedKey = nullptr;
  CTrackKey* m_hoverKey = nullptr;

  std::vector<CTrackCtrl*> m_allRows;    // owned
  std::vector<CTrackCtrl*> m_shownRows;  // the rows whose shown flag is set
  CKeySelection m_selection;
  int m_nameColumnWidth = 150;
  CTrackCtrl* m_firstShownRow = nullptr;
  int m_rulerHeight = 30;
  int m_barHeight = 20;
  int m_rowHeight = 20;
  int m_sideBarWidth = 20;
  FilmKeyDisplayParams m_displayParams[KEY_KIND_RECORDS];
  float m_timeCursor = 0.0f;
  float m_mouseTime = 0.0f;
  float m_rangeBegin = 0.0f;
  float m_rangeEnd = 10.0f;
  float m_visibleBegin = 0.0f;
  float m_visibleEnd = 10.0f;
  float m_secondsPerPixel = 0.0f;
  CTrackCtrl* m_selectedRow = nullptr;
  CAdjustTimeDlg m_adjustTime{this};

  // Commands and the key pop-up.
  // The row and its sub-rows leave the lists and are deleted; a camera lane
  // takes its keys along, a head row its film track.
  void RemoveRow(CTrackCtrl* row);
  CTrackCtrl* RowUnderPointer() const;
  bool m_changeActorPending = false;

  DECLARE_MESSAGE_MAP()
};

}  // namespace Zozur
