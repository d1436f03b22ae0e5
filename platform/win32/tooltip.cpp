#include "platform/win32/tooltip.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/core_internal.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

struct Tool {
  TOOLINFOA info;  // lpszText is null or LPSTR_TEXTCALLBACKA; `text` holds a copy
  std::string text;
};

struct ToolTipState {
  // Automatic, reshow, autopop and initial, in milliseconds.
  int delays[4] = {500, 100, 5000, 500};
  int delaySets = 0;
  bool unicode = false;
  std::vector<Tool> tools;
};

std::unordered_map<HWND, ToolTipState>& ToolTips() {
  static std::unordered_map<HWND, ToolTipState> tips;
  return tips;
}

Tool* FindTool(ToolTipState& tip, HWND window, UINT_PTR id) {
  for (Tool& tool : tip.tools)
    if (tool.info.hwnd == window && tool.info.uId == id) return &tool;
  return nullptr;
}

// The tool of a relayed mouse message, or null.
const Tool* ToolAt(const ToolTipState& tip, const MSG& message) {
  const POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
  for (const Tool& tool : tip.tools) {
    if (tool.info.uFlags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(tool.info.uId) == message.hwnd) return &tool;
    } else if (tool.info.hwnd == message.hwnd && point.x >= tool.info.rect.left &&
               point.x < tool.info.rect.right && point.y >= tool.info.rect.top && point.y < tool.info.rect.bottom) {
      return &tool;
    }
  }
  return nullptr;
}

void Show(HWND window, const std::string& text) {
  SetWindowTextA(window, text.c_str());
  ShowWindow(window, text.empty() ? SW_HIDE : SW_SHOWNOACTIVATE);
}

void Relay(HWND window, const MSG& message) {
  switch (message.message) {
    case WM_MOUSEMOVE: {
      const Tool* tool = ToolAt(ToolTips()[window], message);
      if (!tool) return Show(window, "");
      const TOOLINFOA info = tool->info;
      const std::string text =
          info.lpszText == LPSTR_TEXTCALLBACKA ? headless::RequestToolText(window, nullptr, info) : tool->text;
      // The request may have destroyed the tooltip.
      if (IsWindow(window)) Show(window, text);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return Show(window, "");
    default:
      return;
  }
}

LRESULT CALLBACK ToolTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TTM_ADDTOOLA: {
      const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (!info) return FALSE;
      if (info->uFlags & TTF_SUBCLASS)
        std::fprintf(stderr, "tooltips_class32: TTF_SUBCLASS is not supported; relay the tool's mouse messages\n");
      Tool tool{*info, info->lpszText && info->lpszText != LPSTR_TEXTCALLBACKA ? info->lpszText : ""};
      if (tool.info.lpszText != LPSTR_TEXTCALLBACKA) tool.info.lpszText = nullptr;
      ToolTipState& tip = ToolTips()[window];
      if (Tool* existing = FindTool(tip, info->hwnd, info->uId))
        *existing = tool;
      else
        tip.tools.push_back(tool);
      return TRUE;
    }
    case TTM_NEWTOOLRECTA: {
      const auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (!info) return 0;
      if (Tool* tool = FindTool(ToolTips()[window], info->hwnd, info->uId)) tool->info.rect = info->rect;
      return 0;
    }
    case TTM_RELAYEVENT:
      if (lParam) Relay(window, *reinterpret_cast<const MSG*>(lParam));
      return 0;
    case WM_NCCREATE:
      ToolTips()[window] = ToolTipState();  // a handle may come back after a reset
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCDESTROY:
      ToolTips().erase(window);
      return DefWindowProcA(window, message, wParam, lParam);
    case TTM_SETDELAYTIME: {
      ToolTipState& tip = ToolTips()[window];
      ++tip.delaySets;
      // The low word in milliseconds, 0xFFFF for the default.
      const int time = LOWORD(lParam) == 0xFFFF ? -1 : LOWORD(lParam);
      if (wParam == TTDT_AUTOMATIC) {
        // One time for all three: the others derive from it (-1: the defaults).
        const int initial = time < 0 ? 500 : time;
        tip.delays[TTDT_INITIAL] = initial;
        tip.delays[TTDT_AUTOPOP] = initial * 10;
        tip.delays[TTDT_RESHOW] = initial / 5;
        tip.delays[TTDT_AUTOMATIC] = initial;
      } else if (wParam < 4) {
        tip.delays[wParam] = time < 0 ? ToolTipState().delays[wParam] : time;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return wParam < 4 ? ToolTips()[window].delays[wParam] : 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

namespace win32_core {

void ResetToolTips() { ToolTips().clear(); }

}  // namespace win32_core

namespace headless {

void RegisterToolTipClass() {
  WNDCLASSA existing;
  if (GetClassInfoA(nullptr, TOOLTIPS_CLASSA, &existing)) return;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &ToolTipProc;
  windowClass.lpszClassName = TOOLTIPS_CLASSA;
  RegisterClassA(&windowClass);
}

bool IsToolTipWindow(HWND window) {
  return IsWindow(window) && GetWindowLongPtrA(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ToolTipProc);
}

void SetToolTipUnicode(HWND tooltip, bool unicode) {
  if (IsWindow(tooltip)) ToolTips()[tooltip].unicode = unicode;
}

bool IsToolTipUnicode(HWND tooltip) {
  auto found = ToolTips().find(tooltip);
  return found != ToolTips().end() && found->second.unicode;
}

int ToolTipDelaySets(HWND tooltip) {
  auto found = ToolTips().find(tooltip);
  return found == ToolTips().end() ? 0 : found->second.delaySets;
}

std::string RequestToolText(HWND tooltip, HWND fallback, const TOOLINFOA& info) {
  const HWND target = info.hwnd ? info.hwnd : fallback;
  if (IsToolTipUnicode(tooltip)) {
    NMTTDISPINFOW request = {};
    request.hdr = {tooltip, info.uId, TTN_NEEDTEXTW};
    request.lpszText = request.szText;
    request.uFlags = info.uFlags;
    SendMessageA(target, WM_NOTIFY, info.uId, reinterpret_cast<LPARAM>(&request));
    std::string text;
    for (const WCHAR* c = request.lpszText; c && *c; ++c)
      text += *c >= 0 && *c < 256 ? static_cast<char>(*c) : '?';
    return text;
  }
  NMTTDISPINFOA request = {};
  request.hdr = {tooltip, info.uId, TTN_NEEDTEXTA};
  request.lpszText = request.szText;
  request.uFlags = info.uFlags;
  SendMessageA(target, WM_NOTIFY, info.uId, reinterpret_cast<LPARAM>(&request));
  return request.lpszText ? request.lpszText : "";
}

}  // namespace headless
