// The film list of the panel's "Movies" tab (child template 1745): the
// films of the level's film table with "<none>" first, and the buttons that
// add, delete and validate films.
#pragma once

#include "platform/mfc/controls.h"
#include "platform/mfc/dialog.h"

class IEngineFilm;

namespace Zozur {

class IMoviesPageLink;

enum {
  IDD_MOVIES = 1745,
  IDC_MOVIES_LIST = 1744,
  IDC_MOVIES_ADD = 1745,
  IDC_MOVIES_DELETE = 1746,
  IDC_MOVIES_VALIDATE = 1767,
};

class CMoviesDialog : public CDialog {
 public:
  CMoviesDialog() : CDialog(IDD_MOVIES) {}
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  // The list, then the buttons.
  void Refresh();
  // Nothing at all without a film table; else "<none>" and every film,
  // the current film's item selected.
  void FillFilmList();
  // "Delete" and "Validate" only while the selected item carries a film.
  void UpdateButtons();
  // The film of the selected item; null for "<none>" or no selection.
  IEngineFilm* SelectedFilm() const;

  void OnAdd();
  void OnDelete();
  void OnValidate();
  void OnSelChange();
  // Shows the scenario window when it exists and is hidden.
  void OnListDblClk();
  // Enter and Esc belong to the panel, not to this page.
  void OnOK() override {}
  void OnCancel() override {}

  CListBox& List() { return m_list; }

 private:
  CListBox m_list;
  DECLARE_MESSAGE_MAP()
};

// The plug-in's own movies page: a CMoviesDialog in the panel's tab.
IMoviesPageLink& MoviesPageLink();
// The page the plug-in's own link made, or null.
CMoviesDialog* LiveMoviesPage();

}  // namespace Zozur
