// The plug-in's panel: its "Movies" tab, the page it shows and refills.
#include "plugins/zozur/dialogs/zozur_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/zozur/tests/zozur_fixture.h"
#include "plugins/zozur/timeline/scenario_dlg.h"

namespace {

using testing_zozur::ZozurTest;

class FakeMoviesPage : public Zozur::IMoviesPageLink {
 public:
  void CreatePage(CWnd* tab) override { calls.push_back(tab ? "Create" : "Create(null)"); }
  void ShowPage(bool show) override { calls.push_back(show ? "Show" : "Hide"); }
  void RefillPage() override { calls.push_back("Refill"); }
  void DestroyPage() override { calls.push_back("Destroy"); }
  std::vector<std::string> calls;
};

class ZozurViewTest : public ZozurTest {
 protected:
  void SetUp() override {
    ZozurTest::SetUp();
    plugin().SetMoviesPageLink(&page);
  }
  void TearDown() override {
    host->HidePluginView();
    plugin().SetMoviesPageLink(nullptr);
    ZozurTest::TearDown();
  }
  void Command(int local) {
    host->Call(host->FindPlugin("Zozur"), "test", [&] { plugin().OnCommand(3, local); });
  }
  FakeMoviesPage page;
};

TEST_F(ZozurViewTest, ThePanelShowsItsMoviesTabOncePerView) {
  EXPECT_EQ(Zozur::CZozurView::Live(), nullptr);
  const std::vector<std::string> built = {"Create", "Show", "Refill"};
  struct Step {
    const char* what;
    bool live;
    std::vector<std::string> calls;
  } steps[] = {{"on", true, built}, {"off", false, {"Destroy"}}, {"on again", true, built}};
  Zozur::CScenarioDlg* scenario = nullptr;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    page.calls.clear();
    Command(1);
    // The first update made the plug-in's one scenario window; it stays.
    if (!scenario) scenario = plugin().GetScenarioDlg();
    ASSERT_NE(scenario, nullptr);
    EXPECT_EQ(plugin().GetScenarioDlg(), scenario);
    EXPECT_EQ(plugin().GetScenarioLink(), scenario);
    EXPECT_TRUE(scenario->IsWindowVisible());
    Zozur::CZozurView* view = Zozur::CZozurView::Live();
    EXPECT_EQ(view != nullptr, step.live);
    EXPECT_EQ(host->PluginView(), view);
    EXPECT_EQ(page.calls, step.calls);
    if (!view) continue;
    EXPECT_EQ(view->Tabs().GetItemCount(), 1);
    EXPECT_EQ(headless::TabItemText(view->Tabs().GetSafeHwnd(), 0), "Movies");
    EXPECT_EQ(view->CurrentPage(), 0);
  }
  Zozur::CZozurView* view = Zozur::CZozurView::Live();
  ASSERT_NE(view, nullptr);
  // The only tab again: nothing.
  page.calls.clear();
  const RECT tab = headless::TabItemRect(view->Tabs().GetSafeHwnd(), 0);
  view->Tabs().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.left + 1, 1));
  NMHDR header = {view->Tabs().GetSafeHwnd(), Zozur::IDC_ZOZUR_TABS, TCN_SELCHANGE};
  LRESULT result = 7;
  view->OnTabSelChange(&header, &result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(page.calls.empty());
  // Each update refills the page; the tab is built once.
  for (int i = 0; i < 3; ++i) view->OnUpdate(nullptr, 0, nullptr);
  EXPECT_EQ(page.calls, (std::vector<std::string>{"Refill", "Refill", "Refill"}));
  EXPECT_EQ(view->Tabs().GetItemCount(), 1);
  // The plug-in asks the live view to refill after a level load.
  page.calls.clear();
  host->NewLevel();
  EXPECT_EQ(page.calls, std::vector<std::string>{"Refill"});
  EXPECT_TRUE(host->failures.empty());
}

}  // namespace
