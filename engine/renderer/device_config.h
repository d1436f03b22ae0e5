// The device tweaks of "r_device.scr" and the keywords of the two renderer
// configuration scripts.
#pragma once

#include <cstdint>

enum : uint32_t {
  r_TWEAK_FORCE_RS_ALL = 0x1,
  r_TWEAK_FORCE_RS_MATERIAL = 0x2,
  r_TWEAK_FORCE_RS_PASS = 0x4,
  r_TWEAK_FORCE_RS_TFACTOR = 0x8,
  r_TWEAK_FORCE_RS_TEXGEN = 0x10,
  r_TWEAK_FORCE_RS_MATRIX = 0x20,
  r_TWEAK_FORCE_RS_LIGHT = 0x40,
  r_TWEAK_FORCE_RS_VSH_CONST = 0x80,
  r_TWEAK_FORCE_RS_PSH_CONST = 0x100,
  r_TWEAK_IGNORE_TEXFILTER_VALIDATE = 0x200,
  r_TWEAK_LOW_TERRAIN_QUALITY = 0x400,
  r_TWEAK_NO_PROJECTIVE_TEXTURES = 0x800,
  r_TWEAK_NO_NON_POW2_TEXTURES = 0x1000,
  r_TWEAK_NO_PIXEL_SHADERS = 0x2000,
  r_TWEAK_NO_VERTEX_SHADERS = 0x4000,
  r_TWEAK_PROJECTIVE_COUNT3 = 0x8000,
  r_TWEAK_ZSTENCIL_SAME_BPP = 0x10000,
  r_TWEAK_ZERO_SMALL_PS_CONSTS = 0x20000,
  r_TWEAK_TEXCOORD_ID_XFORM = 0x40000,
};

// The bit of a tweak name, compared without case; 0 for an unknown name.
// *spelling (when given) gets the name as the table writes it, or null.
uint32_t TweakBit(const char* name, const char** spelling);

extern const char kDeviceConfigFile[];  // "r_device.scr"
extern const char kInitConfigFile[];    // "r_init.scr"
