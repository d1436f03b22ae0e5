/*
 * Implements one timeline row: it owns key visuals in drawing order, routes added keys down to
 * sub-rows by kind and camera lane, maps pixels to film time, and decides where keys may be placed
 * or dragged without covering other keys of the same kind. Keys deleted here first pass through
 * Forget, which clears the shared current key, the drag key and the owner's, undo manager's and
 * duplicator's references. Bulk loads bracket AddKey calls with BeginKeyBatch and EndKeyBatch so
 * sorting happens once.
 */
#include "plugins/zozur/timeline/track_ctrl.h"

#include <algorithm>
#include <cmath>

#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/controls/timeline_owner.h"
#include "plugins/zozur/timeline/key_kinds.h"
#include "plugins/zozur/timeline/key_selection.h"
#include "plugins/zozur/timeline/main_ctrl_link.h"
#include "plugins/zozur/timeline/track_key.h"
#include "plugins/zozur/timeline/undo.h"

namespace Zozur {

// Shared by all rows; every newly constructed row resets it to null.
CTrackKey* CTrackCtrl::s_currentKey = nullptr;

CTrackCtrl::CTrackCtrl(IMainCtrlLink* owner, CFilmTrack* track, float rangeBegin, float rangeEnd)
    : m_owner(owner), m_kind(FILMKEY_NONE), m_track(track) {
  m_lastMousePoint = CPoint(0, 0);
  CGridCtrl::SetRange(rangeBegin, rangeEnd);
  s_currentKey = nullptr;
}

CTrackCtrl::~CTrackCtrl() {
  // Each owned key is deselected and forgotten before it is deleted.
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
  // Tracks visibility so that ShowRowWindow can skip calls that change nothing.
  m_windowShown = (style & WS_VISIBLE) != 0;
  // The expand button is created without WS_VISIBLE, so it starts hidden; its creation result does
  // not affect the return value.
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
  // The parent counts only if it implements IMainCtrlLink.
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
  // A key of another kind or lane tries each child in order, and the first row that accepts it
  // wins. A camera key on lane 1 given to the level head row lands in the child camera row whose
  // index is 1.
  if (engine->kind != m_kind || (engine->kind == FILMKEY_CAMERA && engine->lane != m_cameraIndex)) {
    for (CTrackCtrl* child : m_children)
      if (child->AddKey(key, redraw, alreadyInTrack, noUndo)) return true;
    return false;
  }
  // An animation row takes the keys of its mesh element, the plain one
  // those of none.
  if (m_kind == FILMKEY_ANIMATION && engine->kind == FILMKEY_ANIMATION &&
      m_name != (engine->meshElement.empty() ? std::string(KeyKindName(FILMKEY_ANIMATION)) : engine->meshElement))
    return false;
  // With alreadyInTrack the engine key is already in the film track; otherwise the film track must
  // accept it, or the row takes nothing.
  if (!alreadyInTrack && (!m_track || !m_track->AddKey(engine))) return false;
  if (m_owner) key->ApplyDisplayParams(m_owner->GetKeyDisplayParams(engine->kind));
  // Tallest and longest first: a small key lying on a long one is drawn
  // over it and found first.
  if (m_keyBatch) {
    m_keys.push_back(key);
  } else {
    // Inserting before the first smaller key keeps the list tallest and longest first, with a key
    // placed after existing equals.
    auto at = std::find_if(m_keys.begin(), m_keys.end(),
                           [key](const CTrackKey* listed) { return listed->IsSmallerThan(key); });
    m_keys.insert(at, key);
  }
  CFilmTrack* own = engine->track;
  IEngineObject* actor = own && own->trackClass == FILMTRACK_OBJECT ? own->object : nullptr;
  // Only when the key's own track is an object track with an object.
  if ((engine->kind == FILMKEY_ANIMATION || engine->kind == FILMKEY_SPEECH) && actor) actor->SetFlags(4, false);
  // A camera key takes this row's lane number.
  if (engine->kind == FILMKEY_CAMERA && m_kind == FILMKEY_CAMERA) engine->lane = m_cameraIndex;
  const bool effect = engine->kind == FILMKEY_FX_SEQUENCE || engine->kind == FILMKEY_FX_PARTICLE ||
                      engine->kind == FILMKEY_FX_TRACE || engine->kind == FILMKEY_FX_FLARE;
  // A newly added FX key is tied to the actor's in point, and its offsets are zeroed.
  if (effect && actor && !alreadyInTrack) {
    engine->SetInPoint(actor);
    for (float& offset : engine->offset) offset = 0.0f;
  }
  CZozurUndoMgr* undo = m_owner ? m_owner->GetUndoMgr() : nullptr;
  // Only a key new to the film track is recorded for undo.
  if (!noUndo && !alreadyInTrack && undo)
    if (auto* action = static_cast<CFUAOneKey*>(undo->CreateAction(FUA_ADD_KEY))) {
      action->SetKey(key);
      action->SetTrackCtrl(this);
      undo->AddAction(action);
    }
  // The added key becomes the sole selection and the current key of all rows.
  if (CKeySelection* selection = m_owner ? m_owner->GetKeySelection() : nullptr) selection->SelectOnly(key);
  if (redraw) Invalidate(true);
  s_currentKey = key;
  return true;
}

void CTrackCtrl::BeginKeyBatch() {
  m_keyBatch = true;
  // Recurses so that keys routed to sub-rows also skip the ordered insertion.
  for (CTrackCtrl* child : m_children) child->BeginKeyBatch();
}

void CTrackCtrl::EndKeyBatch() {
  for (CTrackCtrl* child : m_children) child->EndKeyBatch();
  if (!m_keyBatch) return;
  m_keyBatch = false;
  // The reversed comparator gives descending order, and stable_sort keeps equal keys in arrival
  // order, matching what ordered insertion would have produced on an empty row.
  std::stable_sort(m_keys.begin(), m_keys.end(),
                   [](const CTrackKey* a, const CTrackKey* b) { return b->IsSmallerThan(a); });
}

void CTrackCtrl::DeleteKey(CTrackKey* key, bool destroy, bool redraw, bool fromUndo) {
  auto at = std::find(m_keys.begin(), m_keys.end(), key);
  // A null key or one not listed in this row changes nothing.
  if (!key || at == m_keys.end()) return;
  if (CKeySelection* selection = m_owner ? m_owner->GetKeySelection() : nullptr) selection->SetSelected(key, false);
  m_keys.erase(at);
  CFilmKey* engine = key->GetEngineKey();
  // The engine key is taken out only when it belongs to this row's film track; it is destroyed
  // only with destroy and fromUndo.
  if (engine && m_track && engine->track == m_track) {
    m_track->RemoveKey(engine, destroy && fromUndo);
    // The visual lets go of the engine key the track has just destroyed.
    if (destroy && fromUndo) key->ReleaseEngineKey();
  }
  CZozurUndoMgr* undo = m_owner ? m_owner->GetUndoMgr() : nullptr;
  bool recorded = false;
  if (!fromUndo && undo)
    if (auto* action = static_cast<CFUAOneKey*>(undo->CreateAction(FUA_DELETE_KEY))) {
      action->SetKey(key);
      action->SetTrackCtrl(this);
      // `recorded` is true only when the undo manager accepts the action, which then keeps the
      // key.
      recorded = undo->AddAction(action);
    }
  if (redraw) Invalidate(true);
  // With destroy and fromUndo the visual is deleted, and with destroy but no record it is
  // destroyed through its factory. Without destroy the key is left for the caller.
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
  // Swapping empties m_keys first, so the row lists no key while the keys are being destroyed.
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
  // The static and drag pointers are cleared even when the row has no owner.
  if (s_currentKey == key) s_currentKey = nullptr;
  if (m_dragKey == key) m_dragKey = nullptr;
  if (!m_owner) return;
  m_owner->ForgetKey(key);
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
    // The negated comparisons also skip keys whose time is NaN.
    if (forward ? !(t >= time) : !(t <= time)) continue;
    const float distance = std::fabs(t - time);
    // A key at the time itself (0.000001 s or closer) is skipped, and the strict less-than keeps
    // the earlier listed of equal distances.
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
  // With no point or no positive width, the visible begin is returned.
  if (!point || !(width > 0.0f)) return m_visibleBegin;
  // Example: client right 600, name column 100 and visible span 0 to 10 give a width of 500; x =
  // 350 maps to 250 * 10 / 500 = 5 s.
  return m_visibleBegin + static_cast<float>(point->x - W) * (m_visibleEnd - m_visibleBegin) / width;
}

int CTrackCtrl::GetKeyTop(const CTrackKey* key, const RECT* client) const {
  if (!key || !client) return -1;
  switch (m_baselineMode) {
    case 0:
      return client->top + 2;
    case 1:
      // The middle mode centres the key in the client height: with height 20 and key height 8 the
      // top is 6.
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
  // A zero or NaN span, a missing name column or an empty time area means nothing is hit.
  if (!(span != 0.0f) || std::isnan(span) || W < 0 || !(width > 0.0f) || client.Height() <= 0) return nullptr;
  const float time = m_visibleBegin + static_cast<float>(point->x - W) * span / width;
  const float secondsPerPixel = span / width;
  CTrackKey* hit = nullptr;
  for (CTrackKey* key : m_keys) {
    // Keys with state 2 are never hit.
    if (key->state == 2) continue;
    const int top = GetKeyTop(key, &client);
    const int y = point->y - client.top;
    if (top == -1 || y < top || y > top + key->height) continue;
    // Later keys overwrite earlier hits, so the smaller keys drawn on top win.
    if (key->HitTest(time, secondsPerPixel)) hit = key;
  }
  return hit;
}

namespace {

float StartOf(const CTrackKey* key) { return key->GetTime(); }
float EndOf(const CTrackKey* key) { return key->GetTime() + key->GetDuration(); }
bool MayOverlap(const CFilmKey* engine) { return (engine->flags & FILMKEY_FLAG_MAY_OVERLAP) != 0; }

}  // namespace

bool CTrackCtrl::IsOther(const CTrackKey* key, const CTrackKey* other) const {
  // The caller must ensure `key` has an engine key; only keys sharing its engine kind compete for
  // time.
  return other != key && other->GetEngineKey() && other->GetEngineKey()->kind == key->GetEngineKey()->kind;
}

bool CTrackCtrl::IsTimeFree(const CTrackKey* key, float time) const {
  if (!key || !key->GetEngineKey()) return false;
  // Both range ends are allowed; a NaN time fails.
  if (!(time >= m_rangeBegin && time <= m_rangeEnd)) return false;
  if (MayOverlap(key->GetEngineKey())) return true;
  for (const CTrackKey* other : m_keys)
    if (IsOther(key, other) && StartOf(other) <= time && time <= EndOf(other)) return false;
  return true;
}

bool CTrackCtrl::CanPlaceKey(CTrackKey* key, float time) {
  if (!IsTimeFree(key, time)) return false;
  // A key without duration needs no gap after its start.
  if (key->GetEngineKey()->flags & FILMKEY_FLAG_NO_DURATION) return true;
  bool found = false;
  float next = m_rangeEnd;
  for (const CTrackKey* other : m_keys)
    if (IsOther(key, other) && StartOf(other) > time && (!found || StartOf(other) < next)) {
      next = StartOf(other);
      found = true;
    }
  const float gap = std::fabs(next - time);
  if (key->GetDuration() > gap)
    if (auto* timed = dynamic_cast<CTimedTrackKey*>(key)) timed->SetDuration(gap, false);
  return true;
}

void CTrackCtrl::GetFreeInterval(const CTrackKey* key, float* low, float* high) const {
  // On early return the outputs are left untouched, so callers pre-fill them.
  if (!key || !key->GetEngineKey() || MayOverlap(key->GetEngineKey()) || !low || !high) return;
  const float start = StartOf(key), end = EndOf(key);
  bool after = false, before = false;
  float next = m_rangeEnd, previous = m_rangeBegin;
  for (const CTrackKey* other : m_keys) {
    if (!IsOther(key, other)) continue;
    // Neighbours touching the key exactly count; keys overlapping the key count as neither before
    // nor after it.
    if (StartOf(other) >= end && (!after || StartOf(other) < next)) {
      next = StartOf(other);
      after = true;
    }
    if (EndOf(other) <= start && (!before || EndOf(other) > previous)) {
      previous = EndOf(other);
      before = true;
    }
  }
  *high = next;
  *low = previous;
}

float CTrackCtrl::GetDragTime(const CTrackKey* key, float anchor, bool forward, bool freeMode) const {
  if (!key) return m_rangeBegin - 1.0f;
  const CFilmKey* engine = key->GetEngineKey();
  const bool heldByNeighbours = engine && !MayOverlap(engine);
  float g = anchor;
  if (!freeMode) {
    const float step = m_ticStep > 0.0f ? m_ticStep : 1.0f;
    // Grid snapping examples with range begin 0 and step 1. An anchor of 3.7 goes to 4 forward and
    // 3 backward. An anchor of 3.0 goes to 2 backward. An anchor of 3.4 forward gives 4.4, because
    // g equals the anchor and then moves by one step.
    g = m_rangeBegin + std::trunc((anchor - m_rangeBegin) / step) * step;
    if (forward) g = std::fabs(g - anchor) > 0.5f ? g + step : anchor;
    if (g == anchor) g = forward ? anchor + step : anchor - step;
    if (heldByNeighbours) {
      float low = m_rangeBegin, high = m_rangeEnd;
      GetFreeInterval(key, &low, &high);
      // A grid point on a neighbour's edge is skipped; the stepping ends
      // where the step no longer changes the time.
      const double rounds = 2.0 + std::fabs(static_cast<double>(m_rangeEnd - m_rangeBegin)) / step;
      // The loop is bounded by the number of grid steps in the range plus two. It steps past the
      // neighbour edge while g sits exactly on it: forward with high 5 and g 5, it gives 6.
      for (double round = 0; round < rounds; ++round) {
        const float edge = forward ? high : low;
        const float next = forward ? g + step : g - step;
        if (g != edge || next == g) break;
        g = next;
      }
    }
  } else {
    const ITimelineOwner* owner = TimelineOwnerOf(this);
    const float mouse = owner ? owner->MouseTime() : anchor;
    g = mouse;
    if (heldByNeighbours) {
      // The -1 sentinels stay when GetFreeInterval returns early, which switches off the edge
      // handling below.
      float low = -1.0f, high = -1.0f;
      GetFreeInterval(key, &low, &high);
      const bool timed = !(engine->flags & FILMKEY_FLAG_NO_DURATION);
      if (forward && high != -1.0f) {
        // A timed key whose end has reached the next key's start is pinned there; a mouse exactly
        // on the edge jumps 0.0333333 s past it.
        if (timed && EndOf(key) >= high) g = high;
        if (mouse == high) g = high + 0.0333333f;
      } else if (!forward && low != -1.0f) {
        if (timed && StartOf(key) <= low) g = low;
        if (mouse == low) g = low - 0.0333333f;
      }
    }
  }
  // The result is always clamped into the range.
  if (g <= m_rangeBegin) return m_rangeBegin;
  if (g >= m_rangeEnd) return m_rangeEnd;
  return g;
}

bool CTrackCtrl::ResolveTimedKeyOverlap(const CTrackKey* key, float, float* start, float* duration,
                                        float oldDuration) const {
  if (!key || !key->GetEngineKey() || !start || !duration) return false;
  const float t0 = StartOf(key), d0 = key->GetDuration();
  // A current span that is reversed or NaN refuses the step.
  if (!(t0 <= t0 + d0)) return false;
  if (MayOverlap(key->GetEngineKey())) return true;
  float s = *start, d = *duration;
  // The first conflicting key in list order decides, and the adjusted values are written back at
  // once; with no conflict the proposal stands unchanged.
  for (const CTrackKey* other : m_keys) {
    if (!IsOther(key, other)) continue;
    const float ks = StartOf(other), ke = EndOf(other), ne = s + d;
    if (ks < s && s < ke) {
      // The start falls inside: moved keys go right after it, a dragged
      // start edge stops at its end.
      d = d == oldDuration ? d0 : std::fabs(ke - t0) + d0;
      s = ke;
    } else if (ks < ne && ne < ke) {
      // The end falls inside: moved keys go right before it (refused when
      // that leaves the range), a dragged end edge stops at its start.
      if (d == oldDuration) {
        // Example: with another key spanning 6 to 9, moving a key of duration 2 to start at 5 puts
        // it at 4, running to 6.
        s = ks - d0;
        if (s < m_rangeBegin) return false;
        d = d0;
      } else {
        d = ks - s;
      }
    } else if (s < ks && ks < ne && s <= ke && ke <= ne) {
      return false;
    } else if (ks < t0 && t0 < ke) {
      return false;
    } else {
      continue;
    }
    *start = s;
    *duration = d;
    return true;
  }
  return true;
}

void CTrackCtrl::Invalidate(bool erase) {
  // Counted even when there is no window.
  ++m_invalidations;
  if (m_hWnd) CWnd::Invalidate(erase ? TRUE : FALSE);
}

void CTrackCtrl::OnLButtonDblClk(UINT, CPoint point) {
  // Double-clicking opens the editing of the key under the point, if there is one.
  if (CTrackKey* key = m_hWnd ? HitTestKey(&point) : nullptr) key->Edit();
}

}  // namespace Zozur
