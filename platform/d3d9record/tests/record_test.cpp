/*
 * Exercises the recording Direct3D 9 device. Each test drives a device through IDirect3D9 and
 * IDirect3DDevice9 calls, then inspects what the recorder kept: the call log, faults, unexpected
 * calls, live objects, the state snapshot taken at each draw, resource bytes and the presented
 * front image. Answers and injected failures come from a Config, set directly, built by
 * ParseFaults or read from environment variables. The fixture's Start resets the recorder with
 * that Config before creating the Direct3D object and device. A test that needs another Config
 * therefore releases its device and Direct3D object first and then calls Start again.
 */
#include "platform/d3d9record/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/d3d9record/formats.h"
#include "platform/d3d9record/names.h"
#include "platform/d3d9soft/soft.h"
#include "testkit/d3d9_record.h"

namespace {

using d3d9record::Config;

// A fixed non-null handle used as the device window. No window is ever created for it.
HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }

// A device on the recording Direct3D object: 64 x 32 A8R8G8B8 with a D24S8
// depth buffer.
class RecordTest : public ::testing::Test {
 protected:
  // Reset runs before the Direct3D object is created, so the new configuration is in force for
  // every call it answers. Start overwrites d3d and device without releasing them, so callers must
  // release the old ones first.
  void Start(const Config& config = d3d9record::DefaultConfig()) {
    d3d9record::Reset(config);
    d3d = d3d9record::Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // The parameters stay in the fixture because tests pass the same structure to Reset and
    // CreateDevice later, sometimes after changing a field.
    present = D3DPRESENT_PARAMETERS{};
    present.BackBufferWidth = 64;
    present.BackBufferHeight = 32;
    present.BackBufferFormat = D3DFMT_A8R8G8B8;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = FakeWindow();
    present.Windowed = TRUE;
    present.EnableAutoDepthStencil = TRUE;
    present.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &present, &device),
              S_OK);
  }

  void SetUp() override { Start(); }

  // Tests that release the device or Direct3D object themselves set the pointer to null, so it is
  // not released twice here.
  void TearDown() override {
    if (device) device->Release();
    if (d3d) d3d->Release();
    d3d9record::Reset();
  }

  // EXPECT_EQ rather than ASSERT_EQ, because gtest's ASSERT macros can only be used in functions
  // returning void. On failure the result is nullptr. Buffers default to the managed pool.
  IDirect3DVertexBuffer9* MakeBuffer(UINT size, DWORD usage = 0, D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DVertexBuffer9* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(size, usage, 0, pool, &vb, nullptr), S_OK);
    return vb;
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS present;
};

TEST_F(RecordTest, DefaultsMatchTheNullDevice) {
  D3DCAPS9 caps;
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
  EXPECT_EQ(caps.DevCaps, 0x90000u);
  EXPECT_EQ(caps.TextureCaps, 0xC00u);
  EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0101u);
  EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0104u);
  EXPECT_EQ(caps.TextureFilterCaps, 0x03030700u);
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 9u);
  D3DDISPLAYMODE mode;
  // Index 8 is the last of the nine modes in each format's list.
  ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 8, &mode), S_OK);
  EXPECT_EQ(mode.Width, 1600u);
  EXPECT_EQ(mode.Height, 1200u);
  // One past the end is refused, and this is the test's single fault.
  EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 9, &mode), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d9record::Faults().size(), 1u);
}

// Modes exist for the display formats only, each with the format asked for,
// on the recording and the software device alike.
TEST_F(RecordTest, ModesOnlyForDisplayFormats) {
  // Same as the default configuration, plus a fourth display format.
  Config tenBits = d3d9record::DefaultConfig();
  tenBits.displayFormats.push_back(D3DFMT_A2R10G10B10);
  const struct {
    const char* device;
    Config config;
    std::vector<D3DFORMAT> display;
  } devices[] = {
      {"recording", d3d9record::DefaultConfig(), {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}},
      {"software", d3d9soft::SoftConfig(), {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}},
      {"ten-bit display", tenBits, {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A2R10G10B10}},
  };
  const D3DFORMAT asked[] = {D3DFMT_X8R8G8B8,    D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A2R10G10B10,
                             D3DFMT_A8R8G8B8,    D3DFMT_X8B8G8R8, D3DFMT_A1R5G5B5, D3DFMT_UNKNOWN};
  for (const auto& d : devices) {
    SCOPED_TRACE(d.device);
    // The device pointer is nulled so that TearDown skips it if Start fails its assertion before
    // creating a new one.
    device->Release();
    device = nullptr;
    d3d->Release();
    Start(d.config);
    for (D3DFORMAT format : asked) {
      SCOPED_TRACE(d3d9record::FormatName(format));
      // A format counts as a display format exactly when it is in this device's expected list.
      const bool display = std::find(d.display.begin(), d.display.end(), format) != d.display.end();
      ASSERT_EQ(d3d->GetAdapterModeCount(0, format), display ? 9u : 0u);
      D3DDISPLAYMODE mode{};
      if (!display) {
        EXPECT_EQ(d3d->EnumAdapterModes(0, format, 0, &mode), D3DERR_INVALIDCALL);
        continue;
      }
      // Every display format reports the same nine widths, in order, and each mode carries the
      // format that was asked for.
      for (UINT i = 0; i < 9; ++i) {
        ASSERT_EQ(d3d->EnumAdapterModes(0, format, i, &mode), S_OK);
        EXPECT_EQ(mode.Format, format);
        EXPECT_EQ(mode.Width, d3d9record::NullDeviceModes()[i].Width);
      }
    }
  }
}

