// A track row of the timeline: the key visuals of one film track (or of
// one kind of its keys). Windows and drawing come with the timeline; this
// is the row's key list.
#pragma once

#include <vector>

class CFilmTrack;

namespace Zozur {

class CTrackKey;
class IMainCtrlLink;

class CTrackCtrl {
 public:
  // `owner` may be null (no undo records, no selection).
  CTrackCtrl(IMainCtrlLink* owner, CFilmTrack* track, float rangeBegin, float rangeEnd);
  CTrackCtrl(const CTrackCtrl&) = delete;
  CTrackCtrl& operator=(const CTrackCtrl&) = delete;
  // Deletes every key visual; the engine keys stay.
  virtual ~CTrackCtrl();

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
  CFilmTrack* GetFilmTrack() const { return m_track; }
  void Invalidate(bool erase);
  int Invalidations() const { return m_invalidations; }

 private:
  IMainCtrlLink* m_owner;
  CFilmTrack* m_track;
  float m_rangeBegin;
  float m_rangeEnd;
  std::vector<CTrackKey*> m_keys;
  int m_invalidations = 0;
};

}  // namespace Zozur
