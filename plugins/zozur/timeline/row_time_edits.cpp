// Time edits of whole rows: a new time range, ruler marker drags, and the
// stretching and shifting of time in the engine keys.
#include <cmath>
#include <vector>

#include "platform/host/film.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl.h"
#include "plugins/zozur/timeline/key_selection.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

namespace {

enum class Retime { KeepDurations, ScaleDurations, Instants };

Retime RetimeOf(int kind) {
  switch (kind) {
    case FILMKEY_ANIMATION:
    case FILMKEY_SPEECH:
    case FILMKEY_SOUND:
      return Retime::KeepDurations;
    case FILMKEY_CAMERA:
    case FILMKEY_FX_SEQUENCE:
    case FILMKEY_FX_PARTICLE:
    case FILMKEY_FX_TRACE:
    case FILMKEY_FX_RAIN:
    case FILMKEY_FX_BLIND:
    case FILMKEY_FX_FLARE:
      return Retime::ScaleDurations;
    default:
      return Retime::Instants;
  }
}

// The engine key of `keys` other than `self` starting nearest at or before
// `time` (more than 0.000001 s and less than 100000 s away; the earlier
// listed of equals).
CFilmKey* NearestEngineKeyBefore(const std::vector<CTrackKey*>& keys, const CFilmKey* self, float time) {
  CFilmKey* nearest = nullptr;
  float best = 100000.0f;
  for (const CTrackKey* key : keys) {
    CFilmKey* engine = key->GetEngineKey();
    if (!engine || engine == self || !(engine->time <= time)) continue;
    const float distance = time - engine->time;
    if (distance > 0.000001f && distance < best) {
      best = distance;
      nearest = engine;
    }
  }
  return nearest;
}

}  // namespace

void CTrackCtrl::SetRange(float a, float b) {
  CGridCtrl::SetRange(a, b);
  CKeySelection* selection = m_owner ? m_owner->GetKeySelection() : nullptr;
  std::vector<CTrackKey*> kept, leaving;
  for (CTrackKey* key : m_keys) {
    const float time = key->GetTime();
    if (time < m_rangeBegin || time > m_rangeEnd) {
      leaving.push_back(key);
      continue;
    }
    kept.push_back(key);
    if (time + key->GetDuration() > m_rangeEnd)
      if (auto* timed = dynamic_cast<CTimedTrackKey*>(key)) timed->SetDuration(m_rangeEnd - time, false);
  }
  m_keys.swap(kept);
  // Only the visuals go: their engine keys stay in the film track.
  for (CTrackKey* key : leaving) {
    if (selection) selection->SetSelected(key, false);
    Forget(key);
    delete key;
  }
}

void CTrackCtrl::SaveKeyTimes() {
  for (CTrackKey* key : m_keys) key->SaveTime();
}

void CTrackCtrl::MoveKeysAtTime(float oldTime, float newTime) {
  const float step = newTime - oldTime;
  for (CTrackKey* key : m_keys) {
    const float start = key->GetTime(), end = start + key->GetDuration();
    if (std::fabs(start - oldTime) < 0.1f || std::fabs(end - oldTime) < 0.1f) key->SetTime(start + step, false);
  }
}

void CTrackCtrl::RestoreKeyTimes(bool keep) {
  // A key that saved no time (it came after the grab) stays where it is.
  for (CTrackKey* key : m_keys) key->RestoreTime(keep || key->GetSavedTime() < 0.0f);
}

void CTrackCtrl::ScaleTimeSpan(float at, float oldLength, float newLength) {
  const float ratio = newLength / oldLength;
  if (!(oldLength > 0.000001f) || !(newLength >= 0.0f) || !std::isfinite(ratio) || !std::isfinite(at) ||
      !std::isfinite(oldLength) || !std::isfinite(newLength))
    return;
  if (m_kind == FILMKEY_NONE) {
    for (CTrackCtrl* child : m_children) child->ScaleTimeSpan(at, oldLength, newLength);
    return;
  }
  const float spanEnd = at + oldLength, growth = newLength - oldLength;
  const Retime mode = RetimeOf(m_kind);
  const bool scaled = mode == Retime::ScaleDurations;
  std::vector<CFilmKey*> retimed;
  for (CTrackKey* key : m_keys) {
    CFilmKey* engine = key->GetEngineKey();
    if (!engine) continue;
    const float s = engine->time, e = engine->endTime, d = e - s;
    float ns = s, ne = e;
    if (mode == Retime::Instants) {
      if (at < s && s < spanEnd)
        ns = at + (s - at) * ratio;
      else if (s >= spanEnd)
        ns = s + growth;
      ne = ns + d;
    } else if (s < at) {
      if (e < at) continue;  // wholly before the span: left alone
      if (scaled && at < e && e < spanEnd) ne = at + (e - at) * ratio;
      if (scaled && e > spanEnd) ne = e + growth;
      retimed.push_back(engine);
    } else if (s > at && s <= spanEnd) {
      if (e < spanEnd) {
        ns = at + (s - at) * ratio;
        ne = ns + (scaled ? d * ratio : d);
      } else if (e > spanEnd) {
        ns = at + (s - at) * ratio;
        ne = scaled ? e + growth : ns + d;
      }
      retimed.push_back(engine);
    } else if (s > spanEnd) {
      ns = s + growth;
      ne = e + growth;
      retimed.push_back(engine);
    } else {
      retimed.push_back(engine);  // starts exactly at `at`
    }
    if (ns != s) engine->SetTime(ns);
    if (ne != engine->endTime) engine->SetEndTime(ne);
  }
  // The key before each re-timed key ends no later than that key starts;
  // looked up among the new times, so a trimmed key never ends before its
  // own start.
  for (CFilmKey* engine : retimed) {
    if (engine->flags & FILMKEY_FLAG_MAY_OVERLAP) continue;
    CFilmKey* previous = NearestEngineKeyBefore(m_keys, engine, engine->time);
    if (previous && previous->endTime > engine->time) previous->SetEndTime(engine->time);
  }
}

void CTrackCtrl::ShiftKeys(float at, float delta) {
  if (!std::isfinite(at) || !std::isfinite(delta)) return;
  if (m_kind == FILMKEY_NONE) {
    for (CTrackCtrl* child : m_children) child->ShiftKeys(at, delta);
    return;
  }
  std::vector<CTrackKey*> doomed;
  for (CTrackKey* key : m_keys) {
    CFilmKey* engine = key->GetEngineKey();
    if (!engine || engine->kind != m_kind || !(engine->time >= at)) continue;
    float start = engine->time + delta, end = engine->endTime + delta;
    if (end < 0.00001f) {
      doomed.push_back(key);
      continue;
    }
    if (start < 0.00001f) {
      start = 0.0f;
      if (end <= 0.001f) end = 0.001f;
    }
    engine->SetTime(start);
    engine->SetEndTime(end);
  }
  // The undo record keeps the visual and its engine key, out of the track.
  for (CTrackKey* key : doomed) DeleteKey(key, true, false, false);
}

bool CTrackCtrl::SetAnimationKeyElement(const char* name, IEngineObject* object) {
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  if (!film || !object || !film->FindActorTrack(object)) return false;
  CFilmKey* engine = s_currentKey ? s_currentKey->GetEngineKey() : nullptr;
  if (!engine || engine->kind != FILMKEY_ANIMATION) return false;
  engine->SetValue(name ? name : "");
  // The key goes to the row of its element; this row is deleted on the way.
  if (auto* main = m_hWnd ? dynamic_cast<CZozurMainCtrl*>(GetParent()) : nullptr) main->SetFilm(film, false);
  return true;
}

}  // namespace Zozur
