// What the material grammar asks of the device and the renderer: shader
// versions, maximum anisotropy, the device tweak word and the lightmaps
// switch, read from the renderer (g_pD3DRenderer) in this one place. Without
// a renderer the facts are "no shaders, anisotropy 0, tweak word 0, lightmaps
// off".
#pragma once

#include <cstdint>

struct SMaterialDeviceFacts {
  uint32_t vertex_shader_version = 0;  // the device's version word; the low 16 bits hold major, minor
  uint32_t pixel_shader_version = 0;
  int32_t max_anisotropy = 0;
  uint32_t tweak_flags = 0;
  bool lightmaps_enabled = false;
};

SMaterialDeviceFacts Material_DeviceFacts();

// Tests of the grammar alone: facts to answer instead of the renderer's
// (null: back to the renderer). Only tests call it.
void Material_SetDeviceFactsForTest(const SMaterialDeviceFacts* facts);

struct D3DCAPS9;
// The renderer's capability copy; null without a renderer.
const D3DCAPS9* Material_DeviceCaps();
