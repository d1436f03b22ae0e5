// Display modes of the adapter, the choice of display mode, buffer formats
// and multisampling for a request, and the mode change of a running device.
#include <algorithm>
#include <cstring>

#include "engine/renderer/d3d_formats.h"
#include "engine/renderer/renderer_d3d.h"
#include "platform/win32/window.h"
#include "shared/log/log.h"

namespace {

// Adapter formats whose modes are listed; their order fixes the order of equal modes, since the
// later sort is stable.
const D3DFORMAT kAdapterFormats[] = {D3DFMT_A2R10G10B10, D3DFMT_X8R8G8B8, D3DFMT_X8B8G8R8, D3DFMT_R5G6B5,
                                     D3DFMT_X1R5G5B5};

// Orders by width, height and colour depth ascending and by refresh descending, so each size and
// depth starts with its highest refresh; the refresh scan in ChooseDisplayMode relies on this.
bool ModeBefore(const SDisplayMode& a, const SDisplayMode& b) {
  if (a.width != b.width) return a.width < b.width;
  if (a.height != b.height) return a.height < b.height;
  if (a.colorBits != b.colorBits) return a.colorBits < b.colorBits;
  return a.refresh > b.refresh;
}

// A depth format counts only when the adapter accepts it as a depth-stencil surface and it also
// matches the frame and back buffer formats.
bool DepthAccepted(D3DFORMAT frame, D3DFORMAT back, D3DFORMAT depth) {
  return SUCCEEDED(g_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, frame, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, depth)) &&
         SUCCEEDED(g_pD3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, frame, back, depth));
}

// The first depth format of the chains the request allows; UNKNOWN when
// none. *mask loses the stencil bit when the chain falls back without it.
D3DFORMAT ChooseDepthFormat(D3DFORMAT frame, D3DFORMAT back, bool stencil, int colorBits, uint32_t* mask) {
  static const D3DFORMAT kNoStencil[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16};
  static const D3DFORMAT kStencil[] = {D3DFMT_D24S8, D3DFMT_D24X4S4};
  // Stencil formats are tried first; when none is accepted the request degrades to depth only, and
  // the caller learns this from the mask.
  if (stencil) {
    for (D3DFORMAT format : kStencil)
      if (DepthAccepted(frame, back, format)) return format;
    *mask &= ~static_cast<uint32_t>(r_BUFFER_STENCIL);
  }
  // From D16 on for 16-bit colour once stencil was given up.
  const int first = stencil && colorBits <= 16 ? 2 : 0;
  for (int i = first; i < 3; ++i)
    if (DepthAccepted(frame, back, kNoStencil[i])) return kNoStencil[i];
  return D3DFMT_UNKNOWN;
}

}  // namespace

// Levels 2 to 16 are cast straight to the sample-count enum, so 4 gives D3DMULTISAMPLE_4_SAMPLES;
// 0, 1, negatives and anything above 16 give NONE.
D3DMULTISAMPLE_TYPE FsaaLevelToMultiSample(int level) {
  if (level < 2 || level > 16) return D3DMULTISAMPLE_NONE;
  return static_cast<D3DMULTISAMPLE_TYPE>(level);
}

// The inverse is found by search, taking the first level that maps to `type`: NONE gives 0 because
// level 0 is tried before 1, 8 samples give 8, and NONMASKABLE, which no level maps to, gives 0.
int MultiSampleToFsaaLevel(D3DMULTISAMPLE_TYPE type) {
  for (int level = 0; level <= 16; ++level)
    if (FsaaLevelToMultiSample(level) == type) return level;
  return 0;
}