TEST_F(RecordTest, ScriptedAnswers) {
  Config config = d3d9record::DefaultConfig();
  config.caps.MaxStreams = 4;
  std::strcpy(config.identifier.Description, "Scripted card");
  config.identifier.VendorId = 0x10DE;
  config.desktop = {1024, 768, 75, D3DFMT_X8R8G8B8};
  // Replaces only the X8R8G8B8 list, giving one mode there. R5G6B5 keeps the default nine, and
  // A8R8G8B8, not a display format, has none.
  config.modes[D3DFMT_X8R8G8B8] = {{800, 600, 60, D3DFMT_X8R8G8B8}};
  // Refuses DXT5 and any format asked for render-target use. Everything else is accepted.
  config.checkDeviceFormat = [](D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT format) {
    return format == D3DFMT_DXT5 || (usage & D3DUSAGE_RENDERTARGET) ? D3DERR_NOTAVAILABLE : S_OK;
  };
  config.checkMultiSample = [](D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type) {
    return type <= D3DMULTISAMPLE_4_SAMPLES ? S_OK : D3DERR_NOTAVAILABLE;
  };
  // Handed back through the quality count of an accepted CheckDeviceMultiSampleType.
  config.multiSampleQualities = 3;
  device->Release();
  device = nullptr;
  d3d->Release();
  Start(config);

  D3DADAPTER_IDENTIFIER9 id;
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), S_OK);
  EXPECT_STREQ(id.Description, "Scripted card");
  EXPECT_EQ(id.VendorId, 0x10DEu);
  D3DDISPLAYMODE desktop;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), S_OK);
  EXPECT_EQ(desktop.Width, 1024u);
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 1u);
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 9u);
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1),
            S_OK);
  DWORD qualities = 0;
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                            D3DMULTISAMPLE_4_SAMPLES, &qualities),
            S_OK);
  EXPECT_EQ(qualities, 3u);
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                            D3DMULTISAMPLE_8_SAMPLES, &qualities),
            D3DERR_NOTAVAILABLE);
  // A refused format refuses the resource too; a refusal is not a fault.
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
  IDirect3DVertexBuffer9* vb = MakeBuffer(64);
  // With MaxStreams 4 the valid streams are 0 to 3, so stream 4 is refused. This refusal is the
  // test's single fault, because the refused texture above added none.
  EXPECT_EQ(device->SetStreamSource(4, vb, 0, 16), D3DERR_INVALIDCALL);
  vb->Release();
  EXPECT_EQ(d3d9record::Faults().size(), 1u);

  // Software vertex processing has 16 streams whatever the capabilities say.
  IDirect3DDevice9* software = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present,
                              &software),
            S_OK);
  // Under software vertex processing, stream 15 is the last valid one and 16 is refused.
  EXPECT_EQ(software->SetStreamSource(15, nullptr, 0, 0), S_OK);
  EXPECT_EQ(software->SetStreamSource(16, nullptr, 0, 0), D3DERR_INVALIDCALL);
  software->Release();
}

TEST_F(RecordTest, RecordsEveryCallWithNamesAndIds) {
  ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, 1), S_OK);
  const std::vector<d3d9record::Call> calls = d3d9record::CallsOf("SetRenderState");
  ASSERT_EQ(calls.size(), 1u);
  // Text joins "#", the sequence number, a space, the method with its arguments, " -> " and the
  // result.
  EXPECT_EQ(calls[0].Text(),
            "#" + std::to_string(calls[0].seq) + " SetRenderState(D3DRS_ZENABLE, 1) -> S_OK");

  IDirect3DVertexBuffer9* vb = MakeBuffer(256, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
  const std::string id = d3d9record::IdOf(vb);
  // Ids are the object's class prefix followed by "#".
  EXPECT_EQ(id.substr(0, 3), "vb#");
  void* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &data, D3DLOCK_DISCARD), S_OK);
  ASSERT_EQ(vb->Unlock(), S_OK);
  const d3d9record::Call lock = d3d9record::CallsOf("Lock").at(0);
  // The out pointer prints as "ptr", so the text does not depend on addresses. The flags print in
  // hex, and 0x2000 is D3DLOCK_DISCARD.
  EXPECT_EQ(lock.Text(), "#" + std::to_string(lock.seq) + " " + id + "->Lock(0, 0, ptr, 0x2000) -> S_OK");
  // A create call's result carries the id of the object it made.
  EXPECT_EQ(d3d9record::CallsOf("CreateVertexBuffer").at(0).result, "S_OK " + id);

  D3DMATRIX m = {};
  m._11 = 0.5f;
  m._22 = m._33 = m._44 = 1.f;
  ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &m), S_OK);
  // The matrix prints row by row, with rows separated by ";" and without trailing zeros, as in
  // 0.5.
  EXPECT_EQ(d3d9record::CallsOf("SetTransform").at(0).args,
            "D3DTS_WORLD, [0.5 0 0 0; 0 1 0 0; 0 0 1 0; 0 0 0 1]");
  vb->Release();
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST_F(RecordTest, TraceFileHasOneLinePerCall) {
  const std::string path = ::testing::TempDir() + "d3d9_trace.txt";
  // The variable is read while Start resets and creates. Unsetting it right after does not stop
  // tracing for this device.
  setenv("PLATFORM_D3D9_TRACE", path.c_str(), 1);
  device->Release();
  d3d->Release();
  Start();
  unsetenv("PLATFORM_D3D9_TRACE");
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  std::ifstream in(path);
  std::string line, last;
  size_t lines = 0;
  while (std::getline(in, line)) {
    last = line;
    ++lines;
  }
  // Calls includes those made by Start, so every recorded call has its line. D3DCULL_NONE prints
  // as its value, 1.
  EXPECT_EQ(lines, d3d9record::Calls().size());
  EXPECT_EQ(last, d3d9record::Calls().back().Text());
  EXPECT_NE(last.find("SetRenderState(D3DRS_CULLMODE, 1) -> S_OK"), std::string::npos);
  std::remove(path.c_str());
}

