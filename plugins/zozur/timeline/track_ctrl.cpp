#include "plugins/zozur/timeline/track_ctrl.h"

#include <algorithm>
#include <cmath>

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
    Forget(key);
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
  if (m_owner) key->ApplyDisplayParams(m_owner->GetKeyDisplayParams(engine->kind));
  // Tallest and longest first: a small key lying on a long one is drawn
  // over it and found first.
  auto at = std::find_if(m_keys.begin(), m_keys.end(), [key](const CTrackKey* listed) { return listed->IsSmallerThan(key); });
  m_keys.insert(at, key);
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
  if (destroy && fromUndo) {
    Forget(key);
    delete key;
  } else if (destroy && !recorded) {
    // Nothing keeps a deletion that no record holds.
    Forget(key);
    DestroyKeyVisual(key, engine ? engine->factory : nullptr);
  }
}

void CTrackCtrl::DeleteAllKeys(bool redraw) {
  CKeySelection* selection = m_owner ? m_owner->GetKeySelection() : nullptr;
  if (selection && m_hWnd) selection->Clear();
  std::vector<CTrackKey*> keys;
  keys.swap(m_keys);
  for (CTrackKey* key : keys) {
    if (selection) selection->SetSelected(key, false);
    Forget(key);
    CFilmKey* engine = key->GetEngineKey();
    DestroyKeyVisual(key, engine ? engine->factory : nullptr);
  }
  if (redraw) Invalidate(true);
}

void CTrackCtrl::Forget(CTrackKey* key) {
  if (s_currentKey == key) s_currentKey = nullptr;
  if (m_dragKey == key) m_dragKey = nullptr;
  if (!m_owner) return;
  if (CZozurUndoMgr* undo = m_owner->GetUndoMgr()) undo->ForgetKey(key);
  if (CFilmKeyDuplicator* duplicator = m_owner->GetDuplicator()) duplicator->ForgetKey(key);
}

CTrackKey* CTrackCtrl::FindKeyAt(float time) const {
  for (CTrackKey* key : m_keys)
    if (std::fabs(key->GetTime() - time) < 0.00001f) return key;
  return nullptr;
}

CTrackKey* CTrackCtrl::FindNearestKey(float time, bool forward) const {
  CTrackKey* nearest = nullptr;
  float best = 100000.0f;
  for (CTrackKey* key : m_keys) {
    const float t = key->GetTime();
    if (forward ? !(t >= time) : !(t <= time)) continue;
    const float distance = std::fabs(t - time);
    if (distance > 0.000001f && distance < best) {
      best = distance;
      nearest = key;
    }
  }
  return nearest;
}

float CTrackCtrl::PixelToTime(const POINT* point) const {
  CRect client(0, 0, 0, 0);
  if (m_hWnd) GetClientRect(&client);
  const int W = GetNameColumnWidth();
  const float width = static_cast<float>(client.right - W);
  if (!point || !(width > 0.0f)) return m_visibleBegin;
  return m_visibleBegin + static_cast<float>(point->x - W) * (m_visibleEnd - m_visibleBegin) / width;
}

int CTrackCtrl::GetKeyTop(const CTrackKey* key, const RECT* client) const {
  if (!key || !client) return -1;
  switch (m_baselineMode) {
    case 0:
      return client->top + 2;
    case 1:
      return (client->bottom - client->top) / 2 - key->height / 2;
    case 2:
      return client->bottom - key->height - 1;
    default:
      return -1;
  }
}

CTrackKey* CTrackCtrl::HitTestKey(const POINT* point) const {
  if (!point || !m_hWnd) return nullptr;
  CRect client;
  GetClientRect(&client);
  const int W = GetNameColumnWidth();
  const float span = m_visibleEnd - m_visibleBegin;
  const float width = static_cast<float>(client.right - W);
  if (!(span != 0.0f) || std::isnan(span) || W < 0 || !(width > 0.0f) || client.Height() <= 0) return nullptr;
  const float time = m_visibleBegin + static_cast<float>(point->x - W) * span / width;
  const float secondsPerPixel = span / width;
  CTrackKey* hit = nullptr;
  for (CTrackKey* key : m_keys) {
    if (key->state == 2) continue;
    const int top = GetKeyTop(key, &client);
    const int y = point->y - client.top;
    if (top == -1 || y < top || y > top + key->height) continue;
    if (key->HitTest(time, secondsPerPixel)) hit = key;
  }
  return hit;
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
