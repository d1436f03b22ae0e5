/*
 * Records a whole-film time edit for undo. Before the edit it notes every key's track, address,
 * kind and times. After the edit, Capture keeps only the keys that moved, plus copies of the keys
 * the edit removed. Undo moves keys back and re-adds the copies to their tracks; Redo removes
 * those re-added keys and moves the rest forward again. Both end with the owner showing the
 * recorded length and axis. Keys are found again by kind and exact span, with one claimed set per
 * pass so no key answers for two records.
 */
#include "plugins/zozur/timeline/time_edit_undo.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/host/film.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl.h"

namespace Zozur {

namespace {

using Claimed = std::unordered_set<const CFilmKey*>;

bool Spans(const CFilmKey* key, int kind, float start, float end) {
  // Exact float equality: a key matches only at the very times recorded.
  return key && key->kind == kind && key->time == start && key->endTime == end;
}

// The key of `track` of that kind and span, not claimed yet: `preferred`
// when it still stands there, else the first other one; it is claimed.
CFilmKey* FindKey(CFilmTrack* track, CFilmKey* preferred, int kind, float start, float end, Claimed* claimed) {
  CFilmKey* found = nullptr;
  for (CFilmKey* key : track->keys)
    if (Spans(key, kind, start, end) && !claimed->count(key)) {
      // Example: two unclaimed keys of one kind both span 1.0–2.0. The record's own key wins if it
      // is there, otherwise the first one. Claiming it stops the other record from taking the same
      // key.
      if (key == preferred) {
        found = key;
        break;
      }
      if (!found) found = key;
    }
  if (found) claimed->insert(found);
  return found;
}

}  // namespace

CFUATimeEdit::CFUATimeEdit(CZozurMainCtrl* owner, IEngineFilm* film, float axisBegin, float axisEnd)
    : m_owner(owner), m_film(film), m_before{film ? film->length : 0.0f, axisBegin, axisEnd} {
  if (!film) return;
  for (CFilmTrack* track : film->tracks)
    if (track)
      for (CFilmKey* key : track->keys)
        if (key) m_keys.push_back({track, key, key->kind, {key->time, key->endTime}, {key->time, key->endTime}});
}

CFUATimeEdit::~CFUATimeEdit() {
  CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
  for (const DeletedKey& deleted : m_deleted)
    if (factory && factory->IsLiveKey(deleted.copy)) factory->DeleteKey(deleted.copy);
}

void CFUATimeEdit::Capture(float axisBegin, float axisEnd) {
  if (m_captured || !m_film) return;
  m_captured = true;
  m_after = {m_film->length, axisBegin, axisEnd};
  // Maps each key still in the film to its track, so a key that moved to another track counts as
  // gone.
  std::unordered_map<const CFilmKey*, const CFilmTrack*> standing;
  for (CFilmTrack* track : m_film->tracks)
    if (track)
      for (const CFilmKey* key : track->keys) standing[key] = track;
  CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
  std::vector<KeyTimes> moved;
  for (KeyTimes& entry : m_keys) {
    auto at = standing.find(entry.key);
    if (at != standing.end() && at->second == entry.track) {
      entry.after = {entry.key->time, entry.key->endTime};
      // Keys whose times did not change drop out of the record.
      if (entry.after.start != entry.before.start || entry.after.end != entry.before.end) moved.push_back(entry);
      continue;
    }
    // Gone from its track: kept as a copy at its time before the edit. A
    // key no longer alive cannot be copied and does not come back.
    if (!factory || !factory->IsLiveKey(entry.key)) continue;
    CFilmKey* copy = factory->CreateKey(entry.kind);
    if (!copy) continue;
    if (!copy->CopyFrom(entry.key, false)) {
      factory->DeleteKey(copy);
      continue;
    }
    copy->time = entry.before.start;
    copy->endTime = entry.before.end;
    m_deleted.push_back({entry.track, copy, nullptr});
  }
  // From here on, m_keys holds only the moved keys.
  m_keys.swap(moved);
}

bool CFUATimeEdit::Changed() const {
  return !m_keys.empty() || !m_deleted.empty() || m_before.length != m_after.length ||
         m_before.axisBegin != m_after.axisBegin || m_before.axisEnd != m_after.axisEnd;
}

bool CFUATimeEdit::Usable() const {
  return m_captured && m_owner && m_film && FilmLink().GetCurrentFilm() == m_film;
}

bool CFUATimeEdit::HoldsTrack(const CFilmTrack* track) const {
  // Tracks removed from the film since then are skipped by Retime, Undo and Redo.
  return std::find(m_film->tracks.begin(), m_film->tracks.end(), track) != m_film->tracks.end();
}

void CFUATimeEdit::Retime(bool back, std::unordered_set<const CFilmKey*>* claimed) {
  for (KeyTimes& entry : m_keys) {
    if (!HoldsTrack(entry.track)) continue;
    const Span& from = back ? entry.after : entry.before;
    const Span& to = back ? entry.before : entry.after;
    CFilmKey* key = FindKey(entry.track, entry.key, entry.kind, from.start, from.end, claimed);
    if (!key) continue;
    key->SetTime(to.start);
    key->SetEndTime(to.end);
    // The record follows the key found, so the next pass prefers that key.
    entry.key = key;
  }
}

bool CFUATimeEdit::Undo() {
  if (!Usable()) return false;
  Claimed claimed;
  Retime(true, &claimed);
  CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
  for (DeletedKey& deleted : m_deleted) {
    // Cleared first so a failed restore leaves null, and Redo then looks the key up by its times
    // alone.
    deleted.restored = nullptr;
    if (!factory || !HoldsTrack(deleted.track) || !factory->IsLiveKey(deleted.copy)) continue;
    CFilmKey* key = factory->CreateKey(deleted.copy->kind);
    if (!key) continue;
    if (key->CopyFrom(deleted.copy, true) && deleted.track->AddKey(key))
      deleted.restored = key;
    else
      factory->DeleteKey(key);
  }
  m_owner->ShowFilmTimes(m_film, m_before.length, m_before.axisBegin, m_before.axisEnd);
  return true;
}

bool CFUATimeEdit::Redo() {
  if (!Usable()) return false;
  Claimed claimed;
  // Out of their tracks now, deleted once no row shows them any more.
  std::vector<CFilmKey*> removed;
  // The keys Undo put back are removed and claimed before Retime, so Retime cannot take one of
  // them for a moved key with the same span.
  for (DeletedKey& deleted : m_deleted) {
    const CFilmKey* copy = deleted.copy;
    CFilmKey* key = HoldsTrack(deleted.track)
                        ? FindKey(deleted.track, deleted.restored, copy->kind, copy->time, copy->endTime, &claimed)
                        : nullptr;
    if (key && deleted.track->RemoveKey(key, false)) removed.push_back(key);
    deleted.restored = nullptr;
  }
  Retime(false, &claimed);
  m_owner->ShowFilmTimes(m_film, m_after.length, m_after.axisBegin, m_after.axisEnd);
  CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
  for (CFilmKey* key : removed)
    if (factory && factory->IsLiveKey(key)) factory->DeleteKey(key);
  return true;
}

}  // namespace Zozur
