// The plug-in's panel (form 1744): a tab control (1743) whose one page,
// "Movies", is the film list. The editor makes and destroys the view; the
// live one is reachable through CZozurView::Live().
#pragma once

#include "platform/mfc/dialog.h"
#include "platform/mfc/tab_ctrl.h"

namespace Zozur {

enum { IDD_ZOZUR_VIEW = 1744, IDC_ZOZUR_TABS = 1743 };

class CZozurView : public CFormView {
  DECLARE_DYNCREATE(CZozurView)

 public:
  CZozurView();
  ~CZozurView() override;

  // The view the editor shows, or null.
  static CZozurView* Live();

  void DoDataExchange(CDataExchange* exchange) override;
  // The first call builds the movies page in the tab and shows it, and
  // gives the plug-in its scenario window when it has none; every call
  // refills the page.
  void OnUpdate(CWnd* sender, LPARAM hint, CObject* hintObject) override;
  void OnTabSelChange(NMHDR* header, LRESULT* result);
  void RefillMovies();

  CTabCtrl& Tabs() { return m_tabs; }
  int CurrentPage() const { return m_currentPage; }

 private:
  void ShowPage(int page, bool show);

  CTabCtrl m_tabs;
  int m_currentPage = -1;
  bool m_firstUpdate = true;
  DECLARE_MESSAGE_MAP()
};

class IPanelLink;
// The panel link of the view: its class, whether one is live, its refill.
IPanelLink& ViewPanelLink();

}  // namespace Zozur
