// CToolBar over the tool bar control, loaded from a toolbar resource.
#pragma once

#include "platform/mfc/wnd.h"
#include "platform/win32/toolbar.h"

#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF

// Control bar styles (CToolBar::SetBarStyle); CBRS_TOP bars stack along the
// top in RepositionBars, CBRS_BOTTOM bars along the bottom.
#define CBRS_TOOLTIPS 0x0010
#define CBRS_FLYBY 0x0020
#define CBRS_BORDER_LEFT 0x0100
#define CBRS_BORDER_TOP 0x0200
#define CBRS_BORDER_RIGHT 0x0400
#define CBRS_BORDER_BOTTOM 0x0800
#define CBRS_ALIGN_LEFT 0x1000
#define CBRS_ALIGN_TOP 0x2000
#define CBRS_ALIGN_RIGHT 0x4000
#define CBRS_ALIGN_BOTTOM 0x8000
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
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
  // The CBRS_ bits of `style` become the bar style (CBRS_TOP when none aligns it).
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  void SetBarStyle(DWORD style) { m_barStyle = style; }
  DWORD GetBarStyle() const { return m_barStyle; }
  // Buttons from the toolbar resource: ids in order (0 a separator), images
  // numbered along the non-separators. False when the resource is missing.
  BOOL LoadToolBar(UINT resourceId);
  int GetCount() const;
  void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
  void SetButtonInfo(int index, UINT id, UINT style, int image);
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  // With tool tips on: the button under the point, asked for its text by
  // command id through the bar, which passes the request to its parent.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override;

 private:
  DWORD m_barStyle = CBRS_TOP;
};
