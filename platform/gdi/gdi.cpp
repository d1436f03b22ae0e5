#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "platform/win32/core_internal.h"
#include "platform/win32/ui_thread.h"
#include "platform/win32/window.h"

namespace {

enum class Kind { Pen, Brush, Font, Bitmap };

struct Object {
  Object(Kind kind_, bool stock_, std::string text_) : kind(kind_), stock(stock_), text(std::move(text_)) {}
  Kind kind;
  bool stock = false;
  std::string text;  // the attributes, as recorded
  int width = 0, height = 0, bitsPerPixel = 0;
  std::vector<uint8_t> bits;
};

struct Context {
  HWND window = nullptr;
  bool memory = false;
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
  COLORREF text = 0;
  COLORREF background = 0x00FFFFFF;
  int bkMode = OPAQUE;
  POINT position = {0, 0};
  std::vector<headless::DcCall> calls;
};

struct Gdi {
  std::map<uintptr_t, Object> objects;
  std::map<uintptr_t, Context> contexts;
  uintptr_t next = 0x10000;
  std::map<int, uintptr_t> stock;
  uintptr_t defaultBitmap = 0;
  std::vector<std::string>* capture = nullptr;
  bool journal = true;
  int depth = 32;
  headless::DcReleaseHook releaseHook = nullptr;
};

Gdi& G() {
  static Gdi gdi;
  return gdi;
}

uintptr_t Key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

std::string Ints(std::initializer_list<long> values) {
  std::string out;
  for (long value : values) {
    if (!out.empty()) out += ',';
    out += std::to_string(value);
  }
  return out;
}

std::string Color(COLORREF color) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color & 0xFFFFFF));
  return text;
}

HGDIOBJ AddObject(Object object) {
  const uintptr_t handle = G().next++;
  G().objects.emplace(handle, std::move(object));
  return reinterpret_cast<HGDIOBJ>(handle);
}

Object* FindObject(HGDIOBJ handle) {
  auto found = G().objects.find(Key(handle));
  return found == G().objects.end() ? nullptr : &found->second;
}

Context* FindContext(HDC dc) {
  auto found = G().contexts.find(Key(dc));
  return found == G().contexts.end() ? nullptr : &found->second;
}

void Record(HDC dc, Context* context, const std::string& op, const std::string& args) {
  if (!context || !G().journal) return;
  context->calls.push_back({op, args});
  if (G().capture) G().capture->push_back(op + "(" + args + ")");
  (void)dc;
}

// Stock objects are made on first use and never counted as leaks.
HGDIOBJ Stock(int index) {
  Gdi& g = G();
  auto found = g.stock.find(index);
  if (found != g.stock.end()) return reinterpret_cast<HGDIOBJ>(found->second);
  Object object{Kind::Brush, true, ""};
  switch (index) {
    case WHITE_BRUSH:
      object = {Kind::Brush, true, "stock white brush"};
      break;
    case LTGRAY_BRUSH:
      object = {Kind::Brush, true, "stock light grey brush"};
      break;
    case GRAY_BRUSH:
      object = {Kind::Brush, true, "stock grey brush"};
      break;
    case DKGRAY_BRUSH:
      object = {Kind::Brush, true, "stock dark grey brush"};
      break;
    case BLACK_BRUSH:
      object = {Kind::Brush, true, "stock black brush"};
      break;
    case NULL_BRUSH:
      object = {Kind::Brush, true, "stock null brush"};
      break;
    case WHITE_PEN:
      object = {Kind::Pen, true, "stock white pen"};
      break;
    case BLACK_PEN:
      object = {Kind::Pen, true, "stock black pen"};
      break;
    case NULL_PEN:
      object = {Kind::Pen, true, "stock null pen"};
      break;
    case ANSI_VAR_FONT:
      object = {Kind::Font, true, "stock ansi font"};
      break;
    case DEFAULT_GUI_FONT:
      object = {Kind::Font, true, "stock gui font"};
      break;
    default:
      return nullptr;
  }
  HGDIOBJ handle = AddObject(std::move(object));
  g.stock[index] = Key(handle);
  return handle;
}

HGDIOBJ DefaultBitmap() {
  Gdi& g = G();
  if (!g.defaultBitmap) {
    Object bitmap{Kind::Bitmap, true, "1x1x1"};
    bitmap.width = bitmap.height = bitmap.bitsPerPixel = 1;
    g.defaultBitmap = Key(AddObject(std::move(bitmap)));
  }
  return reinterpret_cast<HGDIOBJ>(g.defaultBitmap);
}

