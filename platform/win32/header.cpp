#include "platform/win32/header.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/window.h"

namespace {

struct HeaderItem {
  std::string text;
  int width = 0;
  int format = HDF_LEFT;
  HBITMAP bitmap = nullptr;
  LPARAM param = 0;
};

struct HeaderState {
  std::vector<HeaderItem> items;
  int bitmapMargin = 6;  // three edges
};

std::unordered_map<HWND, HeaderState>& Headers() {
  static std::unordered_map<HWND, HeaderState> headers;
  return headers;
}

bool Valid(const HeaderState& header, WPARAM index) { return index < header.items.size(); }

void Apply(HeaderItem& item, const HDITEMA& from) {
  if (from.mask & HDI_WIDTH) item.width = std::max(0, from.cxy);
  if (from.mask & HDI_TEXT) item.text = from.pszText ? from.pszText : "";
  if (from.mask & HDI_FORMAT) item.format = from.fmt;
  if (from.mask & HDI_BITMAP) item.bitmap = from.hbm;
  if (from.mask & HDI_LPARAM) item.param = from.lParam;
}

void Fill(const HeaderItem& item, HDITEMA* to) {
  if (to->mask & HDI_WIDTH) to->cxy = item.width;
  if ((to->mask & HDI_TEXT) && to->pszText && to->cchTextMax > 0) {
    const size_t count = std::min(item.text.size(), static_cast<size_t>(to->cchTextMax - 1));
    std::copy(item.text.begin(), item.text.begin() + static_cast<std::ptrdiff_t>(count), to->pszText);
    to->pszText[count] = '\0';
  }
  if (to->mask & HDI_FORMAT) to->fmt = item.format;
  if (to->mask & HDI_BITMAP) to->hbm = item.bitmap;
  if (to->mask & HDI_LPARAM) to->lParam = item.param;
}

RECT ItemRect(HWND window, const HeaderState& header, size_t index) {
  RECT client;
  GetClientRect(window, &client);
  RECT rect{0, 0, 0, client.bottom};
  for (size_t i = 0; i < index; ++i) rect.left += header.items[i].width;
  rect.right = rect.left + header.items[index].width;
  return rect;
}

// Text items draw their text; bitmap items their bitmap after the margin.
void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  const HeaderState header = Headers()[window];
  for (size_t i = 0; i < header.items.size(); ++i) {
    const HeaderItem& item = header.items[i];
    RECT rect = ItemRect(window, header, i);
    rect.left += header.bitmapMargin;
    int width = 0, height = 0, bits = 0;
    if ((item.format & HDF_BITMAP) && item.bitmap && headless::BitmapInfo(item.bitmap, &width, &height, &bits)) {
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(memory, item.bitmap);
      BitBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteDC(memory);
      rect.left += width + header.bitmapMargin;
    }
    if (!(item.format & HDF_BITMAP) || (item.format & HDF_STRING))
      DrawTextA(dc, item.text.c_str(), -1, &rect, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK HeaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HeaderState& header = Headers()[window];
  switch (message) {
    case WM_NCDESTROY:
      Headers().erase(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT:
      Paint(window);
      return 0;
    case HDM_GETITEMCOUNT:
      return static_cast<LRESULT>(header.items.size());
    case HDM_INSERTITEMA: {
      const auto* from = reinterpret_cast<const HDITEMA*>(lParam);
      if (!from) return -1;
      HeaderItem item;
      Apply(item, *from);
      const size_t at = std::min(static_cast<size_t>(wParam), header.items.size());
      header.items.insert(header.items.begin() + static_cast<std::ptrdiff_t>(at), item);
      InvalidateRect(window, nullptr, TRUE);
      return static_cast<LRESULT>(at);
    }
    case HDM_DELETEITEM:
      if (!Valid(header, wParam)) return FALSE;
      header.items.erase(header.items.begin() + static_cast<std::ptrdiff_t>(wParam));
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case HDM_GETITEMA:
      if (!Valid(header, wParam) || !lParam) return FALSE;
      Fill(header.items[wParam], reinterpret_cast<HDITEMA*>(lParam));
      return TRUE;
    case HDM_SETITEMA:
      if (!Valid(header, wParam) || !lParam) return FALSE;
      Apply(header.items[wParam], *reinterpret_cast<const HDITEMA*>(lParam));
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case HDM_GETITEMRECT:
      if (!Valid(header, wParam) || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(window, header, wParam);
      return TRUE;
    case HDM_SETBITMAPMARGIN: {
      const int old = header.bitmapMargin;
      header.bitmapMargin = std::max(0, static_cast<int>(wParam));
      InvalidateRect(window, nullptr, TRUE);
      return old;
    }
    case HDM_GETBITMAPMARGIN:
      return header.bitmapMargin;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

template <class Item, class Notice>
void Tell(HWND header, int index, int width, UINT code) {
  Item item = {};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  Notice notice = {};
  notice.hdr.hwndFrom = header;
  notice.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrA(header, GWLP_ID));
  notice.hdr.code = code;
  notice.iItem = index;
  notice.pitem = &item;
  if (HWND parent = GetParent(header))
    SendMessageA(parent, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

}  // namespace

namespace headless {

void RegisterHeaderClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, WC_HEADERA, &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &HeaderProc;
  windowClass.lpszClassName = WC_HEADERA;
  RegisterClassA(&windowClass);
}

bool DragHeaderDivider(HWND header, int item, int width, bool wide) {
  auto found = Headers().find(header);
  if (!IsWindow(header) || found == Headers().end() || item < 0 || !Valid(found->second, static_cast<WPARAM>(item)))
    return false;
  width = std::max(0, width);
  found->second.items[static_cast<size_t>(item)].width = width;
  InvalidateRect(header, nullptr, TRUE);
  if (wide) {
    Tell<HDITEMW, NMHEADERW>(header, item, width, HDN_ITEMCHANGEDW);
    if (IsWindow(header)) Tell<HDITEMW, NMHEADERW>(header, item, width, HDN_ENDTRACKW);
  } else {
    Tell<HDITEMA, NMHEADERA>(header, item, width, HDN_ITEMCHANGEDA);
    if (IsWindow(header)) Tell<HDITEMA, NMHEADERA>(header, item, width, HDN_ENDTRACKA);
  }
  return true;
}

}  // namespace headless
