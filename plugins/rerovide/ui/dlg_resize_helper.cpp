#include "plugins/rerovide/ui/dlg_resize_helper.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/window_tree.h"

namespace Rerovide {

namespace {

bool Intersects(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The near (left or top) and far (right or bottom) edge along an axis.
LONG Near(const RECT& r, bool horizontal) { return horizontal ? r.left : r.top; }
LONG Far(const RECT& r, bool horizontal) { return horizontal ? r.right : r.bottom; }

}  // namespace

CDlgResizeHelper::Record* CDlgResizeHelper::Find(HWND window) {
  for (Record& record : m_records)
    if (record.window == window) return &record;
  return nullptr;
}

void CDlgResizeHelper::Init(CWnd* dialog) {
  m_records.clear();
  m_staleX = m_staleY = 0;
  if (!dialog || !dialog->GetSafeHwnd()) return;
  RECT client{0, 0, 0, 0}, window{0, 0, 0, 0};
  dialog->GetClientRect(&client);
  ::GetWindowRect(dialog->m_hWnd, &window);
  m_clientWidth = client.right - client.left;
  m_clientHeight = client.bottom - client.top;
  m_windowWidth = window.right - window.left;
  m_windowHeight = window.bottom - window.top;
  for (HWND child = ::GetWindow(dialog->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    Record record;
    record.window = child;
    RECT r{0, 0, 0, 0};
    ::GetWindowRect(child, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(dialog->m_hWnd, &corners[0]);
    ::ScreenToClient(dialog->m_hWnd, &corners[1]);
    record.rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    record.offsetX = record.rect.left;
    record.offsetY = record.rect.top;
    m_records.push_back(record);
  }
}

void CDlgResizeHelper::MakeResizableX(HWND child) { MakeResizable(child, true); }
void CDlgResizeHelper::MakeResizableY(HWND child) { MakeResizable(child, false); }

void CDlgResizeHelper::MakeResizable(HWND child, bool horizontal) {
  Record* own = Find(child);
  if (!own) return;
  (horizontal ? own->resizableX : own->resizableY) = 1;
  const RECT c = own->rect;
  const LONG extent = horizontal ? m_clientWidth : m_clientHeight;
  // Everything beyond the child's far edge, and the part of it straight beside the child.
  const RECT band = horizontal ? RECT{c.right + 1, 0, m_clientWidth, m_clientHeight}
                               : RECT{0, c.bottom + 1, m_clientWidth, m_clientHeight};
  const RECT beside = horizontal ? RECT{c.right + 1, c.top, m_clientWidth, c.bottom}
                                 : RECT{c.left, c.bottom + 1, c.right, m_clientHeight};
  for (Record& other : m_records) {
    if (&other == own || !Intersects(other.rect, band)) continue;
    int& anchored = horizontal ? other.anchoredX : other.anchoredY;
    HWND& anchor = horizontal ? other.anchorX : other.anchorY;
    const LONG distance = Near(other.rect, horizontal) - Far(c, horizontal);
    bool follow = !anchored;
    if (anchored) {
      const Record* current = Find(anchor);
      const LONG old = current ? Near(other.rect, horizontal) - Far(current->rect, horizontal) : extent;
      follow = distance < old || (distance == old && Intersects(other.rect, beside));
    }
    if (!follow) continue;
    anchored = 1;
    anchor = child;
    (horizontal ? other.offsetX : other.offsetY) = static_cast<int>(distance);
  }
  (horizontal ? m_staleX : m_staleY) = 1;
}

void CDlgResizeHelper::UpdatePercentages(bool horizontal) {
  for (const Record& r : m_records) {
    if (!(horizontal ? r.resizableX : r.resizableY)) continue;
    const RECT band = horizontal ? RECT{0, r.rect.top, 5000, r.rect.bottom} : RECT{r.rect.left, 0, r.rect.right, 5000};
    std::vector<Record*> beside;
    long sum = 0;
    for (Record& other : m_records) {
      if (!(horizontal ? other.resizableX : other.resizableY) || !Intersects(other.rect, band)) continue;
      beside.push_back(&other);
      sum += Far(other.rect, horizontal) - Near(other.rect, horizontal);
    }
    if (sum == 0) continue;
    for (Record* other : beside) {
      const double size = Far(other->rect, horizontal) - Near(other->rect, horizontal);
      const int share = static_cast<int>(std::trunc(size / static_cast<double>(sum) * 100.0));
      int& percent = horizontal ? other->percentX : other->percentY;
      if (percent > share) percent = share;
    }
  }
  (horizontal ? m_staleX : m_staleY) = 0;
}

void CDlgResizeHelper::OnSize(int cx, int cy) {
  if (m_staleX) UpdatePercentages(true);
  if (m_staleY) UpdatePercentages(false);
  for (Record& r : m_records) r.placedX = r.placedY = 0;
  const int dx = cx - m_clientWidth, dy = cy - m_clientHeight;
  std::vector<bool> moved(m_records.size(), false);
  size_t left = m_records.size();
  // Each pass places what its anchors allow; a pass that places nothing
  // (anchors in a cycle) ends the layout and the rest keep their places.
  // An edge's far side is known as soon as the edge is placed.
  while (left > 0) {
    size_t progress = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
      if (moved[i]) continue;
      Record& r = m_records[i];
      const int heightEnd =
          r.resizableY ? r.rect.bottom + static_cast<int>(std::trunc(r.percentY * dy * 0.01)) : r.rect.bottom;
      const int widthEnd =
          r.resizableX ? r.rect.right + static_cast<int>(std::trunc(r.percentX * dx * 0.01)) : r.rect.right;
      if (!r.placedX) {
        const Record* anchor = r.anchoredX ? Find(r.anchorX) : nullptr;
        if (!r.anchoredX || !anchor) {
          r.newLeft = r.offsetX;
          r.placedX = 1;
        } else if (anchor->placedX) {
          r.newLeft = anchor->newRight + r.offsetX;
          r.placedX = 1;
        }
        if (r.placedX) {
          r.newRight = widthEnd - r.rect.left + r.newLeft;
          ++progress;
        }
      }
      if (!r.placedY) {
        const Record* anchor = r.anchoredY ? Find(r.anchorY) : nullptr;
        if (!r.anchoredY || !anchor) {
          r.newTop = r.offsetY;
          r.placedY = 1;
        } else if (anchor->placedY) {
          r.newTop = anchor->newBottom + r.offsetY;
          r.placedY = 1;
        }
        if (r.placedY) {
          r.newBottom = heightEnd - r.rect.top + r.newTop;
          ++progress;
        }
      }
      if (r.placedX && r.placedY) {
        ::MoveWindow(r.window, r.newLeft, r.newTop, widthEnd - r.rect.left, heightEnd - r.rect.top, TRUE);
        moved[i] = true;
        --left;
        ++progress;
      }
    }
    if (progress == 0) break;
  }
}

}  // namespace Rerovide
