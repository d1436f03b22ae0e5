#include "platform/win32/controls.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/win32/combo_box.h"
#include "platform/win32/input.h"
#include "platform/win32/list_box.h"
#include "platform/win32/list_view.h"
#include "platform/win32/progress.h"
#include "platform/win32/tab_control.h"
#include "platform/win32/tooltip.h"
#include "platform/win32/trackbar.h"
#include "platform/win32/updown.h"
#include "platform/win32/window.h"
#include "platform/win32/window_tree.h"

namespace {

std::string g_clipboard;
std::vector<UINT> g_beeps;
std::vector<HWND> g_caretScrolls;

// Extra bytes: offset 0 the state word, offset 8 a second word.
LONG_PTR Word(HWND window, int offset) { return GetWindowLongPtrA(window, offset); }
void SetWord(HWND window, int offset, LONG_PTR value) { SetWindowLongPtrA(window, offset, value); }

void Notify(HWND window, UINT code) {
  if (HWND parent = GetParent(window))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetWindowLongPtrA(window, GWLP_ID), code),
                 reinterpret_cast<LPARAM>(window));
}

std::string Text(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
  return text;
}

bool Inside(HWND window, LPARAM lParam) {
  RECT client;
  GetClientRect(window, &client);
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

// Paints the window text over the client area.
void PaintText(HWND window, UINT format) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  const std::string text = Text(window);
  DrawTextA(dc, text.c_str(), -1, &client, format);
  EndPaint(window, &paint);
}

// --- Button: state word = check (bits 0-1) | pushed (4) | tracking (8) |
// released after a reported double click (16) ------------------------------

enum { kPushed = 4, kTracking = 8, kDoubled = 16 };