TEST_F(RecordTest, BufferLocksAreChecked) {
  IDirect3DVertexBuffer9* vb = MakeBuffer(4096, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  void* data = nullptr;
  // Past the end: refused and recorded.
  EXPECT_EQ(vb->Lock(4000, 100, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(data, nullptr);
  ASSERT_EQ(d3d9record::Faults().size(), 1u);
  EXPECT_NE(d3d9record::Faults()[0].find("past the end"), std::string::npos);
  // Size 0 is the whole buffer; the bytes written are kept.
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
  std::memset(data, 0x11, 4096);
  vb->Unlock();
  EXPECT_EQ(d3d9record::Bytes(vb), std::vector<BYTE>(4096, 0x11));
  // A discard hands out memory filled with 0xCD, not the old contents.
  ASSERT_EQ(vb->Lock(0, 16, &data, D3DLOCK_DISCARD), S_OK);
  EXPECT_EQ(static_cast<BYTE*>(data)[0], 0xCD);
  EXPECT_EQ(static_cast<BYTE*>(data)[15], 0xCD);
  vb->Unlock();
  // A second Unlock with no lock held is refused, which is the second fault.
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d9record::Faults().size(), 2u);
  vb->Release();
}

TEST_F(RecordTest, ReferenceCountsAndLiveObjects) {
  IDirect3DTexture9* texture = nullptr;
  // A level count of 0 asks for the full chain: 8, 4, 2 and 1, giving four levels.
  ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  EXPECT_EQ(texture->GetLevelCount(), 4u);
  EXPECT_EQ(texture->AddRef(), 2u);
  EXPECT_EQ(texture->Release(), 1u);
  // The device holds a bound texture.
  ASSERT_EQ(device->SetTexture(0, texture), S_OK);
  // Release returns 1 even though the application dropped its last reference, because the device's
  // binding is counted.
  EXPECT_EQ(texture->Release(), 1u);
  EXPECT_EQ(d3d9record::LiveObjectsByClass()["Texture"], 1u);
  EXPECT_NE(d3d9record::LiveReport().find("Texture refs 1 (1 bound)"), std::string::npos);
  // The application has no reference left: one more Release is a fault.
  EXPECT_EQ(texture->Release(), 0u);
  ASSERT_EQ(d3d9record::Faults().size(), 1u);
  EXPECT_NE(d3d9record::Faults()[0].find("Release below 0"), std::string::npos);
  // Unbinding drops the last reference. The class then vanishes from the map, not merely reaching
  // 0.
  ASSERT_EQ(device->SetTexture(0, nullptr), S_OK);
  EXPECT_EQ(d3d9record::LiveObjectsByClass().count("Texture"), 0u);

  // A level surface keeps its texture alive.
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), S_OK);
  // GetSurfaceLevel added a reference to the texture, so releasing the texture leaves 1.
  EXPECT_EQ(texture->Release(), 1u);
  EXPECT_EQ(d3d9record::LiveObjectsByClass()["Texture"], 1u);
  // Releasing the level drops the last reference to both the level and its texture.
  EXPECT_EQ(level->Release(), 0u);

  device->Release();
  device = nullptr;
  d3d->Release();
  d3d = nullptr;
  // With the device and Direct3D object gone, nothing should remain. On failure LiveReport lists
  // whatever does.
  EXPECT_EQ(d3d9record::LiveObjects(), 0u) << d3d9record::LiveReport();
}

