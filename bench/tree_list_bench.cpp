// Filling the property list: members in 50 categories added, then every row
// expanded, against the same number of plain rows in the same list control.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/wnd.h"
#include "platform/win32/reset.h"
#include "shared/controls/tree_list_ctrl.h"
#include "shared/props/member.h"

namespace {

const int kCategories = 50;

struct Window {
  Window() {
    headless::ResetWin32();
    parent.Create(nullptr, "parent", WS_VISIBLE, CRect(0, 0, 400, 600), nullptr, 0);
  }
  ~Window() { parent.DestroyWindow(); }
  CWnd parent;
};

void BM_TreeListAddAndExpand(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Window window;
  std::vector<std::unique_ptr<CMember>> members;
  for (int i = 0; i < count; ++i) {
    const std::string category = "category " + std::to_string(i % kCategories);
    members.emplace_back(new CMember(("m" + std::to_string(i)).c_str(), MEMBER_INT, &i, category.c_str(), 0));
  }
  for (auto _ : state) {
    CTreeListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 560), &window.parent, 100);
    list.InsertColumn(0, "name", LVCFMT_LEFT, 150);
    list.InsertColumn(1, "value", LVCFMT_LEFT, 150);
    for (auto& member : members) list.AddMember(member.get(), nullptr, false);
    const std::vector<CTreeListItem*> items = list.GetItems();
    for (CTreeListItem* item : items) list.Expand(item);
    benchmark::DoNotOptimize(list.GetItemCount());
    list.DeleteAllItems();
    list.DestroyWindow();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TreeListAddAndExpand)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_ListInsertRows(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Window window;
  for (auto _ : state) {
    CListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 560), &window.parent, 100);
    list.InsertColumn(0, "name", LVCFMT_LEFT, 150);
    list.InsertColumn(1, "value", LVCFMT_LEFT, 150);
    for (int i = 0; i < count; ++i) {
      const std::string name = "m" + std::to_string(i) + " <int>";
      list.InsertItem(i, name.c_str(), -1);
      list.SetItemText(i, 1, std::to_string(i).c_str());
    }
    benchmark::DoNotOptimize(list.GetItemCount());
    list.DestroyWindow();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ListInsertRows)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
