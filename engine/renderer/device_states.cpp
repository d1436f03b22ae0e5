// The device state shadow: render, texture stage and sampler states sent
// only when they change.
#include <cstring>

#include "engine/renderer/device_config.h"
#include "engine/renderer/renderer_d3d.h"

namespace {

// Sends `value` unless `known` says the device holds it already; the shadow
// keeps what the device accepted.
template <typename Send>
void SendState(DWORD& shadow, bool& known, DWORD value, bool force, Send send) {
  // The send is skipped only when the shadow is known, holds the same value and no force tweak is
  // set; with r_TWEAK_FORCE_RS_ALL every call reaches the device.
  if (known && shadow == value && !force) return;
  if (SUCCEEDED(send())) {
    shadow = value;
    known = true;
  } else {
    // A failed send marks the slot unknown, so the next call resends even the same value instead
    // of trusting a shadow the device may not hold.
    known = false;
  }
}

}  // namespace

void CD3DRenderer::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  const auto send = [&] { return g_pD3DDevice->SetRenderState(state, value); };
  const unsigned i = static_cast<unsigned>(state);
  // States past the shadow's range are sent on every call without shadowing, and the send result
  // is dropped.
  if (i >= SStateShadow::kRender) {
    send();
    return;
  }
  SendState(m_StateShadow.render[i], m_StateShadow.renderKnown[i], value, m_uTweaks & r_TWEAK_FORCE_RS_ALL, send);
}

void CD3DRenderer::SetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  const auto send = [&] { return g_pD3DDevice->SetTextureStageState(stage, type, value); };
  const unsigned t = static_cast<unsigned>(type);
  // An out-of-range stage or type bypasses the shadow the same way as in SetRenderState.
  if (stage >= SStateShadow::kStages || t >= SStateShadow::kStageTypes) {
    send();
    return;
  }
  SendState(m_StateShadow.stage[stage][t], m_StateShadow.stageKnown[stage][t], value,
            m_uTweaks & r_TWEAK_FORCE_RS_ALL, send);
}

void CD3DRenderer::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  const auto send = [&] { return g_pD3DDevice->SetSamplerState(sampler, type, value); };
  const unsigned t = static_cast<unsigned>(type);
  if (sampler >= SStateShadow::kSamplers || t >= SStateShadow::kSamplerTypes) {
    send();
    return;
  }
  SendState(m_StateShadow.sampler[sampler][t], m_StateShadow.samplerKnown[sampler][t], value,
            m_uTweaks & r_TWEAK_FORCE_RS_ALL, send);
}

// Only the known flags are cleared: the stored values stay but are ignored, so the next Set of
// each state reaches the device; nullTextures is reset to 0 as well.
void CD3DRenderer::ForgetDeviceStates() {
  std::memset(m_StateShadow.renderKnown, 0, sizeof m_StateShadow.renderKnown);
  std::memset(m_StateShadow.stageKnown, 0, sizeof m_StateShadow.stageKnown);
  std::memset(m_StateShadow.samplerKnown, 0, sizeof m_StateShadow.samplerKnown);
  m_StateShadow.nullTextures = 0;
}