void CD3DRenderer::EnumerateDisplayModes() {
  // The previous list is dropped first; with no Direct3D object the list stays empty with count 0.
  delete[] m_pDisplayModes;
  m_pDisplayModes = nullptr;
  m_iDisplayModeCount = 0;
  if (!g_pD3D) return;

  UINT total = 0;
  for (D3DFORMAT format : kAdapterFormats) total += g_pD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
  // At least one element is allocated, so the pointer is non-null even with zero modes.
  m_pDisplayModes = new SDisplayMode[total > 0 ? total : 1];

  int count = 0;
  for (D3DFORMAT format : kAdapterFormats) {
    const UINT modes = g_pD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
    // The counts are asked for again here; the `total` guard keeps writes inside the array if a
    // count grew between the two passes.
    for (UINT i = 0; i < modes && static_cast<UINT>(count) < total; ++i) {
      D3DDISPLAYMODE mode = {};
      if (FAILED(g_pD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode))) {
        Log_Printf("ERROR: Cannot get display mode description for mode %i!", static_cast<int>(i));
        continue;
      }
      const int colorBits = D3DFormatColorBits(mode.Format);
      if (mode.Width < 640 || mode.Height < 480) continue;
      // Refresh 0 is kept because it names the adapter default rather than a slow rate; modes
      // below 640x480, under 60 Hz or under 15 colour bits are dropped.
      if (mode.RefreshRate != 0 && mode.RefreshRate < 60) continue;
      if (colorBits < 15) continue;
      m_pDisplayModes[count++] = {static_cast<int32_t>(mode.Width), static_cast<int32_t>(mode.Height), colorBits,
                                  static_cast<int32_t>(mode.RefreshRate), mode.Format};
    }
  }
  m_iDisplayModeCount = count;
  std::stable_sort(m_pDisplayModes, m_pDisplayModes + count, ModeBefore);

  Log_Printf("D3DRenderer: supported display modes:\n");
  for (int i = 0; i < count; ++i) {
    const SDisplayMode& m = m_pDisplayModes[i];
    Log_Printf(" %ix%i, bpp:%i, hz:%i, fmt: %s\n", m.width, m.height, m.colorBits, m.refresh,
               D3DFormatName(m.format));
  }
}

// The maskable type equal to `level` is tried first on both formats, with quality 0. Failing that,
// `level` is treated as a quality index of NONMASKABLE: level 3 passes when both formats report 4
// or more quality levels, giving quality 3. The outputs are written only on success.
bool CD3DRenderer::CheckMultiSample(D3DFORMAT format1, D3DFORMAT format2, bool windowed, int level,
                                    D3DMULTISAMPLE_TYPE* type, DWORD* quality) {
  if (!g_pD3D) return false;
  const BOOL win = windowed ? TRUE : FALSE;
  const D3DMULTISAMPLE_TYPE own = FsaaLevelToMultiSample(level);
  if (own != D3DMULTISAMPLE_NONE &&
      SUCCEEDED(g_pD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format1, win, own, nullptr)) &&
      SUCCEEDED(g_pD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format2, win, own, nullptr))) {
    *type = own;
    *quality = 0;
    return true;
  }
  DWORD qualities1 = 0;
  DWORD qualities2 = 0;
  if (level >= 0 &&
      SUCCEEDED(g_pD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format1, win,
                                                   D3DMULTISAMPLE_NONMASKABLE, &qualities1)) &&
      SUCCEEDED(g_pD3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format2, win,
                                                   D3DMULTISAMPLE_NONMASKABLE, &qualities2)) &&
      static_cast<DWORD>(level) < qualities1 && static_cast<DWORD>(level) < qualities2) {
    *type = D3DMULTISAMPLE_NONMASKABLE;
    *quality = static_cast<DWORD>(level);
    return true;
  }
  return false;
}

