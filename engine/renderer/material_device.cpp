/*
 * Supplies the material grammar with device facts taken from the global renderer's capability
 * copy, tweak word and lightmaps switch, unless a test has set facts to answer instead.
 */
#include "engine/renderer/material_device.h"

#include "engine/renderer/renderer_d3d.h"

namespace {

bool g_testFactsSet = false;
SMaterialDeviceFacts g_testFacts;

}  // namespace

// The renderer's capability copy, tweak word and lightmaps switch.
SMaterialDeviceFacts Material_DeviceFacts() {
  // A test override wins even when a renderer exists.
  if (g_testFactsSet) return g_testFacts;
  SMaterialDeviceFacts facts;
  if (!g_pD3DRenderer) return facts;
  const D3DCAPS9& caps = g_pD3DRenderer->m_Caps;
  facts.vertex_shader_version = caps.VertexShaderVersion;
  facts.pixel_shader_version = caps.PixelShaderVersion;
  facts.max_anisotropy = static_cast<int32_t>(caps.MaxAnisotropy);
  facts.tweak_flags = g_pD3DRenderer->m_uTweaks;
  facts.lightmaps_enabled = g_pD3DRenderer->LightmapsEnabled();
  return facts;
}

const D3DCAPS9* Material_DeviceCaps() { return g_pD3DRenderer ? &g_pD3DRenderer->m_Caps : nullptr; }

void Material_SetDeviceFactsForTest(const SMaterialDeviceFacts* facts) {
  // Null turns the override off and resets the stored copy to all-zero facts.
  g_testFactsSet = facts != nullptr;
  g_testFacts = facts ? *facts : SMaterialDeviceFacts();
}
