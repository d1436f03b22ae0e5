// The report-view list control, the image list and the drop-down combo box.
#include "platform/mfc/list_ctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/driver.h"
#include "platform/win32/reset.h"

namespace {

// Records the notifications it receives.
class Owner : public CWnd {
 public:
  std::vector<std::string> events;
  LRESULT customResult = CDRF_DODEFAULT;
  LRESULT beginAnswer = 0, endAnswer = 0;
  COLORREF subItemColour = CLR_NONE;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_NOTIFY) {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->code == NM_CLICK || header->code == NM_DBLCLK) {
        auto* activate = reinterpret_cast<NMITEMACTIVATE*>(lParam);
        events.push_back(std::string(header->code == NM_CLICK ? "click " : "dblclk ") +
                         std::to_string(activate->iItem) + "," + std::to_string(activate->iSubItem));
      } else if (header->code == LVN_ITEMCHANGED) {
        auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
        events.push_back("changed " + std::to_string(change->iItem) + " " + std::to_string(change->uNewState));
      } else if (header->code == LVN_BEGINLABELEDITA || header->code == LVN_ENDLABELEDITA) {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
        const bool begin = header->code == LVN_BEGINLABELEDITA;
        events.push_back(std::string(begin ? "begin " : "end ") + std::to_string(info->item.iItem) + " " +
                         (info->item.pszText ? info->item.pszText : "(none)"));
        *result = begin ? beginAnswer : endAnswer;
        return TRUE;
      } else if (header->code == HDN_ITEMCHANGEDA || header->code == HDN_ENDTRACKA) {
        auto* notice = reinterpret_cast<NMHEADERA*>(lParam);
        events.push_back(std::string(header->code == HDN_ENDTRACKA ? "endtrack " : "itemchanged ") +
                         std::to_string(notice->iItem) + " " + std::to_string(notice->pitem->cxy));
      } else if (header->code == HDN_ITEMCHANGEDW || header->code == HDN_ENDTRACKW) {
        auto* notice = reinterpret_cast<NMHEADERW*>(lParam);
        events.push_back(std::string(header->code == HDN_ENDTRACKW ? "endtrackW " : "itemchangedW ") +
                         std::to_string(notice->iItem) + " " + std::to_string(notice->pitem->cxy));
      } else if (header->code == NM_CUSTOMDRAW) {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        if (draw->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && subItemColour != CLR_NONE)
          draw->clrText = subItemColour;
        *result = customResult;
        return TRUE;
      }
      *result = 0;
      return TRUE;
    }
    if (message == WM_COMMAND && lParam) {
      events.push_back("command " + std::to_string(HIWORD(wParam)));
      return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
};

class ListCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 64), &owner, 7));
    EXPECT_EQ(list.InsertColumn(0, "a", LVCFMT_LEFT, 80), 0);
    EXPECT_EQ(list.InsertColumn(1, "b", LVCFMT_LEFT, 100), 1);
  }
  void TearDown() override {
    list.DestroyWindow();
    owner.DestroyWindow();
    EXPECT_EQ(headless::AttachedWindowCount(), 0);
  }
  Owner owner;
  CListCtrl list;
  ui::Driver driver;
};

