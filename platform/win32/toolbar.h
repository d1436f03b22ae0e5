// The tool bar control ("ToolbarWindow32"): a row of buttons laid out from
// the left (separators 8 pixels wide), each with a command id, style, state
// and image index. A click on an enabled button sends WM_COMMAND with its id
// to the parent; check buttons toggle first. Tool-tip text requests
// (TTN_NEEDTEXTA/W) sent to the bar go on to its parent.
#pragma once

#include "platform/win32/types.h"

#define TOOLBARCLASSNAMEA "ToolbarWindow32"

#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_CHECK 0x02
// Window style: buttons drawn flat (kept with the window's style).
#define TBSTYLE_FLAT 0x0800

#define TB_ENABLEBUTTON 0x0401
#define TB_CHECKBUTTON 0x0402
#define TB_PRESSBUTTON 0x0403
#define TB_INDETERMINATE 0x0405
#define TB_ISBUTTONENABLED 0x0409
#define TB_ISBUTTONCHECKED 0x040A
#define TB_ISBUTTONPRESSED 0x040B
#define TB_ISBUTTONINDETERMINATE 0x040D
#define TB_GETSTATE 0x0412
#define TB_ADDBUTTONSA 0x0414
#define TB_INSERTBUTTONA 0x0415
#define TB_DELETEBUTTON 0x0416
#define TB_GETBUTTON 0x0417
#define TB_BUTTONCOUNT 0x0418
#define TB_COMMANDTOINDEX 0x0419
#define TB_GETITEMRECT 0x041D
#define TB_SETBUTTONSIZE 0x041F

struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  DWORD_PTR dwData;
  INT_PTR iString;
};
typedef TBBUTTON* LPTBBUTTON;

namespace headless {

// Registers the class (again after ResetWin32).
void RegisterToolBarClass();

}  // namespace headless
