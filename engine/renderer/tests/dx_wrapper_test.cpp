/*
 * Checks CDirect3D9Wrapper, a Direct3D 9 object and device that report fixed capabilities, one
 * adapter identifier and a fixed list of display modes, and that hand out reference-counted
 * resources whose locks point into shared scratch memory. Many query methods raise an assertion
 * through the headless message-box queue and still return S_OK. Objects the wrapper does not model
 * come back null. A fixture resets the headless Win32 layer, then creates the wrapper and one HAL
 * device before each test and expects each final Release to return zero afterwards. A separate
 * test registers the wrapper's Direct3DCreate9 as d3d9.dll in the headless module table and
 * reaches it through LoadLibraryA and GetProcAddress.
 */
#include "engine/renderer/dx_wrapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/renderer/dx_wrapper_device.h"
#include "engine/renderer/dx_wrapper_resources.h"
#include "platform/d3d9record/record.h"
#include "platform/win32/module.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/reset.h"

namespace {

// Gives every test a fresh wrapper and device, with the headless Win32 state reset before creation
// and after release so no queued answers or registered modules cross from one test to the next.
class DXWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ResetWin32();
    d3d = new CDirect3D9Wrapper;
    D3DPRESENT_PARAMETERS present = {};
    // Zeroed present parameters and no focus window are enough for creation to succeed; a failure
    // here stops the test before any method runs on a null device.
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &present, &device),
        S_OK);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    // The device is released before the object that created it; a count above zero means some test
    // kept a reference.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    headless::ResetWin32();
  }

  // Raw interface pointers owned by the fixture, set in SetUp and released only in TearDown.
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

