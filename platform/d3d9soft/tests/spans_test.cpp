// States the device draws through specialised row routines give the same
// pixels and depths, bit for bit, as the general pixel stage: each case is
// drawn once alone and once with a second stage that passes the current
// colour on, which leaves the picture alone and takes the general path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d9record/names.h"
#include "platform/d3d9soft/tests/soft_scene.h"
#include "testkit/d3d9_record.h"

namespace {

// Laid out in kTexturedFvf order: a pretransformed position with rhw, diffuse, specular, then one
// texture coordinate pair.
struct TexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR color, specular;
  float u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// The trailing members have defaults, so most cases in the table leave out the mip, bias and
// specular fields.
struct Case {
  const char* name;
  D3DFORMAT target, texture, depth;  // depth D3DFMT_UNKNOWN: none
  UINT size;                         // texture width; height is 16
  DWORD filter, address, zFunc;      // filter: magnification, and minification unless below
  bool zWrite;
  DWORD arg1, arg2;                  // of MODULATE
  DWORD alphaOp, alphaArg1;
  // Mip fields: levels 0 means the whole chain.
  UINT levels = 1;  // 0: the whole chain
  DWORD minFilter = 0, mipFilter = D3DTEXF_NONE;
  float lodBias = 0.f;
  bool specular = false;
};

class SoftSpans : public softtest::SoftScene {
 protected:
  // Draws the case's triangles; the frame's pixels and the depth bytes.
  void DrawCase(const Case& c, bool passStage, std::vector<D3DCOLOR>* pixels, std::vector<BYTE>* depths) {
    // A 48 x 40 target in the case's format, different from the texture size.
    Start(48, 40, c.target);
    IDirect3DSurface9* depth = nullptr;
    if (c.depth != D3DFMT_UNKNOWN) {
      ASSERT_EQ(device->CreateDepthStencilSurface(48, 40, c.depth, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
                S_OK);
      device->SetDepthStencilSurface(depth);
      // Depth is cleared to 0.6 rather than 1, so under each case's compare function some
      // fragments pass and some fail.
      device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.6f, 0);
    } else {
      device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    }
    // The background that marks untouched pixels. In an X8 target its alpha may read back as 0xFF,
    // which the drawn count below allows for.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80302010, 1.f, 0);
    std::vector<BYTE> texels;
    const bool dxt = c.texture == D3DFMT_DXT1;
    // DXT1 uses 8 bytes per 4 x 4 block, which is size·16/2 bytes: 128 for 16 x 16. The other
    // formats use 4 bytes per texel.
    const UINT bytes = dxt ? c.size * 16 / 2 : c.size * 16 * 4;
    // A fixed, uneven byte pattern, so both runs sample identical texels that vary from one texel
    // to the next.
    for (UINT i = 0; i < bytes; ++i) texels.push_back(static_cast<BYTE>(i * 73 + (i >> 3) * 29));
    IDirect3DTexture9* texture = MakeTexture(c.size, 16, c.texture, texels, c.levels);
    // Lower levels of their own.
    for (UINT level = 1; level < texture->GetLevelCount(); ++level) {
      D3DLOCKED_RECT locked;
      D3DSURFACE_DESC desc;
      texture->GetLevelDesc(level, &desc);
      ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), S_OK);
      // DXT levels are locked in rows of 4 x 4 blocks, rounded up: a height of 2 still has one
      // block row.
      const UINT rows = dxt ? (desc.Height + 3) / 4 : desc.Height;
      for (UINT i = 0; i < rows * static_cast<UINT>(locked.Pitch); ++i)
        static_cast<BYTE*>(locked.pBits)[i] = static_cast<BYTE>(i * 37 + level * 91);
      texture->UnlockRect(level);
    }
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
    // A minFilter of 0 means minification uses the same filter as magnification.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, c.minFilter ? c.minFilter : c.filter);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mipFilter);
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, softtest::FloatBits(c.lodBias));
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
    device->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    device->SetRenderState(D3DRS_ZFUNC, c.zFunc);
    device->SetRenderState(D3DRS_ZWRITEENABLE, c.zWrite);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // The second stage passes the current colour and alpha through unchanged. Its presence alone
    // sends the draw down the general path, so the two runs differ only in the path taken.
    if (passStage) {
      device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
      device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    }
    // Overlapping triangles at several depths and w, coordinates past the
    // texture's edges on both sides, colours (with alpha) past 1 and below 0
    // after interpolation.
    const TexturedVertex triangles[] = {
        {2.3f, 1.7f, 0.2f, 1.0f, 0xFFFF8040, 0x00402010, -1.3f, -0.7f},
        {45.6f, 6.2f, 0.9f, 0.25f, 0x2040FF80, 0x80C08000, 2.6f, 0.1f},
        {9.1f, 38.4f, 0.5f, 0.6f, 0x80C0C0C0, 0x00000000, 0.2f, 3.3f},
        {40.2f, 35.5f, 0.1f, 0.8f, 0x40FFFFFF, 0x00FF00FF, 1.7f, 1.9f},
        {3.4f, 20.1f, 0.7f, 0.3f, 0xC0102030, 0x00808080, -2.2f, 0.6f},
        {30.8f, 2.2f, 0.55f, 0.9f, 0x00F0A050, 0x00103050, 0.4f, -1.8f},
        {20.5f, 19.5f, 0.0f, 0.5f, 0xFF00FF00, 0x00FF0000, 0.5f, 0.5f},
        {47.9f, 39.9f, 1.0f, 0.5f, 0x7F7F7F7F, 0x7F7F7F7F, 1.0f, 1.0f},
        {0.0f, 39.0f, 0.45f, 2.0f, 0xFFFFFFFF, 0x00204060, 0.0f, 1.0f},
    };
    device->SetFVF(kTexturedFvf);
    // Three triangles from the nine vertices, overlapping one another.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 3, triangles, sizeof(TexturedVertex)), S_OK);
    const d3d9record::Image& frame = Finish();
    *pixels = frame.pixels;
    depths->clear();
    // Depth bytes are read back only when a depth surface was made; otherwise both runs return an
    // empty vector.
    if (depth) *depths = d3d9record::Bytes(depth);
    EXPECT_EQ(d3d9soft::UnsupportedCount(), 0u);
    EXPECT_TRUE(testkit::D3D9NoFaults());
    // Unbinds the texture and depth surface before releasing them and the device.
    device->SetTexture(0, nullptr);
    device->SetDepthStencilSurface(nullptr);
    texture->Release();
    if (depth) depth->Release();
    device->Release();
    d3d->Release();
    device = nullptr;
    d3d = nullptr;
  }
};

