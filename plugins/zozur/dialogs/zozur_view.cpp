#include "plugins/zozur/dialogs/zozur_view.h"

#include "platform/mfc/data_exchange.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/scenario_dlg.h"
#include "shared/plugin/resource_switch.h"

namespace Zozur {

namespace {

CZozurView* g_live = nullptr;

class ViewPanel : public IPanelLink {
 public:
  const CRuntimeClass* ViewClass() override { return RUNTIME_CLASS(CZozurView); }
  bool IsViewLive() override { return g_live != nullptr; }
  void RefillMovies() override {
    if (g_live) g_live->RefillMovies();
  }
};

}  // namespace

IPanelLink& ViewPanelLink() {
  static ViewPanel panel;
  return panel;
}

IMPLEMENT_DYNCREATE(CZozurView, CFormView)

BEGIN_MESSAGE_MAP(CZozurView, CFormView)
ON_NOTIFY(TCN_SELCHANGE, IDC_ZOZUR_TABS, OnTabSelChange)
END_MESSAGE_MAP()

CZozurView::CZozurView() : CFormView(IDD_ZOZUR_VIEW) { g_live = this; }

CZozurView::~CZozurView() {
  if (IMoviesPageLink* page = WindowsLink().GetMoviesPageLink()) page->DestroyPage();
  if (g_live == this) g_live = nullptr;
}

CZozurView* CZozurView::Live() { return g_live; }

void CZozurView::DoDataExchange(CDataExchange* exchange) {
  CFormView::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_ZOZUR_TABS, m_tabs);
}

void CZozurView::ShowPage(int page, bool show) {
  IMoviesPageLink* movies = WindowsLink().GetMoviesPageLink();
  if (page == 0 && movies) movies->ShowPage(show);
}

void CZozurView::OnUpdate(CWnd*, LPARAM, CObject*) {
  IMoviesPageLink* movies = WindowsLink().GetMoviesPageLink();
  if (m_firstUpdate) {
    if (movies) movies->CreatePage(&m_tabs);
    m_tabs.InsertItem(0, "Movies");
    // The scenario window belongs to the plug-in and outlives the view.
    if (!WindowsLink().GetScenarioLink()) {
      CResourceSwitch guard;
      WindowsLink().SetScenarioDlg(new CScenarioDlg(nullptr));
    }
    m_firstUpdate = false;
    if (m_currentPage != 0) {
      if (m_currentPage != -1) ShowPage(m_currentPage, false);
      ShowPage(0, true);
      m_currentPage = 0;
    }
  }
  RefillMovies();
}

void CZozurView::RefillMovies() {
  if (IMoviesPageLink* movies = WindowsLink().GetMoviesPageLink()) movies->RefillPage();
}

void CZozurView::OnTabSelChange(NMHDR*, LRESULT* result) {
  const int selected = m_tabs.GetCurSel();
  if (selected <= 0 && selected != m_currentPage) {
    if (m_currentPage != -1) ShowPage(m_currentPage, false);
    ShowPage(selected, true);
    m_currentPage = selected;
  }
  *result = 0;
}

}  // namespace Zozur
