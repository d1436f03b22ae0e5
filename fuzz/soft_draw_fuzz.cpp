// The software device's draw path from any bytes: the first bytes choose the
// vertex layout, primitive type and states, the rest is vertex data (floats
// of any value), drawn into a small target.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9soft/soft.h"
#include "testkit/soft_device.h"

namespace {

struct Device {
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DTexture9* texture = nullptr;
};

Device& Shared() {
  static Device shared = [] {
    Device d;
    d3d9soft::Reset(d3d9soft::SoftConfig());
    d3d9record::CurrentConfig().keepRecords = false;
    testkit::CreateWindowedDevice(24, 16, D3DFMT_X8R8G8B8, D3DFMT_D16, reinterpret_cast<HWND>(1), &d.d3d, &d.device);
    d.device->CreateTexture(4, 4, 3, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &d.texture, nullptr);
    return d;
  }();
  return shared;
}

const DWORD kFvfs[] = {
    D3DFVF_XYZ | D3DFVF_DIFFUSE,
    D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
    D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR,
    D3DFVF_XYZW | D3DFVF_PSIZE | D3DFVF_TEX2 | (1u << 16),  // second set: three coordinates
};
const UINT kStrides[] = {16, 32, 24, 56};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  Device& d = Shared();
  IDirect3DDevice9* device = d.device;
  const uint8_t* choice = data;
  data += 12;
  size -= 12;
  const int layout = choice[0] % 4;
  const auto type = static_cast<D3DPRIMITIVETYPE>(1 + choice[1] % 6);
  device->SetRenderState(D3DRS_FILLMODE, 1 + choice[2] % 3);
  device->SetRenderState(D3DRS_CULLMODE, 1 + choice[3] % 3);
  device->SetRenderState(D3DRS_LIGHTING, choice[4] & 1);
  device->SetRenderState(D3DRS_FOGENABLE, choice[4] >> 1 & 1);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, choice[4] >> 2 & 3);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, choice[4] >> 4 & 1);
  device->SetRenderState(D3DRS_ZENABLE, choice[4] >> 5 & 1);
  DWORD pointSize;
  std::memcpy(&pointSize, choice + 5, 4);
  device->SetRenderState(D3DRS_POINTSIZE, pointSize);
  device->SetTexture(0, choice[9] & 1 ? d.texture : nullptr);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, 1 + choice[9] % 3);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, choice[10] % 3);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, choice[10] / 3 % 2);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, choice[11] % 5 | (choice[11] & 0x80 ? 256 : 0));
  device->SetFVF(kFvfs[layout]);

  const UINT stride = kStrides[layout];
  const UINT vertices = static_cast<UINT>(size / stride);
  UINT primitives = 0;
  switch (type) {
    case D3DPT_POINTLIST: primitives = vertices; break;
    case D3DPT_LINELIST: primitives = vertices / 2; break;
    case D3DPT_LINESTRIP: primitives = vertices > 1 ? vertices - 1 : 0; break;
    case D3DPT_TRIANGLELIST: primitives = vertices / 3; break;
    default: primitives = vertices > 2 ? vertices - 2 : 0; break;
  }
  if (primitives == 0 || primitives > 64) return 0;
  std::vector<uint8_t> copy(data, data + static_cast<size_t>(vertices) * stride);
  device->BeginScene();
  device->DrawPrimitiveUP(type, primitives, copy.data(), stride);
  device->EndScene();
  return 0;
}
