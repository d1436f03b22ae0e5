// The film list on the panel's "Movies" tab: listing, adding, choosing,
// validating and deleting films.
#include "plugins/zozur/dialogs/movies_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mfc/driver.h"
#include "testkit/child_run.h"
#include "plugins/zozur/dialogs/zozur_view.h"
#include "plugins/zozur/tests/zozur_fixture.h"

namespace {

using testing_zozur::ZozurTest;
using Zozur::CMoviesDialog;

class MoviesDialogTest : public ZozurTest {
 protected:
  void TearDown() override {
    host->HidePluginView();
    EXPECT_EQ(Zozur::LiveMoviesPage(), nullptr);
    ZozurTest::TearDown();
  }
  // The panel shown through the "Movies" command; its page.
  CMoviesDialog* ShowPanel() {
    host->Call(host->FindPlugin("Zozur"), "test", [&] { plugin().OnCommand(3, 1); });
    return Zozur::LiveMoviesPage();
  }
  // "item,item,..." with the selected one in brackets, then the buttons
  // Delete and Validate as enabled ("DV") or not.
  static std::string Shown(CMoviesDialog& page) {
    std::string out;
    CListBox& list = page.List();
    for (int i = 0; i < list.GetCount(); ++i) {
      const std::string text = list.GetText(i);
      out += (i ? "," : "") + (i == list.GetCurSel() ? "[" + text + "]" : text);
    }
    out += " ";
    out += IsWindowEnabled(page.GetDlgItem(Zozur::IDC_MOVIES_DELETE)->GetSafeHwnd()) ? "D" : "-";
    out += IsWindowEnabled(page.GetDlgItem(Zozur::IDC_MOVIES_VALIDATE)->GetSafeHwnd()) ? "V" : "-";
    return out;
  }
  void Click(CMoviesDialog& page, int id) { driver.Click(page.GetDlgItem(id), 2, 2); }
  void ClickItem(CMoviesDialog& page, const std::string& text) {
    CListBox& list = page.List();
    for (int i = 0; i < list.GetCount(); ++i)
      if (list.GetText(i) == text) {
        CRect item;
        list.GetItemRect(i, &item);
        driver.Click(&list, 3, item.top + 2);
        return;
      }
    ADD_FAILURE() << "no item " << text;
  }
  ui::Driver driver;
};

TEST_F(MoviesDialogTest, TheListShowsTheFilmTable) {
  scene().hasFilmTable = false;
  CMoviesDialog* page = ShowPanel();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetParent(), &Zozur::CZozurView::Live()->Tabs());
  EXPECT_TRUE(page->IsWindowVisible());
  EXPECT_EQ(Shown(*page), " --");  // not even "<none>"
  scene().hasFilmTable = true;
  page->Refresh();
  EXPECT_EQ(Shown(*page), "<none> --");
  // Films made elsewhere are listed with the current one selected.
  NewFilm(5, false);
  IEngineFilm* second = NewFilm(5, false);
  plugin().SetCurrentFilm(second);
  page->Refresh();
  EXPECT_EQ(Shown(*page), "<none>,Movie1,[Movie2] DV");
}

TEST_F(MoviesDialogTest, AddChooseDeleteAndNone) {
  CMoviesDialog* page = ShowPanel();
  ASSERT_NE(page, nullptr);
  struct Step {
    const char* action;
    const char* item;  // for "choose"
    const char* shown;
    const char* current;  // the plug-in's current film, "" for none
  } steps[] = {
      {"add", nullptr, "<none>,[Movie1] DV", "Movie1"},
      {"add", nullptr, "<none>,Movie1,[Movie2] DV", "Movie2"},
      {"choose", "Movie1", "<none>,[Movie1],Movie2 DV", "Movie1"},
      {"delete", nullptr, "<none>,Movie2 --", ""},
      {"choose", "Movie2", "<none>,[Movie2] DV", "Movie2"},
      {"choose", "<none>", "[<none>],Movie2 --", ""},
      {"delete", nullptr, "<none>,Movie2 --", ""},  // "<none>" holds no film: only refilled
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.action) + " " + (step.item ? step.item : ""));
    host->calls.clear();
    const std::string action = step.action;
    if (action == "add") Click(*page, Zozur::IDC_MOVIES_ADD);
    if (action == "delete") Click(*page, Zozur::IDC_MOVIES_DELETE);
    if (action == "choose") ClickItem(*page, step.item);
    EXPECT_EQ(Shown(*page), step.shown);
    IEngineFilm* current = plugin().GetCurrentFilm();
    EXPECT_EQ(current ? std::string(current->GetName()) : "", step.current);
    // Adding and choosing empty the editor's selection first.
    EXPECT_EQ(Calls({"IEditorApp::ClearSelection"}).size(), action == "delete" ? 0u : 1u);
  }
  EXPECT_TRUE(host->failures.empty());
}

TEST_F(MoviesDialogTest, ValidateMarksTheSelectedFilm) {
  CMoviesDialog* page = ShowPanel();
  IEngineFilm* film = NewFilm(5);
  page->Refresh();
  EXPECT_EQ(film->validated, 0);
  Click(*page, Zozur::IDC_MOVIES_VALIDATE);
  EXPECT_EQ(film->validated, 1);
  // A new level refills the list.
  host->NewLevel();
  EXPECT_EQ(Shown(*page), "<none> --");
}

// The runner drives the real module: show the panel, add two films, choose
// the first, delete it.
TEST(MoviesDialogRunner, ThePanelsFilmListAddsChoosesAndDeletesFilms) {
  testkit::TempDir folder;
  std::ofstream(folder.path() + "/films.script")
      << "command Zozur 1\nclick dialog 1745\nclick dialog 1745\nchoose dialog 1744 1\nclick dialog 1746\n";
  const testkit::ChildRun run = testkit::RunChild(folder.path(), {EDITORHOST_RUN, "--script", "films.script", ZOZUR_PLUGIN});
  ASSERT_EQ(run.status, 0) << run.Report();
  std::istringstream in(run.out);
  std::vector<std::string> films;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("IEngineFilm::SetName", 0) == 0 || line.rfind("IEngineFilmTable::DeleteFilm", 0) == 0 ||
        line.rfind("IEngineFilm::Activate", 0) == 0)
      films.push_back(line);
  EXPECT_EQ(films, (std::vector<std::string>{"IEngineFilm::SetName(Movie1)", "IEngineFilm::Activate(0)",
                                             "IEngineFilm::SetName(Movie2)", "IEngineFilm::Activate(1)",
                                             "IEngineFilm::Activate(0)", "IEngineFilmTable::DeleteFilm(0)"}));
}

}  // namespace
