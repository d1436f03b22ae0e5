// The selected keys of the timeline, and the duplicator that remembers one
// key and pastes a copy of it at another time or its attributes onto
// another key.
#pragma once

#include <vector>

namespace Zozur {

class CTrackKey;
class CTrackCtrl;
class IMainCtrlLink;

// In selection order; a key is listed exactly when its selected flag is
// set. Never owns keys.
class CKeySelection {
 public:
  void Clear();
  // Nothing for a null key or an unchanged flag.
  void SetSelected(CTrackKey* key, bool selected);
  // Clears, then selects the key (null: only clears).
  void SelectOnly(CTrackKey* key);
  int GetCount() const { return static_cast<int>(m_keys.size()); }
  CTrackKey* GetFirst() const { return m_keys.empty() ? nullptr : m_keys.front(); }
  const std::vector<CTrackKey*>& Keys() const { return m_keys; }

 private:
  std::vector<CTrackKey*> m_keys;
};

class CFilmKeyDuplicator {
 public:
  explicit CFilmKeyDuplicator(IMainCtrlLink* owner) : m_owner(owner) {}
  CFilmKeyDuplicator(const CFilmKeyDuplicator&) = delete;
  CFilmKeyDuplicator& operator=(const CFilmKeyDuplicator&) = delete;
  virtual ~CFilmKeyDuplicator() = default;

  // False for a null key or row; the paste time becomes the key's time.
  bool SetSource(CTrackKey* key, CTrackCtrl* row, bool newKeyMode);
  // Forgets the source key; row and paste time stay.
  void Clear() { m_sourceKey = nullptr; }
  // Attribute mode: the source's attributes onto the target (recorded).
  // New-key mode: a copy of the source at the paste time on the source row
  // (a null target makes one; recorded), after which the source is gone.
  bool Paste(CTrackKey* target);
  // The key or row is destroyed for good.
  void ForgetKey(const CTrackKey* key);
  void ForgetRow(const CTrackCtrl* row);

  CTrackKey* GetSourceKey() const { return m_sourceKey; }
  CTrackCtrl* GetSourceRow() const { return m_sourceRow; }
  float GetPasteTime() const { return m_pasteTime; }
  void SetPasteTime(float time) { m_pasteTime = time; }
  bool IsNewKeyMode() const { return m_newKeyMode; }

 private:
  bool PasteAttributes(CTrackKey* target);
  bool PasteNewKey(CTrackKey* target);

  CTrackKey* m_sourceKey = nullptr;
  CTrackCtrl* m_sourceRow = nullptr;
  float m_pasteTime = -1.0f;
  IMainCtrlLink* m_owner;
  bool m_newKeyMode = false;
};

}  // namespace Zozur
