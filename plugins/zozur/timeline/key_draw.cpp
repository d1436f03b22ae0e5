// Drawing the key visuals on their row.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/host/film.h"
#include "platform/mfc/dc.h"
#include "plugins/zozur/controls/film_time.h"
#include "plugins/zozur/controls/paint_helpers.h"
#include "plugins/zozur/timeline/track_key.h"

namespace Zozur {

namespace {

CRect Clamped(const CRect& r, const RECT* clip) {
  if (!clip) return r;
  return CRect(std::max(r.left, clip->left), std::max(r.top, clip->top), std::min(r.right, clip->right),
               std::min(r.bottom, clip->bottom));
}

// A colour key's own colour: bytes of 255 c, lighter by 30 when selected.
COLORREF KeyColour(const Vector3& c, bool selected) {
  const auto channel = [selected](float v) {
    const int byte = SaturatingInt(255.0 * v);
    return static_cast<COLORREF>(selected ? std::min(255, 30 + byte) : byte & 0xFF);
  };
  return channel(c.x) | channel(c.y) << 8 | channel(c.z) << 16;
}

// What a key with duration shows on its body.
std::string LabelOf(const CFilmKey& key) {
  switch (key.kind) {
    case FILMKEY_CAMERA:
      return key.cameraName;
    case FILMKEY_ANIMATION:
      return key.animationName;
    case FILMKEY_SPEECH:
    case FILMKEY_SOUND:
      return key.soundFile;
    default:
      return std::string();
  }
}

// Restores the context's pen and brush.
class PenAndBrush {
 public:
  explicit PenAndBrush(CDC* dc) : m_dc(dc), m_pen(::SelectObject(dc->m_hDC, GetStockObject(BLACK_PEN))) {
    m_brush = ::SelectObject(dc->m_hDC, GetStockObject(WHITE_BRUSH));
  }
  ~PenAndBrush() {
    ::SelectObject(m_dc->m_hDC, m_pen);
    ::SelectObject(m_dc->m_hDC, m_brush);
  }
  PenAndBrush(const PenAndBrush&) = delete;
  PenAndBrush& operator=(const PenAndBrush&) = delete;

 private:
  CDC* m_dc;
  HGDIOBJ m_pen;
  HGDIOBJ m_brush;
};

// The outline of a drag copy, 5 pixels outside the body.
void HollowOutline(CDC* dc, const CRect& r, const RECT* clip) {
  CPen pen(PS_SOLID, 2, 0);
  dc->SelectObject(&pen);
  dc->SelectStockObject(NULL_BRUSH);
  const CRect outline = Clamped(CRect(r.left - 5, r.top - 5, r.right + 5, r.bottom + 5), clip);
  dc->Rectangle(&outline);
  dc->SelectStockObject(BLACK_PEN);
}

}  // namespace

void CNullTimeTrackKey::Draw(CDC* dc, int x, int y, float, const RECT* clip, bool preview) const {
  if (!dc || state == 2) return;
  COLORREF colour = state == 1 ? highlightColour : normalColour;
  if (m_engineKey && m_engineKey->kind == FILMKEY_COLOR) colour = KeyColour(m_engineKey->colour, state == 1);
  PenAndBrush restore(dc);
  const CRect body = Clamped(CRect(x - 3, y, x + 3, y + height), clip);
  {
    CBrush fill(colour);
    dc->SelectStockObject(NULL_PEN);
    dc->SelectObject(&fill);
    dc->Rectangle(&body);
    dc->SelectStockObject(WHITE_BRUSH);
  }
  const int h2 = body.Height() / 2, w2 = body.Width() / 2;
  dc->SelectStockObject(BLACK_PEN);
  dc->Rectangle(body.left, body.top + h2 - w2, body.right - 1, body.top + h2 + w2);
  if (group) {
    CPen red(PS_SOLID, 1, 0x0000FF);
    dc->SelectObject(&red);
    const int middle = body.left + body.Width() / 2 - 1;
    dc->MoveTo(middle, body.top);
    dc->LineTo(middle, body.bottom);
    dc->SelectStockObject(BLACK_PEN);
  }
  if (preview) HollowOutline(dc, body, clip);
}

void CTimedTrackKey::Draw(CDC* dc, int x, int y, float pixelsPerSecond, const RECT* clip, bool preview) const {
  if (!dc || state == 2) return;
  PenAndBrush restore(dc);
  CPen outline(PS_SOLID, 2, 0);
  CBrush fill(state == 1 ? highlightColour : normalColour);
  dc->SelectObject(&outline);
  dc->SelectObject(&fill);
  const double width = static_cast<double>(pixelsPerSecond) * m_duration;
  const int whole = SaturatingInt(width);
  const int right = SaturatingInt(static_cast<double>(x) - 1 + whole + (width - whole > 0.5 ? 1 : 0));
  CRect body(x - 1, y + 1, right, y + height - 1);
  dc->Rectangle(&body);
  if (IsSelected()) {
    const int hb = body.Height();
    const CRect start = Clamped(CRect(body.left - 3 - hb, body.top, body.left - 3, body.bottom), clip);
    const CRect end = Clamped(CRect(body.right + 3, body.top, body.right + 3 + hb, body.bottom), clip);
    body = Clamped(body, clip);
    dc->SelectStockObject(WHITE_BRUSH);
    dc->Rectangle(&start);
    dc->Rectangle(&end);
  }
  dc->SelectStockObject(BLACK_PEN);
  dc->SelectStockObject(WHITE_BRUSH);
  if (m_engineKey) {
    CFont font;
    CreateInfoFont(&font, dc);
    CFont* previousFont = dc->SelectObject(&font);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    CRect label = body;
    dc->DrawText(LabelOf(*m_engineKey), &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_PATH_ELLIPSIS);
    dc->SetBkMode(previousMode);
    dc->SelectObject(previousFont);
  }
  if (preview) HollowOutline(dc, body, clip);
}

}  // namespace Zozur
