#include "plugins/zozur/timeline/key_selection.h"

#include <algorithm>

#include "platform/host/film.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"
#include "plugins/zozur/timeline/undo.h"

namespace Zozur {

void CKeySelection::Clear() {
  for (CTrackKey* key : m_keys) key->Select(false);
  m_keys.clear();
}

void CKeySelection::SetSelected(CTrackKey* key, bool selected) {
  if (!key || key->IsSelected() == selected) return;
  key->Select(selected);
  if (selected)
    m_keys.push_back(key);
  else
    m_keys.erase(std::remove(m_keys.begin(), m_keys.end(), key), m_keys.end());
}

void CKeySelection::SelectOnly(CTrackKey* key) {
  Clear();
  if (!key) return;
  key->Select(true);
  m_keys.push_back(key);
}

bool CFilmKeyDuplicator::SetSource(CTrackKey* key, CTrackCtrl* row, bool newKeyMode) {
  if (!key || !row) return false;
  m_sourceKey = key;
  m_sourceRow = row;
  m_newKeyMode = newKeyMode;
  m_pasteTime = key->GetTime();
  return true;
}

void CFilmKeyDuplicator::ForgetKey(const CTrackKey* key) {
  if (key && key == m_sourceKey) m_sourceKey = nullptr;
}

void CFilmKeyDuplicator::ForgetRow(const CTrackCtrl* row) {
  if (!row || row != m_sourceRow) return;
  m_sourceRow = nullptr;
  m_sourceKey = nullptr;
}

bool CFilmKeyDuplicator::Paste(CTrackKey* target) {
  if (!m_sourceKey || !m_sourceRow || !m_sourceKey->GetEngineKey()) return false;
  return m_newKeyMode ? PasteNewKey(target) : PasteAttributes(target);
}

bool CFilmKeyDuplicator::PasteAttributes(CTrackKey* target) {
  CFilmKey* engine = target ? target->GetEngineKey() : nullptr;
  CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
  if (!engine || !factory) return false;
  CFilmKey* kept = factory->CreateKey(engine->kind);
  if (!kept) return false;
  kept->CopyFrom(engine, false);
  engine->CopyFrom(m_sourceKey->GetEngineKey(), false);
  CZozurUndoMgr* undo = m_owner ? m_owner->GetUndoMgr() : nullptr;
  auto* action = undo ? static_cast<CFUAChangeAttribs*>(undo->CreateAction(FUA_CHANGE_ATTRIBS)) : nullptr;
  if (!action) {
    factory->DeleteKey(kept);
    return true;
  }
  action->SetKey(target);
  action->SetTrackCtrl(m_sourceRow);
  action->storedAttributes = kept;
  undo->AddAction(action);
  return true;
}

bool CFilmKeyDuplicator::PasteNewKey(CTrackKey* target) {
  const CFilmKey* source = m_sourceKey->GetEngineKey();
  CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
  CTrackKey* built = nullptr;
  if (!target) {
    if (!m_owner || m_pasteTime < m_owner->GetTimeAxisBegin() || m_pasteTime >= m_owner->GetTimeAxisEnd())
      return false;
    target = built = m_owner->CreateKeyVisual(source->kind);
    if (!target) return false;
  }
  auto fail = [&] {
    DestroyKeyVisual(built, factory);
    return false;
  };
  target->CopyFrom(m_sourceKey, false);
  target->SetTime(m_pasteTime, false);
  if (!(source->flags & FILMKEY_FLAG_NO_DURATION))
    if (auto* timed = dynamic_cast<CTimedTrackKey*>(target)) timed->SetDuration(source->endTime - source->time, false);
  if (!m_sourceRow->CanPlaceKey(target, m_pasteTime)) return fail();
  CFilmKey* engine = target->GetEngineKey();
  if (source->kind == FILMKEY_CAMERA && engine) engine->priority = source->priority;
  if (!m_sourceRow->AddKey(target, true, false, true)) {
    // The engine key the row could not take goes with the target made here;
    // a caller's target keeps its own.
    if (!built && engine && m_sourceRow->GetFilmTrack() && engine->track == m_sourceRow->GetFilmTrack())
      m_sourceRow->GetFilmTrack()->RemoveKey(engine, true);
    return fail();
  }
  CZozurUndoMgr* undo = m_owner ? m_owner->GetUndoMgr() : nullptr;
  CTrackKey* copy = undo && engine ? m_owner->CreateKeyVisual(engine->kind) : nullptr;
  if (copy) {
    copy->CopyFrom(target, true);
    auto* action = static_cast<CFUAOneKey*>(undo->CreateAction(FUA_CLONE_KEY));
    action->SetKey(copy);
    action->SetTrackCtrl(m_sourceRow);
    undo->AddAction(action);
  }
  m_sourceKey = nullptr;
  m_sourceRow = nullptr;
  m_pasteTime = -1.0f;
  m_newKeyMode = false;
  return true;
}

}  // namespace Zozur
