#include "plugins/zozur/timeline/undo.h"

#include <algorithm>

#include "platform/host/film.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/track_ctrl.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

// --- One key ------------------------------------------------------------------------

CFUAOneKey::CFUAOneKey(int kind, bool ownsKey, CZozurUndoMgr* manager)
    : m_kind(kind), m_ownsKey(ownsKey), m_manager(manager) {}

CFUAOneKey::~CFUAOneKey() {
  if (m_ownsKey && m_key) DestroyKeyVisual(m_key, FilmLink().GetKeyFactory());
}

CTrackKey* CFUAOneKey::SetKey(CTrackKey* key) { return m_key = key; }

CTrackCtrl* CFUAOneKey::SetTrackCtrl(CTrackCtrl* row) { return m_row = row; }

void CFUAOneKey::Forget(const CTrackKey* key, const CTrackCtrl* row) {
  if ((key && key == m_key) || (row && row == m_row)) m_inert = true;
  // A key destroyed elsewhere is not this action's to delete.
  if (key && key == m_key) m_key = nullptr;
}

IMainCtrlLink* CFUAOneKey::Owner() const { return m_manager ? m_manager->GetOwner() : nullptr; }

bool CFUAOneKey::TakeOutEqualKey() {
  CTrackKey* found = m_row->FindKey(m_key, true);
  if (!found) return true;
  if (found == m_key) {
    m_row->DeleteKey(found, false, true, true);
    m_ownsKey = true;
  } else {
    m_row->DeleteKey(found, true, true, true);
  }
  return true;
}

bool CFUAOneKey::PutCopy() {
  IMainCtrlLink* owner = Owner();
  CFilmKey* engine = m_key->GetEngineKey();
  CTrackKey* copy = owner && engine ? owner->CreateKeyVisual(engine->kind) : nullptr;
  if (!copy) return false;
  if (!copy->CopyFrom(m_key, true) || !m_row->AddKey(copy, true, false, true)) {
    DestroyKeyVisual(copy, FilmLink().GetKeyFactory());
    return false;
  }
  return true;
}

bool CFUAAddKey::Undo() { return Usable() && TakeOutEqualKey(); }

bool CFUAAddKey::Redo() {
  if (!Usable()) return false;
  PutCopy();
  return true;
}

bool CFUADeleteKey::Undo() {
  if (!Usable()) return false;
  PutCopy();
  return true;
}

bool CFUADeleteKey::Redo() { return Usable() && TakeOutEqualKey(); }

bool CFUAChangeSize::Swap() {
  if (!Usable()) return false;
  CFilmKey* engine = m_key->GetEngineKey();
  const float start = engine ? engine->time : m_key->GetTime();
  const float end = engine ? engine->endTime : m_key->GetTime() + m_key->GetDuration();
  m_key->SetTime(storedStart, false);
  auto* timed = dynamic_cast<CTimedTrackKey*>(m_key);
  if (timed && (!engine || !(engine->flags & FILMKEY_FLAG_NO_DURATION))) timed->SetDuration(storedEnd - storedStart, false);
  storedStart = start;
  storedEnd = end;
  m_row->Invalidate(true);
  return true;
}

bool CFUACloneKey::Undo() {
  if (!Usable() || !Owner()) return false;
  CTrackKey* found = m_row->FindKey(m_key, true);
  if (!found || found == m_key) return false;
  m_row->DeleteKey(found, true, true, true);
  return true;
}

bool CFUACloneKey::Redo() { return Usable() && PutCopy(); }

CFUAChangeAttribs::~CFUAChangeAttribs() {
  CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
  if (storedAttributes && factory && factory->IsLiveKey(storedAttributes)) factory->DeleteKey(storedAttributes);
}

// The data moves, the key objects stay: the visual keeps its engine key.
bool CFUAChangeAttribs::Swap() {
  if (!Usable()) return false;
  CFilmKey* current = m_key->GetEngineKey();
  CFilmKeyFactory* factory = FilmLink().GetKeyFactory();
  if (!current || !storedAttributes || !factory) return false;
  CFilmKey* held = factory->CreateKey(current->kind);
  if (!held) return false;
  held->CopyFrom(current, false);
  current->CopyFrom(storedAttributes, false);
  storedAttributes->CopyFrom(held, false);
  factory->DeleteKey(held);
  m_row->Invalidate(false);
  return true;
}

// --- Manager ----------------------------------------------------------------------

CZozurUndoMgr::CZozurUndoMgr(IMainCtrlLink* owner) : m_owner(owner) {}

CZozurUndoMgr::~CZozurUndoMgr() { Reset(); }

CZozurUndoAction* CZozurUndoMgr::CreateAction(int kind) {
  switch (kind) {
    case FUA_ADD_KEY:
      return new CFUAAddKey(this);
    case FUA_DELETE_KEY:
      return new CFUADeleteKey(this);
    case FUA_CHANGE_SIZE:
      return new CFUAChangeSize(this);
    case FUA_CLONE_KEY:
      return new CFUACloneKey(this);
    case FUA_CHANGE_ATTRIBS:
      return new CFUAChangeAttribs(this);
    default:
      return nullptr;
  }
}

void CZozurUndoMgr::Destroy(CZozurUndoAction* action) {
  // Actions naming the key an owning action deletes must not reach it.
  if (auto* one = dynamic_cast<CFUAOneKey*>(action); one && one->OwnsKey() && one->GetKey()) {
    Forget(one->GetKey(), nullptr, action);
    if (m_owner) m_owner->ForgetKey(one->GetKey());
  }
  delete action;
}

bool CZozurUndoMgr::AddAction(CZozurUndoAction* action) {
  if (!action) return false;
  while (static_cast<int>(m_actions.size()) > m_index + 1) {
    CZozurUndoAction* dropped = m_actions.back();
    m_actions.pop_back();
    Destroy(dropped);
  }
  m_actions.push_back(action);
  m_index = static_cast<int>(m_actions.size()) - 1;
  return true;
}

bool CZozurUndoMgr::Undo() {
  if (m_index < 0) return false;
  CZozurUndoAction* action = m_actions[m_index--];
  return action->Undo();
}

bool CZozurUndoMgr::Redo() {
  if (m_index + 1 >= static_cast<int>(m_actions.size())) return false;
  return m_actions[++m_index]->Redo();
}

void CZozurUndoMgr::Reset() {
  // From the back: each action leaves the list before it goes, so the ones
  // still held learn of the keys it deletes.
  while (!m_actions.empty()) {
    CZozurUndoAction* action = m_actions.back();
    m_actions.pop_back();
    Destroy(action);
  }
  m_index = -1;
}

void CZozurUndoMgr::ForgetKey(const CTrackKey* key) { Forget(key, nullptr, nullptr); }

void CZozurUndoMgr::ForgetRow(const CTrackCtrl* row) { Forget(nullptr, row, nullptr); }

void CZozurUndoMgr::Forget(const CTrackKey* key, const CTrackCtrl* row, const CZozurUndoAction* except) {
  for (CZozurUndoAction* action : m_actions)
    if (action != except)
      if (auto* one = dynamic_cast<CFUAOneKey*>(action)) one->Forget(key, row);
}

}  // namespace Zozur