TEST_F(RecordTest, ResetRefusedWhileDefaultPoolObjectsLive) {
  IDirect3DVertexBuffer9* vb = MakeBuffer(64, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  IDirect3DVertexBuffer9* managed = MakeBuffer(64);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
  const std::string vbId = d3d9record::IdOf(vb);
  const std::string backId = d3d9record::IdOf(back);
  // A default-pool buffer and the back buffer are still held, so Reset is refused. The fault names
  // both ids but not the managed buffer.
  EXPECT_EQ(device->Reset(&present), D3DERR_INVALIDCALL);
  ASSERT_EQ(d3d9record::Faults().size(), 1u);
  const std::string& fault = d3d9record::Faults()[0];
  EXPECT_NE(fault.find(vbId), std::string::npos) << fault;
  EXPECT_NE(fault.find(backId), std::string::npos) << fault;
  EXPECT_EQ(fault.find(d3d9record::IdOf(managed)), std::string::npos) << fault;
  vb->Release();
  back->Release();
  // Bindings do not hold a reset back: Reset unbinds.
  device->SetStreamSource(0, managed, 0, 16);
  // Sampler states start as the vendor documents them, after Reset too.
  DWORD offset = 1;
  ASSERT_EQ(device->GetSamplerState(0, D3DSAMP_DMAPOFFSET, &offset), S_OK);
  EXPECT_EQ(offset, 0u);
  // Set to 7 so that reading 0 after Reset shows Reset restored the starting value.
  device->SetSamplerState(0, D3DSAMP_DMAPOFFSET, 7);
  // The viewport follows the new back-buffer width after Reset.
  present.BackBufferWidth = 32;
  EXPECT_EQ(device->Reset(&present), S_OK);
  D3DVIEWPORT9 viewport;
  ASSERT_EQ(device->GetViewport(&viewport), S_OK);
  EXPECT_EQ(viewport.Width, 32u);
  ASSERT_EQ(device->GetSamplerState(0, D3DSAMP_DMAPOFFSET, &offset), S_OK);
  EXPECT_EQ(offset, 0u);
  managed->Release();
  // Still one fault: the second Reset succeeded.
  EXPECT_EQ(d3d9record::Faults().size(), 1u);
}

TEST_F(RecordTest, InjectedDeviceLossLastsUntilReset) {
  Config config = d3d9record::DefaultConfig();
  std::string error;
  // "Present 2" hits only the second Present, and "1-2" hits the first two TestCooperativeLevel
  // calls. Results are accepted with or without the D3DERR_ prefix.
  ASSERT_TRUE(d3d9record::ParseFaults("Present 2 DEVICELOST; TestCooperativeLevel 1-2 D3DERR_DEVICELOST",
                                      &config.faults, &error))
      << error;
  device->Release();
  d3d->Release();
  Start(config);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // The third Present is not scripted, but the loss lasts until Reset.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  // Once the scripted answers run out, the lost device reports DEVICENOTRESET.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(device->Reset(&present), S_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  // Index 1 is the second Present, flagged as injected. Injected results are not faults, so
  // NoFaults still holds.
  EXPECT_TRUE(d3d9record::CallsOf("Present")[1].injected);
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST_F(RecordTest, InjectedLossOnTestCooperativeLevelLosesTheDevice) {
  Config config = d3d9record::DefaultConfig();
  std::string error;
  ASSERT_TRUE(d3d9record::ParseFaults("TestCooperativeLevel 1-3 DEVICELOST", &config.faults, &error))
      << error;
  device->Release();
  d3d->Release();
  Start(config);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // A loss reported by TestCooperativeLevel loses the device too, so Present fails until Reset.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  ASSERT_EQ(device->Reset(&present), S_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST(RecordFaultScriptTest, ParsesAndRejects) {
  std::vector<d3d9record::Fault> faults;
  std::string error;
  // Entries may be separated by a newline or by ";", and empty entries are skipped. "10" means
  // call 10 only, so count is 1. "3+" gives count 0, meaning every call from the third on. "2-4"
  // gives first 2 and count 3. A raw hex result is read as the HRESULT itself.
  ASSERT_TRUE(
      d3d9record::ParseFaults("Present 10 D3DERR_DEVICELOST\nCreateTexture 3+ E_OUTOFMEMORY;;"
                              " Lock 2-4 0x8876086C",
                              &faults, &error))
      << error;
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0].method, "Present");
  EXPECT_EQ(faults[0].first, 10u);
  EXPECT_EQ(faults[0].count, 1u);
  EXPECT_EQ(faults[1].count, 0u);
  EXPECT_EQ(faults[1].result, E_OUTOFMEMORY);
  EXPECT_EQ(faults[2].first, 2u);
  EXPECT_EQ(faults[2].count, 3u);
  EXPECT_EQ(faults[2].result, D3DERR_INVALIDCALL);
  // Each script fails for one reason: a missing call number, a misspelt method, call number 0, a
  // reversed range, an unknown result, a trailing token, or a method that cannot take a fault.
  const char* bad[] = {"Present DEVICELOST",     "Presnt 1 DEVICELOST",    "Present 0 DEVICELOST",
                       "Present 3-2 DEVICELOST", "Present 1 NOSUCHRESULT", "Present 1 DEVICELOST extra",
                       "AddRef 1 DEVICELOST"};
  for (const char* script : bad) {
    EXPECT_FALSE(d3d9record::ParseFaults(script, &faults, &error)) << script;
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(RecordTest, EnvironmentFaultScript) {
  setenv("PLATFORM_D3D9_FAULTS", "CreateVertexBuffer 1 OUTOFVIDEOMEMORY", 1);
  std::string error;
  EXPECT_TRUE(d3d9record::ApplyEnvironment(&error)) << error;
  setenv("PLATFORM_D3D9_FAULTS", "CreateVertexBuffer", 1);
  // The failed apply leaves the earlier script in force, as the CreateVertexBuffer result below
  // shows.
  EXPECT_FALSE(d3d9record::ApplyEnvironment(&error));
  EXPECT_NE(error.find("PLATFORM_D3D9_FAULTS"), std::string::npos);
  unsetenv("PLATFORM_D3D9_FAULTS");
  IDirect3DVertexBuffer9* vb = nullptr;
  // This is the first CreateVertexBuffer call, so it gets the injected error and vb stays null.
  // The next call succeeds because only call 1 was scripted.
  EXPECT_EQ(device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(vb, nullptr);
  vb = MakeBuffer(16);
  vb->Release();
}

TEST_F(RecordTest, SnapshotAtEachDraw) {
  // Three vertices with a 16-byte stride.
  IDirect3DVertexBuffer9* vb = MakeBuffer(3 * 16);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device->SetStreamSource(0, vb, 0, 16);
  device->SetTexture(0, texture);
  // Outside a scene a draw is refused.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->BeginScene(), S_OK);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
  device->SetRenderState(D3DRS_ZENABLE, 1);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
  // One vertex too many reads past the buffer.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->EndScene(), S_OK);

  const auto& draws = d3d9record::Draws();
  // Only the two accepted draws are snapshotted. The out-of-scene draw and the overrun are the two
  // faults counted below.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].state.RenderState(D3DRS_ZENABLE), 0u);
  EXPECT_EQ(draws[1].state.RenderState(D3DRS_ZENABLE), 1u);
  // The first draw happened before MAGFILTER was set, so it shows point filtering, the starting
  // value. The snapshot also holds unset states at their starting values, such as the stage
  // COLOROP and the view transform.
  EXPECT_EQ(draws[0].state.SamplerState(0, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_POINT));
  EXPECT_EQ(draws[1].state.SamplerState(0, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(draws[0].state.Texture(0), d3d9record::IdOf(texture));
  EXPECT_EQ(draws[0].state.streams[0].buffer, d3d9record::IdOf(vb));
  EXPECT_EQ(draws[0].state.streams[0].stride, 16u);
  EXPECT_EQ(draws[0].state.fvf, D3DFVF_XYZ | D3DFVF_DIFFUSE);
  EXPECT_EQ(draws[0].state.StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_FALSE(draws[0].state.renderTargets[0].empty());
  EXPECT_EQ(draws[0].state.Transform(D3DTS_VIEW).m[3][3], 1.f);
  EXPECT_EQ(d3d9record::Faults().size(), 2u);
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  texture->Release();
  vb->Release();
}

TEST_F(RecordTest, IndexedDrawChecksIndices) {
  // Four XYZ vertices of 12 bytes each, and six 16-bit indices.
  IDirect3DVertexBuffer9* vb = MakeBuffer(4 * 12);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), S_OK);
  void* data = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), S_OK);
  const WORD indices[6] = {0, 1, 2, 2, 1, 4};
  std::memcpy(data, indices, sizeof indices);
  ib->Unlock();
  device->SetFVF(D3DFVF_XYZ);
  device->SetStreamSource(0, vb, 0, 12);
  device->SetIndices(ib);
  device->BeginScene();
  // The first triangle uses indices 0, 1 and 2, all within the four declared vertices.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 1), S_OK);
  // Index 4 lies outside the declared four vertices.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // Starting at index 3, two triangles need indices 3 to 8, but the buffer holds only six.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);
  device->EndScene();
  EXPECT_EQ(d3d9record::Faults().size(), 2u);
  // The snapshot keeps the bound index buffer by id.
  EXPECT_EQ(d3d9record::Draws().at(0).state.indices, d3d9record::IdOf(ib));
  device->SetIndices(nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  ib->Release();
  vb->Release();
}

TEST_F(RecordTest, ClearCopyAndPresentMovePixels) {
  // The left half of the 64 x 32 back buffer.
  const D3DRECT left = {0, 0, 32, 32};
  ASSERT_EQ(
      device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF0000FF, 1.f, 7),
      S_OK);
  ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_TARGET, 0x8000FF00, 1.f, 0), S_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  const d3d9record::Image& front = d3d9record::FrontImage();
  ASSERT_EQ(front.width, 64u);
  // (0, 0) lies in the left rectangle and takes the second clear. (63, 31) keeps the first.
  EXPECT_EQ(front.At(0, 0), 0x8000FF00u);
  EXPECT_EQ(front.At(63, 31), 0xFF0000FFu);

  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device->GetDepthStencilSurface(&depth), S_OK);
  const std::vector<BYTE> bytes = d3d9record::Bytes(depth);
  ASSERT_EQ(bytes.size(), 64u * 32u * 4u);
  EXPECT_EQ(bytes[0], 7);     // stencil in the low byte
  EXPECT_EQ(bytes[3], 0xFF);  // depth 1.0 in the high 24 bits
  depth->Release();

  // GetFrontBufferData: a desktop-sized image with the frame at (0, 0).
  IDirect3DSurface9* desktop = nullptr;
  ASSERT_EQ(
      device->CreateOffscreenPlainSurface(640, 480, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &desktop, nullptr),
      S_OK);
  ASSERT_EQ(device->GetFrontBufferData(0, desktop), S_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(desktop->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
  const DWORD* row = static_cast<const DWORD*>(locked.pBits);
  EXPECT_EQ(row[0], 0x8000FF00u);
  EXPECT_EQ(row[63], 0xFF0000FFu);
  // Entry 64 is the first pixel past the 64-pixel-wide frame, which is 0.
  EXPECT_EQ(row[64], 0u);
  desktop->UnlockRect();
  desktop->Release();

  // StretchRect halves the back buffer into a render target; GetRenderTargetData
  // brings it to system memory.
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* copy = nullptr;
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(
      device->CreateRenderTarget(32, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
      S_OK);
  ASSERT_EQ(device->CreateOffscreenPlainSurface(32, 16, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            S_OK);
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
  // Point filtering halves 64 x 32 to 32 x 16. Pixel 0 comes from the green left half and pixel 31
  // from the red right half. Only the low 24 bits are compared, since the top byte of X8R8G8B8 is
  // unused.
  ASSERT_EQ(device->StretchRect(back, nullptr, target, nullptr, D3DTEXF_POINT), S_OK);
  ASSERT_EQ(device->GetRenderTargetData(target, copy), S_OK);
  ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), S_OK);
  row = static_cast<const DWORD*>(locked.pBits);
  EXPECT_EQ(row[0] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(row[31] & 0xFFFFFF, 0x0000FFu);
  copy->UnlockRect();
  // A render target without Lockable cannot be locked.
  EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  back->Release();
  copy->Release();
  target->Release();
  // The single fault is the lock of the non-lockable render target.
  EXPECT_EQ(d3d9record::Faults().size(), 1u);
}

// Clears of part of a depth-stencil surface change only the bits their flags
// name, pixel for pixel as the format's own encoding, the rest of the surface
// untouched; colour clears and ColorFill likewise fill only their rectangle.
TEST_F(RecordTest, ClearsChangeOnlyTheirBitsInsideTheirRectangle) {
  struct Case {
    D3DFORMAT format;
    DWORD flags;
  };
  const Case cases[] = {
      {D3DFMT_D24S8, D3DCLEAR_ZBUFFER}, {D3DFMT_D24S8, D3DCLEAR_STENCIL},
      {D3DFMT_D24S8, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL}, {D3DFMT_D24X8, D3DCLEAR_ZBUFFER},
      {D3DFMT_D16, D3DCLEAR_ZBUFFER}, {D3DFMT_D32, D3DCLEAR_ZBUFFER}, {D3DFMT_D15S1, D3DCLEAR_ZBUFFER},
      {D3DFMT_D15S1, D3DCLEAR_STENCIL}};
  // Odd edges, so that no row is a multiple of any word width.
  const D3DRECT rect = {3, 1, 42, 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(d3d9record::FormatName(c.format) + " flags " + std::to_string(c.flags));
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(64, 32, c.format, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
              S_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), S_OK);
    // This first clear sets a known baseline for every bit: depth always, and stencil when the
    // case clears stencil. The values are 0.25 and 0x5A.
    const DWORD all = D3DCLEAR_ZBUFFER | (c.flags & D3DCLEAR_STENCIL);
    ASSERT_EQ(device->Clear(0, nullptr, all, 0, 0.25f, 0x5A), S_OK);
    std::vector<BYTE> expected = d3d9record::Bytes(depth);
    // Bytes per pixel follow from the size, for example 2 for D16 and 4 for D24S8.
    const size_t bytes = expected.size() / (64 * 32);
    // The expected image encodes only the flagged parts, for x 3 to 41 and y 1 to 19, with the
    // recorder's own encoders.
    for (int y = rect.y1; y < rect.y2; ++y) {
      for (int x = rect.x1; x < rect.x2; ++x) {
        BYTE* pixel = &expected[(static_cast<size_t>(y) * 64 + x) * bytes];
        if (c.flags & D3DCLEAR_ZBUFFER) d3d9record::EncodeDepth(c.format, 0.7f, pixel);
        if (c.flags & D3DCLEAR_STENCIL) d3d9record::EncodeStencil(c.format, 0xC3, pixel);
      }
    }
    ASSERT_EQ(device->Clear(1, &rect, c.flags, 0, 0.7f, 0xC3), S_OK);
    EXPECT_EQ(d3d9record::Bytes(depth), expected);
    device->SetDepthStencilSurface(nullptr);
    depth->Release();
  }

  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.f, 0), S_OK);
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0x80A0B0C0, 1.f, 0), S_OK);
  IDirect3DSurface9* plain = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 32, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &plain, nullptr), S_OK);
  // The whole R5G6B5 surface is filled black first, so only the rectangle below should turn white.
  ASSERT_EQ(device->ColorFill(plain, nullptr, 0xFF000000), S_OK);
  const RECT fill = {5, 2, 9, 31};
  ASSERT_EQ(device->ColorFill(plain, &fill, 0xFFFFFFFF), S_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  const d3d9record::Image& front = d3d9record::FrontImage();
  const std::vector<BYTE> filled = d3d9record::Bytes(plain);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= rect.x1 && x < rect.x2 && y >= rect.y1 && y < rect.y2;
      ASSERT_EQ(front.At(x, y), inside ? 0x80A0B0C0u : 0xFF102030u) << x << " " << y;
      const bool in = x >= fill.left && x < fill.right && y >= fill.top && y < fill.bottom;
      const size_t at = (static_cast<size_t>(y) * 64 + x) * 2;
      // Each R5G6B5 pixel is two little-endian bytes. White fills both bytes, giving 0xFFFF.
      ASSERT_EQ(filled[at] | filled[at + 1] << 8, in ? 0xFFFF : 0) << x << " " << y;
    }
  }
  plain->Release();
  EXPECT_TRUE(d3d9record::Faults().empty());
}

