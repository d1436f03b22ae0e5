// Module state: extension modules, the resource chain and the current
// resource handle (the plug-ins' resource switch on top of it is tested in
// shared/plugin/tests).
#include "platform/mfc/module_state.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "platform/gdi/gdi.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/menu.h"
#include "platform/win32/window.h"

namespace {

const AFX_STRING_RESOURCE kAppStrings[] = {{1, "app one"}, {2, "app two"}, {3, "app three"}};
const AFX_STRING_RESOURCE kFirstStrings[] = {{1, "first one"}, {2, "first two"}};
const AFX_STRING_RESOURCE kSecondStrings[] = {{1, "second one"}};
const AFX_RESOURCE_TABLE kApp = {nullptr, 0, kAppStrings, AfxCountOf(kAppStrings), nullptr, 0};
const AFX_RESOURCE_TABLE kFirst = {nullptr, 0, kFirstStrings, AfxCountOf(kFirstStrings), nullptr, 0};
const AFX_RESOURCE_TABLE kSecond = {nullptr, 0, kSecondStrings, AfxCountOf(kSecondStrings), nullptr, 0};

HINSTANCE Handle(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

class ModuleStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetModuleState();
    headless::SetAppModule(Handle(0x1000), &kApp);
  }
  void TearDown() override { headless::ResetModuleState(); }
};

// Menus, cursors and bitmaps: the application and a plug-in both have menu
// 7; only the plug-in has the cursor, only the application the bitmap.
const AFX_MENU_ITEM kAppMenuItems[] = {{MF_STRING, 1, "App", nullptr, 0}};
const AFX_MENU_ITEM kPopupItems[] = {
    {MF_STRING, 0x4301, "Clone", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING | MF_GRAYED, 0x4302, "Attach movie", nullptr, 0},
};
const AFX_MENU_ITEM kPluginMenuItems[] = {
    {MF_POPUP, 0, "Zozur", kPopupItems, AfxCountOf(kPopupItems)},
    {MF_STRING, 0x4303, "Detach movie", nullptr, 0},
};
const AFX_MENU_RESOURCE kAppMenus[] = {{7, kAppMenuItems, AfxCountOf(kAppMenuItems)}};
const AFX_MENU_RESOURCE kPluginMenus[] = {{7, kPluginMenuItems, AfxCountOf(kPluginMenuItems)}};
const AFX_CURSOR_RESOURCE kPluginCursors[] = {{40, 32, 32, {15, 16}}};
const BYTE kDot[] = {0xff, 0xff, 0xff, 0xff};
const AFX_BITMAP_RESOURCE kAppBitmaps[] = {{50, 1, 1, 32, kDot}};
AFX_RESOURCE_TABLE Table(const AFX_MENU_RESOURCE* menus, size_t menuCount) {
  AFX_RESOURCE_TABLE table = {nullptr, 0, nullptr, 0, nullptr, 0};
  table.menus = menus;
  table.menuCount = menuCount;
  return table;
}

TEST_F(ModuleStateTest, MenusCursorsAndBitmapsFollowTheLookupOrder) {
  AFX_RESOURCE_TABLE app = Table(kAppMenus, AfxCountOf(kAppMenus));
  app.bitmaps = kAppBitmaps;
  app.bitmapCount = AfxCountOf(kAppBitmaps);
  AFX_RESOURCE_TABLE plugin = Table(kPluginMenus, AfxCountOf(kPluginMenus));
  plugin.cursors = kPluginCursors;
  plugin.cursorCount = AfxCountOf(kPluginCursors);
  headless::SetAppModule(Handle(0x1000), &app);
  AFX_EXTENSION_MODULE module = {FALSE, nullptr, nullptr, &plugin};
  ASSERT_TRUE(AfxInitExtensionModule(module, Handle(0x2000)));
  new CDynLinkLibrary(module);
  const int menusBefore = headless::MenuCount();

  {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(7));  // current: the application
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetMenuString(1, MF_BYCOMMAND), "App");
    EXPECT_FALSE(menu.LoadMenu(7));  // already holds one
  }
  AfxSetResourceHandle(Handle(0x2000));
  {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(7));
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuString(0, MF_BYPOSITION), "Zozur");
    EXPECT_EQ(menu.GetMenuItemID(1), 0x4303u);
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetMenuItemCount(), 3);
    EXPECT_EQ(popup->GetMenuItemID(0), 0x4301u);
    EXPECT_EQ(popup->GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(popup->GetMenuState(0x4302, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    // By command the item is found inside the pop-up.
    EXPECT_TRUE(menu.DeleteMenu(0x4302, MF_BYCOMMAND));
    EXPECT_EQ(popup->GetMenuItemCount(), 2);
    EXPECT_FALSE(menu.DeleteMenu(0x4302, MF_BYCOMMAND));
  }
  EXPECT_EQ(headless::MenuCount(), menusBefore);  // pop-ups die with their menu
  CMenu missing;
  EXPECT_FALSE(missing.LoadMenu(8));
  EXPECT_EQ(missing.GetSafeHmenu(), nullptr);

  AfxSetResourceHandle(Handle(0x1000));
  const AFX_CURSOR_RESOURCE* cursor = AfxFindCursorResource(40);  // from the chain
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->hotSpot.x, 15);
  ASSERT_NE(AfxFindBitmapResource(50), nullptr);
  EXPECT_EQ(AfxFindBitmapResource(50)->bitsPerPixel, 32);
  EXPECT_EQ(AfxFindCursorResource(50), nullptr);
  EXPECT_EQ(AfxFindBitmapResource(40), nullptr);
  {
    CBitmap bitmap, missing;
    ASSERT_TRUE(bitmap.LoadBitmap(50));
    int width = 0, height = 0, bits = 0;
    ASSERT_TRUE(headless::BitmapInfo(static_cast<HBITMAP>(bitmap.GetSafeHandle()), &width, &height, &bits));
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(bits, 32);
    EXPECT_FALSE(missing.LoadBitmap(40));
    EXPECT_EQ(missing.GetSafeHandle(), nullptr);
  }
  AfxTermExtensionModule(module);
}

