/*
 * Checks how the renderer starts and stops: r_Initialize creates the global renderer and the
 * IDirect3D9 object, and CRenderer::Initialize then builds the device from the window, the size
 * and the two scripts r_device.scr and r_init.scr. The fixture's d3d9record layer takes a Config
 * with caps, adapter identifier and faults, and CallsOf lists the calls it recorded, so each test
 * shapes the device first and then reads the recorded calls, the log and the renderer's fields.
 * StartDevice, StartRecording and Stop wrap the start and end steps, and D3D9Clean after Stop or
 * r_Shutdown checks that nothing is left behind.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/var_mgr.h"
#include "engine/renderer/device_config.h"
#include "engine/renderer/dx_wrapper.h"
#include "engine/renderer/post_process.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "engine/renderer/texture_manager.h"
#include "platform/dxerr/dxerr.h"
#include "shared/log/engine_exception.h"

namespace renderer_test {
namespace {

using StartTest = RendererTest;

// Three ways r_Initialize can fail before any renderer exists; each must end the log with its own
// fatal line and leave every global null and d3d9.dll unloaded.
TEST_F(StartTest, FailedStartsLogTheirFatalLineAndLeaveNothingBehind) {
  // registerModule false leaves d3d9.dll unregistered; configure, when set, edits the Config
  // before it is applied.
  struct Case {
    const char* name;
    bool registerModule;
    std::function<void(d3d9record::Config*)> configure;
    const char* line;
  } cases[] = {
      {"no d3d9.dll", false, nullptr, "FATAL ERROR [r_Initialize] No Direct3D9 installed!\r\n"},
      {"GetDeviceCaps fails", true,
       [](d3d9record::Config* c) { c->faults.push_back({"GetDeviceCaps", 1, 1, D3DERR_NOTAVAILABLE}); },
       "FATAL ERROR [r_Initialize] GetDeviceCaps failed, (no Direct3D9 HAL device?)\r\n"},
      {"no hardware rasterisation", true,
       [](d3d9record::Config* c) { c->caps.DevCaps &= ~D3DDEVCAPS_HWRASTERIZATION; },
       "FATAL ERROR [r_Initialize] D3D device doesn't meet minimum requirements\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unregister first so every case starts without the module; only cases with registerModule put
    // it back.
    headless::UnregisterModule("d3d9.dll");
    d3d9record::Config config = d3d9record::DefaultConfig();
    // The edits must come before Reset so the changed caps and faults apply to this case's calls;
    // in a fault entry the second field names which call of the method fails, 1 being the first.
    if (c.configure) c.configure(&config);
    d3d9record::Reset(config);  // no record of an earlier test's device
    if (c.registerModule) testkit::UseRecordingD3D9(config);
    EXPECT_FALSE(r_Initialize(false));
    const std::string log = Log();
    const std::string line = c.line;
    // Guards the substr below: if the log were shorter, size minus size would wrap to a huge
    // offset and substr would throw.
    ASSERT_GE(log.size(), line.size());
    // Compares only the tail, so the fatal line must be the very last thing logged.
    EXPECT_EQ(log.substr(log.size() - line.size()), line);
    EXPECT_EQ(g_pRenderer, nullptr);
    EXPECT_EQ(g_pD3DRenderer, nullptr);
    EXPECT_EQ(g_pD3D, nullptr);
    EXPECT_EQ(g_pVarMgr, nullptr);
    // A count of 0 means a module loaded during the failed start was freed again.
    EXPECT_EQ(headless::ModuleLoadCount("d3d9.dll"), 0);
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

// A d3d9.dll that exports only "Other" lacks the entry r_Initialize looks up, so it fails with the
// same text as no DLL and the module is released again.
TEST_F(StartTest, AModuleWithoutTheEntryIsNoDirect3D) {
  headless::RegisterModule("d3d9.dll", {{"Other", reinterpret_cast<FARPROC>(&dxwrapper::Direct3DCreate9)}});
  EXPECT_FALSE(r_Initialize(false));
  EXPECT_NE(Log().find("FATAL ERROR [r_Initialize] No Direct3D9 installed!\r\n"), std::string::npos);
  EXPECT_EQ(headless::ModuleLoadCount("d3d9.dll"), 0);
}

// r_Initialize(true) takes the path without d3d9.dll, so g_hD3DModule stays null, yet Initialize
// still yields a device, windowed at 800x600 with 32 bits per pixel.
TEST_F(StartTest, NullDeviceStartsWindowedAt800By600AndShutsDownTwice) {
  ASSERT_TRUE(r_Initialize(true));
  ASSERT_NE(g_pD3DRenderer, nullptr);
  EXPECT_EQ(g_pRenderer, g_pD3DRenderer);
  EXPECT_NE(g_pVarMgr, nullptr);
  EXPECT_EQ(g_hD3DModule, nullptr);
  ASSERT_TRUE(g_pRenderer->Initialize(Window(), 800, 600, 32, 0, 0));
  EXPECT_NE(g_pD3DDevice, nullptr);

  // The log lists display modes: each size and rate appears once per display format, A8R8G8B8 is
  // never listed as a mode, yet it is the format picked for the frame and back buffer.
  const std::string log = Log();
  // Each mode once per display format.
  EXPECT_EQ(Count(log, " 640x480, bpp:24, hz:60, fmt: X8R8G8B8\r\n"), 1);
  EXPECT_EQ(Count(log, " 640x480, bpp:16, hz:60, fmt: R5G6B5\r\n"), 1);
  EXPECT_EQ(Count(log, " 640x480, bpp:15, hz:60, fmt: X1R5G5B5\r\n"), 1);
  EXPECT_EQ(Count(log, "fmt: A8R8G8B8\r\n"), 0);
  // The stored count equals the number of logged ", bpp:" lines, so every counted mode is logged
  // exactly once.
  EXPECT_EQ(g_pD3DRenderer->m_iDisplayModeCount, 27);
  EXPECT_EQ(Count(log, ", bpp:"), 27);
  EXPECT_NE(log.find("D3DRenderer: display mode chosen:\r\n"
                     " resolution: 800x600, refresh: 0Hz, fsaa: 0\r\n"
                     " frame buffer: color_bits: 24, alpha_bits: 8,  format: A8R8G8B8\r\n"
                     " back buffer:  color_bits: 24, alpha_bits: 8,  format: A8R8G8B8\r\n"
                     " depth buffer: depth_bits: 32, stencil_bits: 0, format: D32\r\n"),
            std::string::npos)
      << log;
  // The buffer word after a good start; the CreateDevice failure test below expects 0 here.
  EXPECT_EQ(g_pD3DRenderer->m_uAvailableBuffers, 0x1Fu);
  EXPECT_EQ(g_pD3DRenderer->m_iWidth, 800);
  EXPECT_EQ(g_pD3DRenderer->m_iHeight, 600);
  EXPECT_EQ(g_pD3DRenderer->m_iBitsPerPixel, 32);
  EXPECT_EQ(g_pD3DRenderer->m_bFullScreen, 0);

  // Shutdown releases the device and the post-process manager; the second call must do nothing
  // harmful, and only r_Shutdown clears the renderer, Direct3D and variable-manager globals.
  g_pRenderer->Shutdown();
  EXPECT_EQ(g_pD3DDevice, nullptr);
  EXPECT_EQ(g_pPPManager, nullptr);
  g_pRenderer->Shutdown();
  r_Shutdown();
  EXPECT_EQ(g_pRenderer, nullptr);
  EXPECT_EQ(g_pD3DRenderer, nullptr);
  EXPECT_EQ(g_pD3D, nullptr);
  EXPECT_EQ(g_pVarMgr, nullptr);
}

// The recording path loads d3d9.dll once and makes one CreateDevice call with adapter 0, the HAL
// type, behaviour 0x40 and an 800x600 back buffer.
TEST_F(StartTest, RecordingDeviceStartsAndEndsClean) {
  ASSERT_TRUE(StartDevice());
  EXPECT_EQ(headless::ModuleLoadCount("d3d9.dll"), 1);
  const std::vector<d3d9record::Call> creates = d3d9record::CallsOf("CreateDevice");
  ASSERT_EQ(creates.size(), 1u);
  // The recorded arguments are one string, so a substring match checks their order and values.
  EXPECT_NE(creates[0].args.find("0, D3DDEVTYPE_HAL, ptr, 0x40, {800, 600, "), std::string::npos)
      << creates[0].args;
  // Present parameters: one back buffer, discard swap, immediate presentation, lockable back
  // buffer, auto depth-stencil that may be discarded, and no multisampling.
  const D3DPRESENT_PARAMETERS& pp = g_pD3DRenderer->m_PresentParams;
  EXPECT_EQ(pp.hDeviceWindow, Window());
  EXPECT_EQ(pp.BackBufferCount, 1u);
  EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(pp.Flags, D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL);
  EXPECT_TRUE(pp.EnableAutoDepthStencil);
  EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_NONE);
  // The device's surfaces are held, the viewport waits for the first commit.
  EXPECT_NE(g_pD3DRenderer->m_pBackBuffer, nullptr);
  EXPECT_NE(g_pD3DRenderer->m_pDepthStencil, nullptr);
  // The viewport already holds the full 800x600 size while the pending flag stays set.
  EXPECT_EQ(g_pD3DRenderer->m_Viewport.Width, 800u);
  EXPECT_EQ(g_pD3DRenderer->m_Viewport.Height, 600u);
  EXPECT_TRUE(g_pD3DRenderer->m_bViewportPending);
  EXPECT_NE(g_pPPManager, nullptr);
  EXPECT_TRUE(g_TextureMgr.m_bInitialized);
  // The gamma ramp is read once during start.
  EXPECT_EQ(d3d9record::CallsOf("GetGammaRamp").size(), 1u);

  const std::string log = Log();
  EXPECT_NE(log.find("VendorDesc: "), std::string::npos);
  // The default Config gives vendor and device id 0, and the driver line names d3d9record.
  EXPECT_NE(log.find("VendorID: 0\r\nDeviceID: 0\r\nDriver: d3d9record, version: "), std::string::npos) << log;
  EXPECT_NE(log.find("TweakFlags: 0\r\n"), std::string::npos);

  g_pRenderer->Shutdown();
  // Every stream, stage and binding was let go before the last Release.
  EXPECT_EQ(d3d9record::CallsOf("SetStreamSource").size(), 16u);
  EXPECT_EQ(d3d9record::CallsOf("SetTexture").size(), 8u);
  for (const char* method : {"SetIndices", "SetVertexDeclaration", "SetVertexShader", "SetPixelShader"})
    EXPECT_EQ(d3d9record::CallsOf(method).size(), 1u) << method;
  // Only checks that some Release happened; D3D9Clean after r_Shutdown checks that nothing is
  // still held.
  const std::vector<d3d9record::Call> releases = d3d9record::CallsOf("Release");
  ASSERT_FALSE(releases.empty());
  r_Shutdown();
  EXPECT_TRUE(testkit::D3D9Clean());
  // r_Shutdown frees the module the start loaded.
  EXPECT_EQ(headless::ModuleLoadCount("d3d9.dll"), 0);
}

// A second r_Initialize returns true but keeps the first renderer and IDirect3D9 object and loads
// no second module.
TEST_F(StartTest, ASecondRInitializeKeepsTheFirstRenderer) {
  StartRecording();
  CD3DRenderer* first = g_pD3DRenderer;
  IDirect3D9* d3d = g_pD3D;
  EXPECT_TRUE(r_Initialize(false));
  EXPECT_EQ(g_pD3DRenderer, first);
  EXPECT_EQ(g_pD3D, d3d);
  EXPECT_EQ(headless::ModuleLoadCount("d3d9.dll"), 1);
  r_Shutdown();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// Hardware T&L with at least 8 streams gives hardware vertex processing (0x40), a pure device adds
// 0x10, and fewer streams or no T&L falls back to software vertex processing (0x20), where the
// capability copy shows 8 lights, 6 clip planes and 16 streams instead of the device's values.
TEST_F(StartTest, BehaviourFlagsFollowTransformAndLightingStreamsAndPureDevice) {
  struct Case {
    const char* name;
    DWORD devCaps;
    DWORD maxStreams;
    const char* behaviour;
    DWORD lights, clipPlanes, streams;  // the capability copy afterwards
  } cases[] = {
      {"T&L, 8 streams", D3DDEVCAPS_HWTRANSFORMANDLIGHT, 8, "0x40", 8, 0, 8},
      {"T&L, pure device", D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE, 8, "0x50", 8, 0, 8},
      {"T&L, 4 streams", D3DDEVCAPS_HWTRANSFORMANDLIGHT, 4, "0x20", 8, 6, 16},
      {"no T&L", 0, 16, "0x20", 8, 6, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d9record::Config config = d3d9record::DefaultConfig();
    // Hardware rasterisation is always set, since without it r_Initialize fails as in the first
    // test.
    config.caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION | c.devCaps;
    config.caps.MaxStreams = c.maxStreams;
    config.caps.MaxActiveLights = 8;
    config.caps.MaxUserClipPlanes = 0;
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    const std::vector<d3d9record::Call> creates = d3d9record::CallsOf("CreateDevice");
    ASSERT_EQ(creates.size(), 1u);
    // Matching with ", ptr, " before and ", {" after pins the behaviour field, so "0x40" cannot
    // match some other argument.
    EXPECT_NE(creates[0].args.find(std::string(", ptr, ") + c.behaviour + ", {"), std::string::npos)
        << creates[0].args;
    EXPECT_EQ(g_pD3DRenderer->m_Caps.MaxActiveLights, c.lights);
    EXPECT_EQ(g_pD3DRenderer->m_Caps.MaxUserClipPlanes, c.clipPlanes);
    EXPECT_EQ(g_pD3DRenderer->m_Caps.MaxStreams, c.streams);
    // No lockable back buffer on a pure device.
    EXPECT_EQ((g_pD3DRenderer->m_PresentParams.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0,
              !(c.devCaps & D3DDEVCAPS_PUREDEVICE));
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

// When CreateDevice fails, the error name is logged on two lines, DXErrorText keeps it, and width,
// height and buffer word go back to 0, while the renderer object itself lives until Stop.
TEST_F(StartTest, CreateDeviceFailureLogsTheErrorNameTwiceAndClearsTheMode) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  config.faults.push_back({"CreateDevice", 1, 1, D3DERR_NOTAVAILABLE});
  EXPECT_FALSE(StartDevice(800, 600, 32, 0, 0, config));
  EXPECT_NE(Log().find("[CD3DRenderer::Initialize] Create device error D3DERR_NOTAVAILABLE\r\n"
                       "FATAL ERROR: cannot initialize Direct3D device!\r\nD3DERR_NOTAVAILABLE\r\n"),
            std::string::npos)
      << Log();
  EXPECT_STREQ(DXErrorText(), "D3DERR_NOTAVAILABLE");
  EXPECT_EQ(g_pD3DDevice, nullptr);
  EXPECT_EQ(g_pD3DRenderer->m_uAvailableBuffers, 0u);
  EXPECT_EQ(g_pD3DRenderer->m_iWidth, 0);
  EXPECT_EQ(g_pD3DRenderer->m_iHeight, 0);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

TEST_F(StartTest, CapabilityAndDesktopFailuresStopInitialize) {
  struct Case {
    const char* method;
    unsigned call;
    const char* line;
  } cases[] = {
      // The first GetDeviceCaps is r_Initialize's own.
      {"GetDeviceCaps", 2, "FATAL ERROR: Cannot get device caps!\r\n"},
      {"GetAdapterDisplayMode", 1, "FATAL ERROR: Cannot get desktop format!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    d3d9record::Config config = d3d9record::DefaultConfig();
    // The call field picks which invocation fails, so call 2 passes r_Initialize's own
    // GetDeviceCaps and hits the one inside Initialize.
    config.faults.push_back({c.method, c.call, 1, D3DERR_INVALIDCALL});
    EXPECT_FALSE(StartDevice(800, 600, 32, 0, 0, config));
    EXPECT_NE(Log().find(c.line), std::string::npos);
    // Both failures stop Initialize before any CreateDevice call.
    EXPECT_TRUE(d3d9record::CallsOf("CreateDevice").empty());
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

// A missing script, and one that exists but does not parse: the parse error
// names the file and the line in it.
TEST_F(StartTest, MissingOrBrokenScriptsThrowTheirTexts) {
  struct Case {
    const char* file;
    const char* content;  // null: the file is missing
    const char* text;
    // source and line are the file and line the thrown exception carries.
    const char* source;
    int line;
    // r_device.scr is read before the device is made and r_init.scr after, so only r_init.scr
    // cases leave one CreateDevice call.
    bool deviceMade;
  } cases[] = {
      {"r_device.scr", nullptr, "CD3DRenderer::SetupDeviceInformation(..): No device config file: r_device.scr",
       ".\\RendererD3D.cpp", 365, false},
      {"r_init.scr", nullptr, "CD3DRenderer::Initialize(..): No config: r_init.scr", ".\\Renderer.cpp", 121, true},
      {"r_device.scr", "!Vendor(i)\r\n!Tweak(s)\r\nVendor(0)\r\n{\r\n  Tweek(\"A\")\r\n}\r\n",
       "CD3DRenderer::SetupDeviceInformation(..): cannot parse r_device.scr: unknown keyword tweek: in file "
       "'r_device.scr' in line 5",
       ".\\RendererD3D.cpp", 365, false},
      {"r_init.scr", "!DefaultMaterial(s)\nDefaultMaterial(3)\n",
       "CD3DRenderer::Initialize(..): cannot parse r_init.scr: unknown const name '3': in file 'r_init.scr' in "
       "line 2",
       ".\\Renderer.cpp", 121, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.content ? " broken" : " missing"));
    // Both scripts are rewritten each time so a broken or deleted file from the previous case does
    // not carry over.
    Write("r_device.scr", kDeviceScript);
    Write("r_init.scr", kInitScript);
    if (c.content) {
      Write(c.file, c.content);
    } else {
      std::remove(Path(c.file).c_str());
    }
    // Initialize is called directly rather than through StartDevice so the exception reaches this
    // try block.
    StartRecording();
    try {
      g_pRenderer->Initialize(Window(), 800, 600, 32, 0, 0);
      // Reached only if Initialize returned without throwing.
      ADD_FAILURE() << "no exception";
    } catch (const CEngineException& e) {
      EXPECT_STREQ(e.text, c.text);
      EXPECT_STREQ(e.file, c.source);
      EXPECT_EQ(e.line, c.line);
    }
    EXPECT_EQ(d3d9record::CallsOf("CreateDevice").size(), c.deviceMade ? 1u : 0u);
    // The renderer that threw shuts down cleanly.
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

// Scripts saved with a UTF-8 byte-order mark start as without one.
TEST_F(StartTest, ScriptsWithAByteOrderMarkStart) {
  // Prefixes the three UTF-8 byte-order-mark bytes to both scripts; the start must still succeed.
  Write("r_device.scr", std::string("\xEF\xBB\xBF") + kDeviceScript);
  Write("r_init.scr", std::string("\xEF\xBB\xBF") + kInitScript);
  EXPECT_TRUE(StartDevice());
  Stop();
}

// A script that is there but holds no entries (empty, comments only,
// declarations only) is read as no entries, not as a missing file:
// r_device.scr gives tweak word 0 and the renderer starts; r_init.scr names
// the first setting it lacks.
TEST_F(StartTest, AScriptWithoutEntriesIsReadAsNoEntries) {
  // The three texts: empty, comments only, and declarations only.
  const char* const texts[] = {"", "// Vendor(4318)\r\n// {\r\n//   Tweak(\"NO_PIXEL_SHADERS\")\r\n// }\r\n",
                               "!Vendor(i)\n!Device(i)\n!Tweak(s)\n!BBoxModel(s)\n!DefaultModel(s)\n"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Write("r_init.scr", kInitScript);
    Write("r_device.scr", text);
    ASSERT_TRUE(StartDevice());
    // With no entries in r_device.scr no tweak is chosen, so the word is 0.
    EXPECT_EQ(g_pRenderer->m_uTweaks, 0u);
    EXPECT_NE(Log().find("TweakFlags: 0\r\n"), std::string::npos);
    Stop();

    // The same text as r_init.scr must throw, naming DefaultModel as the missing setting.
    Write("r_device.scr", kDeviceScript);
    Write("r_init.scr", text);
    StartRecording();
    try {
      g_pRenderer->Initialize(Window(), 800, 600, 32, 0, 0);
      ADD_FAILURE() << "no exception";
    } catch (const CEngineException& e) {
      EXPECT_STREQ(e.text, "CD3DRenderer::Initialize(..): r_init.scr has no entries: no DefaultModel");
    }
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

// Other is declared with !Other(i), so the parser accepts it and the init reader passes over it;
// the start must succeed with the extra DefaultMaterial and BBoxModel entries.
TEST_F(StartTest, InitScriptRoutesDefaultMaterialAndIgnoresUnknownKeywords) {
  Write("r_init.scr", std::string(kInitScript) +
                          "!Other(i)\nOther(3)\nDefaultMaterial(\"mats/default.mat\")\nBBoxModel(\"box.3da\")\n");
  ASSERT_TRUE(StartDevice());
  // Models do not load yet, so the slot stays empty.
  EXPECT_EQ(g_pRenderer->m_pDebugModels[0], nullptr);
  Stop();
}

// The adapter reports vendor 4318 and device 1234: a Device block counts only when its id matches,
// every matching Vendor block adds its tweaks, names match in any case and are logged in upper
// case, and unknown names, empty names or non-string arguments add nothing.
TEST_F(StartTest, TweakWalk) {
  struct Case {
    const char* name;
    std::string script;
    uint32_t word;
    std::vector<std::string> selected;
  } cases[] = {
      {"vendor and device match",
       "Vendor(4318) { Device(1234) { Tweak(\"NO_VERTEX_SHADERS\") } Tweak(\"FORCE_RS_ALL\") }", 0x4001,
       {"NO_VERTEX_SHADERS", "FORCE_RS_ALL"}},
      {"another device id: direct tweaks only",
       "Vendor(4318) { Device(99) { Tweak(\"NO_VERTEX_SHADERS\") } Tweak(\"LOW_TERRAIN_QUALITY\") }", 0x400,
       {"LOW_TERRAIN_QUALITY"}},
      {"two blocks for one vendor",
       "Vendor(4318) { Tweak(\"FORCE_RS_PASS\") } Vendor(4098) { Tweak(\"FORCE_RS_LIGHT\") } "
       "Vendor(4318) { Tweak(\"ZSTENCIL_SAME_BPP\") }",
       0x10004, {"FORCE_RS_PASS", "ZSTENCIL_SAME_BPP"}},
      {"lower-case name", "Vendor(4318) { Tweak(\"no_pixel_shaders\") }", 0x2000, {"NO_PIXEL_SHADERS"}},
      {"unknown name and non-string argument",
       "Vendor(4318) { Tweak(\"NO_SUCH_TWEAK\") Tweak(\"\") Device(1234) { !Tweak(i) Tweak(5) } }", 0, {}},
      {"other vendor", "Vendor(4098) { Tweak(\"FORCE_RS_ALL\") }", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each script is prefixed with the declarations the parser needs before Vendor, Device and
    // Tweak can be used.
    Write("r_device.scr", "!Vendor(i) !Device(i) !Tweak(s)\n" + c.script);
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.identifier.VendorId = 4318;
    config.identifier.DeviceId = 1234;
    // Records where the log ends so only this start's lines are examined.
    const size_t before = Log().size();
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    EXPECT_EQ(g_pRenderer->m_uTweaks, c.word);
    std::string expected;
    for (const std::string& name : c.selected) expected += "TweakSelected: " + name + "\r\n";
    char flags[64];
    // %x writes lower-case hex with no prefix, so 0x4001 is expected as "TweakFlags: 4001".
    std::snprintf(flags, sizeof flags, "TweakFlags: %x\r\n", c.word);
    expected += flags;
    const std::string log = Log().substr(before);
    const size_t driver = log.find("Driver: ");
    ASSERT_NE(driver, std::string::npos);
    // The TweakSelected lines and the flags line must follow right after the Driver line.
    const size_t start = log.find("\r\n", driver) + 2;
    EXPECT_EQ(log.substr(start, expected.size()), expected);
    Stop();
  }
}

// The driver version is printed as four 16-bit words, high part first: (6<<16)|14 gives 6.14 and
// (10<<16)|6822 gives 10.6822, so the line reads 6.14.10.6822.
TEST_F(StartTest, DriverVersionIsReadAsFourWords) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  config.identifier.DriverVersion.u.HighPart = (6 << 16) | 14;
  config.identifier.DriverVersion.u.LowPart = (10u << 16) | 6822;
  std::strcpy(config.identifier.Description, "Test Adapter");
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
  EXPECT_NE(Log().find("VendorDesc: Test Adapter\r\n"), std::string::npos);
  EXPECT_NE(Log().find("Driver: d3d9record, version: 6.14.10.6822\r\n"), std::string::npos);
}

// When GetAdapterIdentifier fails the start still succeeds, but no tweak is chosen even though
// Vendor(0) would match the default vendor id.
TEST_F(StartTest, AdapterIdentifierFailureLeavesNoTweaks) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  config.faults.push_back({"GetAdapterIdentifier", 1, 1, D3DERR_INVALIDCALL});
  Write("r_device.scr", "!Vendor(i) !Tweak(s)\nVendor(0) { Tweak(\"FORCE_RS_ALL\") }");
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
  EXPECT_EQ(g_pRenderer->m_uTweaks, 0u);
  EXPECT_NE(Log().find("GetAdapterIdentifier failed D3DERR_INVALIDCALL"), std::string::npos);
}

// Tweaks edit the renderer's copy of the caps: NO_PROJECTIVE_TEXTURES drops PROJECTED,
// PROJECTIVE_COUNT3 changes the projective flags from 0x104 (PROJECTED with COUNT4) to 0x103, and
// power-of-two rounding holds with POW2 unless NONPOW2CONDITIONAL is also set, or whenever
// NO_NON_POW2_TEXTURES is given.
TEST_F(StartTest, TweaksPatchTheCapabilityCopy) {
  struct Case {
    const char* name;
    const char* tweak;
    DWORD textureCaps;
    bool projected;
    DWORD projectiveFlags;
    bool pow2Rounding;
  } cases[] = {
      {"no tweak, only power-of-two textures", nullptr, D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_POW2, true,
       0x104, true},
      {"conditional non-power-of-two", nullptr, D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, false,
       0x104, false},
      {"any size", nullptr, 0, false, 0x104, false},
      {"NO_PROJECTIVE_TEXTURES", "NO_PROJECTIVE_TEXTURES", D3DPTEXTURECAPS_PROJECTED, false, 0x104, false},
      {"PROJECTIVE_COUNT3", "PROJECTIVE_COUNT3", D3DPTEXTURECAPS_PROJECTED, true, 0x103, false},
      {"NO_NON_POW2_TEXTURES", "NO_NON_POW2_TEXTURES", 0, false, 0x104, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Vendor(0) matches the default identifier's vendor id, so the tweak applies.
    std::string script = "!Vendor(i) !Tweak(s)\nVendor(0) { ";
    if (c.tweak) script += std::string("Tweak(\"") + c.tweak + "\") ";
    Write("r_device.scr", script + "}");
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.caps.TextureCaps = c.textureCaps;
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    EXPECT_EQ((g_pD3DRenderer->m_Caps.TextureCaps & D3DPTEXTURECAPS_PROJECTED) != 0, c.projected);
    EXPECT_EQ(g_pD3DRenderer->m_dwProjectiveFlags, c.projectiveFlags);
    EXPECT_EQ(g_pD3DRenderer->m_bPow2Rounding != 0, c.pow2Rounding);
    Stop();
  }
}

// The getters read the capability copy and back buffer: cube size follows the maximum width while
// the CUBEMAP cap is set, shader versions keep only the low 16 bits (0xFFFE0200 gives 0x200), and
// A8R8G8B8 gives 24 color and 8 alpha bits.
TEST_F(StartTest, SlotsReadTheCapabilityCopyAndBackBuffer) {
  d3d9record::Config config = d3d9record::DefaultConfig();
  config.caps.MaxTextureWidth = 2048;
  config.caps.MaxTextureHeight = 1024;
  config.caps.TextureCaps |= D3DPTEXTURECAPS_CUBEMAP;
  config.caps.MaxAnisotropy = 16;
  config.caps.MaxSimultaneousTextures = 4;
  config.caps.VertexShaderVersion = 0xFFFE0200;
  config.caps.PixelShaderVersion = 0xFFFF0104;
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
  CRenderer* r = g_pRenderer;
  EXPECT_EQ(r->GetMaxTextureWidth(), 2048);
  EXPECT_EQ(r->GetMaxTextureHeight(), 1024);
  EXPECT_EQ(r->GetMaxCubeTextureSize(), 2048);
  EXPECT_EQ(r->GetMaxAnisotropy(), 16);
  EXPECT_EQ(r->GetMaxSimultaneousTextures(), 4);
  EXPECT_EQ(r->GetVertexShaderVersion(), 0x200);
  EXPECT_EQ(r->GetPixelShaderVersion(), 0x104);
  EXPECT_EQ(r->GetColorBits(), 24);
  EXPECT_EQ(r->GetAlphaBits(), 8);
  // Clearing the cap after start changes the result, so the cube size is read from m_Caps on each
  // call.
  g_pD3DRenderer->m_Caps.TextureCaps &= ~D3DPTEXTURECAPS_CUBEMAP;
  EXPECT_EQ(r->GetMaxCubeTextureSize(), 0);

  // Lightmaps and lighting switch separately; turning lightmaps back on leaves lighting off.
  r->EnableLightmaps(false);
  r->EnableLighting(false);
  EXPECT_FALSE(r->LightmapsEnabled());
  EXPECT_FALSE(r->LightingEnabled());
  r->EnableLightmaps(true);
  EXPECT_TRUE(r->LightmapsEnabled());
}

// After start the default quality is 4: setting 4 again or 1 leaves it and the changed flag alone,
// while 5 stores the new level and sets the flag.
TEST_F(StartTest, TextureQualityIgnoresDontCareAndTheCurrentLevel) {
  ASSERT_TRUE(StartDevice());
  SetTextureQuality(4);
  EXPECT_FALSE(g_TextureMgr.m_bQualityChanged);
  SetTextureQuality(1);
  EXPECT_EQ(g_TextureMgr.m_iDefaultQuality, 4);
  EXPECT_FALSE(g_TextureMgr.m_bQualityChanged);
  SetTextureQuality(5);
  EXPECT_EQ(g_TextureMgr.m_iDefaultQuality, 5);
  EXPECT_TRUE(g_TextureMgr.m_bQualityChanged);
}

// DXFailed is false for S_OK and for S_FALSE, and only a failure code replaces the text
// DXErrorText returns.
TEST_F(StartTest, DXFailedKeepsTheErrorName) {
  EXPECT_FALSE(DXFailed(S_OK));
  EXPECT_TRUE(DXFailed(D3DERR_DEVICELOST));
  EXPECT_STREQ(DXErrorText(), "D3DERR_DEVICELOST");
  EXPECT_FALSE(DXFailed(S_FALSE));
  EXPECT_STREQ(DXErrorText(), "D3DERR_DEVICELOST");
}

}  // namespace
}  // namespace renderer_test