TEST_F(RecordTest, TextureLocksHavePitchAndBounds) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  D3DLOCKED_RECT locked;
  // Level 1 of a 64 x 64 texture is 32 x 32. At 4 bytes per pixel the pitch is 128 and the level
  // holds 128 * 32 bytes.
  ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), S_OK);
  EXPECT_EQ(locked.Pitch, 128);
  std::memset(locked.pBits, 0xAB, 128 * 32);
  texture->UnlockRect(1);
  EXPECT_EQ(d3d9record::Bytes(texture, 1), std::vector<BYTE>(128 * 32, 0xAB));
  const RECT outside = {60, 0, 65, 4};
  // The right edge 65 is past the 64-pixel width. A refused lock sets pBits to null.
  EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(locked.pBits, nullptr);
  texture->Release();

  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  // A DXT1 pitch counts one row of blocks: 16 blocks of 8 bytes gives 128.
  EXPECT_EQ(locked.Pitch, 128);
  texture->UnlockRect(0);
  texture->Release();

  // A default-pool texture that is not dynamic cannot be locked.
  ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                  nullptr),
            S_OK);
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  // Nor can its level surface.
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), S_OK);
  EXPECT_EQ(level->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  level->Release();
  texture->Release();
  // Three faults: the out-of-bounds lock, the lock of the default-pool texture, and the lock of
  // its level.
  EXPECT_EQ(d3d9record::Faults().size(), 3u);
}

