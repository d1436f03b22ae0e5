#include "platform/mfc/dc.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "platform/mfc/module_state.h"
#include "platform/mfc/wnd.h"

namespace {

std::map<HGDIOBJ, CGdiObject*>& Permanent() {
  static std::map<HGDIOBJ, CGdiObject*> objects;
  return objects;
}

std::map<HDC, CDC*>& TemporaryDcs() {
  static std::map<HDC, CDC*> dcs;
  return dcs;
}

// A temporary wrapper dies with its context.
void DropTemporary(HDC dc) {
  auto found = TemporaryDcs().find(dc);
  if (found == TemporaryDcs().end()) return;
  CDC* wrapper = found->second;
  TemporaryDcs().erase(found);
  wrapper->m_hDC = nullptr;
  delete wrapper;
}

const bool g_hookInstalled = (headless::SetDcReleaseHook(&DropTemporary), true);

}  // namespace

// --- GDI objects -----------------------------------------------------------------

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object) return FALSE;
  DeleteObject();
  m_hObject = object;
  m_owned = true;
  Permanent()[object] = this;
  return TRUE;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  BOOL result = TRUE;
  if (m_owned) {
    Permanent().erase(m_hObject);
    result = ::DeleteObject(m_hObject);
  }
  m_hObject = nullptr;
  m_owned = false;
  return result;
}

BOOL CGdiObject::CreateStockObject(int index) {
  HGDIOBJ object = GetStockObject(index);
  if (!object) return FALSE;
  DeleteObject();
  m_hObject = object;
  return TRUE;
}

CGdiObject* CGdiObject::FromHandlePermanent(HGDIOBJ object) {
  auto found = Permanent().find(object);
  return found == Permanent().end() ? nullptr : found->second;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  return Attach(::CreatePen(style, width, color));
}

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

BOOL CFont::CreatePointFont(int pointSize, LPCSTR faceName, CDC*) {
  LOGFONTA font = {};
  font.lfHeight = -(pointSize * 96 / 720);  // tenths of a point at 96 pixels per inch
  font.lfWeight = FW_NORMAL;
  if (faceName) std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&font);
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::LoadBitmap(UINT id) {
  const AFX_BITMAP_RESOURCE* resource = AfxFindBitmapResource(static_cast<int>(id));
  if (!resource) return FALSE;
  return CreateBitmap(resource->width, resource->height, 1, static_cast<UINT>(resource->bitsPerPixel),
                      resource->bits);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return dc ? Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height)) : FALSE;
}

// --- Contexts ----------------------------------------------------------------------

CDC::~CDC() {
  for (CGdiObject* temporary : m_temporaries) delete temporary;
  if (m_owned) DeleteDC();
}

CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  CDC*& wrapper = TemporaryDcs()[dc];
  if (!wrapper) {
    wrapper = new CDC;
    wrapper->m_hDC = dc;
  }
  return wrapper;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  headless::CheckUiThread("CDC::CreateCompatibleDC");
  if (m_hDC) return FALSE;
  m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  m_owned = m_hDC != nullptr;
  return m_owned;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  const BOOL result = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  m_owned = false;
  return result;
}

HGDIOBJ CDC::Select(HGDIOBJ object) { return object ? ::SelectObject(m_hDC, object) : nullptr; }

namespace {

template <class T>
T* Wrap(HGDIOBJ previous, std::vector<CGdiObject*>& temporaries) {
  if (!previous) return nullptr;
  if (CGdiObject* known = CGdiObject::FromHandlePermanent(previous)) return static_cast<T*>(known);
  T* temporary = new T;
  temporary->m_hObject = previous;  // not owned: never deleted through the wrapper
  temporaries.push_back(temporary);
  return temporary;
}

}  // namespace

CPen* CDC::SelectObject(CPen* pen) {
  return Wrap<CPen>(Select(pen ? pen->m_hObject : nullptr), m_temporaries);
}
CBrush* CDC::SelectObject(CBrush* brush) {
  return Wrap<CBrush>(Select(brush ? brush->m_hObject : nullptr), m_temporaries);
}
CFont* CDC::SelectObject(CFont* font) {
  return Wrap<CFont>(Select(font ? font->m_hObject : nullptr), m_temporaries);
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return Wrap<CBitmap>(Select(bitmap ? bitmap->m_hObject : nullptr), m_temporaries);
}

CGdiObject* CDC::SelectStockObject(int index) {
  return Wrap<CGdiObject>(Select(GetStockObject(index)), m_temporaries);
}

COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }

CPoint CDC::MoveTo(int x, int y) {
  POINT previous = {0, 0};
  ::MoveToEx(m_hDC, x, y, &previous);
  return CPoint(previous);
}

BOOL CDC::TextOut(int x, int y, const std::string& text) {
  return ::TextOutA(m_hDC, x, y, text.c_str(), static_cast<int>(text.size()));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  if (!rect) return;
  char colour[16];
  std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(color & 0xFFFFFF));
  headless::RecordDcCall(m_hDC, "FillSolidRect",
                         std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
                             std::to_string(rect->right) + "," + std::to_string(rect->bottom) + "," + colour);
  ::SetBkColor(m_hDC, color);  // as MFC leaves it
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
  const RECT rect = {x, y, x + width, y + height};
  FillSolidRect(&rect, color);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

CSize CDC::GetTextExtent(const std::string& text) const {
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(m_hDC, text.c_str(), static_cast<int>(text.size()), &size);
  return CSize(static_cast<int>(size.cx), static_cast<int>(size.cy));
}

int CDC::DrawText(const std::string& text, LPRECT rect, UINT format) {
  return ::DrawTextA(m_hDC, text.c_str(), static_cast<int>(text.size()), rect, format);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY,
                      sourceWidth, sourceHeight, rop);
}

CPaintDC::CPaintDC(CWnd* window) : m_ps{}, m_hWnd(window ? window->m_hWnd : nullptr) {
  m_hDC = BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() {
  EndPaint(m_hWnd, &m_ps);
  m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { m_hDC = GetDC(m_hWnd); }

CClientDC::~CClientDC() {
  ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}
