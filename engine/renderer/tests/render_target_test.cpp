/*
 * Checks the render-target and frame-capture paths of CD3DRenderer against a recording Direct3D 9
 * device. Targets are made and freed through CreateRenderTarget and DestroyRenderTarget and bound
 * through BeginRenderToTexture and SetRenderTarget, and GetBackBuffer and GetFrontBuffer read the
 * buffers back. Each test starts a device through the fixture. It inspects recorded calls by
 * method name, argument string and object id, and injects failures by pushing faults into the
 * recorder's current configuration. Every test ends with Stop and expects D3D9Clean to hold, so
 * helpers that take device references release them before returning.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/device_config.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/renderer_d3d.h"
#include "engine/renderer/tests/renderer_fixture.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/texture_manager.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

namespace renderer_test {
namespace {

using RenderTargetTest = RendererTest;

// Returns the argument string of the most recent recorded call of `method`, or an empty string
// when there was none, so a comparison fails instead of reading past an empty vector.
std::string LastArgs(const std::string& method) {
  const std::vector<d3d9record::Call> calls = d3d9record::CallsOf(method);
  return calls.empty() ? std::string() : calls.back().args;
}

// The recorder's id of a device object, the form in which argument strings name objects.
std::string Id(IUnknown* object) { return d3d9record::IdOf(object); }

// Makes the next call of `method` fail with `result`.
void FailNext(const std::string& method, HRESULT result) {
  // Faults name a call by its number among the calls of that method, so one past the count
  // recorded so far is the next one. With three GetSurfaceLevel calls recorded the fault hits the
  // fourth, and its count of 1 limits it to that call.
  const unsigned next = static_cast<unsigned>(d3d9record::CallsOf(method).size() + 1);
  d3d9record::CurrentConfig().faults.push_back({method, next, 1, result});
}

// The id of level 0 (or a cube face) of a target's texture.
std::string SurfaceId(const SRenderTarget* target, int face = 0) {
  IDirect3DSurface9* surface = nullptr;
  // A target holds either a 2D texture or a cube texture; `face` is used only in the cube branch.
  if (target->texture->m_pTexture)
    target->texture->m_pTexture->GetSurfaceLevel(0, &surface);
  else
    target->texture->m_pCubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
  const std::string id = Id(surface);
  // The surface query adds a reference; releasing it here keeps the test from holding device
  // objects that D3D9Clean would count at the end.
  surface->Release();
  return id;
}

// Depth targets share one depth surface sized to the largest width and the largest height asked
// for: 256x256 and 512x128 give 512x256, which matches neither target. The target without
// r_RT_DEPTH neither grows it nor adds to m_iRTDepthRefs.
TEST_F(RenderTargetTest, TargetsShareOneDepthSurfaceOfTheLargestSize) {
  ASSERT_TRUE(StartDevice());
  CD3DRenderer* r = g_pD3DRenderer;
  Log_Open(true);
  // Once the log is open the renderer's trace lines go to stdout; capturing them checks the order
  // of creations, reference counts and the final destruction of the shared surface.
  testing::internal::CaptureStdout();
  SRenderTarget* a = r->CreateRenderTarget(256, 256, TEXTYPE_2D, 32, 8, 5 | r_RT_DEPTH);
  SRenderTarget* b = r->CreateRenderTarget(512, 128, TEXTYPE_2D, 32, 8, 5 | r_RT_DEPTH);
  SRenderTarget* plain = r->CreateRenderTarget(64, 64, TEXTYPE_2D, 16, 0, 5);
  ASSERT_TRUE(a && b && plain);
  EXPECT_STREQ(a->texture->m_szName + std::strlen(a->texture->m_szName) - 2, "RT");
  EXPECT_EQ(a->texture->m_dwUsage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  D3DSURFACE_DESC desc;
  ASSERT_NE(r->m_pRTDepthStencil, nullptr);
  r->m_pRTDepthStencil->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 512u);
  EXPECT_EQ(desc.Height, 256u);
  EXPECT_EQ(r->m_iRTDepthRefs, 2);
  r->DestroyRenderTarget(plain);
  r->DestroyRenderTarget(a);
  // One depth target still alive keeps the shared surface.
  EXPECT_NE(r->m_pRTDepthStencil, nullptr);
  r->DestroyRenderTarget(b);
  // Destroying a null target is accepted.
  r->DestroyRenderTarget(nullptr);
  EXPECT_EQ(r->m_pRTDepthStencil, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CreateRTDepthStencil\nCreateRenderTarget refcnt:1\n"
            "CreateRTDepthStencil\nCreateRenderTarget refcnt:2\n"
            "DestroyRenderTarget refcnt:2\n"
            "DestroyRenderTarget refcnt:1\n"
            "DestroyRTDepthStencil\nDestroyRenderTarget refcnt:0\n");
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// Growing the surface from 64 to 128 fails, so CreateRenderTarget returns null and logs a fatal
// error, yet the target already holding the surface keeps its single reference.
TEST_F(RenderTargetTest, FailedDepthSurfaceKeepsTheOtherTargetsCount) {
  ASSERT_TRUE(StartDevice());
  CD3DRenderer* r = g_pD3DRenderer;
  SRenderTarget* a = r->CreateRenderTarget(64, 64, TEXTYPE_2D, 32, 0, 5 | r_RT_DEPTH);
  ASSERT_NE(a, nullptr);
  // Growing the surface fails: the new target is not made.
  FailNext("CreateDepthStencilSurface", E_OUTOFMEMORY);
  EXPECT_EQ(r->CreateRenderTarget(128, 128, TEXTYPE_2D, 32, 0, 5 | r_RT_DEPTH), nullptr);
  EXPECT_NE(Log().find("FATAL ERROR [CD3DRenderer::CreateRTDepthStencil] create failed E_OUTOFMEMORY"),
            std::string::npos);
  EXPECT_EQ(r->m_iRTDepthRefs, 1);
  // The next creation makes the surface again.
  SRenderTarget* b = r->CreateRenderTarget(32, 32, TEXTYPE_2D, 32, 0, 5 | r_RT_DEPTH);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(r->m_pRTDepthStencil, nullptr);
  r->DestroyRenderTarget(a);
  r->DestroyRenderTarget(b);
  // With both targets freed, the count and the surface are back to zero, which shows the failed
  // attempt added no reference.
  EXPECT_EQ(r->m_iRTDepthRefs, 0);
  EXPECT_EQ(r->m_pRTDepthStencil, nullptr);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// With the ZSTENCIL_SAME_BPP tweak and an A8R8G8B8 back buffer, a 16-bit depth target takes the
// back buffer's 24 colour bits. Alpha 4 is raised to 8 (A8R8G8B8), alpha 0 stays 0 (R8G8B8), and
// each is logged. A target without r_RT_DEPTH keeps 16 bits with alpha 4, giving A4R4G4B4, and
// logs nothing.
TEST_F(RenderTargetTest, ZStencilSameBppForcesTheBackBufferBits) {
  Write("r_device.scr", "!Vendor(i)\n!Device(i)\n!Tweak(s)\nVendor(0)\n{\n  Device(0)\n  {\n"
                        "    Tweak(\"ZSTENCIL_SAME_BPP\")\n  }\n}\n");
  ASSERT_TRUE(StartDevice());
  CD3DRenderer* r = g_pD3DRenderer;
  ASSERT_TRUE(r->m_uTweaks & r_TWEAK_ZSTENCIL_SAME_BPP);
  ASSERT_EQ(r->m_BackFormat, D3DFMT_A8R8G8B8);
  struct Case {
    int alpha, flags;
    const char* line;
    D3DFORMAT format;
  } cases[] = {
      {4, 5 | r_RT_DEPTH, "RT forced bpp: 24, alpha 8\r\n", D3DFMT_A8R8G8B8},
      {0, 5 | r_RT_DEPTH, "RT forced bpp: 24, alpha 0\r\n", D3DFMT_R8G8B8},
      {4, 5, nullptr, D3DFMT_A4R4G4B4},
  };
  for (const Case& c : cases) {
    // Counting matching log lines before each creation lets the no-depth case prove it added none,
    // since earlier cases already left such lines.
    const size_t logged = Count(Log(), "RT forced bpp");
    SRenderTarget* t = r->CreateRenderTarget(32, 32, TEXTYPE_2D, 16, c.alpha, c.flags);
    ASSERT_NE(t, nullptr);
    if (c.line) {
      EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
    } else {
      EXPECT_EQ(Count(Log(), "RT forced bpp"), static_cast<int>(logged));
    }
    EXPECT_EQ(t->texture->m_Format, c.format) << c.alpha << " " << c.flags;
    r->DestroyRenderTarget(t);
  }
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// BeginRenderToTexture binds level 0 with the shared depth surface and applies the stored 800x600
// viewport cut to the 128x64 target at once, leaving nothing pending. The switch counter rises
// once per bind.
TEST_F(RenderTargetTest, BindingTargetsAndFacesAndTheBackBuffer) {
  ASSERT_TRUE(StartDevice());
  CD3DRenderer* r = g_pD3DRenderer;
  SRenderTarget* flat = r->CreateRenderTarget(128, 64, TEXTYPE_2D, 32, 0, 5 | r_RT_DEPTH);
  SRenderTarget* cube = r->CreateRenderTarget(32, 32, TEXTYPE_CUBE, 32, 0, 5);
  ASSERT_TRUE(flat && cube);
  r->SetViewport(0, 0, 800, 600);

  r->BeginRenderToTexture(flat, 0);
  EXPECT_TRUE(r->m_bRenderToTexture);
  EXPECT_EQ(LastArgs("SetRenderTarget"), "0, " + SurfaceId(flat));
  EXPECT_EQ(LastArgs("SetDepthStencilSurface"), Id(r->m_pRTDepthStencil));
  // The stored viewport, cut to the target.
  EXPECT_EQ(LastArgs("SetViewport"), "{0 0 128 64 0 1}");
  EXPECT_FALSE(r->m_bViewportPending);
  EXPECT_EQ(r->m_iStatTargetSwitches, 1);
  r->EndRenderToTexture();
  EXPECT_FALSE(r->m_bRenderToTexture);
  // EndRenderToTexture clears the render-to-texture flag but leaves the target recorded as
  // current.
  EXPECT_EQ(r->m_pCurrentTarget, flat);

  // Cube targets bind one face at a time. Made without r_RT_DEPTH, they bind no depth surface, and
  // the six binds take the switch count from 1 to 7.
  for (int face = 0; face < 6; ++face) {
    r->SetRenderTarget(cube, face);
    EXPECT_EQ(LastArgs("SetRenderTarget"), "0, " + SurfaceId(cube, face)) << face;
    EXPECT_EQ(LastArgs("SetDepthStencilSurface"), "NULL");
  }
  EXPECT_EQ(r->m_iStatTargetSwitches, 7);

  // Faults keep the binding: a face outside 0-5, a failing surface query, a
  // record without texture.
  const size_t binds = d3d9record::CallsOf("SetRenderTarget").size();
  r->SetRenderTarget(cube, 6);
  EXPECT_NE(Log().find("ERROR [CD3DRenderer::SetRenderTarget] D3DERR_INVALIDCALL"), std::string::npos);
  FailNext("GetSurfaceLevel", D3DERR_OUTOFVIDEOMEMORY);
  r->SetRenderTarget(flat, 0);
  EXPECT_NE(Log().find("ERROR [CD3DRenderer::SetRenderTarget] D3DERR_OUTOFVIDEOMEMORY"), std::string::npos);
  // A default-constructed record has no texture, which SetRenderTarget logs as an error.
  SRenderTarget empty;
  r->SetRenderTarget(&empty, 0);
  EXPECT_NE(Log().find("ERROR [CD3DRenderer::SetRenderTarget] No texture for SetRenderTarget\r\n"),
            std::string::npos);
  EXPECT_EQ(d3d9record::CallsOf("SetRenderTarget").size(), binds);
  // The current target and face are still those of the last good bind, cube face 5.
  EXPECT_EQ(r->m_pCurrentTarget, cube);
  EXPECT_EQ(r->m_iCurrentFace, 5);

  // A null target returns to the back buffer, the device's own depth surface and the full stored
  // 800x600 viewport.
  r->SetRenderTarget(nullptr, 0);
  EXPECT_EQ(LastArgs("SetRenderTarget"), "0, " + Id(r->m_pBackBuffer));
  EXPECT_EQ(LastArgs("SetDepthStencilSurface"), Id(r->m_pDepthStencil));
  EXPECT_EQ(LastArgs("SetViewport"), "{0 0 800 600 0 1}");
  EXPECT_EQ(r->m_pCurrentTarget, nullptr);

  // Destroying the bound target gives the device the back buffer again.
  r->SetRenderTarget(flat, 0);
  r->DestroyRenderTarget(flat);
  EXPECT_EQ(LastArgs("SetRenderTarget"), "0, " + Id(r->m_pBackBuffer));
  EXPECT_EQ(r->m_pCurrentTarget, nullptr);
  r->DestroyRenderTarget(cube);
  EXPECT_TRUE(testkit::D3D9NoFaults());
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// On a 4-sample device a multisampled target is never bound as a device target. Drawing goes to
// the back buffer, and the image reaches the target's level 0 through one StretchRect, made only
// when the target is unbound.
TEST_F(RenderTargetTest, MultisampledTargetIsDrawnIntoTheBackBufferAndResolved) {
  ASSERT_TRUE(StartDevice(800, 600, 32, 4));
  CD3DRenderer* r = g_pD3DRenderer;
  ASSERT_TRUE(r->DeviceMultisamples());
  SRenderTarget* t = r->CreateRenderTarget(800, 600, TEXTYPE_2D, 32, 0, 5 | r_RT_DEPTH | r_RT_MULTISAMPLED);
  ASSERT_NE(t, nullptr);
  // Multisampled targets use the device's own depth surface.
  EXPECT_EQ(r->m_pRTDepthStencil, nullptr);
  const size_t binds = d3d9record::CallsOf("SetRenderTarget").size();
  r->SetRenderTarget(t, 0);
  EXPECT_EQ(d3d9record::CallsOf("SetRenderTarget").size(), binds);
  EXPECT_EQ(r->m_pCurrentTarget, t);
  EXPECT_TRUE(d3d9record::CallsOf("StretchRect").empty());
  r->SetRenderTarget(nullptr, 0);
  const std::vector<d3d9record::Call> copies = d3d9record::CallsOf("StretchRect");
  ASSERT_EQ(copies.size(), 1u);
  // StretchRect takes its source first, so the argument string opens with the back buffer's id and
  // names the target's surface after it.
  EXPECT_EQ(copies[0].args.substr(0, Id(r->m_pBackBuffer).size()), Id(r->m_pBackBuffer));
  EXPECT_NE(copies[0].args.find(SurfaceId(t)), std::string::npos) << copies[0].args;
  EXPECT_EQ(copies[0].result, "S_OK");

  // A failed copy is logged.
  r->SetRenderTarget(t, 0);
  FailNext("StretchRect", D3DERR_INVALIDCALL);
  r->SetRenderTarget(nullptr, 0);
  EXPECT_NE(Log().find("ERROR [CD3DRenderer::FinishFSAARenderTarget] StretchRect failed (D3DERR_INVALIDCALL)"),
            std::string::npos);

  // After a reset the back buffer holds nothing of the target's to resolve.
  r->SetRenderTarget(t, 0);
  ASSERT_TRUE(r->RestoreDevice());
  // Counting copies after the restore isolates what the following unbind does.
  const size_t copied = d3d9record::CallsOf("StretchRect").size();
  r->SetRenderTarget(nullptr, 0);
  EXPECT_EQ(d3d9record::CallsOf("StretchRect").size(), copied);
  r->DestroyRenderTarget(t);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// Every pixel of tightly packed `pixels` holds the bytes of `pixel`.
void ExpectEveryPixel(const std::vector<BYTE>& pixels, const std::vector<BYTE>& pixel) {
  // The expected pixel repeats with period pixel.size(), so byte i is compared with pixel[i % 3]
  // for a 24-bit pattern.
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], pixel[i % pixel.size()]) << "byte " << i;
}

// Fills the back buffer with `color` through a clear.
void ClearBackBuffer(D3DCOLOR color) {
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
}

// Cleared to 0xFF336699, a 4x2 capture at 24 bits gives 24 tightly packed bytes, each pixel stored
// as 0x99 0x66 0x33 (blue, green, red). The debug output shows the conversion went through
// D3DXLoadSurfaceFromSurface.
TEST_F(RenderTargetTest, BackBufferCaptureIn24And32Bits) {
  ASSERT_TRUE(StartDevice());
  ClearBackBuffer(0xFF336699);
  testkit::ClearDebugOutput();

  std::vector<BYTE> rgb(4 * 2 * 3, 0xEE);
  ASSERT_TRUE(g_pRenderer->GetBackBuffer(4, 2, 24, rgb.data(), 0));
  ExpectEveryPixel(rgb, {0x99, 0x66, 0x33});
  EXPECT_NE(testkit::DebugOutput().find("D3DXLoadSurfaceFromSurface "), std::string::npos);

  // With pitch 20, each row's four 32-bit pixels fill 16 bytes in blue, green, red, alpha order,
  // and the 4 bytes after them must keep their 0xEE fill.
  std::vector<BYTE> argb(2 * 20, 0xEE);
  ASSERT_TRUE(g_pRenderer->GetBackBuffer(4, 2, 32, argb.data(), 20));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const BYTE* p = &argb[static_cast<size_t>(y * 20 + x * 4)];
      EXPECT_EQ(p[0], 0x99);
      EXPECT_EQ(p[1], 0x66);
      EXPECT_EQ(p[2], 0x33);
      EXPECT_EQ(p[3], 0xFF);
    }
    for (int x = 16; x < 20; ++x) EXPECT_EQ(argb[static_cast<size_t>(y * 20 + x)], 0xEE) << "padding";
  }
  EXPECT_TRUE(testkit::D3D9NoFaults());
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// A 32x16 request against a 16x8 back buffer still succeeds. The back buffer's last pixel, (15,
// 7), lands at byte (7 * 32 + 15) * 4 = 956 of the 32-wide output with blue 0x03 and alpha 0xFF.
TEST_F(RenderTargetTest, CaptureLargerThanTheBackBufferKeepsItsCorner) {
  ASSERT_TRUE(StartDevice(16, 8));
  ClearBackBuffer(0xFF010203);
  std::vector<BYTE> argb(32 * 16 * 4, 0xEE);
  ASSERT_TRUE(g_pRenderer->GetBackBuffer(32, 16, 32, argb.data(), 0));
  EXPECT_EQ(argb[(7 * 32 + 15) * 4], 0x03);
  EXPECT_EQ(argb[(7 * 32 + 15) * 4 + 3], 0xFF);
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// Each bad request fails with a log line and writes nothing: 16 bits is refused, pitch 11 is under
// the 12 bytes of four 24-bit pixels, and a zero width or negative height is a bad size. The last
// case reports pitch 0 as 16 (four pixels of 4 bytes), so a zero pitch becomes the packed row size
// before the check.
TEST_F(RenderTargetTest, BadCaptureRequestsLeaveTheBufferUntouched) {
  ASSERT_TRUE(StartDevice());
  struct Case {
    int width, height, bpp, pitch;
    const char* line;
  } cases[] = {
      {4, 2, 16, 0, "CD3DRenderer::GetBackBuffer(..): unknow bpp: 16\r\n"},
      {4, 2, 24, 11, "CD3DRenderer::GetBackBuffer(..): bad size 4x2 or pitch 11\r\n"},
      {0, 2, 24, 0, "CD3DRenderer::GetBackBuffer(..): bad size 0x2 or pitch 0\r\n"},
      {4, -1, 32, 0, "CD3DRenderer::GetBackBuffer(..): bad size 4x-1 or pitch 16\r\n"},
  };
  std::vector<BYTE> buffer(64, 0xEE);
  for (const Case& c : cases) {
    EXPECT_FALSE(g_pRenderer->GetBackBuffer(c.width, c.height, c.bpp, buffer.data(), c.pitch));
    EXPECT_NE(Log().find(c.line), std::string::npos) << c.line;
  }
  // The front-buffer capture checks its depth too, refusing 8 bits.
  EXPECT_FALSE(g_pRenderer->GetFrontBuffer(4, 2, 8, buffer.data(), 0));
  EXPECT_NE(Log().find("C3D3RendererL::GetFrontBuffer(..): unknow bpp: 8\r\n"), std::string::npos);
  EXPECT_EQ(buffer, std::vector<BYTE>(64, 0xEE));
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// Three device failures, each on its own device. A missing back buffer makes GetBackBuffer return
// false and log. A failed offscreen surface, for either capture, and a failed front-buffer read
// instead throw CEngineException carrying the message and a source file name. The buffer, checked
// once at the end, is never written.
TEST_F(RenderTargetTest, CaptureFailuresOfTheDevice) {
  std::vector<BYTE> buffer(64, 0xEE);
  {
    SCOPED_TRACE("no back buffer");
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.faults.push_back({"GetBackBuffer", 1, 0, D3DERR_NOTAVAILABLE});
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    EXPECT_FALSE(g_pRenderer->GetBackBuffer(4, 2, 32, buffer.data(), 0));
    EXPECT_NE(Log().find("CD3DRenderer::GetBackBuffer(..): cant get back buffer: D3DERR_NOTAVAILABLE"),
              std::string::npos)
        << Log();
    Stop();
  }
  {
    SCOPED_TRACE("no image surface");
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.faults.push_back({"CreateOffscreenPlainSurface", 1, 0, D3DERR_OUTOFVIDEOMEMORY});
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    for (bool front : {false, true}) {
      try {
        if (front)
          g_pRenderer->GetFrontBuffer(4, 2, 32, buffer.data(), 0);
        else
          g_pRenderer->GetBackBuffer(4, 2, 32, buffer.data(), 0);
        // Reaching this line means the capture returned without throwing.
        ADD_FAILURE() << "no exception";
      } catch (const CEngineException& e) {
        EXPECT_STREQ(e.text, front ? "CD3DRenderer::GetFrontBuffer(): cant create image surface: D3DERR_OUTOFVIDEOMEMORY"
                                   : "CD3DRenderer::GetBackBuffer(): cant create image surface: D3DERR_OUTOFVIDEOMEMORY");
        EXPECT_STREQ(e.file, ".\\RendererD3D.cpp");
      }
    }
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
  {
    SCOPED_TRACE("front buffer not read");
    d3d9record::Config config = d3d9record::DefaultConfig();
    config.faults.push_back({"GetFrontBufferData", 1, 0, D3DERR_DEVICELOST});
    ASSERT_TRUE(StartDevice(800, 600, 32, 0, 0, config));
    try {
      g_pRenderer->GetFrontBuffer(4, 2, 32, buffer.data(), 0);
      ADD_FAILURE() << "no exception";
    } catch (const CEngineException& e) {
      EXPECT_STREQ(e.text, "CD3DRenderer::GetFrontBuffer(): cant retrieve front buffer: D3DERR_DEVICELOST");
    }
    Stop();
    EXPECT_TRUE(testkit::D3D9Clean());
  }
  EXPECT_EQ(buffer, std::vector<BYTE>(64, 0xEE));
}

// After r_Initialize(true) and Initialize, GetBackBuffer finds no back buffer: it logs
// D3DERR_NOTAVAILABLE, returns false and leaves the buffer as it was.
TEST_F(RenderTargetTest, NullDeviceHasNoBackBufferToCapture) {
  testkit::UseRecordingD3D9();
  ASSERT_TRUE(r_Initialize(true));
  ASSERT_TRUE(g_pRenderer->Initialize(Window(), 800, 600, 32, 0, 0));
  std::vector<BYTE> buffer(32, 0xEE);
  EXPECT_FALSE(g_pRenderer->GetBackBuffer(4, 2, 32, buffer.data(), 0));
  EXPECT_NE(Log().find("CD3DRenderer::GetBackBuffer(..): cant get back buffer: D3DERR_NOTAVAILABLE"),
            std::string::npos)
      << Log();
  EXPECT_EQ(buffer, std::vector<BYTE>(32, 0xEE));
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

// A frame cleared to 0xFF102030 and presented reads back from the front buffer as 3x2 pixels at 24
// bits, each 0x30, 0x20, 0x10 (blue, green, red).
TEST_F(RenderTargetTest, FrontBufferCaptureReadsThePresentedFrame) {
  ASSERT_TRUE(StartDevice(640, 480));
  ClearBackBuffer(0xFF102030);
  ASSERT_EQ(g_pRenderer->BeginFrame(), S_OK);
  g_pRenderer->EndFrame();
  ASSERT_TRUE(g_pRenderer->Present(nullptr));
  std::vector<BYTE> rgb(3 * 3 * 2, 0);
  ASSERT_TRUE(g_pRenderer->GetFrontBuffer(3, 2, 24, rgb.data(), 0));
  ExpectEveryPixel(rgb, {0x30, 0x20, 0x10});
  EXPECT_TRUE(testkit::D3D9NoFaults());
  Stop();
  EXPECT_TRUE(testkit::D3D9Clean());
}

}  // namespace
}  // namespace renderer_test
