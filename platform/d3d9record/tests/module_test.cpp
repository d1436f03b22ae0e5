/*
 * Tests how InstallPlatformD3D9 registers a "d3d9.dll" module with the headless Win32 layer, as
 * chosen by the PLATFORM_D3D9 and PLATFORM_D3D9_FAULTS environment variables, and how
 * testkit::UseRecordingD3D9 registers a recording module instead. Each test loads the module
 * through LoadLibraryA, fetches Direct3DCreate9 through GetProcAddress and checks the object it
 * returns. The fixture clears both variables and resets the Win32 layer and the recorder before
 * and after every test, so no registered module, switch or recorder state carries from one test to
 * the next.
 */
#include "platform/d3d9record/module.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/d3d9record/record.h"
#include "testkit/d3d9_record.h"
#include "platform/win32/entry.h"
#include "platform/win32/module.h"
#include "platform/win32/reset.h"

namespace {

class PlatformD3D9Test : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("PLATFORM_D3D9");
    unsetenv("PLATFORM_D3D9_FAULTS");
    // Device tests leave their "d3d9.dll" registered.
    headless::ResetWin32();
    // Resetting the recorder as well gives every test an empty record of calls and objects.
    d3d9record::Reset();
  }
  // The same cleanup runs again here, so that later tests, including the fixture-less program test
  // below, inherit no module and no switches.
  void TearDown() override {
    unsetenv("PLATFORM_D3D9");
    unsetenv("PLATFORM_D3D9_FAULTS");
    headless::ResetWin32();
    d3d9record::Reset();
  }
};

TEST_F(PlatformD3D9Test, NoModuleUntilInstalled) {
  // Nothing is registered before installation, so this load fails and takes no reference that
  // would need a matching FreeLibrary.
  EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);
  std::string error;
  ASSERT_TRUE(d3d9record::InstallPlatformD3D9(&error)) << error;
  HMODULE module = LoadLibraryA("d3d9.dll");
  ASSERT_NE(module, nullptr);
  // A name in other case and without the ".dll" extension resolves to the same module. This second
  // load adds a second reference.
  EXPECT_EQ(LoadLibraryA("D3D9"), module);
  auto create = reinterpret_cast<LPDIRECT3DCREATE9>(GetProcAddress(module, "Direct3DCreate9"));
  ASSERT_NE(create, nullptr);
  IDirect3D9* d3d = create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  // This is the first Direct3D object since the fixture's reset, so its id ends in "#1".
  EXPECT_EQ(d3d9record::IdOf(d3d), "d3d#1");
  // The program's device keeps no records in memory.
  EXPECT_TRUE(d3d9record::Calls().empty());
  // Release returning 0 shows the test held the only reference.
  EXPECT_EQ(d3d->Release(), 0u);
  // Two FreeLibrary calls balance the two successful loads above.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(testkit::D3D9Clean());
}

TEST_F(PlatformD3D9Test, SwitchesChooseOrRefuse) {
  std::string error;
  // "none" is an accepted value but registers no module, so loading still fails.
  setenv("PLATFORM_D3D9", "none", 1);
  ASSERT_TRUE(d3d9record::InstallPlatformD3D9(&error));
  EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);

  setenv("PLATFORM_D3D9", "hal", 1);
  // An unknown value is refused, and the error names the variable so the user knows which switch
  // was wrong.
  EXPECT_FALSE(d3d9record::InstallPlatformD3D9(&error));
  EXPECT_NE(error.find("PLATFORM_D3D9"), std::string::npos);

  setenv("PLATFORM_D3D9", "record", 1);
  // "x" is not a call number, so the fault script fails to parse. The whole installation is
  // refused and no module is registered.
  setenv("PLATFORM_D3D9_FAULTS", "Present x DEVICELOST", 1);
  EXPECT_FALSE(d3d9record::InstallPlatformD3D9(&error));
  EXPECT_NE(error.find("PLATFORM_D3D9_FAULTS"), std::string::npos);
  EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);

  // A valid script installs. Its one entry lands in CurrentConfig, with the short result name
  // expanded to D3DERR_NOTAVAILABLE.
  setenv("PLATFORM_D3D9_FAULTS", "CreateDevice 1 NOTAVAILABLE", 1);
  ASSERT_TRUE(d3d9record::InstallPlatformD3D9(&error)) << error;
  ASSERT_EQ(d3d9record::CurrentConfig().faults.size(), 1u);
  EXPECT_EQ(d3d9record::CurrentConfig().faults[0].result, D3DERR_NOTAVAILABLE);
}

// The program installs its device without resetting the recorder first: the
// device must still start on the default configuration.
TEST(PlatformD3D9ProgramTest, ProgramDeviceStartsOnTheDefaultConfiguration) {
  // There is no fixture here, so the switches are cleared by hand. The Win32 layer and the
  // recorder are reset by hand at the end.
  unsetenv("PLATFORM_D3D9");
  unsetenv("PLATFORM_D3D9_FAULTS");
  std::string error;
  ASSERT_TRUE(d3d9record::InstallPlatformD3D9(&error)) << error;
  auto create =
      reinterpret_cast<LPDIRECT3DCREATE9>(GetProcAddress(LoadLibraryA("d3d9.dll"), "Direct3DCreate9"));
  ASSERT_NE(create, nullptr);
  IDirect3D9* d3d = create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DCAPS9 caps;
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
  EXPECT_EQ(caps.DevCaps, 0x90000u);
  EXPECT_EQ(caps.MaxStreams, 16u);
  D3DDISPLAYMODE desktop;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), S_OK);
  EXPECT_EQ(desktop.Width, 640u);
  EXPECT_EQ(desktop.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 9u);
  d3d->Release();
  headless::ResetWin32();
  d3d9record::Reset();
}

// Passed to RunProgram as the entry point. Any call to it fails the test.
int WinMainNotCalled(HINSTANCE, HINSTANCE, LPSTR, int) {
  ADD_FAILURE() << "WinMain ran despite a bad switch";
  return 0;
}

TEST_F(PlatformD3D9Test, ProgramStopsOnABadDeviceSwitch) {
  setenv("PLATFORM_D3D9", "bogus", 1);
  const char* argv[] = {"Movanto"};
  // A bad PLATFORM_D3D9 value makes RunProgram return 255 without ever calling the entry point.
  EXPECT_EQ(headless::RunProgram(1, argv, WinMainNotCalled), 255);
}

TEST_F(PlatformD3D9Test, TestsRegisterTheRecordingDevice) {
  // Only one field is changed from the defaults, so reading back 2 adapters proves this
  // configuration reached the registered module.
  d3d9record::Config config = d3d9record::DefaultConfig();
  config.adapterCount = 2;
  testkit::UseRecordingD3D9(config);
  HMODULE module = LoadLibraryA("d3d9.dll");
  ASSERT_NE(module, nullptr);
  auto create = reinterpret_cast<LPDIRECT3DCREATE9>(GetProcAddress(module, "Direct3DCreate9"));
  ASSERT_NE(create, nullptr);
  IDirect3D9* d3d = create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(d3d->GetAdapterCount(), 2u);
  d3d->Release();
  // Unlike the program's device in the first test, the recording module keeps its calls in memory.
  EXPECT_FALSE(d3d9record::Calls().empty());
  EXPECT_TRUE(testkit::D3D9Clean());
}

}  // namespace