TEST_F(DXWrapperTest, FixedCapabilitiesIdentifierAndModes) {
  D3DCAPS9 caps;
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
  // Each row pairs a field name for the failure message with the value read and the value
  // expected, so a single loop checks every DWORD field; the two float fields are checked
  // separately below.
  const struct {
    const char* field;
    DWORD value;
    DWORD expected;
  } fields[] = {
      {"DeviceType", static_cast<DWORD>(caps.DeviceType), D3DDEVTYPE_HAL},
      {"PresentationIntervals", caps.PresentationIntervals, 0x80000000u},
      {"Caps2", caps.Caps2, 0x20000000u},
      {"DevCaps", caps.DevCaps, 0x90000u},
      {"PrimitiveMiscCaps", caps.PrimitiveMiscCaps, 0x800u},
      {"RasterCaps", caps.RasterCaps, 0x2000u},
      {"SrcBlendCaps", caps.SrcBlendCaps, 0xFFFFFFFFu},
      {"DestBlendCaps", caps.DestBlendCaps, 0xFFFFFFFFu},
      {"TextureCaps", caps.TextureCaps, 0xC00u},
      {"TextureFilterCaps", caps.TextureFilterCaps, 0x03030700u},
      {"CubeTextureFilterCaps", caps.CubeTextureFilterCaps, 0x03030700u},
      {"VolumeTextureFilterCaps", caps.VolumeTextureFilterCaps, 0x03030700u},
      {"TextureAddressCaps", caps.TextureAddressCaps, 63u},
      {"VolumeTextureAddressCaps", caps.VolumeTextureAddressCaps, 63u},
      {"TextureOpCaps", caps.TextureOpCaps, 0xFFFFFFFFu},
      {"MaxTextureWidth", caps.MaxTextureWidth, 4096u},
      {"MaxTextureHeight", caps.MaxTextureHeight, 4096u},
      {"MaxVolumeExtent", caps.MaxVolumeExtent, 1024u},
      {"MaxAnisotropy", caps.MaxAnisotropy, 8u},
      {"MaxTextureBlendStages", caps.MaxTextureBlendStages, 8u},
      {"MaxSimultaneousTextures", caps.MaxSimultaneousTextures, 8u},
      {"MaxActiveLights", caps.MaxActiveLights, 8u},
      {"MaxPrimitiveCount", caps.MaxPrimitiveCount, 65535u},
      {"MaxVertexIndex", caps.MaxVertexIndex, 65535u},
      {"MaxStreams", caps.MaxStreams, 16u},
      {"MaxStreamStride", caps.MaxStreamStride, 255u},
      {"VertexShaderVersion", caps.VertexShaderVersion, 0xFFFE0101u},
      {"MaxVertexShaderConst", caps.MaxVertexShaderConst, 96u},
      {"PixelShaderVersion", caps.PixelShaderVersion, 0xFFFF0104u},
      {"DevCaps2", caps.DevCaps2, 1u},
      {"NumSimultaneousRTs", caps.NumSimultaneousRTs, 1u},
      {"MaxUserClipPlanes", caps.MaxUserClipPlanes, 0u},
  };
  for (const auto& f : fields) EXPECT_EQ(f.value, f.expected) << f.field;
  EXPECT_EQ(caps.MaxPointSize, 8192.0f);
  EXPECT_EQ(caps.PixelShader1xMaxValue, 8.0f);
  // The device reports the same, and so does the recording device by default.
  D3DCAPS9 fromDevice;
  ASSERT_EQ(device->GetDeviceCaps(&fromDevice), S_OK);
  // A byte comparison covers every field, including those not in the table, so device caps and
  // adapter caps must match exactly.
  EXPECT_EQ(std::memcmp(&caps, &fromDevice, sizeof caps), 0);
  // The recording device's default caps must equal these too, so tests on either back end see the
  // same limits.
  const D3DCAPS9 recording = d3d9record::NullDeviceCaps();
  EXPECT_EQ(std::memcmp(&caps, &recording, sizeof caps), 0);

  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER9 id;
  // Filling with a nonzero byte first shows the identifier strings are really written and
  // terminated, not left over in memory.
  std::memset(&id, 0x5A, sizeof id);
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), S_OK);
  EXPECT_STREQ(id.Driver, "DXWrapper");
  EXPECT_STREQ(id.Description, "DXWrapper v1.0");
  EXPECT_EQ(id.VendorId, 0u);
  EXPECT_EQ(id.DeviceId, 0u);

  // Expected modes in enumeration order: index i must return row i.
  const UINT sizes[9][2] = {{640, 480},  {720, 576},   {800, 600},   {1024, 768}, {1152, 864},
                            {1280, 960}, {1280, 1024}, {1600, 1024}, {1600, 1200}};
  // Each of these three formats enumerates the same nine sizes at 60 Hz and echoes the requested
  // format.
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
    ASSERT_EQ(d3d->GetAdapterModeCount(0, format), 9u);
    for (UINT i = 0; i < 9; ++i) {
      D3DDISPLAYMODE mode;
      ASSERT_EQ(d3d->EnumAdapterModes(0, format, i, &mode), S_OK);
      EXPECT_EQ(mode.Width, sizes[i][0]);
      EXPECT_EQ(mode.Height, sizes[i][1]);
      EXPECT_EQ(mode.RefreshRate, 60u);
      EXPECT_EQ(mode.Format, format);
    }
  }
  // Every other format has no modes, so even index 0 is refused.
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8B8G8R8, D3DFMT_A2R10G10B10}) {
    EXPECT_EQ(d3d->GetAdapterModeCount(0, format), 0u) << format;
    D3DDISPLAYMODE mode;
    EXPECT_EQ(d3d->EnumAdapterModes(0, format, 0, &mode), D3DERR_INVALIDCALL) << format;
  }
  D3DDISPLAYMODE mode;
  // Index 9 is one past the last of the nine modes.
  EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 9, &mode), D3DERR_INVALIDCALL);
  // The current display mode is the smallest listed size.
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), S_OK);
  EXPECT_EQ(mode.Width, 640u);
  EXPECT_EQ(mode.Height, 480u);
  // Format and multisample checks are accepted as given, here a DXT5 texture and four samples with
  // a null quality pointer.
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5),
            S_OK);
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                            D3DMULTISAMPLE_4_SAMPLES, nullptr),
            S_OK);
}

