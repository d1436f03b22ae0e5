// Key visuals: what a track row shows for one engine film key. The row owns
// its visuals; a visual never owns its engine key.
#pragma once

#include <string>

class CFilmKey;
class CFilmKeyFactory;

namespace Zozur {

class CTrackKey {
 public:
  CTrackKey() = default;
  CTrackKey(const CTrackKey&) = delete;
  CTrackKey& operator=(const CTrackKey&) = delete;
  virtual ~CTrackKey() = default;

  // Takes the engine key; with takeTimes also its times.
  virtual void SetEngineKey(CFilmKey* key, bool takeTimes) = 0;
  virtual void Select(bool on);
  virtual float GetDuration() const = 0;
  // False for a null source. Copies the label, colours and height; with
  // withTime the time too (into the engine key as well); the engine data
  // when both have engine keys.
  virtual bool CopyFrom(const CTrackKey* source, bool withTime);
  // Equal labels, colours, heights and engine data; with withTime equal
  // times too (within 0.000001).
  virtual bool IsEqual(const CTrackKey* other, bool withTime) const;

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

 protected:
  float m_time = 0.0f;
  CFilmKey* m_engineKey = nullptr;

 private:
  bool m_selected = false;
  bool m_marked = false;
};

// A key without duration, shown as a narrow bar.
class CNullTimeTrackKey : public CTrackKey {
 public:
  void SetEngineKey(CFilmKey* key, bool takeTimes) override;
  float GetDuration() const override { return 0.0f; }
  // Also needs a source engine key without duration; copies the width.
  bool CopyFrom(const CTrackKey* source, bool withTime) override;
  bool IsEqual(const CTrackKey* other, bool withTime) const override;

  int width = 6;
};

// A key with duration, shown as a box from its start to its end.
class CTimedTrackKey : public CTrackKey {
 public:
  // A previous engine key still alive is taken out of its track and
  // destroyed.
  void SetEngineKey(CFilmKey* key, bool takeTimes) override;
  float GetDuration() const override { return m_duration; }
  bool CopyFrom(const CTrackKey* source, bool withTime) override;
  bool IsEqual(const CTrackKey* other, bool withTime) const override;

  // Durations of 0.001 s or less are ignored; unless visualOnly the engine
  // key's end follows.
  void SetDuration(float duration, bool visualOnly);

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