HDC NewContext(HWND window, bool memory) {
  Context context;
  context.window = window;
  context.memory = memory;
  context.pen = Stock(BLACK_PEN);
  context.brush = Stock(WHITE_BRUSH);
  context.font = Stock(ANSI_VAR_FONT);
  context.bitmap = memory ? DefaultBitmap() : nullptr;
  const uintptr_t handle = G().next++;
  G().contexts.emplace(handle, std::move(context));
  return reinterpret_cast<HDC>(handle);
}

bool IsSelected(HGDIOBJ object) {
  for (const auto& entry : G().contexts) {
    const Context& c = entry.second;
    if (c.pen == object || c.brush == object || c.font == object || c.bitmap == object) return true;
  }
  return false;
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
  headless::CheckUiThread("CreatePen");
  return static_cast<HPEN>(AddObject({Kind::Pen, false, "pen " + Ints({style, width}) + "," + Color(color)}));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  headless::CheckUiThread("CreateSolidBrush");
  return static_cast<HBRUSH>(AddObject({Kind::Brush, false, "brush " + Color(color)}));
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  headless::CheckUiThread("CreateFontIndirectA");
  if (!font) return nullptr;
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, font->lfFaceName, LF_FACESIZE);
  return static_cast<HFONT>(AddObject(
      {Kind::Font, false, std::string("font ") + face + "," + Ints({font->lfHeight, font->lfWeight})}));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  headless::CheckUiThread("CreateBitmap");
  if (width <= 0 || height <= 0 || planes != 1 || bitsPerPixel == 0 || bitsPerPixel > 32) return nullptr;
  Object bitmap{Kind::Bitmap, false, "bitmap " + Ints({width, height, static_cast<long>(bitsPerPixel)})};
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bitsPerPixel = static_cast<int>(bitsPerPixel);
  const size_t stride = ((static_cast<size_t>(width) * bitsPerPixel + 15) / 16) * 2;
  bitmap.bits.assign(stride * static_cast<size_t>(height), 0);
  if (bits) std::memcpy(bitmap.bits.data(), bits, bitmap.bits.size());
  return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  headless::CheckUiThread("CreateCompatibleBitmap");
  Context* context = FindContext(dc);
  if (!context) return nullptr;
  Record(dc, context, "CreateCompatibleBitmap", Ints({width, height}));
  return CreateBitmap(width, height, 1, static_cast<UINT>(GetDeviceCaps(dc, BITSPIXEL)), nullptr);
}

HGDIOBJ GetStockObject(int index) { return Stock(index); }

BOOL DeleteObject(HGDIOBJ handle) {
  Object* object = FindObject(handle);
  if (!object) return FALSE;
  if (object->stock) return TRUE;
  if (IsSelected(handle)) {
    std::fprintf(stderr, "DeleteObject: %s is still selected into a context\n", object->text.c_str());
    return FALSE;
  }
  G().objects.erase(Key(handle));
  return TRUE;
}

HDC GetDC(HWND window) {
  headless::CheckUiThread("GetDC");
  return NewContext(window, false);
}

static bool DropContext(HDC dc) {
  if (!G().contexts.erase(Key(dc))) return false;
  if (G().releaseHook) G().releaseHook(dc);
  return true;
}

int ReleaseDC(HWND, HDC dc) { return DropContext(dc) ? 1 : 0; }

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  headless::CheckUiThread("BeginPaint");
  HDC dc = NewContext(window, false);
  const bool erase = win32_core::TakeErasePending(window);
  const bool erased = erase && SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
  if (paint) {
    paint->hdc = dc;
    paint->fErase = erase && !erased ? TRUE : FALSE;
    GetClientRect(window, &paint->rcPaint);
  }
  ValidateRect(window, nullptr);
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  return paint && ReleaseDC(window, paint->hdc) ? TRUE : FALSE;
}

HDC CreateCompatibleDC(HDC) {
  headless::CheckUiThread("CreateCompatibleDC");
  return NewContext(nullptr, true);
}

BOOL DeleteDC(HDC dc) { return DropContext(dc) ? TRUE : FALSE; }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
  Context* context = FindContext(dc);
  Object* object = FindObject(handle);
  if (!context || !object) return nullptr;
  Record(dc, context, "SelectObject", object->text);
  HGDIOBJ* slot = nullptr;
  switch (object->kind) {
    case Kind::Pen:
      slot = &context->pen;
      break;
    case Kind::Brush:
      slot = &context->brush;
      break;
    case Kind::Font:
      slot = &context->font;
      break;
    case Kind::Bitmap:
      if (!context->memory) return nullptr;  // bitmaps go into memory contexts only
      slot = &context->bitmap;
      break;
  }
  HGDIOBJ previous = *slot;
  *slot = handle;
  return previous;
}