bool IsAutoRadio(HWND window) {
  return (static_cast<UINT>(GetWindowLongA(window, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// Clears the other automatic radio buttons of the button's group: the
// siblings from the nearest WS_GROUP window at or before it up to the next
// WS_GROUP window.
void ClearRadioGroup(HWND button) {
  HWND first = button;
  while (!(GetWindowLongA(first, GWL_STYLE) & WS_GROUP))
    if (HWND previous = GetWindow(first, GW_HWNDPREV))
      first = previous;
    else
      break;
  for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling != first && (GetWindowLongA(sibling, GWL_STYLE) & WS_GROUP)) break;
    if (sibling != button && IsAutoRadio(sibling) && (Word(sibling, 0) & 3) != BST_UNCHECKED)
      SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const UINT type = static_cast<UINT>(GetWindowLongA(window, GWL_STYLE)) & BS_TYPEMASK;
  LONG_PTR state = Word(window, 0);
  switch (message) {
    case BM_GETCHECK:
      return state & 3;
    case BM_SETCHECK: {
      const bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
      LONG_PTR check = static_cast<LONG_PTR>(wParam);
      if (check != BST_CHECKED && !(threeState && check == BST_INDETERMINATE)) check = BST_UNCHECKED;
      SetWord(window, 0, (state & ~3) | check);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case BM_GETSTATE:
      return (state & 3) | ((state & kPushed) ? BST_PUSHED : 0);
    case BM_SETSTATE:
      SetWord(window, 0, wParam ? (state | kPushed) : (state & ~kPushed));
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDBLCLK:
      // Owner-drawn and notifying buttons report the double click; its
      // release then sends nothing. Others take it as a second press.
      if (type == BS_OWNERDRAW || (GetWindowLongA(window, GWL_STYLE) & BS_NOTIFY)) {
        SetWord(window, 0, state | kPushed | kTracking | kDoubled);
        SetCapture(window);
        InvalidateRect(window, nullptr, TRUE);
        Notify(window, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      SetWord(window, 0, (state & ~kDoubled) | kPushed | kTracking);
      SetCapture(window);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP: {
      if (!(state & kTracking)) return 0;
      const bool doubled = (state & kDoubled) != 0;
      state &= ~(kPushed | kTracking | kDoubled);
      if (GetCapture() == window) ReleaseCapture();
      if (doubled) {
        SetWord(window, 0, state);
        return 0;
      }
      if (Inside(window, lParam)) {
        if (type == BS_AUTOCHECKBOX) state = (state & ~3) | ((state & 3) == BST_CHECKED ? 0 : BST_CHECKED);
        if (type == BS_AUTO3STATE) state = (state & ~3) | (((state & 3) + 1) % 3);
        if (type == BS_AUTORADIOBUTTON) state = (state & ~3) | BST_CHECKED;
        SetWord(window, 0, state);
        if (type == BS_AUTORADIOBUTTON) ClearRadioGroup(window);
        Notify(window, BN_CLICKED);  // the parent may destroy the button here
        return 0;
      }
      SetWord(window, 0, state);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      if (type == BS_OWNERDRAW) {
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(GetWindowLongPtrA(window, GWLP_ID));
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = ((state & kPushed) ? ODS_SELECTED : 0) |
                         (IsWindowEnabled(window) ? 0 : ODS_DISABLED) |
                         (GetFocus() == window ? ODS_FOCUS : 0);
        item.hwndItem = window;
        item.hDC = dc;
        item.rcItem = client;
        if (HWND parent = GetParent(window))
          SendMessageA(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
      } else {
        const bool check = type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON;
        // A push-like check box is drawn pressed while checked.
        const bool pushLike = check && (GetWindowLongA(window, GWL_STYLE) & BS_PUSHLIKE);
        const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        UINT frame = check && !pushLike ? (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) : DFCS_BUTTONPUSH;
        if ((state & kPushed) || (pushLike && (state & 3) == BST_CHECKED)) frame |= DFCS_PUSHED;
        if ((state & 3) == BST_CHECKED) frame |= DFCS_CHECKED;
        DrawFrameControl(dc, &client, DFC_BUTTON, frame);
        const std::string text = Text(window);
        DrawTextA(dc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// --- Edit: word 0 = limit (0: none), word 8 = selection start | end << 32 ---

void GetSel(HWND window, size_t length, size_t* start, size_t* end) {
  const LONG_PTR sel = Word(window, 8);
  size_t a = static_cast<size_t>(sel & 0xFFFFFFFF), b = static_cast<size_t>((sel >> 32) & 0xFFFFFFFF);
  a = std::min(a, length);
  b = std::min(b, length);
  if (a > b) std::swap(a, b);
  *start = a;
  *end = b;
}

void SetSel(HWND window, size_t start, size_t end) {
  SetWord(window, 8, static_cast<LONG_PTR>(start) | (static_cast<LONG_PTR>(end) << 32));
}

// Replaces the selection with `insert`; false (with a beep) when the limit or
// the style refuses it.
bool ReplaceSelection(HWND window, const std::string& insert, bool notify) {
  std::string text = Text(window);
  size_t start, end;
  GetSel(window, text.size(), &start, &end);
  const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  if (style & ES_NUMBER)
    for (char c : insert)
      if (c < '0' || c > '9') {
        MessageBeep(0xFFFFFFFF);
        return false;
      }
  const LONG_PTR limit = Word(window, 0);
  if (limit > 0 && text.size() - (end - start) + insert.size() > static_cast<size_t>(limit)) {
    MessageBeep(0xFFFFFFFF);
    if (notify) Notify(window, EN_MAXTEXT);
    return false;
  }
  text.replace(start, end - start, insert);
  SetWindowTextA(window, text.c_str());
  SetSel(window, start + insert.size(), start + insert.size());
  if (notify) Notify(window, EN_CHANGE);
  return true;
}

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  switch (message) {
    case EM_LIMITTEXT:
      SetWord(window, 0, static_cast<LONG_PTR>(wParam));
      return 0;
    case EM_GETLIMITTEXT:
      return Word(window, 0) > 0 ? Word(window, 0) : 0x7FFFFFFE;
    case EM_SETSEL: {
      const size_t length = static_cast<size_t>(GetWindowTextLengthA(window));
      const intptr_t a = static_cast<intptr_t>(wParam), b = static_cast<intptr_t>(lParam);
      if (a == -1) {
        size_t start, end;
        GetSel(window, length, &start, &end);
        SetSel(window, start, start);  // -1 removes the selection
      } else {
        const size_t start = static_cast<size_t>(std::max<intptr_t>(0, a));
        const size_t end = b < 0 ? length : static_cast<size_t>(b);
        SetSel(window, std::min(start, length), std::min(end, length));
      }
      return 0;
    }
    case EM_GETSEL: {
      size_t start, end;
      GetSel(window, static_cast<size_t>(GetWindowTextLengthA(window)), &start, &end);
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
      return MAKELONG(start, end);
    }
    case EM_SCROLLCARET:
      g_caretScrolls.push_back(window);
      return TRUE;
    case EM_REPLACESEL:
      ReplaceSelection(window, lParam ? reinterpret_cast<const char*>(lParam) : "", false);
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      SetSel(window, 0, 0);
      return result;
    }
    case WM_CHAR: {
      if (style & ES_READONLY) return 0;
      const char c = static_cast<char>(wParam);
      if (c == '\b') {
        const std::string text = Text(window);
        size_t start, end;
        GetSel(window, text.size(), &start, &end);
        if (start == end && start > 0) SetSel(window, start - 1, end);
        if (start != end || start > 0) ReplaceSelection(window, "", true);
        return 0;
      }
      if (static_cast<unsigned char>(c) < 32) return 0;
      ReplaceSelection(window, std::string(1, c), true);
      return 0;
    }
    case WM_PASTE:
      if (!(style & ES_READONLY)) ReplaceSelection(window, g_clipboard, true);
      return 0;
    case WM_SETFOCUS:
      Notify(window, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Notify(window, EN_KILLFOCUS);
      return 0;
    case WM_PAINT:
      PaintText(window, DT_LEFT | DT_SINGLELINE);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PaintText(window, DT_LEFT);
  return 0;
}

void Register(const char* name, WNDPROC procedure, int extra) {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, name, &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure;
  windowClass.cbWndExtra = extra;
  windowClass.lpszClassName = name;
  RegisterClassA(&windowClass);
}

}  // namespace

BOOL MessageBeep(UINT type) {
  g_beeps.push_back(type);
  return TRUE;
}

namespace headless {

void RegisterControlClasses() {
  Register("Button", &ButtonProc, 16);
  Register("Edit", &EditProc, 16);
  Register("Static", &StaticProc, 0);
  RegisterListViewClass();
  RegisterComboBoxClass();
  RegisterListBoxClass();
  RegisterProgressClass();
  RegisterTabControlClass();
  RegisterToolTipClass();
  RegisterTrackBarClass();
  RegisterUpDownClass();
}

void SetClipboardText(const std::string& text) { g_clipboard = text; }
std::string ClipboardText() { return g_clipboard; }
const std::vector<UINT>& Beeps() { return g_beeps; }
void ClearBeeps() { g_beeps.clear(); }
const std::vector<HWND>& CaretScrolls() { return g_caretScrolls; }
void ClearCaretScrolls() { g_caretScrolls.clear(); }

}  // namespace headless
