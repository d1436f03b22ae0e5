// The standard controls "Button", "Edit" and "Static" as window classes with
// their own window procedures, their notifications to the parent, and the
// clipboard text that an edit pastes. Control state lives in the window's
// extra bytes, so any code that creates the class gets the behaviour.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

#define WM_PASTE 0x0302
#define WM_NOTIFY 0x004E
#define WM_DRAWITEM 0x002B

// Button styles, messages, notifications and states.
#define BS_PUSHBUTTON 0x0000
#define BS_DEFPUSHBUTTON 0x0001
#define BS_CHECKBOX 0x0002
#define BS_AUTOCHECKBOX 0x0003
#define BS_RADIOBUTTON 0x0004
#define BS_3STATE 0x0005
#define BS_AUTO3STATE 0x0006
#define BS_AUTORADIOBUTTON 0x0009  // a click checks it and clears the others of its group
#define BS_OWNERDRAW 0x000B
#define BS_TYPEMASK 0x000F
#define BS_PUSHLIKE 0x1000  // a check box drawn as a push button, pressed while checked
#define BS_NOTIFY 0x4000
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define BST_PUSHED 4

// Edit styles, messages and notifications.
#define ES_LEFT 0x0000
#define ES_AUTOHSCROLL 0x0080
#define ES_NUMBER 0x2000
#define ES_READONLY 0x0800
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_SCROLLCARET 0x00B7
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_MAXTEXT 0x0501

// Common notification codes.
#define NM_FIRST 0u
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

// List-view notifications (ANSI names without suffix).
#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_BEGINLABELEDITA (LVN_FIRST - 5)
#define LVN_ENDLABELEDITA (LVN_FIRST - 6)
#define LVN_BEGINLABELEDITW (LVN_FIRST - 75)
#define LVN_ENDLABELEDITW (LVN_FIRST - 76)
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITA
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITA
#define LVIF_TEXT 0x0001
#define LVIF_STATE 0x0008
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002

// Owner drawing.
#define ODT_LISTBOX 2
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 1
#define ODA_SELECT 2
#define ODS_SELECTED 0x0001
#define ODS_DISABLED 0x0004
#define ODS_FOCUS 0x0010

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

// LVN_ITEMCHANGED.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;

struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};

// LVN_BEGINLABELEDIT and LVN_ENDLABELEDIT.
struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};
typedef NMLVDISPINFOA NMLVDISPINFO;

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// Records the beep; tests read the records.
BOOL MessageBeep(UINT type);

namespace headless {

// Registers the control classes (again after ResetWin32); cheap when they are.
void RegisterControlClasses();
// What WM_PASTE inserts.
void SetClipboardText(const std::string& text);
std::string ClipboardText();
// Beeps since the last clear, by type.
const std::vector<UINT>& Beeps();
void ClearBeeps();
// Edits sent EM_SCROLLCARET since the last clear (nothing scrolls).
const std::vector<HWND>& CaretScrolls();
void ClearCaretScrolls();

}  // namespace headless