bool CD3DRenderer::ChooseDisplayMode(D3DPRESENT_PARAMETERS* pp, D3DFORMAT* frameFormat, D3DFORMAT* backFormat,
                                     D3DFORMAT* depthFormat, uint32_t* availableBuffers, int width, int height,
                                     int bitsPerPixel, int multiSample, int modeFlags) {
  if (!g_pD3D) return false;
  pp->BackBufferWidth = static_cast<UINT>(width);
  pp->BackBufferHeight = static_cast<UINT>(height);
  pp->BackBufferCount = 1;
  pp->SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp->PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  pp->FullScreen_RefreshRateInHz = 0;
  pp->Flags = (m_Caps.DevCaps & D3DDEVCAPS_PUREDEVICE) ? 0 : D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  // A request of up to 16 bits per pixel means 16-bit colour and anything above means 24-bit; 25
  // and up, such as 32, also asks for alpha.
  int colorBits = bitsPerPixel < 17 ? 16 : 24;
  const bool alpha = bitsPerPixel >= 25;
  const bool stencil = (modeFlags & r_MODE_STENCIL) != 0;

  D3DFORMAT frame;
  D3DFORMAT back;
  if (modeFlags & r_MODE_FULLSCREEN) {
    pp->Windowed = FALSE;
    int found = -1;
    // Takes the first listed mode of the exact size whose depth fits: modes of 24 or more bits fit
    // any request, and 15 or 16-bit modes fit only a 16-bit one. Because the sort is ascending, a
    // 16-bit request prefers a 16-bit mode and otherwise falls back to the shallowest deeper mode.
    for (int i = 0; i < m_iDisplayModeCount && found < 0; ++i) {
      const SDisplayMode& m = m_pDisplayModes[i];
      if (m.width == width && m.height == height && (m.colorBits >= 24 || (colorBits == 16 && m.colorBits <= 16)))
        found = i;
    }
    if (found < 0) {
      Log_Printf("FATAL ERROR: Cannot find valid frame buffer format!\n");
      Log_Printf(" width: %i, height: %i, bpp: %i!\n", width, height, bitsPerPixel);
      return false;
    }
    const SDisplayMode& first = m_pDisplayModes[found];
    // Within that size and depth the refreshes run highest first, and the first one not above
    // m_iMaxRefreshRate wins: 85, 75 and 60 Hz with a limit of 75 give 75. If every refresh
    // exceeds the limit, the highest is kept.
    for (int i = found; i < m_iDisplayModeCount; ++i) {
      const SDisplayMode& m = m_pDisplayModes[i];
      if (m.width != first.width || m.height != first.height || m.colorBits != first.colorBits) break;
      if (m.refresh <= m_iMaxRefreshRate) {
        found = i;
        break;
      }
    }
    const SDisplayMode& mode = m_pDisplayModes[found];
    frame = back = mode.format;
    pp->FullScreen_RefreshRateInHz = static_cast<UINT>(mode.refresh);
    // The colour depth now follows the chosen mode, which matters when a 16-bit request landed on
    // a deeper mode, because the depth format choice reads it.
    colorBits = mode.colorBits > 16 ? 24 : 16;
    // Only the back buffer gains alpha, and only if the device accepts that back buffer over the
    // unchanged frame format; otherwise it stays without alpha and no error is raised.
    if (alpha) {
      D3DFORMAT wanted = back;
      if (back == D3DFMT_R8G8B8 || back == D3DFMT_A8R8G8B8 || back == D3DFMT_X8R8G8B8)
        wanted = D3DFMT_A8R8G8B8;
      else if (back == D3DFMT_R5G6B5 || back == D3DFMT_X1R5G5B5 || back == D3DFMT_A1R5G5B5)
        wanted = D3DFMT_A1R5G5B5;
      if (SUCCEEDED(g_pD3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, frame, wanted, FALSE)))
        back = wanted;
    }
  } else {
    pp->Windowed = TRUE;
    // In a window the frame format is the desktop's, so the requested depth gives way to it.
    frame = back = m_DesktopFormat;
    colorBits = D3DFormatColorBits(m_DesktopFormat) > 16 ? 24 : 16;
    if (alpha) {
      const D3DFORMAT wanted = colorBits == 24 ? D3DFMT_A8R8G8B8 : D3DFMT_A4R4G4B4;
      if (SUCCEEDED(g_pD3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, frame, wanted, TRUE)))
        back = wanted;
    }
  }
  pp->BackBufferFormat = back;

  // The stencil bit is offered only when asked for and may be cleared by ChooseDepthFormat;
  // callers read the result through *availableBuffers.
  uint32_t mask = stencil ? (r_BUFFER_COLOR | r_BUFFER_DEPTH | r_BUFFER_STENCIL) : (r_BUFFER_COLOR | r_BUFFER_DEPTH);
  const D3DFORMAT depth = ChooseDepthFormat(frame, back, stencil, colorBits, &mask);
  if (depth == D3DFMT_UNKNOWN) {
    Log_Printf("FATAL ERROR: Cannot find valid depth buffer format!\n");
    return false;
  }
  pp->EnableAutoDepthStencil = TRUE;
  pp->AutoDepthStencilFormat = depth;
  pp->Flags |= D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;

  pp->MultiSampleType = D3DMULTISAMPLE_NONE;
  pp->MultiSampleQuality = 0;
  // Steps down from the requested level to 2 and takes the first level accepted: if 8 is refused
  // and 6 accepted, the result is 6. A request below 2 leaves multisampling off, which does not
  // count as a failure.
  for (int level = multiSample; level >= 2; --level) {
    D3DMULTISAMPLE_TYPE type;
    DWORD quality;
    if (CheckMultiSample(back, depth, pp->Windowed != FALSE, level, &type, &quality)) {
      pp->MultiSampleType = type;
      pp->MultiSampleQuality = quality;
      break;
    }
  }

  *frameFormat = frame;
  *backFormat = back;
  *depthFormat = depth;
  *availableBuffers = mask;
  return true;
}

