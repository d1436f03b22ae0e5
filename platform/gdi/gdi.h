// GDI, headless: device contexts record every call made on them (with the
// arguments as text) and keep the state a real context keeps (selected
// objects, colours, position); GDI objects are entries of a table with
// their attributes, so that tests can see what was drawn with what and
// find objects that were never deleted. Nothing is rasterised.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

#define RGB(r, g, b)                                                                              \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))

// GetDeviceCaps.
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define ANSI_VAR_FONT 12
#define DEFAULT_GUI_FONT 17

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// GetClipBox results.
#define NULLREGION 1
#define SIMPLEREGION 2

// Raster operations.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define PATCOPY 0x00F00021

// DrawText formats.
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_CALCRECT 0x0400
#define DT_PATH_ELLIPSIS 0x4000

// DrawFrameControl.
#define DFC_BUTTON 4
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400

#define LF_FACESIZE 32
#define FW_NORMAL 400
#define FW_BOLD 700

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

// Objects. Each created object lives until DeleteObject; stock objects are
// never deleted. DeleteObject of an object selected into a context fails.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontIndirectA(const LOGFONTA* font);
// `bits` (or null) is copied: width x height pixels of `bitsPerPixel`, rows
// padded to 16 bits as the call expects.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);

// Contexts of windows and memory contexts.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// Validates the window's client area. When an erase is pending, sends
// WM_ERASEBKGND with the new context; fErase is TRUE when that answered 0
// (the background still needs erasing).
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// Drawing and state. Each call is recorded on the context.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);   // the previous object of that kind
COLORREF SetTextColor(HDC dc, COLORREF color);  // the previous colour
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// Outlined with the pen, filled with the brush; recorded as "Polygon(x,y,...)".
BOOL Polygon(HDC dc, const POINT* points, int count);
// Filled with `brush` (the selected brush stays); recorded with the brush.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// The drawable area: a window context's client rectangle (the screen's for
// the desktop), a memory context's bitmap. SIMPLEREGION, NULLREGION when
// empty, 0 for an unknown context.
int GetClipBox(HDC dc, LPRECT rect);
// The headless font's fixed metric: 8 pixels a character, 16 high.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
// Height of the text (16 per line of the headless font; 8 pixels per
// character for DT_CALCRECT). DT_WORDBREAK breaks lines at line feeds and
// between words that would pass the rectangle's right edge (a longer word
// stands alone); DT_CALCRECT then gives the widest line. DT_PATH_ELLIPSIS
// with DT_SINGLELINE puts "..." in the middle of a text wider than the
// rectangle, keeping as many characters either side as fit (one more in
// front on odd counts); the shortened text is recorded.
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
int GetDeviceCaps(HDC dc, int index);

namespace headless {

// One recorded call: its name and its arguments as text.
struct DcCall {
  std::string op;
  std::string args;
};

// Records an operation that has no single GDI call (such as MFC's
// FillSolidRect) on the context.
void RecordDcCall(HDC dc, const std::string& op, const std::string& args);
// The calls made on a context so far, as "op(args)" lines.
std::vector<std::string> DcLines(HDC dc);
// While a capture is open every call on every context is also appended to it.
void BeginDcCapture();
std::vector<std::string> EndDcCapture();

// Off: drawing calls are neither kept per context nor captured (for
// benchmarks); on by default and after ResetGdi.
void SetDcJournal(bool on);

// Bits per pixel every context reports (default 32).
void SetScreenDepth(int bitsPerPixel);
int ScreenDepth();

// Created objects not yet deleted, and contexts not yet released or deleted.
int GdiObjectCount();
int DcCount();
// Width, height and bits per pixel of a bitmap; false for another handle.
bool BitmapInfo(HBITMAP bitmap, int* width, int* height, int* bitsPerPixel);
// Called with each context that is released or deleted (one hook).
typedef void (*DcReleaseHook)(HDC dc);
void SetDcReleaseHook(DcReleaseHook hook);
// Forgets every object and context.
void ResetGdi();

}  // namespace headless