TEST_F(ModuleStateTest, CursorsLoadFromTheNamedModuleAndOneIsCurrent) {
  AFX_RESOURCE_TABLE plugin = Table(nullptr, 0);
  plugin.cursors = kPluginCursors;
  plugin.cursorCount = AfxCountOf(kPluginCursors);
  AFX_EXTENSION_MODULE module = {FALSE, nullptr, nullptr, &plugin};
  ASSERT_TRUE(AfxInitExtensionModule(module, Handle(0x2000)));
  new CDynLinkLibrary(module);
  struct Case {
    HINSTANCE instance;
    LPCSTR name;
    bool found;
  } cases[] = {
      {Handle(0x2000), MAKEINTRESOURCEA(40), true},   // the module's own table
      {Handle(0x2000), MAKEINTRESOURCEA(41), false},  // an id it lacks
      {Handle(0x3000), MAKEINTRESOURCEA(40), false},  // an unknown module
      {nullptr, IDC_ARROW, true},                     // the system arrow
      {nullptr, MAKEINTRESOURCEA(40), false},
      {Handle(0x2000), "named", false},
  };
  for (size_t i = 0; i < AfxCountOf(cases); ++i)
    EXPECT_EQ(LoadCursorA(cases[i].instance, cases[i].name) != nullptr, cases[i].found) << "case " << i;
  HCURSOR own = LoadCursorA(Handle(0x2000), MAKEINTRESOURCEA(40));
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_NE(own, arrow);
  EXPECT_EQ(LoadCursorA(Handle(0x2000), MAKEINTRESOURCEA(40)), own);
  HCURSOR before = GetCursor();
  EXPECT_EQ(SetCursor(own), before);
  EXPECT_EQ(GetCursor(), own);
  EXPECT_EQ(SetCursor(arrow), own);
  EXPECT_EQ(GetCursor(), arrow);
  SetCursor(before);
  AfxTermExtensionModule(module);
}

TEST_F(ModuleStateTest, LookupOrderIsCurrentThenChainThenApplication) {
  AFX_EXTENSION_MODULE first = {FALSE, nullptr, nullptr, &kFirst};
  AFX_EXTENSION_MODULE second = {FALSE, nullptr, nullptr, &kSecond};
  ASSERT_TRUE(AfxInitExtensionModule(first, Handle(0x2000)));
  ASSERT_TRUE(AfxInitExtensionModule(second, Handle(0x3000)));
  new CDynLinkLibrary(first);
  new CDynLinkLibrary(second);
  EXPECT_EQ(headless::DynLinkLibraryCount(), 2);
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x1000));

  EXPECT_STREQ(AfxFindStringResource(1), "app one");  // current: the application
  AfxSetResourceHandle(Handle(0x3000));
  EXPECT_STREQ(AfxFindStringResource(1), "second one");
  EXPECT_STREQ(AfxFindStringResource(2), "first two");  // chain, in attach order
  EXPECT_STREQ(AfxFindStringResource(3), "app three");
  EXPECT_EQ(AfxFindStringResource(4), nullptr);

  // Terminating a module removes its link and gives the current handle
  // back to the application when it was that module's.
  AfxTermExtensionModule(second);
  EXPECT_EQ(headless::DynLinkLibraryCount(), 1);
  EXPECT_FALSE(second.bInitialized);
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x1000));
  EXPECT_STREQ(AfxFindStringResource(2), "app two");
  EXPECT_STREQ(AfxFindStringResource(1), "app one");
  AfxTermExtensionModule(first);
  EXPECT_EQ(headless::DynLinkLibraryCount(), 0);
}

TEST_F(ModuleStateTest, InitialisationFailures) {
  AFX_EXTENSION_MODULE module = {FALSE, nullptr, nullptr, nullptr};
  EXPECT_FALSE(AfxInitExtensionModule(module, nullptr));
  headless::FailNextExtensionModuleInit();
  EXPECT_FALSE(AfxInitExtensionModule(module, Handle(0x2000)));
  EXPECT_FALSE(module.bInitialized);
  EXPECT_TRUE(AfxInitExtensionModule(module, Handle(0x2000)));  // only the next one fails
}

TEST(ModuleStateDeathTest, CallsFromAnotherThreadAbort) {
  EXPECT_DEATH(
      {
        std::thread other([] { AfxGetResourceHandle(); });
        other.join();
      },
      "AfxGetResourceHandle called from a thread other than the user-interface thread");
}

TEST(ModuleStateDeathTest, RawCreatorsFromAnotherThreadAbort) {
  struct Case {
    const char* name;
    void (*call)();
  };
  const Case cases[] = {
      {"CreateWindowExA",
       [] { CreateWindowExA(0, "Static", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr); }},
      {"CreatePopupMenu", [] { CreatePopupMenu(); }},
      {"CreatePen", [] { CreatePen(PS_SOLID, 1, 0); }},
      {"CreateCompatibleBitmap", [] { CreateCompatibleBitmap(nullptr, 1, 1); }},
      {"CreateCompatibleDC", [] { CreateCompatibleDC(nullptr); }},
      {"GetDC", [] { GetDC(nullptr); }},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          std::thread other(c.call);
          other.join();
        },
        std::string(c.name) + " called from a thread other than the user-interface thread");
  }
}

}  // namespace
