// What the material grammar asks of the device and the renderer: shader
// versions, maximum anisotropy, the device tweak word and the lightmaps
// switch. Read in this one place; without a renderer the facts are "no
// shaders, anisotropy 0, tweak word 0, lightmaps off".
#pragma once

#include <cstdint>

// Tweak word bits the grammar checks.
enum : uint32_t { MATERIAL_TWEAK_NO_PIXEL_SHADERS = 0x2000, MATERIAL_TWEAK_NO_VERTEX_SHADERS = 0x4000 };

struct SMaterialDeviceFacts {
  uint32_t vertex_shader_version = 0;  // the device's version word; the low 16 bits hold major, minor
  uint32_t pixel_shader_version = 0;
  int32_t max_anisotropy = 0;
  uint32_t tweak_flags = 0;
  bool lightmaps_enabled = false;
};

SMaterialDeviceFacts Material_DeviceFacts();

// Tests without a renderer: facts to answer instead (null: back to the
// renderer). Only tests call it.
void Material_SetDeviceFactsForTest(const SMaterialDeviceFacts* facts);
