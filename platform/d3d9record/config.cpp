/*
 * Builds the default setup a recording device reports: capabilities with every field not set here
 * left zero, nine display modes, three display formats and the adapter identifier.
 * DisplayModeCount and DisplayMode answer mode queries from a Config. The format must be one of
 * its display formats. Its modes then come from that format's own list in config.modes or, failing
 * that, from the default list.
 */
#include <algorithm>
#include <cstring>

#include "platform/d3d9record/record.h"

namespace d3d9record {

D3DCAPS9 NullDeviceCaps() {
  D3DCAPS9 caps;
  std::memset(&caps, 0, sizeof caps);
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE;
  caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
  caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_BLENDOP;
  caps.RasterCaps = D3DPRASTERCAPS_MIPMAPLODBIAS;
  caps.SrcBlendCaps = 0xFFFFFFFF;
  caps.DestBlendCaps = 0xFFFFFFFF;
  caps.TextureCaps = D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_PROJECTED;
  caps.TextureFilterCaps = 0x03030700;
  caps.CubeTextureFilterCaps = 0x03030700;
  caps.VolumeTextureFilterCaps = 0x03030700;
  caps.TextureAddressCaps = 63;
  caps.VolumeTextureAddressCaps = 63;
  caps.MaxTextureWidth = 4096;
  caps.MaxTextureHeight = 4096;
  caps.MaxVolumeExtent = 1024;
  caps.MaxAnisotropy = 8;
  caps.TextureOpCaps = 0xFFFFFFFF;
  caps.MaxTextureBlendStages = 8;
  caps.MaxSimultaneousTextures = 8;
  caps.MaxActiveLights = 8;
  caps.MaxPointSize = 8192.0f;
  caps.MaxPrimitiveCount = 65535;
  caps.MaxVertexIndex = 65535;
  caps.MaxStreams = 16;
  caps.MaxStreamStride = 255;
  caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  caps.MaxVertexShaderConst = 96;
  caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
  caps.PixelShader1xMaxValue = 8.0f;
  caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
  caps.NumSimultaneousRTs = 1;
  return caps;
}

const std::vector<D3DDISPLAYMODE>& NullDeviceModes() {
  // Built once, on the first call, and shared after that.
  static const std::vector<D3DDISPLAYMODE> modes = [] {
    const UINT sizes[9][2] = {{640, 480},  {720, 576},   {800, 600},   {1024, 768}, {1152, 864},
                              {1280, 960}, {1280, 1024}, {1600, 1024}, {1600, 1200}};
    std::vector<D3DDISPLAYMODE> list;
    // Each size is at 60 Hz; DisplayMode replaces the format with the one asked for.
    for (const auto& size : sizes) list.push_back({size[0], size[1], 60, D3DFMT_A8R8G8B8});
    return list;
  }();
  return modes;
}

const std::vector<D3DFORMAT>& NullDeviceDisplayFormats() {
  static const std::vector<D3DFORMAT> formats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
  return formats;
}

namespace {

const std::vector<D3DDISPLAYMODE>* ModesOf(const Config& config, D3DFORMAT format) {
  if (std::find(config.displayFormats.begin(), config.displayFormats.end(), format) == config.displayFormats.end())
    return nullptr;
  const auto found = config.modes.find(format);
  return found != config.modes.end() ? &found->second : &config.defaultModes;
}

}  // namespace

UINT DisplayModeCount(const Config& config, D3DFORMAT format) {
  const std::vector<D3DDISPLAYMODE>* modes = ModesOf(config, format);
  return modes ? static_cast<UINT>(modes->size()) : 0;
}

bool DisplayMode(const Config& config, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) {
  const std::vector<D3DDISPLAYMODE>* modes = ModesOf(config, format);
  if (!modes || index >= modes->size()) return false;
  *mode = (*modes)[index];
  // For example, index 0 asked for as D3DFMT_R5G6B5, which has no list of its own in the default
  // config, reads as 640x480 at 60 Hz in R5G6B5.
  mode->Format = format;
  return true;
}

Config DefaultConfig() {
  Config config;
  config.caps = NullDeviceCaps();
  // Zeroed first, so the strings copied below end in NUL and every other field reads zero.
  std::memset(&config.identifier, 0, sizeof config.identifier);
  std::strcpy(config.identifier.Driver, "d3d9record");
  std::strcpy(config.identifier.Description, "Recording Direct3D 9 device");
  config.displayFormats = NullDeviceDisplayFormats();
  config.defaultModes = NullDeviceModes();
  // The desktop mode is the first default mode, 640x480 at 60 Hz.
  config.desktop = config.defaultModes[0];
  return config;
}

}  // namespace d3d9record
