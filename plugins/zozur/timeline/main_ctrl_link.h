// What the timeline's parts need of the main timeline control that owns
// them: new key visuals, the time axis, the undo manager and the key
// selection and duplicator, the display records, the name column.
#pragma once

namespace Zozur {

class CTrackKey;
class CZozurUndoMgr;
class CKeySelection;
class CFilmKeyDuplicator;
struct FilmKeyDisplayParams;

class IMainCtrlLink {
 public:
  virtual ~IMainCtrlLink() = default;
  // A new key visual of the kind with a new engine key, or null.
  virtual CTrackKey* CreateKeyVisual(int kind) = 0;
  virtual float GetTimeAxisBegin() = 0;
  virtual float GetTimeAxisEnd() = 0;
  virtual CZozurUndoMgr* GetUndoMgr() = 0;
  virtual CKeySelection* GetKeySelection() = 0;
  // Null when there is none.
  virtual CFilmKeyDuplicator* GetDuplicator() = 0;
  // The display record of a kind 0..19, else null.
  virtual FilmKeyDisplayParams* GetKeyDisplayParams(int kind) = 0;
  // Width in pixels of the rows' name column.
  virtual int GetNameColumnWidth() const = 0;
  // The key under the pointer, described in the pop-up (null: none).
  virtual void SetHoverKey(CTrackKey* key) = 0;
  // The key visual is destroyed: nothing keeps it.
  virtual void ForgetKey(const CTrackKey* key) = 0;
};

}  // namespace Zozur