TEST_F(DXWrapperTest, ReferenceCountsDeleteAtZero) {
  IDirect3DVertexBuffer9* vb = nullptr;
  // A new buffer starts at a count of one, so the first AddRef returns 2.
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), S_OK);
  EXPECT_EQ(vb->AddRef(), 2u);
  EXPECT_EQ(vb->AddRef(), 3u);
  EXPECT_EQ(vb->Release(), 2u);
  EXPECT_EQ(vb->Release(), 1u);
  EXPECT_EQ(vb->GetType(), D3DRTYPE_VERTEXBUFFER);
  // The out pointer is preset to a nonzero value so the check below proves a failed QueryInterface
  // clears it.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(vb->QueryInterface(IID{}, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(vb->Release(), 0u);  // deleted: ASan reports a leak otherwise

  IDirect3DTexture9* texture = nullptr;
  IDirect3DCubeTexture9* cube = nullptr;
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  ASSERT_EQ(device->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), S_OK);
  ASSERT_EQ(device->CreateVolumeTexture(8, 8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr),
            S_OK);
  EXPECT_EQ(texture->GetType(), D3DRTYPE_TEXTURE);
  EXPECT_EQ(volume->GetType(), D3DRTYPE_VOLUMETEXTURE);
  EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
  // The level count reports the 0 passed at creation, although LockRect in a later test accepts
  // every level of the full chain.
  EXPECT_EQ(texture->GetLevelCount(), 0u);
  EXPECT_EQ(texture->GetAutoGenFilterType(), D3DTEXF_POINT);
  // Sub-surfaces are not modelled: each level getter returns D3DERR_NOTAVAILABLE and nulls the
  // preset out pointer.
  IDirect3DSurface9* surface = reinterpret_cast<IDirect3DSurface9*>(1);
  EXPECT_EQ(texture->GetSurfaceLevel(0, &surface), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(surface, nullptr);
  surface = reinterpret_cast<IDirect3DSurface9*>(1);
  EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0, &surface), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(surface, nullptr);
  IDirect3DVolume9* level = reinterpret_cast<IDirect3DVolume9*>(1);
  EXPECT_EQ(volume->GetVolumeLevel(0, &level), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(level, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(cube->Release(), 0u);
  EXPECT_EQ(volume->Release(), 0u);

  IDirect3DVertexDeclaration9* decl = nullptr;
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  // Null declaration elements and null shader functions are accepted and still produce objects.
  ASSERT_EQ(device->CreateVertexDeclaration(nullptr, &decl), S_OK);
  ASSERT_EQ(device->CreateVertexShader(nullptr, &vs), S_OK);
  ASSERT_EQ(device->CreatePixelShader(nullptr, &ps), S_OK);
  ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), S_OK);
  EXPECT_EQ(ib->GetType(), D3DRTYPE_INDEXBUFFER);
  for (IUnknown* object : {static_cast<IUnknown*>(decl), static_cast<IUnknown*>(vs),
                           static_cast<IUnknown*>(ps), static_cast<IUnknown*>(ib)})
    EXPECT_EQ(object->Release(), 0u);
}