// Sets one colour of the context and returns the previous one.
static COLORREF SetColour(HDC dc, COLORREF Context::*field, const char* op, COLORREF color) {
  Context* context = FindContext(dc);
  if (!context) return 0xFFFFFFFF;
  Record(dc, context, op, Color(color));
  const COLORREF previous = context->*field;
  context->*field = color;
  return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color) { return SetColour(dc, &Context::text, "SetTextColor", color); }

COLORREF SetBkColor(HDC dc, COLORREF color) {
  return SetColour(dc, &Context::background, "SetBkColor", color);
}

COLORREF GetTextColor(HDC dc) {
  Context* context = FindContext(dc);
  return context ? context->text : 0xFFFFFFFF;
}

COLORREF GetBkColor(HDC dc) {
  Context* context = FindContext(dc);
  return context ? context->background : 0xFFFFFFFF;
}

int SetBkMode(HDC dc, int mode) {
  Context* context = FindContext(dc);
  if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  Record(dc, context, "SetBkMode", mode == TRANSPARENT ? "TRANSPARENT" : "OPAQUE");
  const int previous = context->bkMode;
  context->bkMode = mode;
  return previous;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  Context* context = FindContext(dc);
  if (!context) return FALSE;
  Record(dc, context, "Rectangle", Ints({left, top, right, bottom}));
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  Context* context = FindContext(dc);
  if (!context || !points || count < 2) return FALSE;
  std::string args;
  for (int i = 0; i < count; ++i) args += (i ? "," : "") + Ints({points[i].x, points[i].y});
  Record(dc, context, "Polygon", args);
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  Context* context = FindContext(dc);
  Object* object = FindObject(brush);
  if (!context || !rect || !object || object->kind != Kind::Brush) return 0;
  Record(dc, context, "FillRect", Ints({rect->left, rect->top, rect->right, rect->bottom}) + "," + object->text);
  return 1;
}

int GetClipBox(HDC dc, LPRECT rect) {
  Context* context = FindContext(dc);
  if (!context || !rect) return 0;
  RECT box = {0, 0, 0, 0};
  if (context->memory) {
    if (Object* bitmap = FindObject(context->bitmap)) box = RECT{0, 0, bitmap->width, bitmap->height};
  } else if (context->window) {
    GetClientRect(context->window, &box);
  } else {
    box = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  *rect = box;
  Record(dc, context, "GetClipBox", Ints({box.left, box.top, box.right, box.bottom}));
  return box.right > box.left && box.bottom > box.top ? SIMPLEREGION : NULLREGION;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  Context* context = FindContext(dc);
  if (!context || !text || count < 0 || !size) return FALSE;
  Record(dc, context, "GetTextExtentPoint32", "\"" + std::string(text, static_cast<size_t>(count)) + "\"");
  size->cx = 8 * count;
  size->cy = 16;
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  Context* context = FindContext(dc);
  if (!context) return FALSE;
  Record(dc, context, "MoveTo", Ints({x, y}));
  if (previous) *previous = context->position;
  context->position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  Context* context = FindContext(dc);
  if (!context) return FALSE;
  Record(dc, context, "LineTo", Ints({x, y}));
  context->position = POINT{x, y};
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  Context* context = FindContext(dc);
  if (!context) return 0xFFFFFFFF;
  Record(dc, context, "SetPixel", Ints({x, y}) + "," + Color(color));
  return color;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  Context* context = FindContext(dc);
  if (!context || !text || count < 0) return FALSE;
  Record(dc, context, "TextOut", Ints({x, y}) + ",\"" + std::string(text, static_cast<size_t>(count)) + "\"");
  return TRUE;
}

// The lines DT_WORDBREAK makes of `text` in `width` pixels of the headless font.
static std::vector<std::string> BreakLines(const std::string& text, long width) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t feed = text.find('\n', start);
    std::string paragraph = text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    std::string line;
    size_t at = 0;
    for (bool first = true;; first = false) {
      const size_t blank = paragraph.find(' ', at);
      const std::string word = paragraph.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
      if (first) {
        line = word;
      } else if (8 * static_cast<long>(line.size() + 1 + word.size()) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line += " " + word;
      }
      if (blank == std::string::npos) break;
      at = blank + 1;
    }
    lines.push_back(line);
    if (feed == std::string::npos) return lines;
    start = feed + 1;
  }
}

