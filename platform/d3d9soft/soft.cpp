/*
 * Gives the software device its configuration and installs it for a program. SoftConfig starts
 * from the recorder's default configuration and narrows the capabilities to what the rasteriser
 * draws, adding a CheckDeviceFormat callback built on the format tests of the drawing code. Reset
 * resets the recorder, starts the output and then hooks the rasteriser and presenter into it.
 * ProgramOutput turns DISPLAY and PLATFORM_PRESENT_PNG into output options. InstallForProgram runs
 * these steps in a fixed order: output options, reset, finish-at-end registration, environment
 * switches, then record keeping switched off.
 */
#include "platform/d3d9soft/soft.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/d3d9record/core.h"
#include "platform/d3d9soft/draw.h"
#include "platform/d3d9soft/output.h"
#include "platform/d3d9soft/pixel_stage.h"
#include "platform/d3d9soft/png_output.h"
#include "platform/d3d9soft/sampler.h"
#include "platform/d3d9soft/texture_stages.h"

namespace d3d9soft {

namespace {

constexpr DWORD kDrawnFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                                   D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
constexpr DWORD kDrawnAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                                    D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV |
                                    D3DPTADDRESSCAPS_MIRRORONCE;
// ZERO to SRCALPHASAT, and BLENDFACTOR with INVBLENDFACTOR.
constexpr DWORD kDrawnBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR |
                                  D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA |
                                  D3DPBLENDCAPS_DESTALPHA | D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR |
                                  D3DPBLENDCAPS_INVDESTCOLOR | D3DPBLENDCAPS_SRCALPHASAT | D3DPBLENDCAPS_BLENDFACTOR;

}  // namespace

d3d9record::Config SoftConfig() {
  d3d9record::Config config = d3d9record::DefaultConfig();
  D3DCAPS9& caps = config.caps;
  caps.VertexShaderVersion = 0;
  caps.PixelShaderVersion = 0;
  caps.MaxVertexShaderConst = 0;
  caps.PixelShader1xMaxValue = 0.f;
  caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
  caps.MaxStreams = 16;
  caps.MaxActiveLights = 8;
  caps.MaxSimultaneousTextures = 4;
  caps.MaxTextureBlendStages = 4;
  caps.TextureOpCaps = DrawnTextureOps();
  caps.PrimitiveMiscCaps |= D3DPMISCCAPS_TSSARGTEMP;
  caps.MaxPointSize = 64.f;
  caps.TextureCaps &= ~(D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL);
  // Only what the rasteriser draws: point and bilinear filters with the
  // nearest mip level (no anisotropic, no linear mip), the five address
  // modes (U and V apart), the basic blend factors and the blend-factor colour.
  caps.TextureFilterCaps = kDrawnFilterCaps;
  caps.CubeTextureFilterCaps = kDrawnFilterCaps;
  caps.VolumeTextureFilterCaps = kDrawnFilterCaps;
  caps.MaxAnisotropy = 1;
  caps.TextureAddressCaps = kDrawnAddressCaps;
  caps.VolumeTextureAddressCaps = kDrawnAddressCaps;
  caps.SrcBlendCaps = kDrawnBlendCaps;
  caps.DestBlendCaps = kDrawnBlendCaps;
  // snprintf cuts the text to the buffer's size and always ends it with a terminating zero.
  std::snprintf(config.identifier.Driver, sizeof config.identifier.Driver, "d3d9soft");
  std::snprintf(config.identifier.Description, sizeof config.identifier.Description,
                "Software Direct3D 9 device");
  // The tests run in order: any sRGB query is refused, even for a depth or target format;
  // DEPTHSTENCIL is checked before RENDERTARGET, so a usage with both bits is judged as a depth
  // format; buffers accept any format.
  config.checkDeviceFormat = [](D3DFORMAT, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) -> HRESULT {
    bool ok;
    if (usage & (D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE))
      ok = false;  // sRGB reads and writes are not converted
    else if (usage & D3DUSAGE_DEPTHSTENCIL)
      ok = DepthFormat(format);
    else if (usage & D3DUSAGE_RENDERTARGET)
      ok = TargetFormat(format);
    else if (type == D3DRTYPE_VERTEXBUFFER || type == D3DRTYPE_INDEXBUFFER)
      ok = true;
    else
      ok = SampledFormat(format) || TargetFormat(format);
    return ok ? S_OK : D3DERR_NOTAVAILABLE;
  };
  return config;
}

void Reset(const d3d9record::Config& config, const OutputOptions& output) {
  // The rasteriser and presenter hooks are set only after the recorder has been reset to `config`
  // and the output has been started.
  d3d9record::Reset(config);
  StartOutput(output);
  d3d9record::Recorder& rec = d3d9record::Rec();
  rec.rasterizer = RasterizeDraw;
  rec.presenter = PresentFrame;
}

bool ProgramOutput(OutputOptions* options, std::string* error) {
  *options = OutputOptions();
  const char* display = std::getenv("DISPLAY");
  // DISPLAY counts only when it is set and not empty.
  options->useDisplay = display && *display;
  const char* value = std::getenv("PLATFORM_PRESENT_PNG");
  std::string name = value ? value : "";
  // pngWithWindow is true whenever the switch is set, even to "none". "none" then returns with
  // pngPath left empty, so no PNG is written. An unset switch gives "frame.png" with pngWithWindow
  // false.
  options->pngWithWindow = !name.empty();
  if (name == "none") return true;
  if (name.empty()) name = "frame.png";
  if (!CheckPngName(name, error)) return false;
  // A relative name is made absolute against the directory current now. getcwd(nullptr, 0)
  // allocates the buffer, which is freed here; if the call fails, the name stays relative.
  if (name[0] != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd) {
      name = std::string(cwd) + "/" + name;
      std::free(cwd);
    }
  }
  options->pngPath = name;
  // For example, "frame.png" gives pngAtEnd true, while "shot%d.png" gives false and numbers each
  // frame.
  options->pngAtEnd = name.find("%d") == std::string::npos;
  return true;
}

bool InstallForProgram(std::string* error) {
  OutputOptions output;
  if (!ProgramOutput(&output, error)) return false;
  Reset(SoftConfig(), output);
  FinishAtProgramEnd();
  // keepRecords is set after the environment switches are applied, so it holds whatever those
  // switches set.
  if (!d3d9record::ApplyEnvironment(error)) return false;
  // A program runs for long: no calls or draws piled up in memory.
  d3d9record::CurrentConfig().keepRecords = false;
  return true;
}

}  // namespace d3d9soft