TEST_F(ListCtrlTest, RowsColumnsAndGeometry) {
  list.SetItemCount(100);  // room only: no rows
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(list.InsertItem(0, "one", -1), 0);
  EXPECT_EQ(list.InsertItem(5, "three"), 1);  // past the end: appended
  EXPECT_EQ(list.InsertItem(1, "two", 2), 1);
  list.SetItemText(1, 1, "value");
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItemText(1, 0), "two");
  EXPECT_EQ(list.GetItemText(1, 1), "value");
  EXPECT_EQ(list.GetItemText(2, 0), "three");
  EXPECT_EQ(list.GetItemText(9, 0), "");
  const std::string longText(1000, 'x');
  list.SetItemText(0, 1, longText.c_str());
  EXPECT_EQ(list.GetItemText(0, 1), longText);

  LVITEMA item = {};
  item.mask = LVIF_IMAGE | LVIF_INDENT;
  item.iItem = 0;
  item.iImage = -1;
  item.iIndent = 2;
  EXPECT_TRUE(list.SetItem(&item));
  item = {};
  item.mask = LVIF_IMAGE | LVIF_INDENT;
  item.iItem = 0;
  EXPECT_TRUE(list.GetItem(&item));
  EXPECT_EQ(item.iImage, -1);
  EXPECT_EQ(item.iIndent, 2);

  CRect rect;
  EXPECT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, rect));
  EXPECT_EQ(rect, CRect(80, 16, 180, 32));
  EXPECT_TRUE(list.GetItemRect(2, &rect, LVIR_BOUNDS));
  EXPECT_EQ(rect, CRect(0, 32, 180, 48));
  EXPECT_TRUE(list.SetColumnWidth(1, 50));
  EXPECT_EQ(list.GetColumnWidth(1), 50);
  EXPECT_EQ(list.GetCountPerPage(), 4);
  EXPECT_EQ(list.GetTopIndex(), 0);

  LVHITTESTINFO hit = {};
  hit.pt = CPoint(100, 20);
  EXPECT_EQ(list.SubItemHitTest(&hit), 1);
  EXPECT_EQ(hit.iSubItem, 1);
  hit.pt = CPoint(100, 60);
  EXPECT_EQ(list.SubItemHitTest(&hit), -1);

  EXPECT_EQ(list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), 0u);
  EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));

  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(list.GetItemText(0, 0), "two");
  EXPECT_FALSE(list.DeleteItem(5));
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListCtrlTest, ClicksSelectAndNotify) {
  list.InsertItem(0, "one");
  list.InsertItem(1, "two");
  driver.Click(&list, 90, 20);
  EXPECT_EQ(owner.events, (std::vector<std::string>{"changed 1 3", "click 1,1"}));
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  owner.events.clear();
  driver.Click(&list, 90, 20);  // no change the second time
  EXPECT_EQ(owner.events, (std::vector<std::string>{"click 1,1"}));
  owner.events.clear();
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(owner.events, (std::vector<std::string>{"changed 0 2"}));
  owner.events.clear();
  SendMessageA(list.m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 50));  // below the rows
  EXPECT_EQ(owner.events, (std::vector<std::string>{"dblclk -1,-1"}));
}

TEST_F(ListCtrlTest, CheckBoxesToggleOnAClickOnTheBox) {
  list.InsertItem(0, "before");
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  list.InsertItem(1, "after");
  for (int row : {0, 1}) {
    EXPECT_EQ(list.GetItemState(row, LVIS_STATEIMAGEMASK), static_cast<UINT>(INDEXTOSTATEIMAGEMASK(1)));
    EXPECT_FALSE(list.GetCheck(row));
  }
  LVHITTESTINFO hit = {};
  hit.pt = {5, 20};
  EXPECT_EQ(list.SubItemHitTest(&hit), 1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMSTATEICON));
  CRect label;
  list.GetSubItemRect(1, 0, LVIR_LABEL, label);
  EXPECT_EQ(label.left, LV_IMAGE_WIDTH) << "the text starts after the box";

  const struct {
    const char* name;
    int x, y;
    bool ticked;
    std::vector<std::string> events;
  } clicks[] = {
      {"the box ticks, the selection stays", 5, 20, true, {"changed 1 8192", "click 1,0"}},
      {"again clears it", 5, 20, false, {"changed 1 4096", "click 1,0"}},
      {"the label selects", 40, 20, false, {"changed 1 4099", "click 1,0"}},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.name);
    owner.events.clear();
    driver.Click(&list, c.x, c.y);
    EXPECT_EQ(static_cast<bool>(list.GetCheck(1)), c.ticked);
    EXPECT_EQ(owner.events, c.events);
  }
  EXPECT_TRUE(list.SetCheck(0));
  EXPECT_TRUE(list.GetCheck(0));
  EXPECT_TRUE(list.SetCheck(0, FALSE));
  EXPECT_FALSE(list.GetCheck(0));
}