bool CD3DRenderer::SetupPresentParameters(int width, int height, int bitsPerPixel, int multiSample, int modeFlags) {
  // Chosen into a copy: a failed choice leaves the device's parameters whole.
  D3DPRESENT_PARAMETERS pp = m_PresentParams;
  D3DFORMAT frame, back, depth;
  uint32_t mask;
  if (!ChooseDisplayMode(&pp, &frame, &back, &depth, &mask, width, height, bitsPerPixel, multiSample, modeFlags))
    return false;
  m_PresentParams = pp;
  m_FrameFormat = frame;
  m_BackFormat = back;
  m_DepthFormat = depth;
  m_uAvailableBuffers = mask;

  const bool fullScreen = (modeFlags & r_MODE_FULLSCREEN) != 0;
  // With r_MODE_KEEP_WINDOW_STYLE the window keeps the caller's styling; otherwise full screen
  // gets a topmost borderless popup and windowed mode a captioned popup.
  if (!(modeFlags & r_MODE_KEEP_WINDOW_STYLE)) {
    HWND window = m_PresentParams.hDeviceWindow;
    if (fullScreen) {
      SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
      SetWindowLongA(window, GWL_EXSTYLE, WS_EX_TOPMOST);
    } else {
      SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_CAPTION));
      SetWindowLongA(window, GWL_EXSTYLE, WS_EX_APPWINDOW);
    }
  }

  m_iWidth = width;
  m_iHeight = height;
  m_iBitsPerPixel = bitsPerPixel;
  m_bFullScreen = fullScreen ? 1 : 0;
  // Read back from what was chosen rather than what was asked, so a fallback to a lower level
  // shows here; a NONMASKABLE choice reads as 0.
  m_iMultiSample = MultiSampleToFsaaLevel(m_PresentParams.MultiSampleType);

  Log_Printf("D3DRenderer: display mode chosen:\n");
  Log_Printf(" resolution: %ix%i, refresh: %iHz, fsaa: %i\n", width, height,
             static_cast<int>(m_PresentParams.FullScreen_RefreshRateInHz), m_iMultiSample);
  Log_Printf(" frame buffer: color_bits: %i, alpha_bits: %i,  format: %s\n", D3DFormatColorBits(frame),
             D3DFormatAlphaBits(frame), D3DFormatName(frame));
  Log_Printf(" back buffer:  color_bits: %i, alpha_bits: %i,  format: %s\n", D3DFormatColorBits(back),
             D3DFormatAlphaBits(back), D3DFormatName(back));
  Log_Printf(" depth buffer: depth_bits: %i, stencil_bits: %i, format: %s\n", D3DFormatDepthBits(depth),
             D3DFormatStencilBits(depth), D3DFormatName(depth));
  return true;
}

// A dry run: the choice goes into a copy, nothing is stored or restyled, and stencil is not
// requested.
bool CD3DRenderer::IsDisplayModeSupported(int width, int height, int bitsPerPixel, int multiSample,
                                          bool fullScreen) {
  D3DPRESENT_PARAMETERS pp = m_PresentParams;
  D3DFORMAT frame, back, depth;
  uint32_t mask;
  if (!ChooseDisplayMode(&pp, &frame, &back, &depth, &mask, width, height, bitsPerPixel, multiSample,
                         fullScreen ? r_MODE_FULLSCREEN : 0))
    return false;
  // ChooseDisplayMode quietly falls back to fewer samples, so a multisample request is checked
  // again at exactly the asked level.
  if (multiSample < 2) return true;
  D3DMULTISAMPLE_TYPE type;
  DWORD quality;
  return CheckMultiSample(back, depth, !fullScreen, multiSample, &type, &quality);
}
