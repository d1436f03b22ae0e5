// MFC's tooltip control over the "tooltips_class32" window: tools added by
// window or by rectangle, mouse messages relayed to it.
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/win32/tooltip.h"

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)

 public:
  // A tooltip window owned by `parent`.
  BOOL Create(CWnd* parent, DWORD style = 0);
  // With `id` 0 the tool is the window `tool` itself (TTF_IDISHWND; its
  // parent answers text requests), otherwise the rectangle `rect` (client
  // coordinates; empty when null) of `tool` named `id`. `text` is copied;
  // LPSTR_TEXTCALLBACK asks the window each time.
  BOOL AddTool(CWnd* tool, LPCSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr, UINT_PTR id = 0);
  void SetToolRect(CWnd* tool, UINT_PTR id, LPCRECT rect);
  // Passes a mouse message of a tool's window to the tooltip.
  void RelayEvent(LPMSG message);
};