int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  Context* context = FindContext(dc);
  if (!context || !text || !rect) return 0;
  std::string shown = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
  const long fits = std::max(0L, static_cast<long>(rect->right - rect->left) / 8);
  if ((format & DT_PATH_ELLIPSIS) && (format & DT_SINGLELINE) && static_cast<long>(shown.size()) > fits) {
    const size_t keep = static_cast<size_t>(std::max(0L, fits - 3));
    const size_t front = (keep + 1) / 2, back = keep / 2;
    shown = shown.substr(0, front) + "..." + shown.substr(shown.size() - back);
  }
  std::vector<std::string> lines{shown};
  if (format & DT_WORDBREAK) lines = BreakLines(shown, rect->right - rect->left);
  size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int height = 16 * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + 8 * static_cast<LONG>(widest);
    rect->bottom = rect->top + height;
    return height;
  }
  Record(dc, context, "DrawText",
         "\"" + shown + "\"," +
             Ints({rect->left, rect->top, rect->right, rect->bottom, static_cast<long>(format)}));
  return height;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state) {
  Context* context = FindContext(dc);
  if (!context || !rect) return FALSE;
  Record(dc, context, "DrawFrameControl",
         Ints({rect->left, rect->top, rect->right, rect->bottom, static_cast<long>(type),
               static_cast<long>(state)}));
  return TRUE;
}

// The bitmap selected into a blit's source context, as recorded.
static std::string SourceName(HDC source) {
  if (!source) return "null";
  Object* bitmap = FindObject(FindContext(source)->bitmap);
  return bitmap ? bitmap->text : "none";
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  Context* context = FindContext(dc);
  if (!context || (source && !FindContext(source))) return FALSE;
  const std::string from = SourceName(source);
  Record(dc, context, "BitBlt",
         Ints({x, y, width, height}) + "," + from + "," + Ints({sourceX, sourceY, static_cast<long>(rop)}));
  return TRUE;
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
  Context* context = FindContext(dc);
  if (!context || (source && !FindContext(source))) return FALSE;
  const std::string from = SourceName(source);
  Record(dc, context, "StretchBlt",
         Ints({x, y, width, height}) + "," + from + "," +
             Ints({sourceX, sourceY, sourceWidth, sourceHeight, static_cast<long>(rop)}));
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  Context* context = FindContext(dc);
  if (!context) return 0;
  switch (index) {
    case BITSPIXEL:
      if (context->memory)
        if (Object* bitmap = FindObject(context->bitmap))
          if (!bitmap->stock) return bitmap->bitsPerPixel;
      return G().depth;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    default:
      return 0;
  }
}

namespace headless {

void RecordDcCall(HDC dc, const std::string& op, const std::string& args) {
  Record(dc, FindContext(dc), op, args);
}

std::vector<std::string> DcLines(HDC dc) {
  std::vector<std::string> lines;
  if (Context* context = FindContext(dc))
    for (const DcCall& call : context->calls) lines.push_back(call.op + "(" + call.args + ")");
  return lines;
}

void BeginDcCapture() {
  delete G().capture;
  G().capture = new std::vector<std::string>();
}

std::vector<std::string> EndDcCapture() {
  std::vector<std::string> lines;
  if (G().capture) lines.swap(*G().capture);
  delete G().capture;
  G().capture = nullptr;
  return lines;
}

void SetScreenDepth(int bitsPerPixel) { G().depth = bitsPerPixel; }
int ScreenDepth() { return G().depth; }

int GdiObjectCount() {
  int count = 0;
  for (const auto& entry : G().objects)
    if (!entry.second.stock) ++count;
  return count;
}

int DcCount() { return static_cast<int>(G().contexts.size()); }

bool BitmapInfo(HBITMAP bitmap, int* width, int* height, int* bitsPerPixel) {
  Object* object = FindObject(bitmap);
  if (!object || object->kind != Kind::Bitmap) return false;
  if (width) *width = object->width;
  if (height) *height = object->height;
  if (bitsPerPixel) *bitsPerPixel = object->bitsPerPixel;
  return true;
}

void SetDcReleaseHook(DcReleaseHook hook) { G().releaseHook = hook; }

void SetDcJournal(bool on) { G().journal = on; }

void ResetGdi() {
  delete G().capture;
  const DcReleaseHook hook = G().releaseHook;
  G() = Gdi();
  G().releaseHook = hook;
}

}  // namespace headless
