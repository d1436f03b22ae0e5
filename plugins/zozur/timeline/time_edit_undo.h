// A time edit of the whole film as one undo step: the film's length, its
// time axis and the times of its keys before and after the edit, with
// copies of the keys the edit deleted. It works on the engine keys, so it
// outlives the rows the edit rebuilds.
#pragma once

#include <unordered_set>
#include <vector>

#include "plugins/zozur/timeline/undo.h"

class CFilmKey;
class CFilmTrack;
class IEngineFilm;

namespace Zozur {

class CZozurMainCtrl;

class CFUATimeEdit : public CZozurUndoAction {
 public:
  // The film as it stands before the edit: its length, the timeline's time
  // axis and the times of every key in its tracks.
  CFUATimeEdit(CZozurMainCtrl* owner, IEngineFilm* film, float axisBegin, float axisEnd);
  // Deletes the copies of the deleted keys.
  ~CFUATimeEdit() override;

  // The film after the edit, taken while the keys the edit deleted still
  // live (in their undo records); once only.
  void Capture(float axisBegin, float axisEnd);
  bool IsCaptured() const { return m_captured; }
  // Whether the edit changed a key, the length or the axis.
  bool Changed() const;
  IEngineFilm* Film() const { return m_film; }

  // Only while the film is the current one: the keys, the length and the
  // axis go back (or forward again) and the rows are rebuilt, this history
  // kept. A key is looked up by its address and its times, or by its times
  // alone after another undo put a copy in its place.
  bool Undo() override;
  bool Redo() override;

 private:
  struct Span {
    float start, end;
  };
  struct KeyTimes {
    CFilmTrack* track;
    CFilmKey* key;
    int kind;
    Span before, after;
  };
  struct DeletedKey {
    CFilmTrack* track;
    CFilmKey* copy;      // owned, in no track, at its time before the edit
    CFilmKey* restored;  // the copy of it an undo put back, or null
  };
  struct FilmTimes {
    float length, axisBegin, axisEnd;
  };

  bool Usable() const;
  bool HoldsTrack(const CFilmTrack* track) const;
  // The moved keys to their times before the edit (back) or after it; each
  // key found is claimed.
  void Retime(bool back, std::unordered_set<const CFilmKey*>* claimed);

  CZozurMainCtrl* m_owner;
  IEngineFilm* m_film;
  FilmTimes m_before;
  FilmTimes m_after = {};
  bool m_captured = false;
  std::vector<KeyTimes> m_keys;  // before Capture every key, after it the moved ones
  std::vector<DeletedKey> m_deleted;
};

}  // namespace Zozur