TEST_F(ListCtrlTest, AHeaderOnlyWhenAskedAndRowsBelowIt) {
  list.InsertItem(0, "one");
  CRect row;
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  EXPECT_EQ(row.top, 0) << "no header yet";
  EXPECT_EQ(list.GetCountPerPage(), 4);

  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(list.GetHeaderCtrl(), header);
  list.InsertColumn(2, "c", LVCFMT_LEFT, 40);
  ASSERT_EQ(header->GetItemCount(), 3);
  const struct {
    int index;
    const char* text;
    LONG left, right;
  } items[] = {{0, "a", 0, 80}, {1, "b", 80, 180}, {2, "c", 180, 220}};
  for (const auto& c : items) {
    char text[8] = {};
    HDITEM item = {};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(header->GetItem(c.index, &item));
    EXPECT_STREQ(text, c.text);
    CRect rect;
    ASSERT_TRUE(header->GetItemRect(c.index, &rect));
    EXPECT_EQ(rect.left, c.left);
    EXPECT_EQ(rect.right, c.right);
    EXPECT_EQ(item.cxy, c.right - c.left);
  }
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  EXPECT_EQ(row.top, headless::kHeaderHeight);
  EXPECT_EQ(list.GetCountPerPage(), (64 - headless::kHeaderHeight) / LV_ROW_HEIGHT);
  EXPECT_EQ(list.HitTest(CPoint(10, headless::kHeaderHeight + 2)), 0);
  EXPECT_EQ(list.HitTest(CPoint(10, 2)), -1) << "the header is no row";

  // Bitmaps and their margin are kept.
  EXPECT_EQ(header->SetBitmapMargin(2), 6);
  EXPECT_EQ(header->GetBitmapMargin(), 2);
  CBitmap bitmap;
  const DWORD pixels[4] = {};
  ASSERT_TRUE(bitmap.CreateBitmap(2, 2, 1, 32, pixels));
  HDITEM picture = {};
  picture.mask = HDI_BITMAP | HDI_FORMAT;
  picture.fmt = HDF_BITMAP;
  picture.hbm = static_cast<HBITMAP>(bitmap.GetSafeHandle());
  ASSERT_TRUE(header->SetItem(1, &picture));
  HDITEM back = {};
  back.mask = HDI_BITMAP | HDI_FORMAT;
  ASSERT_TRUE(header->GetItem(1, &back));
  EXPECT_EQ(back.hbm, picture.hbm);
  EXPECT_EQ(back.fmt, HDF_BITMAP);
  // Text items draw their text, the bitmap item its bitmap after the margin.
  std::string all;
  for (const std::string& line : driver.Paint(header)) all += line + "\n";
  EXPECT_NE(all.find("\"a\""), std::string::npos) << all;
  EXPECT_EQ(all.find("\"b\""), std::string::npos) << all;
  EXPECT_NE(all.find("BitBlt(82,"), std::string::npos) << all;
}

TEST_F(ListCtrlTest, ADividerDragMovesTheColumnAndTellsTheOwnerInBothForms) {
  list.InsertItem(0, "one");
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_FALSE(headless::DragHeaderDivider(header->GetSafeHwnd(), 5, 10));
  ASSERT_TRUE(headless::DragHeaderDivider(header->GetSafeHwnd(), 0, 120));
  EXPECT_EQ(list.GetColumnWidth(0), 120);
  ASSERT_TRUE(headless::DragHeaderDivider(header->GetSafeHwnd(), 1, 60, true));
  EXPECT_EQ(list.GetColumnWidth(1), 60);
  EXPECT_EQ(owner.events, (std::vector<std::string>{"itemchanged 0 120", "endtrack 0 120", "itemchangedW 1 60",
                                                    "endtrackW 1 60"}));
  CRect cell;
  list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell);
  EXPECT_EQ(cell.left, 120);
}

