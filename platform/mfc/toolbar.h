// CToolBar over the tool bar control, loaded from a toolbar resource.
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/win32/toolbar.h"

#define AFX_IDW_TOOLBAR 0xE800
// Button styles as CToolBar reports them: the control's style, with its
// state in bits 16-23.
#define TBBS_BUTTON TBSTYLE_BUTTON
#define TBBS_SEPARATOR TBSTYLE_SEP
#define TBBS_CHECKBOX TBSTYLE_CHECK
#define TBBS_CHECKED (TBSTATE_CHECKED << 16)
#define TBBS_PRESSED (TBSTATE_PRESSED << 16)
#define TBBS_DISABLED 0x0100

class CToolBar : public CWnd {
  DECLARE_DYNAMIC(CToolBar)

 public:
  using CWnd::Create;  // the window-class form stays callable
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = AFX_IDW_TOOLBAR);
  // Buttons from the toolbar resource: ids in order (0 a separator), images
  // numbered along the non-separators. False when the resource is missing.
  BOOL LoadToolBar(UINT resourceId);
  int GetCount() const;
  void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
  void SetButtonInfo(int index, UINT id, UINT style, int image);
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
};
