#include "plugins/zozur/timeline/track_key.h"

#include <cmath>

#include "platform/host/film.h"
#include "platform/win32/window.h"
#include "plugins/zozur/controls/film_time.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/key_kinds.h"

namespace Zozur {

namespace {

bool HasDuration(const CFilmKey* key) { return key && !(key->flags & FILMKEY_FLAG_NO_DURATION); }

}  // namespace

void CTrackKey::Select(bool on) {
  m_selected = on;
  if (state != 2) state = on ? 1 : 0;
  IKeyAttributesLink* attributes = WindowsLink().KeyAttributesLink();
  if (attributes && attributes->IsVisible()) attributes->SetKey(this, false);
}

void CTrackKey::Edit() {
  IKeyAttributesLink* attributes = WindowsLink().GetKeyAttributesDlg();
  attributes->SetKey(this, false);
  attributes->Show(SW_SHOW);
}

void CTrackKey::SetTime(float time, bool visualOnly) {
  m_time = time;
  if (visualOnly || !m_engineKey) return;
  m_engineKey->SetTime(time);
  m_engineKey->SetEndTime(time + GetDuration());
}

void CTrackKey::SaveTime() { m_savedTime = m_time; }

void CTrackKey::RestoreTime(bool keep) {
  if (!keep) {
    m_time = m_savedTime;
    if (m_engineKey) {
      m_engineKey->SetTime(m_time);
      m_engineKey->SetEndTime(m_time + GetDuration());
    }
  }
  m_savedTime = -1.0f;
}

bool CTrackKey::HitTestHandle(int, int, float) const { return false; }

void CTrackKey::ApplyDisplayParams(const FilmKeyDisplayParams* record) {
  if (!record) return;
  normalColour = record->normalColor;
  highlightColour = record->highlightColor;
  if (record->rectHeight >= 0) height = record->rectHeight;
  state = record->visible ? 0 : 2;
}

bool CTrackKey::IsSmallerThan(const CTrackKey* other) const {
  if (!other) return false;
  return height < other->height || (height == other->height && GetDuration() < other->GetDuration());
}

float CTrackKey::GetNaturalDuration() const { return m_engineKey ? m_engineKey->GetNaturalDuration() : -1.0f; }

CFilmKey* CTrackKey::ReleaseEngineKey() {
  CFilmKey* key = m_engineKey;
  m_engineKey = nullptr;
  return key;
}

bool CTrackKey::CopyFrom(const CTrackKey* source, bool withTime) {
  if (!source) return false;
  name = source->name;
  normalColour = source->normalColour;
  highlightColour = source->highlightColour;
  if (source->height >= 0) height = source->height;
  if (withTime) SetTime(source->m_time, false);
  if (m_engineKey && source->m_engineKey) m_engineKey->CopyFrom(source->m_engineKey, false);
  return true;
}

bool CTrackKey::IsEqual(const CTrackKey* other, bool withTime) const {
  if (!other) return false;
  if (withTime && !(std::fabs(m_time - other->m_time) < 0.000001f)) return false;
  if (m_engineKey && other->m_engineKey && !m_engineKey->IsEqual(other->m_engineKey, withTime)) return false;
  return name == other->name && normalColour == other->normalColour && highlightColour == other->highlightColour &&
         height == other->height;
}

void CNullTimeTrackKey::SetEngineKey(CFilmKey* key, bool takeTimes) {
  m_engineKey = key;
  if (key && takeTimes) m_time = key->time;
}

bool CNullTimeTrackKey::HitTest(float time, float secondsPerPixel) const {
  const float reach = static_cast<float>(width / 2) * secondsPerPixel;
  return m_time - reach <= time && time <= m_time + reach;
}

bool CNullTimeTrackKey::CopyFrom(const CTrackKey* source, bool withTime) {
  if (!CTrackKey::CopyFrom(source, withTime)) return false;
  const auto* instant = dynamic_cast<const CNullTimeTrackKey*>(source);
  const CFilmKey* engine = source->GetEngineKey();
  if (!engine || HasDuration(engine)) return false;
  if (instant) width = instant->width < 0 ? 0 : instant->width;
  return true;
}

bool CNullTimeTrackKey::IsEqual(const CTrackKey* other, bool withTime) const {
  const auto* instant = dynamic_cast<const CNullTimeTrackKey*>(other);
  return instant && CTrackKey::IsEqual(other, withTime) && width == instant->width;
}

void CTimedTrackKey::SetEngineKey(CFilmKey* key, bool takeTimes) {
  CFilmKey* previous = m_engineKey;
  if (previous && previous != key) {
    // Only a key the factory still holds is touched: it may be gone already.
    CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
    if (factory && factory->IsLiveKey(previous) && previous->track) previous->track->RemoveKey(previous, true);
  }
  m_engineKey = key;
  if (key && takeTimes) {
    m_time = key->time;
    m_duration = key->endTime - key->time;
  }
}

bool CTimedTrackKey::HitTest(float time, float) const { return m_time <= time && time <= m_time + m_duration; }

bool CTimedTrackKey::HitTestHandle(int x, int keyX, float pixelsPerSecond) const {
  const int endX = SaturatingInt(static_cast<double>(keyX) + SaturatingInt(pixelsPerSecond * m_duration));
  const int64_t px = x;
  return (px >= static_cast<int64_t>(keyX) - height - 3 && px <= static_cast<int64_t>(keyX) - 3) ||
         (px >= static_cast<int64_t>(endX) + 3 && px <= static_cast<int64_t>(endX) + height + 3);
}

bool CTimedTrackKey::CopyFrom(const CTrackKey* source, bool withTime) {
  if (!CTrackKey::CopyFrom(source, withTime)) return false;
  const CFilmKey* engine = source->GetEngineKey();
  if (HasDuration(engine) && source->GetDuration() > 0.001f) {
    m_duration = source->GetDuration();
    if (m_engineKey) m_engineKey->SetEndTime(m_time + m_duration);
  }
  return true;
}

bool CTimedTrackKey::IsEqual(const CTrackKey* other, bool withTime) const {
  const auto* timed = dynamic_cast<const CTimedTrackKey*>(other);
  return timed && CTrackKey::IsEqual(other, withTime) && std::fabs(m_duration - timed->m_duration) < 0.000001f;
}

void CTimedTrackKey::SetDuration(float duration, bool visualOnly) {
  if (!(duration > 0.001f)) return;
  m_duration = duration;
  if (!visualOnly && m_engineKey) m_engineKey->SetEndTime(m_time + duration);
}

void DestroyKeyVisual(CTrackKey* key, CFilmKeyFactory* factory) {
  if (!key) return;
  CFilmKey* engine = key->ReleaseEngineKey();
  if (engine && factory && factory->IsLiveKey(engine)) {
    if (engine->track)
      engine->track->RemoveKey(engine, true);
    else
      factory->DeleteKey(engine);
  }
  delete key;
}

CTrackKey* MakeKeyVisual(CFilmKeyFactory* factory, int kind) {
  if (kind < 0 || kind >= FILMKEY_KIND_COUNT || !factory) return nullptr;
  CFilmKey* key = factory->CreateKey(kind);
  if (!key) return nullptr;
  CTrackKey* visual = nullptr;
  if (kind < FILMKEY_POSITION) {
    auto* timed = new CTimedTrackKey;
    timed->SetDuration(5.0f, true);
    visual = timed;
  } else {
    visual = new CNullTimeTrackKey;
  }
  key->SetTime(0);
  key->SetEndTime(visual->GetDuration());
  visual->SetEngineKey(key, false);
  return visual;
}

}  // namespace Zozur
