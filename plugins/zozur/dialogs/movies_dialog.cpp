#include "plugins/zozur/dialogs/movies_dialog.h"

#include "platform/host/editor_app.h"
#include "platform/host/film.h"
#include "platform/mfc/data_exchange.h"
#include "plugins/zozur/plugin/film_view_settings.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "plugins/zozur/timeline/scenario_dlg.h"

namespace Zozur {

BEGIN_MESSAGE_MAP(CMoviesDialog, CDialog)
ON_BN_CLICKED(IDC_MOVIES_ADD, OnAdd)
ON_BN_CLICKED(IDC_MOVIES_DELETE, OnDelete)
ON_BN_CLICKED(IDC_MOVIES_VALIDATE, OnValidate)
ON_LBN_SELCHANGE(IDC_MOVIES_LIST, OnSelChange)
ON_LBN_DBLCLK(IDC_MOVIES_LIST, OnListDblClk)
END_MESSAGE_MAP()

void CMoviesDialog::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_MOVIES_LIST, m_list);
}

BOOL CMoviesDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  UpdateButtons();
  return TRUE;
}

void CMoviesDialog::Refresh() {
  FillFilmList();
  UpdateButtons();
}

void CMoviesDialog::FillFilmList() {
  if (!m_list.GetSafeHwnd()) return;
  m_list.SetRedraw(FALSE);
  m_list.ResetContent();
  if (IEngineFilmTable* table = FilmLink().GetFilmTable()) {
    m_list.SetItemDataPtr(m_list.AddString("<none>"), nullptr);
    IEngineFilm* current = FilmLink().GetCurrentFilm();
    for (int i = 0; i < ZOZUR_FILM_COUNT; ++i) {
      IEngineFilm* film = table->GetFilm(i);
      if (!film) continue;
      const int item = m_list.AddString(film->GetName());
      m_list.SetItemDataPtr(item, film);
    }
    for (int i = 0; current && i < m_list.GetCount(); ++i)
      if (m_list.GetItemDataPtr(i) == current) m_list.SetCurSel(i);
  }
  m_list.SetRedraw(TRUE);
}

IEngineFilm* CMoviesDialog::SelectedFilm() const {
  const int selected = m_list.GetCurSel();
  return selected == LB_ERR ? nullptr : static_cast<IEngineFilm*>(m_list.GetItemDataPtr(selected));
}

void CMoviesDialog::UpdateButtons() {
  const BOOL film = SelectedFilm() != nullptr;
  for (int id : {IDC_MOVIES_DELETE, IDC_MOVIES_VALIDATE})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(film);
}

void CMoviesDialog::OnAdd() {
  if (IEditorApp* app = HostLink().GetApp()) app->ClearSelection();
  const int index = FilmLink().AddFilm();
  if (index != -1) {
    FilmLink().SelectFilm(index);
    FillFilmList();
  }
  UpdateButtons();
}

void CMoviesDialog::OnDelete() {
  if (m_list.GetCurSel() != LB_ERR) {
    FilmLink().DeleteFilm(SelectedFilm());
    FillFilmList();
  }
  UpdateButtons();
}

void CMoviesDialog::OnValidate() { FilmLink().ValidateMovie(SelectedFilm()); }

void CMoviesDialog::OnSelChange() {
  if (IEditorApp* app = HostLink().GetApp()) app->ClearSelection();
  FilmLink().SetCurrentFilm(SelectedFilm());
  UpdateButtons();
}

void CMoviesDialog::OnListDblClk() {
  CScenarioDlg* scenario = WindowsLink().GetScenarioDlg();
  if (scenario && scenario->GetSafeHwnd() && !scenario->IsWindowVisible()) scenario->ShowWindow(SW_SHOW);
}

namespace {

CMoviesDialog* g_page = nullptr;

// The page lies in the tab control below its tabs.
class OwnMoviesPage : public IMoviesPageLink {
 public:
  void CreatePage(CWnd* tab) override {
    DestroyPage();
    auto* page = new CMoviesDialog();
    if (!page->Create(IDD_MOVIES, tab)) {
      delete page;
      return;
    }
    g_page = page;
  }
  void ShowPage(bool show) override {
    if (g_page) g_page->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
  void RefillPage() override {
    if (g_page) g_page->Refresh();
  }
  void DestroyPage() override {
    CMoviesDialog* page = g_page;
    g_page = nullptr;
    if (!page) return;
    if (page->GetSafeHwnd()) page->DestroyWindow();
    delete page;
  }
};

}  // namespace

IMoviesPageLink& MoviesPageLink() {
  static OwnMoviesPage page;
  return page;
}

CMoviesDialog* LiveMoviesPage() { return g_page; }

}  // namespace Zozur
