// The plug-ins' resource switch over MFC's module state.
#include "shared/plugin/resource_switch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/mfc/resources.h"

namespace {

// The application and the plug-in both define string 1, so the text AfxFindStringResource returns
// shows whose resources are current.
const AFX_STRING_RESOURCE kAppStrings[] = {{1, "app one"}};
const AFX_STRING_RESOURCE kFirstStrings[] = {{1, "first one"}};
const AFX_RESOURCE_TABLE kApp = {nullptr, 0, kAppStrings, AfxCountOf(kAppStrings), nullptr, 0};
const AFX_RESOURCE_TABLE kFirst = {nullptr, 0, kFirstStrings, AfxCountOf(kFirstStrings), nullptr, 0};

HINSTANCE Handle(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

class ResourceSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting the module state before and after each test keeps attachments and handles from
    // leaking between tests.
    headless::ResetModuleState();
    headless::SetAppModule(Handle(0x1000), &kApp);
  }
  void TearDown() override { headless::ResetModuleState(); }
};

TEST_F(ResourceSwitchTest, ResourceSwitchNestsAndRestoresWhenUnwinding) {
  ASSERT_TRUE(Plugin_AttachModule(&kFirst));
  const HINSTANCE own = Plugin_GetModuleHandle();
  ASSERT_NE(own, nullptr);
  {
    CResourceSwitch outer;
    EXPECT_EQ(AfxGetResourceHandle(), own);
    EXPECT_STREQ(AfxFindStringResource(1), "first one");
    // The handle is changed inside the outer switch to show that each switch restores the handle
    // that was current at its own construction, not a fixed one.
    AfxSetResourceHandle(Handle(0x1000));
    {
      CResourceSwitch inner;
      EXPECT_EQ(AfxGetResourceHandle(), own);
    }
    // The inner switch put back 0x1000, the handle set just before it, and not the plug-in's own
    // handle.
    EXPECT_EQ(AfxGetResourceHandle(), Handle(0x1000));
  }
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x1000));
  // The switch must also restore the handle when its scope is left by an exception.
  EXPECT_THROW(
      {
        CResourceSwitch guard;
        throw std::runtime_error("failure inside");
      },
      std::runtime_error);
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x1000));
  Plugin_DetachModule();
  // Detaching must leave no extension library registered.
  EXPECT_EQ(headless::DynLinkLibraryCount(), 0);
}

}  // namespace
