// CadvWnd: the window base of the timeline's custom-drawn controls. Painting
// is split into a background and a foreground pass; flicker-free windows
// draw them into an off-screen bitmap only when the contents changed and
// copy it to the screen in one block. Exported from Zozur.so as a whole.
#pragma once

#include "platform/mfc/dc.h"
#include "platform/mfc/wnd.h"

class __attribute__((visibility("default"))) CadvWnd : public CWnd {
  DECLARE_DYNCREATE(CadvWnd)

 public:
  CadvWnd();
  ~CadvWnd() override;

  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
              UINT id) override;
  // Derived controls make their child windows here.
  virtual BOOL CreateChildren();
  virtual void InternalRedrawFG(CDC* dc, CRect rect);
  // Fills the context's clip box with the background colour.
  virtual void InternalRedrawBG(CDC* dc, CRect rect);

  void SetFlickerFree(BOOL on);
  BOOL IsFlickerFree() const;
  void SetContentsChanged(BOOL changed);
  BOOL IsContentsChanged() const;
  // Mode bit 0: the system window colour; bit 1 (wins): `colour`; neither: black.
  void SetBackgroundMode(COLORREF colour, int mode);
  int GetBackgroundMode() const;
  COLORREF GetBackgroundColor() const;
  // A bitmap of the client size (none for an empty client area); the
  // contents must be drawn again.
  void ReCreateBitmap();
  // TRUE only when subclassing worked and CreateChildren answered > 0.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  // The window class "ADVANCED_WND" for dialog templates of other modules.
  static void RegisterClassA();
  static LRESULT CALLBACK DummyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnWinIniChange(LPCSTR section);
  void OnPaletteChanged(CWnd* focusWindow);

 protected:
  BOOL m_flickerFree;
  BOOL m_contentsChanged;
  CBitmap* m_bitmap;  // owned; only while flicker-free
  int m_backgroundMode;
  COLORREF m_backgroundColor;

  DECLARE_MESSAGE_MAP()
};
