// CD3DRenderer per frame: the frame bracket with its pacing queries,
// present, clear values and the clear of a render-target level, fog and the
// light table.
#include <cstring>

#include "engine/renderer/color_pack.h"
#include "engine/renderer/light.h"
#include "engine/renderer/render_math.h"
#include "engine/renderer/renderer_d3d.h"
#include "platform/win32/clock.h"
#include "platform/win32/window.h"
#include "shared/log/log.h"

// --- frame ---

HRESULT CD3DRenderer::BeginFrame() {
  CRenderer::BeginFrame();
  // The frame's first dynamic batch discards the buffer.
  m_uDynamicBufferUsed = m_uDynamicBufferSize;
  // Without a device the base frame work and the buffer reset above still happen, but no scene is
  // begun and the pacing queries are not created.
  if (!g_pD3DDevice) return D3DERR_INVALIDCALL;
  // The two event queries are created lazily on the first frame that has a device. Once
  // m_bQueryFailed is set, no later frame tries again.
  if (!m_pQueries[0] && !m_bQueryFailed) {
    for (IDirect3DQuery9*& query : m_pQueries) {
      // A query the device does not give counts as a failure too.
      if (DXFailed(g_pD3DDevice->CreateQuery(D3DQUERYTYPE_EVENT, &query)) || !query) {
        // The failed slot is left null so that the cleanup below never releases an invalid
        // pointer.
        query = nullptr;
        m_bQueryFailed = 1;
        break;
      }
    }
    // The set is all or nothing: a partial set is released, so Present finds a null slot and runs
    // without pacing.
    if (m_bQueryFailed) {
      for (IDirect3DQuery9*& query : m_pQueries) {
        if (query) query->Release();
        query = nullptr;
      }
    }
    m_iCurrentQuery = 0;
  }
  // The BeginScene result goes to the caller, and EndFrame is its partner.
  return g_pD3DDevice->BeginScene();
}

void CD3DRenderer::EndFrame() {
  if (g_pD3DDevice) g_pD3DDevice->EndScene();
}

// With a target window, the viewport area of the back buffer is presented into that window's area.
// With a null target, the whole back buffer goes to the device window.
bool CD3DRenderer::Present(HWND target) {
  if (!g_pD3DDevice) return false;
  RECT source;
  RECT destination;
  const RECT* pSource = nullptr;
  const RECT* pDestination = nullptr;
  if (target) {
    source.left = static_cast<LONG>(m_Viewport.X);
    source.top = static_cast<LONG>(m_Viewport.Y);
    source.right = static_cast<LONG>(m_Viewport.X + m_Viewport.Width);
    source.bottom = static_cast<LONG>(m_Viewport.Y + m_Viewport.Height);
    // GetWindowRect gives screen coordinates, and Present wants the device window's client space.
    // Example: a target at screen (300,200)-(940,680), with the device client origin at screen
    // (100,50), becomes (200,150)-(840,630).
    GetWindowRect(target, &destination);
    POINT corners[2] = {{destination.left, destination.top}, {destination.right, destination.bottom}};
    for (POINT& corner : corners) ScreenToClient(m_PresentParams.hDeviceWindow, &corner);
    destination = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    pSource = &source;
    pDestination = &destination;
  }

  const bool pacing = m_pQueries[0] && m_pQueries[1] && !m_bQueryFailed;
  // The slots alternate each frame. With index 0, slot 1 is issued for this frame and slot 0 is
  // waited on. The next frame issues slot 0 and waits on slot 1, which was issued one frame
  // earlier.
  IDirect3DQuery9* queryA = m_pQueries[m_iCurrentQuery];
  IDirect3DQuery9* queryB = m_pQueries[1 - m_iCurrentQuery];
  // A failed Issue is only logged, and the wait below still runs.
  if (pacing && FAILED(queryB->Issue(D3DISSUE_END))) Log_Printf("*** Query Issue failed!\n");

  // A failed Present returns before the wait and leaves the slot index as it was.
  if (DXFailed(g_pD3DDevice->Present(pSource, pDestination, nullptr, nullptr))) {
    Log_Printf("[CD3DRenderer::Present] %s\n", DXErrorText());
    return false;
  }

  if (pacing) {
    // Wait for the frame before this one, so that at most one is queued.
    for (;;) {
      // D3DGETDATA_FLUSH sends the queued commands so the event can signal. S_FALSE means the
      // event has not signalled yet, and the loop polls it about once a millisecond.
      const HRESULT hr = queryA->GetData(nullptr, 0, D3DGETDATA_FLUSH);
      if (hr == S_OK) break;
      // A lost device returns false but keeps pacing on and the index unflipped.
      if (hr == D3DERR_DEVICELOST) return false;
      if (FAILED(hr)) {
        // The frame was presented; only the pacing stops.
        m_bQueryFailed = 1;
        return true;
      }
      Sleep(1);
    }
    // The index flips only after a completed wait.
    m_iCurrentQuery = 1 - m_iCurrentQuery;
  }
  return true;
}

// --- clears ---

void CD3DRenderer::SetClearColor(float r, float g, float b, float a) { m_ClearColor = PackColorARGB(r, g, b, a); }

void CD3DRenderer::SetClearDepth(float depth) { m_fClearDepth = depth; }

void CD3DRenderer::SetClearStencil(int stencil) { m_iClearStencil = stencil; }

