// MFC's device contexts and GDI objects over the headless GDI: every call
// lands in the context's record (see platform/gdi/gdi.h).
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/geometry.h"
#include "platform/mfc/object.h"

class CWnd;

class CGdiObject : public CObject {
 public:
  ~CGdiObject() override { DeleteObject(); }
  BOOL DeleteObject();
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL CreateStockObject(int index);

  // The object wrapping a handle created through this layer, or null.
  static CGdiObject* FromHandlePermanent(HGDIOBJ object);

  HGDIOBJ m_hObject = nullptr;
  bool m_owned = false;  // the handle was created by (and dies with) this object

 protected:
  BOOL Attach(HGDIOBJ object);  // takes ownership of a new handle
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color);
};

class CFont : public CGdiObject {
 public:
  // Height in tenths of a point.
  BOOL CreatePointFont(int pointSize, LPCSTR faceName, class CDC* dc = nullptr);
  BOOL CreateFontIndirect(const LOGFONTA* font);
};

class CBitmap : public CGdiObject {
 public:
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  // The bitmap resource `id` (module look-up order); FALSE when no module has it.
  BOOL LoadBitmap(UINT id);
};

class CDC : public CObject {
 public:
  CDC() = default;
  ~CDC() override;  // deletes a context it created
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // The CDC of a handle this layer handed out (DRAWITEMSTRUCT::hDC): one
  // temporary object per handle, alive while the handle is.
  static CDC* FromHandle(HDC dc);
  HDC GetSafeHdc() const { return m_hDC; }
  // A memory context compatible with `dc` (or the screen for null).
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  CPen* SelectObject(CPen* pen);  // the previously selected object (a temporary for stock or foreign ones)
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  CGdiObject* SelectStockObject(int index);
  COLORREF SetTextColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  BOOL Rectangle(int left, int top, int right, int bottom) {
    return ::Rectangle(m_hDC, left, top, right, bottom);
  }
  BOOL Rectangle(LPCRECT rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  void FillRect(LPCRECT rect, CBrush* brush);
  int GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
  CSize GetTextExtent(const std::string& text) const;
  CPoint MoveTo(int x, int y);
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  COLORREF SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
  BOOL TextOut(int x, int y, const std::string& text);
  void FillSolidRect(LPCRECT rect, COLORREF color);
  void FillSolidRect(int x, int y, int width, int height, COLORREF color);
  int DrawText(const std::string& text, LPRECT rect, UINT format);
  BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state) {
    return ::DrawFrameControl(m_hDC, rect, type, state);
  }
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, DWORD rop);
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  HDC m_hDC = nullptr;

 protected:
  bool m_owned = false;  // a memory context of this object

 private:
  HGDIOBJ Select(HGDIOBJ object);
  std::vector<CGdiObject*> m_temporaries;  // wrappers for previous objects this object did not know
};

// The context of a window's WM_PAINT handler (BeginPaint / EndPaint).
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 private:
  HWND m_hWnd;
};

// The client-area context of a window (GetDC / ReleaseDC).
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 private:
  HWND m_hWnd;
};
