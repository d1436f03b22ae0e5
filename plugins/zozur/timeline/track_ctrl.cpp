#include "plugins/zozur/timeline/track_ctrl.h"

#include <algorithm>

#include "platform/host/film.h"
#include "plugins/zozur/timeline/key_selection.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/track_key.h"
#include "plugins/zozur/timeline/undo.h"

namespace Zozur {

CTrackKey* CTrackCtrl::s_currentKey = nullptr;

CTrackCtrl::CTrackCtrl(IMainCtrlLink* owner, CFilmTrack* track, float rangeBegin, float rangeEnd)
    : m_owner(owner), m_kind(FILMKEY_NONE), m_track(track) {
  m_lastMousePoint = CPoint(0, 0);
  CGridCtrl::SetRange(rangeBegin, rangeEnd);
  s_currentKey = nullptr;
}

CTrackCtrl::~CTrackCtrl() {
  CKeySelection* selection = m_owner ? m_owner->GetKeySelection() : nullptr;
  for (CTrackKey* key : m_keys) {
    if (selection) selection->SetSelected(key, false);
    if (s_currentKey == key) s_currentKey = nullptr;
    delete key;
  }
  if (m_expandButton.GetSafeHwnd()) m_expandButton.DestroyWindow();
}

BOOL CTrackCtrl::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id) {
  if (!CadvWnd::Create(className, windowName, style, rect, parent, id)) return FALSE;
  m_windowShown = (style & WS_VISIBLE) != 0;
  m_expandButton.Create("+", WS_CHILD, CRect(0, 0, 10, 10), this, 0);
  return TRUE;
}

void CTrackCtrl::ShowRowWindow(bool show) {
  if (!m_hWnd || show == m_windowShown) return;
  m_windowShown = show;
  ShowWindow(show ? SW_SHOW : SW_HIDE);
}

int CTrackCtrl::GetNameColumnWidth() const {
  if (!m_hWnd) return -1;
  auto* main = dynamic_cast<IMainCtrlLink*>(GetParent());
  return main ? main->GetNameColumnWidth() : -1;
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
  s_currentKey = key;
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
  if (s_currentKey == key && destroy) s_currentKey = nullptr;
  if (destroy && fromUndo) {
    if (undo) undo->ForgetKey(key);
    delete key;
  } else if (destroy && !recorded) {
    // Nothing keeps a deletion that no record holds.
    DestroyKeyVisual(key, engine ? engine->factory : nullptr);
  }
}

bool CTrackCtrl::CanPlaceKey(CTrackKey*, float time) { return time >= m_rangeBegin && time < m_rangeEnd; }

void CTrackCtrl::Invalidate(bool erase) {
  ++m_invalidations;
  if (m_hWnd) CWnd::Invalidate(erase ? TRUE : FALSE);
}

void CTrackCtrl::OnLButtonDown(UINT, CPoint) {}
void CTrackCtrl::OnLButtonUp(UINT, CPoint) {}
void CTrackCtrl::OnLButtonDblClk(UINT, CPoint) {}
void CTrackCtrl::OnMouseMove(UINT, CPoint) {}
void CTrackCtrl::OnRButtonDown(UINT, CPoint) {}

}  // namespace Zozur