// Locks on any buffer return the same scratch block, which grows to the largest size asked for.
TEST_F(DXWrapperTest, BuffersShareOneGrowingScratchBlock) {
  IDirect3DVertexBuffer9* small = nullptr;
  IDirect3DIndexBuffer9* big = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(4096, 0, 0, D3DPOOL_MANAGED, &small, nullptr), S_OK);
  ASSERT_EQ(device->CreateIndexBuffer(4096, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &big, nullptr), S_OK);
  void* first = nullptr;
  void* second = nullptr;
  void* third = nullptr;
  // A 100-byte lock makes the scratch block at least 100 bytes.
  ASSERT_EQ(small->Lock(0, 100, &first, 0), S_OK);
  const size_t afterFirst = dxwrapper::ScratchSize();
  EXPECT_GE(afterFirst, 100u);
  // A smaller lock on a different buffer reuses the block unchanged, and its offset of 8 is not
  // added to the pointer.
  ASSERT_EQ(big->Lock(8, 60, &second, 0), S_OK);
  EXPECT_EQ(second, first);  // the offset is not applied, the block is shared
  EXPECT_EQ(dxwrapper::ScratchSize(), afterFirst);
  // A 200-byte lock grows the block; the memset proves all 200 bytes are writable under the
  // sanitizer.
  ASSERT_EQ(small->Lock(0, 200, &third, 0), S_OK);
  EXPECT_GE(dxwrapper::ScratchSize(), 200u);
  std::memset(third, 0, 200);
  // Size 0 is the whole buffer.
  void* whole = nullptr;
  // A lock size of 0 is taken as the buffer's full 4096 bytes, so the block grows to at least
  // that.
  ASSERT_EQ(big->Lock(0, 0, &whole, 0), S_OK);
  EXPECT_GE(dxwrapper::ScratchSize(), 4096u);
  std::memset(whole, 0, 4096);
  D3DVERTEXBUFFER_DESC desc;
  ASSERT_EQ(small->GetDesc(&desc), S_OK);
  EXPECT_EQ(desc.Size, 4096u);
  // A null out pointer is refused before any memory is handed out.
  EXPECT_EQ(small->Lock(0, 16, nullptr, 0), D3DERR_INVALIDCALL);
  small->Release();
  big->Release();
}

TEST_F(DXWrapperTest, TextureLocksDescribeUsableMemory) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  D3DLOCKED_RECT locked;
  // Level 1 of a 64x64 A8R8G8B8 texture is 32x32 at 4 bytes per texel, so the pitch is 128 and the
  // memset of 128 x 32 bytes covers the whole level.
  ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), S_OK);
  EXPECT_EQ(locked.Pitch, 128);
  ASSERT_NE(locked.pBits, nullptr);
  std::memset(locked.pBits, 0xAB, 128 * 32);
  // The chain 64, 32, 16, 8, 4, 2, 1 has levels 0 to 6, so level 7 is refused and pBits is
  // cleared.
  EXPECT_EQ(texture->LockRect(7, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(locked.pBits, nullptr);
  texture->Release();

  // DXT1 stores 4x4 blocks of 8 bytes: 64 texels wide gives 16 blocks and a pitch of 128, and 64
  // rows give 16 block rows.
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  EXPECT_EQ(locked.Pitch, 128);  // 16 blocks of 8 bytes
  std::memset(locked.pBits, 0, 128 * 16);
  texture->Release();

  IDirect3DVolumeTexture9* volume = nullptr;
  // L8 is one byte per texel: row pitch 16, slice pitch 16 x 8 = 128, and four slices make 512
  // bytes.
  ASSERT_EQ(device->CreateVolumeTexture(16, 8, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &volume, nullptr), S_OK);
  D3DLOCKED_BOX box;
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), S_OK);
  EXPECT_EQ(box.RowPitch, 16);
  EXPECT_EQ(box.SlicePitch, 128);
  std::memset(box.pBits, 0, 128 * 4);
  volume->Release();

  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(32, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &cube, nullptr), S_OK);
  // R5G6B5 is two bytes per texel, so a 32-wide face has pitch 64; any face can be locked.
  ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &locked, nullptr, 0), S_OK);
  EXPECT_EQ(locked.Pitch, 64);
  D3DSURFACE_DESC desc;
  // The level description echoes the width and format given at creation.
  ASSERT_EQ(cube->GetLevelDesc(0, &desc), S_OK);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  cube->Release();
}

