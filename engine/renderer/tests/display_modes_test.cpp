/*
 * Covers how the renderer chooses display modes and formats from what the recording adapter
 * reports. The tests cover mode enumeration, windowed and full-screen choices of frame, back and
 * depth formats, multisampling, format queries and mode changes on a running device. Each case
 * builds a configuration of mode lists and callbacks that give the adapter's answers, then starts
 * the device through StartDevice. It then reads back the chosen formats, the present parameters,
 * the window styles and the log. Looping tests call Stop between cases, so each case starts from
 * creation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/renderer/d3d_formats.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/tests/renderer_fixture.h"

namespace renderer_test {
namespace {

using DisplayModeTest = RendererTest;

// Fields are in D3DDISPLAYMODE order: width, height, refresh rate, format.
D3DDISPLAYMODE Mode(UINT width, UINT height, UINT refresh, D3DFORMAT format) {
  return {width, height, refresh, format};
}

// A configuration with an X8R8G8B8 desktop and `modes` under X8R8G8B8 only.
d3d9record::Config DesktopX8(const std::vector<D3DDISPLAYMODE>& modes = {}) {
  // Starts from no modes at all, so the X8R8G8B8 list given here is the only one. The desktop is
  // 1024x768 at 60 Hz.
  d3d9record::Config config = ConfigWithModes({});
  config.modes[D3DFMT_X8R8G8B8] = modes;
  config.desktop = Mode(1024, 768, 60, D3DFMT_X8R8G8B8);
  return config;
}

TEST_F(DisplayModeTest, EnumerationFiltersAndSorts) {
  d3d9record::Config config = ConfigWithModes({});
  // Three of these modes are dropped: 600x400, 640x400 and the 59 Hz 1024x768. The A2R10G10B10
  // mode is dropped too. What remains is ordered by size, and at 640x480 the rates come out
  // falling: 85, 75, 60.
  config.modes[D3DFMT_X8R8G8B8] = {
      Mode(800, 600, 60, D3DFMT_X8R8G8B8),  Mode(640, 480, 60, D3DFMT_X8R8G8B8),
      Mode(600, 400, 60, D3DFMT_X8R8G8B8),  Mode(1024, 768, 59, D3DFMT_X8R8G8B8),
      Mode(640, 480, 75, D3DFMT_X8R8G8B8),  Mode(1024, 768, 0, D3DFMT_X8R8G8B8),
      Mode(640, 400, 60, D3DFMT_X8R8G8B8),
  };
  config.modes[D3DFMT_R5G6B5] = {Mode(640, 480, 85, D3DFMT_R5G6B5)};
  config.modes[D3DFMT_A2R10G10B10] = {Mode(800, 600, 60, D3DFMT_A2R10G10B10)};
  StartRecording(config);

  const struct {
    int width, height, bits, refresh;
    D3DFORMAT format;
  } expected[] = {
      {640, 480, 16, 85, D3DFMT_R5G6B5},
      {640, 480, 24, 75, D3DFMT_X8R8G8B8},
      {640, 480, 24, 60, D3DFMT_X8R8G8B8},
      {800, 600, 24, 60, D3DFMT_X8R8G8B8},
      {1024, 768, 24, 0, D3DFMT_X8R8G8B8},
  };
  // X8R8G8B8 is reported with 24 colour bits, the same split as in the format table.
  ASSERT_EQ(g_pD3DRenderer->m_iDisplayModeCount, 5);
  for (int i = 0; i < 5; ++i) {
    const SDisplayMode& m = g_pD3DRenderer->m_pDisplayModes[i];
    EXPECT_EQ(m.width, expected[i].width) << i;
    EXPECT_EQ(m.height, expected[i].height) << i;
    EXPECT_EQ(m.colorBits, expected[i].bits) << i;
    EXPECT_EQ(m.refresh, expected[i].refresh) << i;
    EXPECT_EQ(m.format, expected[i].format) << i;
  }
  // The log lists the modes in the same order, with bpp giving the colour bits.
  const std::string log = Log();
  EXPECT_NE(log.find("D3DRenderer: supported display modes:\r\n"
                     " 640x480, bpp:16, hz:85, fmt: R5G6B5\r\n"
                     " 640x480, bpp:24, hz:75, fmt: X8R8G8B8\r\n"
                     " 640x480, bpp:24, hz:60, fmt: X8R8G8B8\r\n"
                     " 800x600, bpp:24, hz:60, fmt: X8R8G8B8\r\n"
                     " 1024x768, bpp:24, hz:0, fmt: X8R8G8B8\r\n"),
            std::string::npos)
      << log;
}

TEST_F(DisplayModeTest, AnUnreadableModeIsSkippedWithItsIndex) {
  d3d9record::Config config = DesktopX8({Mode(800, 600, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 60, D3DFMT_X8R8G8B8)});
  // Mode 0 cannot be read, so it is skipped and one of the two modes is kept.
  config.faults.push_back({"EnumAdapterModes", 1, 1, D3DERR_INVALIDCALL});
  StartRecording(config);
  EXPECT_EQ(g_pD3DRenderer->m_iDisplayModeCount, 1);
  // The line has no line end of its own.
  EXPECT_NE(Log().find("ERROR: Cannot get display mode description for mode 0!D3DRenderer: supported display modes:"),
            std::string::npos);
}

TEST_F(DisplayModeTest, WindowedChoices) {
  // Builds a format answer that refuses only the listed depth formats and accepts every query that
  // is not about depth.
  const auto refuse = [](std::initializer_list<D3DFORMAT> refused) {
    std::vector<D3DFORMAT> list(refused);
    return [list](D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT format) -> HRESULT {
      if (!(usage & D3DUSAGE_DEPTHSTENCIL)) return S_OK;
      for (D3DFORMAT f : list)
        if (f == format) return D3DERR_NOTAVAILABLE;
      return S_OK;
    };
  };
  // mask is the expected m_uAvailableBuffers. Stencil flag 2 raises it from 0x1F to 0x3F only when
  // a stencil depth format is chosen. With D24S8 refused, D24X4S4 is next. With both of those and
  // D32 refused, the result is D24X8 without stencil on a 24-bit desktop and D16 on a 16-bit one.
  struct Case {
    const char* name;
    D3DFORMAT desktop;
    int bpp;
    int flags;
    std::function<HRESULT(D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT)> depthAnswer;
    bool refuseAlphaBack;
    D3DFORMAT frame, back, depth;
    uint32_t mask;
  } cases[] = {
      {"32 bpp on X8R8G8B8", D3DFMT_X8R8G8B8, 32, 0, nullptr, false, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D32,
       0x1F},
      {"alpha back refused", D3DFMT_X8R8G8B8, 32, 0, nullptr, true, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D32,
       0x1F},
      {"16 bpp keeps the desktop", D3DFMT_X8R8G8B8, 16, 0, nullptr, false, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
       D3DFMT_D32, 0x1F},
      {"16-bit desktop with alpha", D3DFMT_R5G6B5, 32, 0, nullptr, false, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4,
       D3DFMT_D32, 0x1F},
      {"D32 refused", D3DFMT_X8R8G8B8, 24, 0, refuse({D3DFMT_D32}), false, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
       D3DFMT_D24X8, 0x1F},
      {"stencil", D3DFMT_X8R8G8B8, 24, 2, nullptr, false, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8, 0x3F},
      {"stencil, D24S8 refused", D3DFMT_X8R8G8B8, 24, 2, refuse({D3DFMT_D24S8}), false, D3DFMT_X8R8G8B8,
       D3DFMT_X8R8G8B8, D3DFMT_D24X4S4, 0x3F},
      {"stencil refused, 24-bit colour", D3DFMT_X8R8G8B8, 24, 2,
       refuse({D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32}), false, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24X8,
       0x1F},
      {"stencil refused, 16-bit colour", D3DFMT_R5G6B5, 16, 2, refuse({D3DFMT_D24S8, D3DFMT_D24X4S4}), false,
       D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D16, 0x1F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d9record::Config config = DesktopX8();
    // Each case keeps the standard desktop size and changes only its format. With 32 bpp, the back
    // buffer gains alpha: A8R8G8B8 on X8R8G8B8 and A4R4G4B4 on R5G6B5. With 16 or 24 bpp it keeps
    // the desktop format.
    config.desktop.Format = c.desktop;
    if (c.depthAnswer) config.checkDeviceFormat = c.depthAnswer;
    if (c.refuseAlphaBack)
      config.checkDeviceType = [](D3DFORMAT, D3DFORMAT back, BOOL) {
        return back == D3DFMT_A8R8G8B8 ? D3DERR_NOTAVAILABLE : S_OK;
      };
    ASSERT_TRUE(StartDevice(800, 600, c.bpp, 0, c.flags, config));
    EXPECT_EQ(g_pD3DRenderer->m_DesktopFormat, c.desktop);
    EXPECT_EQ(g_pD3DRenderer->m_FrameFormat, c.frame);
    EXPECT_EQ(g_pD3DRenderer->m_BackFormat, c.back);
    EXPECT_EQ(g_pD3DRenderer->m_DepthFormat, c.depth);
    EXPECT_EQ(g_pD3DRenderer->m_uAvailableBuffers, c.mask);
    const D3DPRESENT_PARAMETERS& pp = g_pD3DRenderer->m_PresentParams;
    EXPECT_TRUE(pp.Windowed);
    EXPECT_EQ(pp.BackBufferFormat, c.back);
    EXPECT_EQ(pp.AutoDepthStencilFormat, c.depth);
    // Windowed present parameters carry no refresh rate.
    EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 0u);
    // A windowed start restyles the window as a visible popup with a caption.
    EXPECT_EQ(GetWindowLongA(Window(), GWL_STYLE), static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_CAPTION));
    EXPECT_EQ(GetWindowLongA(Window(), GWL_EXSTYLE), static_cast<LONG>(WS_EX_APPWINDOW));
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

TEST_F(DisplayModeTest, NoDepthFormatFailsBeforeTheDevice) {
  d3d9record::Config config = DesktopX8();
  // Every depth format fails the match, so startup fails before CreateDevice is called.
  config.checkDepthStencilMatch = [](D3DFORMAT, D3DFORMAT, D3DFORMAT) { return D3DERR_NOTAVAILABLE; };
  EXPECT_FALSE(StartDevice(800, 600, 32, 0, 0, config));
  EXPECT_NE(Log().find("FATAL ERROR: Cannot find valid depth buffer format!\r\n"), std::string::npos);
  EXPECT_TRUE(d3d9record::CallsOf("CreateDevice").empty());
}

TEST_F(DisplayModeTest, KeepWindowStyleLeavesTheWindowAlone) {
  const LONG style = GetWindowLongA(Window(), GWL_STYLE);
  // Flags of 4 leave the window's style as it was before the start.
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 4, DesktopX8()));
  EXPECT_EQ(GetWindowLongA(Window(), GWL_STYLE), style);
}

TEST_F(DisplayModeTest, FullScreenChoices) {
  const std::vector<D3DDISPLAYMODE> modes = {
      Mode(1024, 768, 60, D3DFMT_X8R8G8B8),  Mode(1024, 768, 75, D3DFMT_X8R8G8B8),
      Mode(1024, 768, 85, D3DFMT_X8R8G8B8),  Mode(1024, 768, 120, D3DFMT_X8R8G8B8),
      Mode(1280, 960, 120, D3DFMT_X8R8G8B8), Mode(1280, 960, 150, D3DFMT_X8R8G8B8),
      Mode(800, 600, 60, D3DFMT_X8R8G8B8),
  };
  // At 1024x768 the rates are 60, 75, 85 and 120, and 85 is taken, the fastest not above 100. At
  // 1280x960 both rates are above 100, and 150 is taken. At 16 bpp there is no R5G6B5 1024x768
  // mode, so the X8R8G8B8 mode is used without an alpha back buffer.
  struct Case {
    const char* name;
    int width, height, bpp;
    D3DFORMAT frame, back;
    UINT refresh;
  } cases[] = {
      {"the fastest rate up to 100 Hz", 1024, 768, 32, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 85},
      {"16 bpp takes the 32-bit mode", 1024, 768, 16, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 85},
      {"only faster rates: the first found", 1280, 960, 24, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 150},
      {"16 bpp takes the 16-bit mode", 800, 600, 16, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d9record::Config config = DesktopX8(modes);
    config.modes[D3DFMT_R5G6B5] = {Mode(800, 600, 60, D3DFMT_R5G6B5)};
    // Flags of 1 start full screen.
    ASSERT_TRUE(StartDevice(c.width, c.height, c.bpp, 0, 1, config));
    const D3DPRESENT_PARAMETERS& pp = g_pD3DRenderer->m_PresentParams;
    EXPECT_FALSE(pp.Windowed);
    EXPECT_EQ(pp.FullScreen_RefreshRateInHz, c.refresh);
    EXPECT_EQ(g_pD3DRenderer->m_FrameFormat, c.frame);
    EXPECT_EQ(g_pD3DRenderer->m_BackFormat, c.back);
    EXPECT_EQ(g_pD3DRenderer->m_bFullScreen, 1);
    // Full screen drops the caption and makes the window topmost.
    EXPECT_EQ(GetWindowLongA(Window(), GWL_STYLE), static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(GetWindowLongA(Window(), GWL_EXSTYLE), static_cast<LONG>(WS_EX_TOPMOST));
    Stop();
  }
}

TEST_F(DisplayModeTest, FullScreenWithoutTheSizeFails) {
  // 1280x1024 is not a listed mode, so a full-screen start fails before CreateDevice and logs the
  // size that was asked for.
  ASSERT_FALSE(StartDevice(1280, 1024, 32, 0, 1, DesktopX8({Mode(1024, 768, 60, D3DFMT_X8R8G8B8)})));
  EXPECT_NE(Log().find("FATAL ERROR: Cannot find valid frame buffer format!\r\n"
                       " width: 1280, height: 1024, bpp: 32!\r\n"),
            std::string::npos);
  EXPECT_TRUE(d3d9record::CallsOf("CreateDevice").empty());
  // An adapter without modes still starts windowed.
  Stop();
  // A windowed start needs no listed mode, so an empty list still starts.
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, DesktopX8()));
  EXPECT_EQ(g_pD3DRenderer->m_iDisplayModeCount, 0);
}

TEST_F(DisplayModeTest, Multisampling) {
  // level is the sample count asked for, qualities is the adapter's quality count, and the chosen
  // quality is qualities - 1. For example, 3 qualities give quality 2. stored is m_iMultiSample,
  // which stays 0 for non-maskable and for none. Asking for 8 when only 4 is accepted takes 4.
  struct Case {
    const char* name;
    int level;
    std::function<HRESULT(D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE)> answer;
    DWORD qualities;
    D3DMULTISAMPLE_TYPE type;
    DWORD quality;
    int stored;
  } cases[] = {
      {"8 asked, 4 taken", 8,
       [](D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE t) { return t == D3DMULTISAMPLE_4_SAMPLES ? S_OK : D3DERR_NOTAVAILABLE; },
       1, D3DMULTISAMPLE_4_SAMPLES, 0, 4},
      {"none taken", 4, [](D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE) { return D3DERR_NOTAVAILABLE; }, 1,
       D3DMULTISAMPLE_NONE, 0, 0},
      {"only non-maskable, 3 qualities", 2,
       [](D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE t) {
         return t == D3DMULTISAMPLE_NONMASKABLE ? S_OK : D3DERR_NOTAVAILABLE;
       },
       3, D3DMULTISAMPLE_NONMASKABLE, 2, 0},
      {"only non-maskable, 4 asked", 4,
       [](D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE t) {
         return t == D3DMULTISAMPLE_NONMASKABLE ? S_OK : D3DERR_NOTAVAILABLE;
       },
       3, D3DMULTISAMPLE_NONMASKABLE, 2, 0},
      {"level 1 is none", 1, nullptr, 1, D3DMULTISAMPLE_NONE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d9record::Config config = DesktopX8();
    if (c.answer) config.checkMultiSample = c.answer;
    config.multiSampleQualities = c.qualities;
    ASSERT_TRUE(StartDevice(800, 600, 32, c.level, 0, config));
    EXPECT_EQ(g_pD3DRenderer->m_PresentParams.MultiSampleType, c.type);
    EXPECT_EQ(g_pD3DRenderer->m_PresentParams.MultiSampleQuality, c.quality);
    EXPECT_EQ(g_pD3DRenderer->m_iMultiSample, c.stored);
    char line[64];
    // The last "fsaa:" line in the log carries the stored level.
    std::snprintf(line, sizeof line, "fsaa: %d\r\n", c.stored);
    EXPECT_NE(Log().rfind(line), std::string::npos);
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
}

TEST_F(DisplayModeTest, IsDisplayModeSupportedChangesNothing) {
  d3d9record::Config config = DesktopX8({Mode(1024, 768, 60, D3DFMT_X8R8G8B8)});
  config.checkMultiSample = [](D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE t) {
    return t == D3DMULTISAMPLE_2_SAMPLES ? S_OK : D3DERR_NOTAVAILABLE;
  };
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
  CD3DRenderer* r = g_pD3DRenderer;
  // Snapshots every setting that the queries below must leave unchanged.
  D3DPRESENT_PARAMETERS pp = r->m_PresentParams;
  const D3DFORMAT formats[4] = {r->m_DesktopFormat, r->m_FrameFormat, r->m_BackFormat, r->m_DepthFormat};
  const uint32_t mask = r->m_uAvailableBuffers;
  const LONG style = GetWindowLongA(Window(), GWL_STYLE);
  const size_t calls = d3d9record::Calls().size();

  // 1024x768 is listed, so 16 and 32 bpp pass. 2 samples is accepted and 4 is not. 1280x1024 fails
  // with the last argument true and passes with it false.
  EXPECT_TRUE(r->IsDisplayModeSupported(1024, 768, 16, 0, true));
  EXPECT_TRUE(r->IsDisplayModeSupported(1024, 768, 32, 2, true));
  EXPECT_FALSE(r->IsDisplayModeSupported(1024, 768, 32, 4, true));
  EXPECT_FALSE(r->IsDisplayModeSupported(1280, 1024, 32, 0, true));
  EXPECT_TRUE(r->IsDisplayModeSupported(1280, 1024, 32, 0, false));

  // Compares the present parameters byte for byte, so any field that changed fails.
  EXPECT_EQ(std::memcmp(&pp, &r->m_PresentParams, sizeof pp), 0);
  const D3DFORMAT after[4] = {r->m_DesktopFormat, r->m_FrameFormat, r->m_BackFormat, r->m_DepthFormat};
  EXPECT_EQ(std::memcmp(formats, after, sizeof formats), 0);
  EXPECT_EQ(r->m_uAvailableBuffers, mask);
  EXPECT_EQ(GetWindowLongA(Window(), GWL_STYLE), style);
  // Only the adapter was asked; the device saw nothing.
  for (size_t i = calls; i < d3d9record::Calls().size(); ++i)
    EXPECT_EQ(d3d9record::Calls()[i].object.rfind("d3d#", 0), 0u) << d3d9record::Calls()[i].Text();
}

TEST_F(DisplayModeTest, FindSupportedFormatTakesTheFirstAccepted) {
  d3d9record::Config config = DesktopX8();
  // Every depth query is accepted so that startup succeeds. For other usages, only DXT5 and
  // A8R8G8B8 pass.
  config.checkDeviceFormat = [](D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT format) {
    if (usage & D3DUSAGE_DEPTHSTENCIL) return S_OK;
    return format == D3DFMT_DXT5 || format == D3DFMT_A8R8G8B8 ? S_OK : D3DERR_NOTAVAILABLE;
  };
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
  const D3DFORMAT candidates[] = {D3DFMT_DXT1, D3DFMT_DXT5, D3DFMT_A8R8G8B8};
  D3DFORMAT out = D3DFMT_D32;
  // DXT1 is refused and DXT5 is accepted, so A8R8G8B8 is never tried. With a count of 1, only DXT1
  // is tried, and the out value is overwritten with UNKNOWN.
  EXPECT_EQ(FindSupportedFormat(candidates, 3, &out, 0, D3DRTYPE_TEXTURE), D3DFMT_DXT5);
  EXPECT_EQ(out, D3DFMT_DXT5);
  EXPECT_EQ(FindSupportedFormat(candidates, 1, &out, 0, D3DRTYPE_TEXTURE), D3DFMT_UNKNOWN);
  EXPECT_EQ(out, D3DFMT_UNKNOWN);
}

TEST_F(DisplayModeTest, ModeChangeResetsTheDeviceInsteadOfMakingOne) {
  ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, DesktopX8({Mode(1024, 768, 60, D3DFMT_X8R8G8B8)})));
  IDirect3DDevice9* device = g_pD3DDevice;
  // Initialize on a running device resets it: the same device pointer, one CreateDevice and one
  // Reset.
  ASSERT_TRUE(g_pRenderer->Initialize(Window(), 640, 480, 32, 0, 0));
  EXPECT_EQ(g_pD3DDevice, device);
  EXPECT_EQ(d3d9record::CallsOf("CreateDevice").size(), 1u);
  EXPECT_EQ(d3d9record::CallsOf("Reset").size(), 1u);
  EXPECT_EQ(g_pD3DRenderer->m_PresentParams.BackBufferWidth, 640u);
  EXPECT_EQ(g_pD3DRenderer->m_iWidth, 640);
  // The window is sized so that its client area is the new mode.
  RECT client;
  ASSERT_TRUE(GetClientRect(Window(), &client));
  EXPECT_EQ(client.right - client.left, 640);
  EXPECT_EQ(client.bottom - client.top, 480);
  EXPECT_TRUE(testkit::D3D9NoFaults());

  // A mode that cannot be chosen leaves the device's parameters whole.
  const D3DPRESENT_PARAMETERS before = g_pD3DRenderer->m_PresentParams;
  // 1280x1024 full screen is not a listed mode, so Initialize fails before any Reset, and the
  // present parameters stay byte for byte the same.
  EXPECT_FALSE(g_pRenderer->Initialize(Window(), 1280, 1024, 32, 0, 1));
  EXPECT_EQ(std::memcmp(&before, &g_pD3DRenderer->m_PresentParams, sizeof before), 0);
  EXPECT_EQ(d3d9record::CallsOf("Reset").size(), 1u);

  // The reset's failure is the mode change's result.
  d3d9record::CurrentConfig().faults.push_back({"Reset", 2, 1, D3DERR_INVALIDCALL});
  EXPECT_FALSE(g_pRenderer->Initialize(Window(), 800, 600, 32, 0, 0));
  EXPECT_EQ(d3d9record::CallsOf("Reset").size(), 2u);
  EXPECT_NE(Log().find("[CD3DRenderer::ResetRenderer] Reset failed D3DERR_INVALIDCALL"), std::string::npos);
}

}  // namespace
}  // namespace renderer_test
