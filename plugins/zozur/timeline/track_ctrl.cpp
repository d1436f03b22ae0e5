#include "plugins/zozur/timeline/track_ctrl.h"

#include <algorithm>

#include "platform/host/film.h"
#include "plugins/zozur/timeline/key_selection.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/track_key.h"
#include "plugins/zozur/timeline/undo.h"

namespace Zozur {

CTrackCtrl::CTrackCtrl(IMainCtrlLink* owner, CFilmTrack* track, float rangeBegin, float rangeEnd)
    : m_owner(owner), m_track(track), m_rangeBegin(rangeBegin), m_rangeEnd(rangeEnd) {}

CTrackCtrl::~CTrackCtrl() {
  CKeySelection* selection = m_owner ? m_owner->GetKeySelection() : nullptr;
  for (CTrackKey* key : m_keys) {
    if (selection) selection->SetSelected(key, false);
    delete key;
  }
}

CTrackKey* CTrackCtrl::FindKey(const CTrackKey* key, bool byValue) const {
  if (!key) return nullptr;
  for (CTrackKey* entry : m_keys)
    if (byValue ? key->IsEqual(entry, true) : entry == key) return entry;
  return nullptr;
}

bool CTrackCtrl::AddKey(CTrackKey* key, bool redraw, bool alreadyInTrack, bool noUndo) {
  CFilmKey* engine = key ? key->GetEngineKey() : nullptr;
  if (!engine) return false;
  if (!alreadyInTrack && (!m_track || !m_track->AddKey(engine))) return false;
  m_keys.push_back(key);
  CZozurUndoMgr* undo = m_owner ? m_owner->GetUndoMgr() : nullptr;
  if (!noUndo && !alreadyInTrack && undo)
    if (auto* action = static_cast<CFUAOneKey*>(undo->CreateAction(FUA_ADD_KEY))) {
      action->SetKey(key);
      action->SetTrackCtrl(this);
      undo->AddAction(action);
    }
  if (CKeySelection* selection = m_owner ? m_owner->GetKeySelection() : nullptr) selection->SelectOnly(key);
  if (redraw) Invalidate(true);
  return true;
}

void CTrackCtrl::DeleteKey(CTrackKey* key, bool destroy, bool redraw, bool fromUndo) {
  auto at = std::find(m_keys.begin(), m_keys.end(), key);
  if (!key || at == m_keys.end()) return;
  if (CKeySelection* selection = m_owner ? m_owner->GetKeySelection() : nullptr) selection->SetSelected(key, false);
  m_keys.erase(at);
  CFilmKey* engine = key->GetEngineKey();
  if (engine && m_track && engine->track == m_track) {
    m_track->RemoveKey(engine, destroy && fromUndo);
    if (destroy && fromUndo) key->ReleaseEngineKey();
  }
  CZozurUndoMgr* undo = m_owner ? m_owner->GetUndoMgr() : nullptr;
  bool recorded = false;
  if (!fromUndo && undo)
    if (auto* action = static_cast<CFUAOneKey*>(undo->CreateAction(FUA_DELETE_KEY))) {
      action->SetKey(key);
      action->SetTrackCtrl(this);
      recorded = undo->AddAction(action);
    }
  if (redraw) Invalidate(true);
  if (destroy && fromUndo) {
    if (undo) undo->ForgetKey(key);
    delete key;
  } else if (destroy && !recorded) {
    // Nothing keeps a deletion that no record holds.
    DestroyKeyVisual(key, engine ? engine->factory : nullptr);
  }
}

bool CTrackCtrl::CanPlaceKey(CTrackKey*, float time) { return time >= m_rangeBegin && time < m_rangeEnd; }

void CTrackCtrl::Invalidate(bool) { ++m_invalidations; }

}  // namespace Zozur