TEST_F(ListCtrlTest, SidewaysScrollingMovesCellsHitsAndHeader) {
  list.InsertItem(0, "one");
  list.SetColumnWidth(1, 220);  // 300 wide in a client 200 wide
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  const struct {
    const char* name;
    int by;
    LONG left;  // of column 1 afterwards
  } steps[] = {{"right by 50", 50, 30}, {"past the end stops at the last column's edge", 500, -20},
               {"back past the start stops at 0", -1000, 80}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_TRUE(list.Scroll(CSize(step.by, 0)));
    CRect cell;
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell);
    EXPECT_EQ(cell.left, step.left);
    LVHITTESTINFO hit = {};
    hit.pt = {std::max<LONG>(cell.left, 0) + 1, headless::kHeaderHeight + 2};
    EXPECT_EQ(list.SubItemHitTest(&hit), 0);
    EXPECT_EQ(hit.iSubItem, 1);
    RECT headerRect;
    ::GetWindowRect(header->GetSafeHwnd(), &headerRect);
    RECT listRect;
    ::GetWindowRect(list.GetSafeHwnd(), &listRect);
    EXPECT_EQ(headerRect.left - listRect.left, step.left - 80) << "the header moves with the cells";
  }
  EXPECT_FALSE(list.Scroll(CSize(0, 16))) << "rows do not scroll";
}

TEST_F(ListCtrlTest, LabelsAreEditedInPlace) {
  CListCtrl editable;
  ASSERT_TRUE(editable.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 100, 200, 164), &owner, 8));
  editable.InsertColumn(0, "name", LVCFMT_LEFT, 100);
  editable.InsertItem(0, "one");
  editable.InsertItem(1, "two");
  auto box = [&] { return reinterpret_cast<HWND>(::SendMessageA(editable.m_hWnd, LVM_GETEDITCONTROL, 0, 0)); };
  // Each step: the row 0 label clicked (once or twice), then the box's
  // text typed and the way the edit ends.
  const struct {
    const char* name;
    int clicks;  // 2: a double click
    LRESULT begin, end;
    const char* typed;
    const char* ending;  // "enter", "escape", "focus"
    std::vector<std::string> events;
    const char* label;
  } steps[] = {
      {"the first click only selects", 1, 0, 0, nullptr, nullptr, {}, "one"},
      {"a double click edits nothing", 2, 0, 0, nullptr, nullptr, {}, "one"},
      {"Enter keeps the text", 1, 0, TRUE, "renamed", "enter", {"begin 0 one", "end 0 renamed"}, "renamed"},
      {"Esc gives no text", 1, 0, TRUE, "lost", "escape", {"begin 0 renamed", "end 0 (none)"}, "renamed"},
      {"leaving the box ends it", 1, 0, TRUE, "left", "focus", {"begin 0 renamed", "end 0 left"}, "left"},
      {"the parent may keep the old label", 1, 0, 0, "kept", "enter", {"begin 0 left", "end 0 kept"}, "left"},
      {"the parent may refuse the edit", 1, TRUE, 0, nullptr, nullptr, {"begin 0 left"}, "left"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    owner.beginAnswer = step.begin;
    owner.endAnswer = step.end;
    driver.Click(&editable, 5, 2);
    if (step.clicks == 2) ::SendMessageA(editable.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 2));
    std::vector<std::string> events;
    owner.events.clear();
    driver.Advance(600);
    ASSERT_EQ(box() != nullptr, step.typed != nullptr);
    if (step.typed) {
      EXPECT_EQ(::GetFocus(), box());
      ::SetWindowTextA(box(), step.typed);
      const std::string ending = step.ending;
      if (ending == "focus")
        driver.SetFocus(&owner);
      else
        driver.KeyDown(ending == "enter" ? VK_RETURN : VK_ESCAPE);
      EXPECT_EQ(box(), nullptr);
    }
    for (const std::string& event : owner.events)
      if (event.rfind("begin", 0) == 0 || event.rfind("end", 0) == 0) events.push_back(event);
    EXPECT_EQ(events, step.events);
    EXPECT_EQ(editable.GetItemText(0, 0), step.label);
  }
  // Started by call, and refused without the style.
  owner.beginAnswer = 0;
  EXPECT_NE(::SendMessageA(editable.m_hWnd, LVM_EDITLABELA, 1, 0), 0);
  EXPECT_NE(box(), nullptr);
  EXPECT_EQ(::SendMessageA(list.m_hWnd, LVM_EDITLABELA, 0, 0), 0);
  editable.DestroyWindow();
}