TEST_F(DXWrapperTest, QueryMethodsAssertOncePerSite) {
  // Answers are used in order: ignore the assertion, then yes to ignoring it in future, so the
  // second call at the same site shows nothing.
  headless::QueueMessageBoxAnswer(IDIGNORE);
  headless::QueueMessageBoxAnswer(IDYES);
  DWORD value = 0;
  EXPECT_EQ(device->GetRenderState(D3DRS_ZENABLE, &value), S_OK);
  EXPECT_EQ(device->GetRenderState(D3DRS_ZENABLE, &value), S_OK);
  const auto& boxes = headless::MessageBoxes();
  // Exactly two boxes prove the second call stayed silent.
  ASSERT_EQ(boxes.size(), 2u);  // the assertion and its "ignore in the future?" question
  EXPECT_EQ(boxes[0].caption, "Assertion message");
  EXPECT_NE(boxes[0].text.find("Assertion failed !!! =8-O"), std::string::npos);
  EXPECT_NE(boxes[0].text.find(".\\DXWrapper.cpp(327)"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("Condition: false"), std::string::npos);
  EXPECT_EQ(boxes[1].text, "Ignore this assert in the future?");

  // Each asserting method reports its own line, once per site.
  IDirect3DVertexDeclaration9* decl = nullptr;
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(nullptr, &decl), S_OK);
  ASSERT_EQ(device->CreateVertexShader(nullptr, &vs), S_OK);
  ASSERT_EQ(device->CreatePixelShader(nullptr, &ps), S_OK);
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  // Each row names a method, the source location its assertion text must carry, and a call with
  // null out pointers that must still return S_OK.
  const struct {
    const char* method;
    int line;
    std::function<HRESULT()> call;
  } sites[] = {
      {"GetDisplayMode", 227, [&] { return device->GetDisplayMode(0, nullptr); }},
      {"GetCreationParameters", 228, [&] { return device->GetCreationParameters(nullptr); }},
      {"GetSwapChain", 233, [&] { return device->GetSwapChain(0, nullptr); }},
      {"GetNumberOfSwapChains", 234, [&] { return static_cast<HRESULT>(device->GetNumberOfSwapChains()); }},
      {"GetRasterStatus", 243, [&] { return device->GetRasterStatus(0, nullptr); }},
      {"CreateRenderTarget", 277,
       [&] {
         // Even creating a render target into a null out pointer only asserts and reports success.
         return device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, nullptr,
                                           nullptr);
       }},
      {"GetRenderTargetData", 286, [&] { return device->GetRenderTargetData(nullptr, nullptr); }},
      {"GetFrontBufferData", 287, [&] { return device->GetFrontBufferData(0, nullptr); }},
      {"GetTransform", 314, [&] { return device->GetTransform(D3DTS_VIEW, nullptr); }},
      {"GetViewport", 317, [&] { return device->GetViewport(nullptr); }},
      {"GetMaterial", 319, [&] { return device->GetMaterial(nullptr); }},
      {"GetLight", 321, [&] { return device->GetLight(0, nullptr); }},
      {"GetLightEnable", 323, [&] { return device->GetLightEnable(0, nullptr); }},
      {"GetClipPlane", 325, [&] { return device->GetClipPlane(0, nullptr); }},
      {"GetDeclaration", 441, [&] { return decl->GetDeclaration(nullptr, nullptr); }},
      {"VertexShader::GetFunction", 480, [&] { return vs->GetFunction(nullptr, nullptr); }},
      {"PixelShader::GetFunction", 519, [&] { return ps->GetFunction(nullptr, nullptr); }},
      {"GetLevelDesc", 571, [&] { return texture->GetLevelDesc(0, nullptr); }},
  };
  for (const auto& site : sites) {
    headless::ClearMessageBoxes();
    // IDNO leaves the site enabled, unlike the IDYES above; each site is called only once, so its
    // first box must be its own assertion.
    headless::QueueMessageBoxAnswer(IDIGNORE);
    headless::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(site.call(), S_OK) << site.method;
    ASSERT_FALSE(headless::MessageBoxes().empty()) << site.method;
    // The expected location is built as ".\\DXWrapper.cpp(" plus the row's number and ")" and must
    // appear in the first box.
    EXPECT_NE(headless::MessageBoxes()[0].text.find(".\\DXWrapper.cpp(" + std::to_string(site.line) + ")"),
              std::string::npos)
        << site.method;
  }
  // The objects made for the sites are released here; their counts are not checked.
  for (IUnknown* object : {static_cast<IUnknown*>(decl), static_cast<IUnknown*>(vs),
                           static_cast<IUnknown*>(ps), static_cast<IUnknown*>(texture)})
    object->Release();
}

