// Module state: extension modules, the resource chain and the current
// resource handle; the plug-in base's resource switch on top of it.
#include "platform/mfc/module_state.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "shared/plugin/resource_switch.h"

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

TEST_F(ModuleStateTest, ResourceSwitchNestsAndRestoresWhenUnwinding) {
  ASSERT_TRUE(Plugin_AttachModule(&kFirst));
  const HINSTANCE own = Plugin_GetModuleHandle();
  ASSERT_NE(own, nullptr);
  {
    CResourceSwitch outer;
    EXPECT_EQ(AfxGetResourceHandle(), own);
    EXPECT_STREQ(AfxFindStringResource(1), "first one");
    AfxSetResourceHandle(Handle(0x1000));
    {
      CResourceSwitch inner;
      EXPECT_EQ(AfxGetResourceHandle(), own);
    }
    EXPECT_EQ(AfxGetResourceHandle(), Handle(0x1000));
  }
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x1000));
  EXPECT_THROW(
      {
        CResourceSwitch guard;
        throw std::runtime_error("failure inside");
      },
      std::runtime_error);
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x1000));
  Plugin_DetachModule();
  EXPECT_EQ(headless::DynLinkLibraryCount(), 0);
}

TEST(ModuleStateDeathTest, CallsFromAnotherThreadAbort) {
  EXPECT_DEATH(
      {
        std::thread other([] { AfxGetResourceHandle(); });
        other.join();
      },
      "AfxGetResourceHandle called from a thread other than the user-interface thread");
}

}  // namespace