void CD3DRenderer::SetClearMask(uint32_t mask) {
  // Each level's current flags are rebuilt from its stored clearFlags, so a narrow mask never
  // removes bits for good, and a wider mask later restores them.
  for (SUserRenderTarget& level : m_UserState.targets) level.currentClearFlags = level.clearFlags & mask;
}

void CD3DRenderer::ClearTarget(int level) {
  // An out-of-range level does nothing, and the clear is not counted.
  if (level < 0 || level >= r_RENDER_TARGET_LEVELS) return;
  const SUserRenderTarget& t = m_UserState.targets[level];
  // Only buffers the device actually has are cleared.
  const uint32_t flags = t.currentClearFlags & m_uAvailableBuffers;
  D3DCOLOR color = 0;
  // Each colour byte comes from the level's colour or the global colour, according to its
  // clearSource bit. Example: clearSource 8, target 0x80FF0000 and global 0xFF00FF00 give
  // 0x8000FF00.
  for (int channel = 0; channel < 4; ++channel) {
    // Bits 0-3 are red, green, blue, alpha: bytes 2, 1, 0, 3 of the colour.
    static const int kShift[4] = {16, 8, 0, 24};
    const D3DCOLOR byteMask = 0xFFu << kShift[channel];
    color |= ((t.clearSource >> channel) & 1 ? t.clearColor : m_ClearColor) & byteMask;
  }
  const float depth = (t.clearSource & r_BUFFER_DEPTH) ? t.clearDepth : m_fClearDepth;
  const int stencil = (t.clearSource & r_BUFFER_STENCIL) ? t.clearStencil : m_iClearStencil;
  DWORD clearFlags = 0;
  if (flags & r_BUFFER_COLOR) clearFlags |= D3DCLEAR_TARGET;
  if (flags & r_BUFFER_DEPTH) clearFlags |= D3DCLEAR_ZBUFFER;
  if (flags & r_BUFFER_STENCIL) clearFlags |= D3DCLEAR_STENCIL;
  if (g_pD3DDevice) g_pD3DDevice->Clear(0, nullptr, clearFlags, color, depth, static_cast<DWORD>(stencil));
  // This is counted even when no device exists or no flag is set.
  ++m_iStatClears;
}

// --- fog ---

void CD3DRenderer::SetFogEnabled(bool enabled) { m_bFogEnabled = enabled; }

void CD3DRenderer::SetFogParams(float r, float g, float b, float start, float end, float density, int mode) {
  // The fog colour is packed with alpha 0.
  m_FogColor = PackColorARGB(r, g, b, 0.0f);
  // Unless m_bFogSignFixed is set, start, end and density are stored negated. Example: start 10
  // and end 100 become -10 and -100.
  const float sign = m_bFogSignFixed ? 1.0f : -1.0f;
  m_fFogStart = start * sign;
  m_fFogEnd = end * sign;
  m_fFogDensity = density * sign;
  m_iFogMode = mode;
  // Reapplying at scale 1 also resets the stored scale.
  ApplyFogScale(1.0f);
}

// Linear distances are divided by the scale and density is multiplied by it. Example: start 10,
// end 100 and scale 2 give 5 and 50, and density 0.01 gives 0.02.
void CD3DRenderer::ApplyFogScale(float scale) {
  m_fFogScale = scale;
  // The scale is kept even without a device, so a later call can use it.
  if (!g_pD3DDevice) return;
  switch (m_iFogMode) {
    case 1:
      SetRenderState(D3DRS_FOGSTART, FloatBits(m_fFogStart / scale));
      SetRenderState(D3DRS_FOGEND, FloatBits(m_fFogEnd / scale));
      SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
      break;
    case 2:
    case 3:
      SetRenderState(D3DRS_FOGDENSITY, FloatBits(m_fFogDensity * scale));
      SetRenderState(D3DRS_FOGVERTEXMODE, m_iFogMode == 2 ? D3DFOG_EXP : D3DFOG_EXP2);
      break;
    // Any mode other than 1-3 turns fog off in the device and clears m_bFogEnabled.
    default:
      SetRenderState(D3DRS_FOGENABLE, FALSE);
      m_bFogEnabled = 0;
      break;
  }
}

// --- lights ---

void CD3DRenderer::SetLights(CLight** lights, int count) {
  // Lights are bucketed into 6 kinds of up to 8 slots each, keeping the input order.
  CLight* table[6][8] = {};
  int counts[6] = {};
  for (int i = 0; lights && i < count; ++i) {
    CLight* light = lights[i];
    // A null entry or an unknown kind has no place in the table.
    if (!light || light->m_iKind < 0 || light->m_iKind >= 6) continue;
    int& n = counts[light->m_iKind];
    // Lights beyond 8 of one kind are dropped silently. Example: 10 lights of kind 2 keep the
    // first 8 and count 8.
    if (n < 8) table[light->m_iKind][n++] = light;
  }
  bool changed = false;
  for (int kind = 0; kind < 6; ++kind) {
    // A count difference catches a shrunk list, and the slot compare catches a reordered or
    // replaced one.
    if (counts[kind] != m_LightCounts[kind]) changed = true;
    for (int i = 0; i < counts[kind]; ++i)
      if (m_pLightTable[kind][i] != table[kind][i]) changed = true;
  }
  if (!changed) return;
  // The whole local table is copied, so slots past each count are null.
  std::memcpy(m_pLightTable, table, sizeof table);
  std::memcpy(m_LightCounts, counts, sizeof counts);
  // An unchanged list returns early above and leaves the dirty bits untouched.
  m_uStateDirty |= 0x30;
}