TEST_F(DXWrapperTest, ObjectsTheDeviceDoesNotHaveComeBackNull) {
  // Each out pointer is preset to 1 so every check proves the call wrote null into it.
  IDirect3DSurface9* surface = reinterpret_cast<IDirect3DSurface9*>(1);
  // Back buffers and offscreen plain surfaces fail with D3DERR_NOTAVAILABLE, while render target,
  // depth-stencil, query and parent getters below succeed and still return null.
  EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(surface, nullptr);
  surface = reinterpret_cast<IDirect3DSurface9*>(1);
  EXPECT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(surface, nullptr);
  surface = reinterpret_cast<IDirect3DSurface9*>(1);
  EXPECT_EQ(device->GetRenderTarget(0, &surface), S_OK);
  EXPECT_EQ(surface, nullptr);
  surface = reinterpret_cast<IDirect3DSurface9*>(1);
  EXPECT_EQ(device->GetDepthStencilSurface(&surface), S_OK);
  EXPECT_EQ(surface, nullptr);
  surface = reinterpret_cast<IDirect3DSurface9*>(1);
  EXPECT_EQ(
      device->CreateDepthStencilSurface(4, 4, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &surface, nullptr),
      S_OK);
  EXPECT_EQ(surface, nullptr);
  IDirect3DQuery9* query = reinterpret_cast<IDirect3DQuery9*>(1);
  EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), S_OK);
  EXPECT_EQ(query, nullptr);
  IDirect3D9* parent = reinterpret_cast<IDirect3D9*>(1);
  EXPECT_EQ(device->GetDirect3D(&parent), S_OK);
  EXPECT_EQ(parent, nullptr);

  // Everything else is accepted.
  EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
  // Available texture memory and the N-patch mode both read as zero.
  EXPECT_EQ(device->GetAvailableTextureMem(), 0u);
  EXPECT_EQ(device->GetNPatchMode(), 0.0f);
  EXPECT_EQ(device->SetRenderState(D3DRS_ZENABLE, 0), S_OK);
  EXPECT_EQ(device->BeginScene(), S_OK);
  // Drawing needs no bound buffers; scene, present and reset calls are all accepted.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1000), S_OK);
  EXPECT_EQ(device->EndScene(), S_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(device->Reset(nullptr), S_OK);
  // None of these calls raised an assertion box.
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

// Without the fixture, the headless state is reset here at both ends.
TEST(DXWrapperModuleTest, RegisteredAsD3D9Dll) {
  headless::ResetWin32();
  // Before registration the headless loader knows no d3d9.dll.
  EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);
  headless::RegisterModule("d3d9.dll",
                           {{"Direct3DCreate9", reinterpret_cast<FARPROC>(&dxwrapper::Direct3DCreate9)}});
  HMODULE module = LoadLibraryA("d3d9.dll");
  ASSERT_NE(module, nullptr);
  // The registered export must come back under its name and be callable with the standard
  // Direct3DCreate9 signature.
  auto create = reinterpret_cast<LPDIRECT3DCREATE9>(GetProcAddress(module, "Direct3DCreate9"));
  ASSERT_NE(create, nullptr);
  IDirect3D9* d3d = create(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  EXPECT_EQ(d3d->Release(), 0u);
  // The module table entry can be freed once the object is released.
  EXPECT_TRUE(FreeLibrary(module));
  headless::ResetWin32();
}

}  // namespace
