#include "plugins/zozur/controls/adv_wnd.h"

#include "platform/mfc/module_state.h"

IMPLEMENT_DYNCREATE(CadvWnd, CWnd)

BEGIN_MESSAGE_MAP(CadvWnd, CWnd)
ON_WM_PAINT()
ON_WM_WININICHANGE()
ON_WM_SIZE()
ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

CadvWnd::CadvWnd()
    : m_flickerFree(FALSE), m_contentsChanged(FALSE), m_bitmap(nullptr), m_backgroundMode(1),
      m_backgroundColor(0) {}

CadvWnd::~CadvWnd() { delete m_bitmap; }

BOOL CadvWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                     UINT id) {
  return CWnd::Create(className, windowName, style, rect, parent, id);
}

BOOL CadvWnd::CreateChildren() { return TRUE; }

void CadvWnd::InternalRedrawFG(CDC*, CRect) {}

void CadvWnd::InternalRedrawBG(CDC* dc, CRect) {
  COLORREF colour = (m_backgroundMode & 1) ? GetSysColor(COLOR_WINDOW) : RGB(0, 0, 0);
  if (m_backgroundMode & 2) colour = m_backgroundColor;
  CRect clip;
  dc->GetClipBox(&clip);
  CBrush brush(colour);
  dc->FillRect(&clip, &brush);
}

void CadvWnd::SetFlickerFree(BOOL on) {
  const bool was = m_flickerFree != FALSE;
  m_flickerFree = on;
  if (!was && on) {
    ReCreateBitmap();
  } else if (was && !on) {
    delete m_bitmap;
    m_bitmap = nullptr;
  }
}

BOOL CadvWnd::IsFlickerFree() const { return m_flickerFree; }
void CadvWnd::SetContentsChanged(BOOL changed) { m_contentsChanged = changed; }
BOOL CadvWnd::IsContentsChanged() const { return m_contentsChanged; }

void CadvWnd::SetBackgroundMode(COLORREF colour, int mode) {
  m_backgroundColor = colour;
  m_backgroundMode = mode;
}

int CadvWnd::GetBackgroundMode() const { return m_backgroundMode; }
COLORREF CadvWnd::GetBackgroundColor() const { return m_backgroundColor; }

void CadvWnd::ReCreateBitmap() {
  CClientDC windowDc(this);
  CRect client;
  GetClientRect(&client);
  delete m_bitmap;
  m_bitmap = new CBitmap;
  CDC compatible;
  compatible.CreateCompatibleDC(&windowDc);
  if (client.Width() > 0 && client.Height() > 0)
    m_bitmap->CreateCompatibleBitmap(&windowDc, client.Width(), client.Height());
  compatible.DeleteDC();
  m_contentsChanged = TRUE;
}

BOOL CadvWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!CWnd::SubclassDlgItem(id, parent)) return FALSE;
  return CreateChildren() > 0 ? TRUE : FALSE;
}

void CadvWnd::RegisterClassA() {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
  windowClass.lpfnWndProc = &DummyWndProc;
  windowClass.hInstance = AfxGetInstanceHandle();
  windowClass.lpszClassName = "ADVANCED_WND";
  ::RegisterClassA(&windowClass);
}

LRESULT CALLBACK CadvWnd::DummyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void CadvWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (!m_flickerFree) {
    if (dc.m_ps.fErase) InternalRedrawBG(&dc, client);
    InternalRedrawFG(&dc, client);
    return;
  }
  if (!m_bitmap || !m_bitmap->GetSafeHandle()) return;  // an empty client area has nothing to copy
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* previous = memory.SelectObject(m_bitmap);
  if (m_contentsChanged) {
    memory.SelectStockObject(BLACK_PEN);
    InternalRedrawBG(&memory, client);
    InternalRedrawFG(&memory, client);
    m_contentsChanged = FALSE;
  }
  dc.BitBlt(client.left, client.top, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(previous);
}

void CadvWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_flickerFree) ReCreateBitmap();
}

void CadvWnd::OnWinIniChange(LPCSTR section) {
  CWnd::OnWinIniChange(section);
  if (!m_flickerFree) return;
  ReCreateBitmap();
  Invalidate(TRUE);
}

void CadvWnd::OnPaletteChanged(CWnd* focusWindow) {
  CWnd::OnPaletteChanged(focusWindow);
  if (m_flickerFree) ReCreateBitmap();
  Invalidate(TRUE);
}
