// The tooltip window "tooltips_class32": its delay times (TTM_SETDELAYTIME,
// each setting also counted), its tools (TTM_ADDTOOLA, TTM_NEWTOOLRECTA; the
// mouse messages relayed with TTM_RELAYEVENT show the tip of the tool under
// the pointer) and the tip it shows as its window text. The tool text
// requests (TTN_NEEDTEXTA/W) and the tool description the windows fill in on
// a hit test.
#pragma once

#include <string>

#include "platform/win32/controls.h"
#include "platform/win32/types.h"

#define TOOLTIPS_CLASSA "tooltips_class32"

struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;     // the window that answers the text request
  UINT_PTR uId;  // the tool's id, sent back as the request's idFrom
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;  // LPSTR_TEXTCALLBACKA: asked for with TTN_NEEDTEXTA/W
  LPARAM lParam;
  void* lpReserved;
};
typedef TOOLINFOA TOOLINFO;

// TOOLINFOA::uFlags. A tool's flags reach its text request's uFlags.
#define TTF_IDISHWND 0x0001  // uId is the tool's window handle
// The tooltip would take the tool window's mouse messages itself; not done
// here: adding such a tool writes one line on standard error (relay them).
#define TTF_SUBCLASS 0x0010

#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA

#define TTN_FIRST (0u - 520u)
#define TTN_NEEDTEXTA (TTN_FIRST - 0)
#define TTN_NEEDTEXTW (TTN_FIRST - 10)

// The text request: answered in szText or by pointing lpszText elsewhere.
struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
typedef NMTTDISPINFOA TOOLTIPTEXTA;
typedef NMTTDISPINFOW TOOLTIPTEXTW;

#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_GETDELAYTIME (WM_USER + 21)
// lParam TOOLINFOA*: a tool of the same window and id is replaced; the text
// is copied (LPSTR_TEXTCALLBACKA: asked for on each showing).
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_ADDTOOL TTM_ADDTOOLA
// lParam TOOLINFOA* naming the tool by hwnd and uId: its new rect.
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTA
// lParam MSG*: a mouse message of a tool's window. A move shows the tip of the
// tool under its point (a TTF_IDISHWND tool: anywhere in the window uId
// names) or hides the tip; a button press hides it.
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

namespace headless {

// Registers "tooltips_class32" (again after ResetWin32).
void RegisterToolTipClass();
// A window of the tooltip class.
bool IsToolTipWindow(HWND window);
// A tooltip that asks for its text with TTN_NEEDTEXTW (false: TTN_NEEDTEXTA).
void SetToolTipUnicode(HWND tooltip, bool unicode);
bool IsToolTipUnicode(HWND tooltip);
// TTM_SETDELAYTIME messages the tooltip received.
int ToolTipDelaySets(HWND tooltip);
// Asks the tool's window (info.hwnd, `fallback` when null) for a
// LPSTR_TEXTCALLBACKA tool's text with TTN_NEEDTEXTA, or TTN_NEEDTEXTW when
// the tooltip asks in Unicode; the request carries the tool's id and flags.
std::string RequestToolText(HWND tooltip, HWND fallback, const TOOLINFOA& info);

}  // namespace headless
