// Tracked pop-up menus: the scripted choice, how it reaches the owner, and
// the record of each menu shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/driver.h"
#include "platform/mfc/menu.h"
#include "platform/mfc/wnd.h"
#include "platform/win32/reset.h"

namespace {

std::vector<std::string> g_commands;

class Owner : public CWnd {
 public:
  void OnOpen() { g_commands.push_back("open"); }
  void OnInner() { g_commands.push_back("inner"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_COMMAND(11, OnOpen)
ON_COMMAND(21, OnInner)
END_MESSAGE_MAP()

class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    g_commands.clear();
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    // "Open" 11, "Locked" 12 (grey), separator, "More" > {"Inner" 21 (checked)},
    // "Dead" (grey) > {"Unreachable" 31}.
    ASSERT_TRUE(menu.CreatePopupMenu());
    HMENU more = ::CreatePopupMenu();
    HMENU dead = ::CreatePopupMenu();
    ::AppendMenuA(more, MF_STRING | MF_CHECKED, 21, "Inner");
    ::AppendMenuA(dead, MF_STRING, 31, "Unreachable");
    menu.AppendMenu(MF_STRING, 11, "Open");
    menu.AppendMenu(MF_STRING | MF_GRAYED, 12, "Locked");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(more), "More");
    menu.AppendMenu(MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(dead), "Dead");
  }
  void TearDown() override {
    menu.DestroyMenu();
    owner.DestroyWindow();
    headless::ClearTrackedMenus();
  }
  Owner owner;
  CMenu menu;
  ui::Driver driver;
};

TEST_F(PopupMenuTest, TheQueuedChoiceIsPostedReturnedOrDropped) {
  struct Case {
    const char* name;
    bool queue;
    UINT choice;
    UINT flags;
    BOOL answer;
    UINT recorded;                      // the record's choice
    std::vector<std::string> commands;  // after the queue is pumped
  };
  const Case cases[] = {
      {"nothing queued", false, 0, 0, TRUE, 0, {}},
      {"zero queued", true, 0, 0, TRUE, 0, {}},
      {"an item", true, 11, TPM_RIGHTBUTTON, TRUE, 11, {"open"}},
      {"an item of a sub-menu", true, 21, 0, TRUE, 21, {"inner"}},
      {"returned instead", true, 11, TPM_RETURNCMD, 11, 11, {}},
      {"no notification", true, 11, TPM_NONOTIFY, TRUE, 11, {}},
      {"a grey item", true, 12, TPM_RETURNCMD, 0, 0, {}},
      {"inside a grey sub-menu", true, 31, 0, TRUE, 0, {}},
      {"no such item", true, 99, TPM_RETURNCMD, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_commands.clear();
    headless::ClearTrackedMenus();
    if (c.queue) headless::QueueMenuChoice(c.choice);
    EXPECT_EQ(menu.TrackPopupMenu(c.flags, 40, 50, &owner), c.answer);
    EXPECT_TRUE(g_commands.empty()) << "the command arrives only after the menu returned";
    driver.Pump();
    EXPECT_EQ(g_commands, c.commands);
    ASSERT_EQ(headless::TrackedMenus().size(), 1u);
    EXPECT_EQ(headless::TrackedMenus()[0].chosen, c.recorded);
  }
}

TEST_F(PopupMenuTest, EachMenuIsRecordedAsShownAndTakesTheNextChoice) {
  headless::QueueMenuChoice(0);
  headless::QueueMenuChoice(11);
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 5, 6, &owner), 0);
  menu.CheckMenuItem(11, MF_CHECKED);
  menu.EnableMenuItem(12, MF_ENABLED);
  EXPECT_EQ(::TrackPopupMenu(menu.GetSafeHmenu(), TPM_RETURNCMD | TPM_RIGHTBUTTON, 70, 80, 0,
                             owner.GetSafeHwnd(), nullptr),
            11);

  const std::vector<headless::TrackedMenu>& tracked = headless::TrackedMenus();
  ASSERT_EQ(tracked.size(), 2u);
  const headless::TrackedMenu& first = tracked[0];
  EXPECT_EQ(first.menu, menu.GetSafeHmenu());
  EXPECT_EQ(first.owner, owner.GetSafeHwnd());
  EXPECT_EQ(first.x, 5);
  EXPECT_EQ(first.y, 6);
  EXPECT_EQ(first.flags, static_cast<UINT>(TPM_RETURNCMD));
  ASSERT_EQ(first.items.size(), 5u);
  EXPECT_EQ(first.items[0].text, "Open");
  EXPECT_EQ(first.items[0].id, 11u);
  EXPECT_FALSE(first.items[0].grayed || first.items[0].checked);
  EXPECT_TRUE(first.items[1].grayed);
  EXPECT_TRUE(first.items[2].separator);
  EXPECT_EQ(first.items[2].id, 0u);
  EXPECT_EQ(first.items[3].text, "More");
  ASSERT_EQ(first.items[3].items.size(), 1u);
  EXPECT_EQ(first.items[3].items[0].id, 21u);
  EXPECT_TRUE(first.items[3].items[0].checked);
  EXPECT_TRUE(first.items[4].grayed);
  ASSERT_EQ(first.items[4].items.size(), 1u);

  // The second record holds the states at its own showing.
  const headless::TrackedMenu& second = tracked[1];
  EXPECT_EQ(second.x, 70);
  EXPECT_EQ(second.chosen, 11u);
  EXPECT_TRUE(second.items[0].checked);
  EXPECT_FALSE(second.items[1].grayed);
  EXPECT_FALSE(first.items[0].checked);
}

TEST_F(PopupMenuTest, ABadMenuOrOwnerFailsAndLeavesTheChoiceQueued) {
  headless::QueueMenuChoice(11);
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 0);
  EXPECT_EQ(::TrackPopupMenu(reinterpret_cast<HMENU>(0x7), 0, 0, 0, 0, owner.GetSafeHwnd(), nullptr), 0);
  EXPECT_TRUE(headless::TrackedMenus().empty());
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 11);

  headless::QueueMenuChoice(11);
  headless::ClearTrackedMenus();
  EXPECT_TRUE(headless::TrackedMenus().empty());
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 0) << "the queue was cleared too";
}

TEST_F(PopupMenuTest, ASubMenuOfALoadedMenuIsTrackedThroughItsWrapper) {
  CMenu bar;
  ASSERT_TRUE(bar.CreateMenu());
  HMENU popup = ::CreatePopupMenu();
  ::AppendMenuA(popup, MF_STRING, 11, "Open");
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "File");
  CMenu* sub = bar.GetSubMenu(0);
  ASSERT_NE(sub, nullptr);
  headless::QueueMenuChoice(11);
  EXPECT_TRUE(sub->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 1, 2, &owner));
  EXPECT_EQ(driver.Pump(), 1);
  EXPECT_EQ(g_commands, (std::vector<std::string>{"open"}));
  EXPECT_EQ(headless::TrackedMenus().back().menu, popup);
}

}  // namespace