TEST_F(ListCtrlTest, PaintingAsksForCustomDrawAndHonoursRedraw) {
  list.InsertItem(0, "one");
  list.SetItemText(0, 1, "grey");
  owner.customResult = CDRF_NOTIFYITEMDRAW;  // also asks per sub-item: the same bit
  owner.subItemColour = 0x969696;
  std::vector<std::string> lines = driver.Paint(&list);
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_NE(all.find("SetTextColor(#969696)"), std::string::npos) << all;
  EXPECT_NE(all.find("\"grey\""), std::string::npos) << all;

  list.SetRedraw(FALSE);
  lines = driver.Paint(&list);
  all.clear();
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_EQ(all.find("\"grey\""), std::string::npos) << all;
  list.SetRedraw(TRUE);
}

TEST(ImageListTest, MaskedImagesOfOneSize) {
  headless::ResetWin32();
  const int before = headless::ImageListCount();
  {
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 3));
    std::vector<uint32_t> pixels(48 * 16, 0xFF00FF00u);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(48, 16, 1, 32, pixels.data()));
    EXPECT_EQ(images.Add(&bitmap, 0xFF0000), 0);
    EXPECT_EQ(images.GetImageCount(), 3);
    EXPECT_EQ(images.Add(nullptr, 0xFF0000), -1);
    CBitmap narrow;
    ASSERT_TRUE(narrow.CreateBitmap(8, 16, 1, 32, pixels.data()));
    EXPECT_EQ(images.Add(&narrow, 0xFF0000), -1);
    EXPECT_EQ(headless::ImageListCount(), before + 1);
  }
  EXPECT_EQ(headless::ImageListCount(), before);
  EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 1, 1), nullptr);
}

TEST_F(ListCtrlTest, ComboBoxEntriesAndChoice) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(0, 0, 80, 16), &owner, 9));
  EXPECT_EQ(combo.AddString("false"), 0);
  EXPECT_EQ(combo.AddString("true"), 1);
  EXPECT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
  EXPECT_EQ(combo.SetCurSel(5), CB_ERR);
  EXPECT_EQ(combo.GetLBText(1), "true");
  EXPECT_EQ(combo.GetLBText(7), "");
  EXPECT_EQ(combo.SetItemHeight(-1, 16), 0);
  EXPECT_EQ(combo.GetItemHeight(-1), 16);
  combo.ShowDropDown(TRUE);
  EXPECT_TRUE(combo.GetDroppedState());
  owner.events.clear();
  driver.ChooseComboItem(&combo, 1);
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_FALSE(combo.GetDroppedState());
  EXPECT_EQ(owner.events, (std::vector<std::string>{"command 9", "command 8"}));  // CBN_SELENDOK, CBN_CLOSEUP
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
  combo.DestroyWindow();
}

}  // namespace

namespace {

// A deleted column takes its texts and its header item with it; column 0's
// place goes to the next column.
TEST_F(ListCtrlTest, DeletedColumnsTakeTheirTextsAndHeaderItems) {
  list.InsertColumn(2, "c", LVCFMT_LEFT, 40);
  list.InsertItem(0, "a0");
  list.SetItemText(0, 1, "b0");
  list.SetItemText(0, 2, "c0");
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_FALSE(list.DeleteColumn(3));
  ASSERT_TRUE(list.DeleteColumn(1));
  EXPECT_EQ(list.SendMessage(LVM_GETCOLUMNCOUNT), 2);
  EXPECT_EQ(header->GetItemCount(), 2);
  EXPECT_EQ(list.GetColumnWidth(1), 40);
  EXPECT_EQ(list.GetItemText(0, 1), "c0");
  ASSERT_TRUE(list.DeleteColumn(0));
  EXPECT_EQ(list.GetItemText(0, 0), "c0");
  ASSERT_TRUE(list.DeleteColumn(0));
  EXPECT_EQ(list.SendMessage(LVM_GETCOLUMNCOUNT), 0);
  EXPECT_EQ(header->GetItemCount(), 0);
  EXPECT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetItemText(0, 0), "");
  // Columns come back as new.
  EXPECT_EQ(list.InsertColumn(0, "x", LVCFMT_LEFT, 30), 0);
  EXPECT_EQ(header->GetItemCount(), 1);
}

}  // namespace