TEST_F(RecordTest, BlockCompressedCopiesMoveWholeBlocks) {
  IDirect3DTexture9* source = nullptr;
  IDirect3DTexture9* target = nullptr;
  IDirect3DTexture9* small = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_SYSTEMMEM, &source, nullptr), S_OK);
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_DEFAULT, &target, nullptr), S_OK);
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_DEFAULT, &small, nullptr), S_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(source->LockRect(0, &locked, nullptr, 0), S_OK);
  // An 8 x 8 DXT1 level is 2 x 2 blocks of 8 bytes, 32 bytes in all, here filled with 0 to 31.
  for (int i = 0; i < 32; ++i) static_cast<BYTE*>(locked.pBits)[i] = static_cast<BYTE>(i);  // 2 x 2 blocks
  source->UnlockRect(0);
  IDirect3DSurface9* from = nullptr;
  IDirect3DSurface9* to = nullptr;
  IDirect3DSurface9* smallTo = nullptr;
  ASSERT_EQ(source->GetSurfaceLevel(0, &from), S_OK);
  ASSERT_EQ(target->GetSurfaceLevel(0, &to), S_OK);
  ASSERT_EQ(small->GetSurfaceLevel(0, &smallTo), S_OK);

  ASSERT_EQ(device->UpdateSurface(from, nullptr, to, nullptr), S_OK);
  EXPECT_EQ(d3d9record::Bytes(target), d3d9record::Bytes(source));
  // The top right block of the source to the bottom left of the target.
  const RECT block = {4, 0, 8, 4};
  const POINT at = {0, 4};
  ASSERT_EQ(device->UpdateSurface(from, &block, to, &at), S_OK);
  const std::vector<BYTE> bytes = d3d9record::Bytes(target);
  ASSERT_EQ(bytes.size(), 32u);
  // Block (row, column) starts at (row * 2 + column) * 8. So the source's top right block is bytes
  // 8 to 15, and the target's bottom left block is bytes 16 to 23.
  EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 16, bytes.begin() + 24),
            std::vector<BYTE>({8, 9, 10, 11, 12, 13, 14, 15}));
  // Half a block, and a stretch of blocks, are refused.
  const RECT half = {2, 0, 6, 4};
  EXPECT_EQ(device->UpdateSurface(from, &half, to, nullptr), D3DERR_INVALIDCALL);
  // Stretching a compressed surface to a 4 x 4 one is refused.
  EXPECT_EQ(device->StretchRect(to, nullptr, smallTo, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
  // Both refusals are faults, and neither counts as an unexpected call.
  EXPECT_EQ(d3d9record::Faults().size(), 2u);
  EXPECT_TRUE(d3d9record::Unexpected().empty());
  for (IUnknown* object :
       {static_cast<IUnknown*>(from), static_cast<IUnknown*>(to), static_cast<IUnknown*>(smallTo),
        static_cast<IUnknown*>(source), static_cast<IUnknown*>(target), static_cast<IUnknown*>(small)})
    object->Release();
}

TEST_F(RecordTest, DeclarationsShadersAndQueriesKeepTheirContents) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      D3DDECL_END()};
  IDirect3DVertexDeclaration9* decl = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), S_OK);
  D3DVERTEXELEMENT9 back[3];
  UINT count = 0;
  ASSERT_EQ(decl->GetDeclaration(nullptr, &count), S_OK);
  // The count includes the D3DDECL_END element, whose Stream reads 0xFF.
  EXPECT_EQ(count, 3u);
  ASSERT_EQ(decl->GetDeclaration(back, &count), S_OK);
  EXPECT_EQ(back[1].Offset, 12);
  EXPECT_EQ(back[2].Stream, 0xFF);

  // vs_1_1: a comment block holding an end token, then mov oPos, v0; end.
  const DWORD code[] = {0xFFFE0101, 0x0001FFFE, 0x0000FFFF, 0x00000001, 0xC00F0000, 0x90E40000, 0x0000FFFF};
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(device->CreateVertexShader(code, &vs), S_OK);
  UINT size = 0;
  ASSERT_EQ(vs->GetFunction(nullptr, &size), S_OK);
  // The size covers all seven tokens, so the end token inside the comment block was not taken as
  // the end of the code.
  EXPECT_EQ(size, sizeof code);
  IDirect3DPixelShader9* ps = nullptr;
  // The same tokens are refused as a pixel shader.
  EXPECT_EQ(device->CreatePixelShader(code, &ps), D3DERR_INVALIDCALL);
  EXPECT_EQ(ps, nullptr);

  IDirect3DQuery9* query = nullptr;
  // Occlusion queries are not available, and the call reports this even with a null out pointer.
  EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3DERR_NOTAVAILABLE);
  ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), S_OK);
  EXPECT_EQ(query->GetData(nullptr, 0, D3DGETDATA_FLUSH), S_OK);  // never issued: done
  vs->Release();
  decl->Release();
  query->Release();
  // One fault among all the calls above.
  EXPECT_EQ(d3d9record::Faults().size(), 1u);
}