TEST_F(SoftSpans, SpecialisedStatesDrawAsTheGeneralPath) {
  const D3DFORMAT X8 = D3DFMT_X8R8G8B8, A8 = D3DFMT_A8R8G8B8, none = D3DFMT_UNKNOWN;
  const DWORD tex = D3DTA_TEXTURE, dif = D3DTA_DIFFUSE, cur = D3DTA_CURRENT;
  const Case cases[] = {
      {"bilinear wrap D24S8", X8, A8, D3DFMT_D24S8, 16, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DCMP_LESSEQUAL, true,
       tex, dif, D3DTOP_SELECTARG1, tex},
      {"point wrap odd size D16", X8, X8, D3DFMT_D16, 12, D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DCMP_LESS, true, dif, tex,
       D3DTOP_SELECTARG1, tex},
      {"bilinear mirror D32 greater", A8, A8, D3DFMT_D32, 16, D3DTEXF_LINEAR, D3DTADDRESS_MIRROR, D3DCMP_GREATER,
       true, tex, cur, D3DTOP_SELECTARG1, tex},
      {"bilinear clamp no depth write", A8, X8, D3DFMT_D24X8, 12, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP,
       D3DCMP_LESSEQUAL, false, tex, dif, D3DTOP_MODULATE, tex},
      {"DXT1 bilinear diffuse alpha", A8, D3DFMT_DXT1, D3DFMT_D24S8, 16, D3DTEXF_LINEAR, D3DTADDRESS_WRAP,
       D3DCMP_LESSEQUAL, true, tex, dif, D3DTOP_SELECTARG2, tex},
      {"no depth, alpha disabled", A8, A8, none, 16, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DCMP_LESSEQUAL, true, tex,
       dif, D3DTOP_DISABLE, tex},
      {"DXT1 mip levels", X8, D3DFMT_DXT1, D3DFMT_D24S8, 16, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DCMP_LESSEQUAL,
       true, tex, dif, D3DTOP_SELECTARG1, tex, 0, D3DTEXF_LINEAR, D3DTEXF_POINT},
      {"mip levels, bias, point magnification", A8, A8, D3DFMT_D16, 16, D3DTEXF_POINT, D3DTADDRESS_MIRROR,
       D3DCMP_LESS, true, tex, dif, D3DTOP_MODULATE, tex, 0, D3DTEXF_LINEAR, D3DTEXF_POINT, 0.7f},
      {"bilinear mirror once", A8, A8, D3DFMT_D24S8, 16, D3DTEXF_LINEAR, D3DTADDRESS_MIRRORONCE, D3DCMP_LESSEQUAL,
       true, tex, dif, D3DTOP_SELECTARG1, tex},
      {"one level, point magnification, bilinear minification", X8, X8, D3DFMT_D32, 12, D3DTEXF_POINT,
       D3DTADDRESS_CLAMP, D3DCMP_LESSEQUAL, true, dif, tex, D3DTOP_SELECTARG1, tex, 1, D3DTEXF_LINEAR},
      {"specular added, DXT1 mip levels", A8, D3DFMT_DXT1, D3DFMT_D24S8, 16, D3DTEXF_LINEAR, D3DTADDRESS_WRAP,
       D3DCMP_LESSEQUAL, true, tex, cur, D3DTOP_SELECTARG1, tex, 0, D3DTEXF_LINEAR, D3DTEXF_POINT, 0.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<D3DCOLOR> fast, general;
    std::vector<BYTE> fastDepth, generalDepth;
    // The same case is drawn first on its specialised path and then on the general path.
    DrawCase(c, false, &fast, &fastDepth);
    DrawCase(c, true, &general, &generalDepth);
    ASSERT_EQ(fast.size(), general.size());
    size_t drawn = 0, differ = 0;
    for (size_t i = 0; i < fast.size(); ++i) {
      // Counts pixels that differ from the background in either alpha form. Requiring more than
      // 300 keeps the comparison from passing on an almost empty picture.
      drawn += general[i] != 0x80302010u && general[i] != 0xFF302010u;
      differ += fast[i] != general[i];
    }
    EXPECT_GT(drawn, 300u);
    EXPECT_EQ(differ, 0u);
    // Depth writes must match byte for byte as well as colours.
    EXPECT_EQ(fastDepth, generalDepth);
  }
}

}  // namespace