// Shaders above the capability versions are refused with a fault.
TEST_F(RecordTest, ShaderVersionsAboveTheCapsAreRefused) {
  Config config = d3d9record::DefaultConfig();
  // Only the pixel version is lowered. vs20 is refused against the default vertex version.
  config.caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
  device->Release();
  d3d->Release();
  Start(config);
  const DWORD ps11[] = {0xFFFF0101, 0x0000FFFF};
  const DWORD ps14[] = {0xFFFF0104, 0x0000FFFF};
  const DWORD vs11[] = {0xFFFE0101, 0x0000FFFF};
  const DWORD vs20[] = {0xFFFE0200, 0x0000FFFF};
  IDirect3DPixelShader9* ps = nullptr;
  IDirect3DVertexShader9* vs = nullptr;
  EXPECT_EQ(device->CreatePixelShader(ps14, &ps), D3DERR_INVALIDCALL);
  EXPECT_EQ(ps, nullptr);
  EXPECT_EQ(device->CreateVertexShader(vs20, &vs), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d9record::Faults().size(), 2u);
  ASSERT_EQ(device->CreatePixelShader(ps11, &ps), S_OK);
  ASSERT_EQ(device->CreateVertexShader(vs11, &vs), S_OK);
  // Accepted versions add no faults.
  EXPECT_EQ(d3d9record::Faults().size(), 2u);
  ps->Release();
  vs->Release();
}

TEST_F(RecordTest, ConstantRangesFollowTheCaps) {
  // Eight four-float vectors, enough for the largest count used, 8.
  const float v[8 * 4] = {1, 2, 3, 4};
  // 95 + 1 = 96 fits 96 vertex constants, but 95 + 2 = 97 does not. For ps 1.4, 7 + 1 = 8 fits and
  // 7 + 2 = 9 is refused. 252 + 4 = 256 and 8 + 8 = 16 fit. In the last case 255 + 2 = 257 is
  // refused although the caps say 300, and 223 + 2 = 225 is refused for ps 3.0.
  struct Case {
    DWORD pixelVersion;
    DWORD maxVertexConst;
    UINT vsFirst, vsCount, psFirst, psCount;
    HRESULT vs, ps;
  } cases[] = {
      {D3DPS_VERSION(1, 4), 96, 95, 1, 7, 1, S_OK, S_OK},
      {D3DPS_VERSION(1, 4), 96, 95, 2, 7, 2, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
      {D3DPS_VERSION(2, 0), 256, 252, 4, 8, 8, S_OK, S_OK},
      {D3DPS_VERSION(3, 0), 300, 255, 2, 223, 2, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    Config config = d3d9record::DefaultConfig();
    config.caps.PixelShaderVersion = c.pixelVersion;
    config.caps.MaxVertexShaderConst = c.maxVertexConst;
    device->Release();
    d3d->Release();
    Start(config);
    EXPECT_EQ(device->SetVertexShaderConstantF(c.vsFirst, v, c.vsCount), c.vs) << c.maxVertexConst;
    EXPECT_EQ(device->SetPixelShaderConstantF(c.psFirst, v, c.psCount), c.ps) << c.pixelVersion;
    // A refused range writes nothing and is a recorded fault.
    const size_t faults = (c.vs != S_OK) + (c.ps != S_OK);
    EXPECT_EQ(d3d9record::Faults().size(), faults);
  }
}

TEST_F(RecordTest, EventQueryAnswersAfterScriptedPolls) {
  Config config = d3d9record::DefaultConfig();
  // Two polls answer S_FALSE before the third answers S_OK.
  config.eventQueryPolls = 2;
  device->Release();
  d3d->Release();
  Start(config);
  IDirect3DQuery9* query = nullptr;
  ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), S_OK);
  ASSERT_EQ(query->Issue(D3DISSUE_END), S_OK);
  BOOL done = FALSE;
  EXPECT_EQ(query->GetData(&done, sizeof done, D3DGETDATA_FLUSH), S_FALSE);
  EXPECT_EQ(query->GetData(&done, sizeof done, D3DGETDATA_FLUSH), S_FALSE);
  EXPECT_EQ(query->GetData(&done, sizeof done, D3DGETDATA_FLUSH), S_OK);
  EXPECT_EQ(done, TRUE);
  query->Release();
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

// The presented frame reads each back-buffer format as its colour; the unused
// byte of X8R8G8B8 is not alpha.
TEST_F(RecordTest, PresentReadsTheBackBufferInItsFormat) {
  // Pixel bytes are little-endian. 0x00, 0xF8 is 0xF800, every red bit, so it shows as 0xFFFF0000.
  // The 0x9A byte of X8R8G8B8 is replaced by an opaque alpha.
  struct Case {
    D3DFORMAT format;
    std::vector<BYTE> pixel;
    D3DCOLOR shown;
  } cases[] = {
      {D3DFMT_A8R8G8B8, {0x56, 0x34, 0x12, 0x80}, 0x80123456u},
      {D3DFMT_X8R8G8B8, {0x56, 0x34, 0x12, 0x9A}, 0xFF123456u},
      {D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    device->Release();
    device = nullptr;
    present.BackBufferFormat = c.format;
    // The lockable flag lets the back buffer be locked below.
    present.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &present,
                                &device),
              S_OK);
    // The green clear covers the whole frame, so (63, 31) checks that only the written pixel
    // changed.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.f, 0);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), S_OK);
    // Row 1 starts Pitch bytes into the locked data.
    std::memcpy(static_cast<BYTE*>(locked.pBits) + locked.Pitch, c.pixel.data(), c.pixel.size());  // (0, 1)
    back->UnlockRect();
    back->Release();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(d3d9record::FrontImage().At(0, 1), c.shown);
    EXPECT_EQ(d3d9record::FrontImage().At(63, 31), 0xFF00FF00u);
  }
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST_F(RecordTest, DrawHookWritesPixels) {
  IDirect3DVertexBuffer9* vb = MakeBuffer(3 * 12);
  device->SetFVF(D3DFVF_XYZ);
  device->SetStreamSource(0, vb, 0, 12);
  // The hook gets each draw's snapshot and views of the render target and depth buffer. Writing
  // the fog colour into the first four bytes sets back-buffer pixel (0, 0), which Present then
  // shows.
  d3d9record::SetDrawHook(
      [](const d3d9record::DrawCall& draw, d3d9record::SurfaceView* target, d3d9record::SurfaceView* depth) {
        ASSERT_NE(target, nullptr);
        ASSERT_NE(depth, nullptr);
        const DWORD fog = draw.state.RenderState(D3DRS_FOGCOLOR);
        std::memcpy(target->bits, &fog, 4);
      });
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF123456);
  device->BeginScene();
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(d3d9record::FrontImage().At(0, 0), 0xFF123456u);
  device->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
  EXPECT_TRUE(testkit::D3D9NoFaults());
}

TEST_F(RecordTest, UnimplementedMethodsAreUnexpected) {
  IDirect3DStateBlock9* block = nullptr;
  // An unimplemented method answers INVALIDCALL, leaves the out pointer null and adds one
  // Unexpected entry holding its call text. That entry makes D3D9NoFaults fail.
  EXPECT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3DERR_INVALIDCALL);
  EXPECT_EQ(block, nullptr);
  ASSERT_EQ(d3d9record::Unexpected().size(), 1u);
  EXPECT_NE(d3d9record::Unexpected()[0].find("CreateStateBlock(D3DSBT_ALL"), std::string::npos);
  EXPECT_FALSE(testkit::D3D9NoFaults());
}

TEST_F(RecordTest, CleanHelperReportsLeaks) {
  IDirect3DVertexBuffer9* vb = MakeBuffer(16);
  device->Release();
  device = nullptr;
  d3d->Release();
  d3d = nullptr;
  // The vertex buffer outlives the device and Direct3D object, so D3D9Clean fails and names its
  // class. It passes once the buffer is released.
  const ::testing::AssertionResult clean = testkit::D3D9Clean();
  EXPECT_FALSE(clean);
  EXPECT_NE(std::string(clean.message()).find("VertexBuffer"), std::string::npos);
  vb->Release();
  EXPECT_TRUE(testkit::D3D9Clean());
}

}  // namespace
