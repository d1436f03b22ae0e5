/*
 * Tests the texture manager on the recording device. It covers format selection and its log lines,
 * records shared by normalised name and kind, and the error-log text of failed loads. It also
 * covers the built-in textures, upgrades on repeated loads, the choice of upload format, release
 * and shutdown, and loading deferred to the first bind. Each test writes image files, loads them
 * through g_TextureMgr, and inspects the level descriptions and texel bytes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "engine/renderer/dyn_cube_map.h"
#include "engine/renderer/tests/texture_fixture.h"
#include "shared/log/engine_exception.h"

namespace renderer_test {
namespace {

// Texels are stored in B, G, R, A byte order.
const Bytes kRed = {0, 0, 255, 255};  // B, G, R, A
const Bytes kGreen = {0, 255, 0, 255};

bool AllPixels(const std::vector<BYTE>& texels, const Bytes& pixel) {
  // An empty texel vector counts as a mismatch, so a missing texture never passes.
  if (texels.empty()) return false;
  for (size_t i = 0; i < texels.size(); ++i)
    if (texels[i] != pixel[i % pixel.size()]) return false;
  return true;
}

TEST_F(TextureTest, FormatTableTakesTheFirstSupportedCandidate) {
  using Check = std::function<HRESULT(DWORD usage, D3DFORMAT format)>;
  struct Case {
    const char* name;
    Check check;
    int row;
    D3DFORMAT expect;
    const char* line;
  } cases[] = {
      {"all", nullptr, TEXROW_R8G8B8, D3DFMT_R8G8B8, "[TexMgr] Texture format R8G8B8   -> R8G8B8\r\n"},
      {"no R8G8B8", [](DWORD, D3DFORMAT f) { return f == D3DFMT_R8G8B8 ? D3DERR_NOTAVAILABLE : S_OK; },
       TEXROW_R8G8B8, D3DFMT_X8R8G8B8, "[TexMgr] Cubemap format R8G8B8   -> X8R8G8B8\r\n"},
      {"no DXT1", [](DWORD, D3DFORMAT f) { return f == D3DFMT_DXT1 ? D3DERR_NOTAVAILABLE : S_OK; }, TEXROW_DXT1,
       D3DFMT_A1R5G5B5, "[TexMgr] 3D texture format DXT1     -> A1R5G5B5\r\n"},
      {"nothing of the A8 list",
       [](DWORD, D3DFORMAT f) {
         // Every candidate in the A8 row is refused, so the row resolves to D3DFMT_UNKNOWN.
         for (D3DFORMAT no : {D3DFMT_A8, D3DFMT_A8L8, D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_A4L4, D3DFMT_A4R4G4B4})
           if (f == no) return D3DERR_NOTAVAILABLE;
         return S_OK;
       },
       TEXROW_A8, D3DFMT_UNKNOWN, "[TexMgr] Texture format A8       -> unknown\r\n"},
      {"no render-target formats",
       [](DWORD usage, D3DFORMAT) { return usage & D3DUSAGE_RENDERTARGET ? D3DERR_NOTAVAILABLE : S_OK; },
       TEXROW_A8, D3DFMT_A8, "[TexMgr] RT Texture format A8R8G8B8 -> unknown\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d9record::Config config = d3d9record::DefaultConfig();
    if (c.check)
      config.checkDeviceFormat = [check = c.check](D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT format) {
        return check(usage, format);
      };
    const size_t logStart = Log().size();
    Start(config);
    for (int type = 0; type < kTextureTypeCount; ++type) {
      EXPECT_EQ(g_TextureMgr.GetFormat(type, c.row), c.expect);
      // "[TexMgr] " is 9 characters long, so character 9 is 'R' only for the "RT ..." line. Only
      // in that case must the render-target format be unknown.
      EXPECT_EQ(g_TextureMgr.GetRTFormat(type, TEXRT_R5G6B5) == D3DFMT_UNKNOWN, c.line[9] == 'R');
    }
    const std::string log = Log().substr(logStart);
    EXPECT_NE(log.find(c.line), std::string::npos);
    // One line gives the maximum dimensions. Each of the three texture kinds (texture, cubemap, 3D
    // texture) then writes one line per format row and one per render-target row.
    EXPECT_EQ(Count(log, "[TexMgr] "), 1 + 3 * (TEXROW_COUNT + TEXRT_COUNT));
    EXPECT_EQ(Count(log, "[TexMgr] RT "), 3 * TEXRT_COUNT);
    EXPECT_NE(log.find("[TexMgr] Max texture dimensions: 4096x4096x1024\r\n"), std::string::npos);
    // The device is stopped so that the next case starts with its own config.
    Stop();
  }
}

TEST_F(TextureTest, RecordsAreSharedByNormalisedNameAndKind) {
  Start();
  WriteSolid("tex/a.tga", 4, 4, IMG_A8R8G8B8, kRed);
  CTexture* first = Load("tex/a.tga");
  CTexture* again = Load("tex/a.tga");
  // Kind 2 gets its own record even though the file is the same.
  CTexture* alpha = Load("tex/a.tga", false, TEXQ_NORMAL, 2);
  // Case, backslashes, "." and "x\.." are all normalised away, so this name matches tex/a.tga.
  CTexture* otherSpelling = Load("TEX\\.\\x\\..\\A.TGA");
  EXPECT_EQ(again, first);
  EXPECT_EQ(otherSpelling, first);
  EXPECT_NE(alpha, first);
  // Three references come from the plain loads and the second spelling, while the kind-2 record
  // has its own.
  EXPECT_EQ(first->m_iRefCount, 3);
  EXPECT_EQ(alpha->m_iRefCount, 1);
  EXPECT_STREQ(first->m_szName, "tex/a.tga");
  EXPECT_EQ(d3d9record::CallsOf("CreateTexture").size(), 1u + 2u);  // the default texture, then two records
  for (CTexture* t : {first, again, alpha, otherSpelling}) g_TextureMgr.ReleaseTexture(t);
  // Once all four are released, the loaded records are gone and the normalization cubemap heads
  // the list.
  EXPECT_EQ(g_TextureMgr.GetFirstTexture(), g_TextureMgr.GetNormalizationCubemap());
}

TEST_F(TextureTest, WrongSizedImageKeepsTheOldContentAndAValidReloadReplacesIt) {
  Start();
  WriteSolid("tex/a.tga", 4, 4, IMG_A8R8G8B8, kRed);
  CTexture* texture = Load("tex/a.tga");
  WriteSolid("tex/a.tga", 100, 64, IMG_A8R8G8B8, kGreen);
  // A 100x64 image is not a power of two, so the reload fails and the texture keeps its red
  // texels.
  EXPECT_FALSE(g_TextureMgr.ReloadTexture(texture));
  EXPECT_EQ(TexErrors(),
            "ERROR: texture manager cant upload image due to wrong size (not power of 2) [100:64:1]!\r\n"
            "Cannot load texture: tex/a.tga\r\n");
  EXPECT_TRUE(AllPixels(Texels(texture), kRed));

  WriteSolid("tex/a.tga", 4, 4, IMG_A8R8G8B8, kGreen);
  EXPECT_TRUE(g_TextureMgr.ReloadTexture(texture));
  EXPECT_TRUE(AllPixels(Texels(texture), kGreen));
  g_TextureMgr.ReleaseTexture(texture);
}

TEST_F(TextureTest, MissingAndUnreadableFilesGetTheDefaultTexture) {
  Start();
  WriteBytes("tex/bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 3});
  const std::string tooLong = "tex/" + std::string(300, 'x') + ".tga";
  struct Case {
    std::string name;
    std::string line;
  } cases[] = {
      {"tex/missing.tga", "ERROR: cannot find texture: tex/missing.tga\r\n"},
      {"tex/bad.jpg", "ERROR: texture manager cannot read: tex/bad.jpg, (file corrupted?!)\r\n"},
      // The line is cut at 256 characters.
      {tooLong, ("ERROR: cannot find texture: " + tooLong).substr(0, 256)},
  };
  CTexture* fallback = g_TextureMgr.GetDefaultTexture();
  ASSERT_NE(fallback, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    // The error log is emptied for each case so that TexErrors holds only that case's line.
    testkit::WriteFile(Path("logs/TexError.log"), "");
    const int refs = fallback->m_iRefCount;
    EXPECT_EQ(Load(c.name.c_str()), fallback);
    // Every failed load adds a reference to the default texture.
    EXPECT_EQ(fallback->m_iRefCount, refs + 1);
    EXPECT_EQ(TexErrors(), c.line);
    EXPECT_NE(Log().find(c.line), std::string::npos);  // the log the user reads has it too
  }
  // A null name also gets the default texture.
  EXPECT_EQ(Load(nullptr), fallback);
  EXPECT_NE(Log().find("CTextureManager::LoadTexture(..): invalid param: null file name ptr!\r\n"), std::string::npos);
  // Four releases match the three failed loads plus the null load.
  for (int i = 0; i < 4; ++i) g_TextureMgr.ReleaseTexture(fallback);
}

TEST_F(TextureTest, StartRemovesTheErrorLogAndNoLogFolderIsMade) {
  testkit::WriteFile(Path("logs/TexError.log"), "old line\r\n");
  Start();
  // Start deletes an old error log.
  EXPECT_FALSE(testkit::PathExists(Path("logs/TexError.log")));
  ASSERT_EQ(::rmdir(Path("logs").c_str()), 0);
  CTexture* fallback = Load("tex/missing.tga");
  EXPECT_EQ(fallback, g_TextureMgr.GetDefaultTexture());
  // With "logs" removed, a failed load does not create the folder again, but it still writes to
  // the main log.
  EXPECT_FALSE(testkit::PathExists(Path("logs")));
  EXPECT_NE(Log().find("ERROR: cannot find texture: tex/missing.tga\r\n"), std::string::npos);
  g_TextureMgr.ReleaseTexture(fallback);
}

TEST_F(TextureTest, BrokenPngThrowsWhenLoadedNowAndIsLoggedWhenBound) {
  Start();
  WriteBytes("tex/bad.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 1, 2});
  // Loading now makes the broken PNG throw.
  EXPECT_THROW(Load("tex/bad.png"), CEngineException);

  CTexture* deferred = Load("tex/bad.png", false, TEXQ_NORMAL, 0, false, false);
  ASSERT_NE(deferred, g_TextureMgr.GetDefaultTexture());
  // A deferred load gets its own record, marked to reload when bound.
  EXPECT_TRUE(deferred->m_bReloadOnBind);
  EXPECT_NO_THROW(deferred->Bind(0));
  EXPECT_FALSE(deferred->m_bReloadOnBind);
  // The failure at bind time clears the mark and is written to the error log instead of throwing.
  EXPECT_EQ(TexErrors(), "Cannot reload texture: tex/bad.png\r\n");
  g_TextureMgr.ReleaseTexture(deferred);
}

TEST_F(TextureTest, BuiltInsHoldTheirTexelsAndGeneratedNames) {
  Start();
  CTexture* red = g_TextureMgr.GetDefaultTexture();
  CTexture* cube = g_TextureMgr.GetNormalizationCubemap();
  ASSERT_NE(red, nullptr);
  ASSERT_NE(cube, nullptr);
  EXPECT_STREQ(red->m_szName, "__GeneratedName__1DefaultTexture");
  EXPECT_STREQ(cube->m_szName, "__GeneratedName__2NormalizationCubemap");
  EXPECT_EQ(Desc(red).Width, 16u);
  // 16, 8, 4, 2 and 1 make five levels, and each one is red.
  EXPECT_EQ(red->m_pTexture->GetLevelCount(), 5u);
  for (UINT level = 0; level < 5; ++level) EXPECT_TRUE(AllPixels(Texels(red, level), kRed)) << level;

  EXPECT_EQ(cube->m_iType, TEXTYPE_CUBE);
  EXPECT_EQ(cube->m_pCubeTexture->GetLevelCount(), 1u);
  EXPECT_EQ(Desc(cube).Width, 128u);
  auto texel = [&](UINT face, unsigned c, unsigned r) {
    const std::vector<BYTE> bytes = Texels(cube, 0, face);
    const size_t at = (size_t(r) * 128 + c) * 4;
    // Bytes are reordered from the stored B, G, R, A to R, G, B, A.
    return Bytes{bytes[at + 2], bytes[at + 1], bytes[at], bytes[at + 3]};  // R, G, B, A
  };
  // At the centre of +X the normal (1, 0, 0) is encoded as 255, 128, 128, with alpha 0.
  EXPECT_EQ(texel(D3DCUBEMAP_FACE_POSITIVE_X, 64, 64), (Bytes{255, 128, 128, 0}));
  // -1 on Y is encoded as 1.
  EXPECT_EQ(texel(D3DCUBEMAP_FACE_NEGATIVE_Y, 64, 64), (Bytes{128, 1, 128, 0}));
  // (1, 1, -1) / sqrt(3) at the corner of -Z.
  EXPECT_EQ(texel(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, 0), (Bytes{202, 202, 55, 0}));

  CTexture* third = g_TextureMgr.CreateDynamicTexture("Third", nullptr, nullptr, false, TEXQ_NORMAL, 0, false);
  CTexture* fourth = g_TextureMgr.CreateDynamicTexture("Fourth", nullptr, nullptr, false, TEXQ_NORMAL, 0, false);
  EXPECT_STREQ(third->m_szName, "__GeneratedName__3Third");
  EXPECT_STREQ(fourth->m_szName, "__GeneratedName__10Fourth");
  g_TextureMgr.ReleaseTexture(third);
  g_TextureMgr.ReleaseTexture(fourth);
}

TEST_F(TextureTest, AHitUpgradesQualityForce16AndMipmaps) {
  Start();
  WriteSolid("tex/a.tga", 256, 256, IMG_A8R8G8B8, kRed);
  CTexture* texture = Load("tex/a.tga", false, TEXQ_LOW);
  // Low quality halves the 256 image to 128.
  EXPECT_EQ(Desc(texture).Width, 128u);

  // A second load at higher quality upgrades the existing record in place.
  Load("tex/a.tga", false, TEXQ_HIGH);
  EXPECT_EQ(texture->m_iQuality, TEXQ_HIGH);
  EXPECT_EQ(texture->m_iEffectiveQuality, TEXQ_HIGH);
  EXPECT_EQ(Desc(texture).Width, 256u);

  const size_t creates = d3d9record::CallsOf("CreateTexture").size();
  Load("tex/a.tga", false, TEXQ_NORMAL);  // nothing to upgrade
  // Normal quality is below the record's high quality, so no texture is created.
  EXPECT_EQ(d3d9record::CallsOf("CreateTexture").size(), creates);

  // Only dynamic textures carry force16 from creation; a file record gets it here.
  texture->m_bForce16 = 1;
  g_TextureMgr.ReloadTexture(texture);
  // The reload honours the force16 flag that was set by hand.
  EXPECT_EQ(Desc(texture).Format, D3DFMT_A4R4G4B4);
  Load("tex/a.tga", false, TEXQ_NORMAL, 0, true);  // both forced: no change
  EXPECT_TRUE(texture->m_bForce16);
  Load("tex/a.tga", false, TEXQ_NORMAL, 0, false);
  // A load without force16 clears the flag and uploads 32-bit texels again.
  EXPECT_FALSE(texture->m_bForce16);
  EXPECT_EQ(Desc(texture).Format, D3DFMT_A8R8G8B8);

  EXPECT_EQ(texture->m_pTexture->GetLevelCount(), 1u);
  Load("tex/a.tga", true);
  // Asking for mipmaps rebuilds the record with all 9 levels, from 256 down to 1.
  EXPECT_EQ(texture->m_pTexture->GetLevelCount(), 9u);
  EXPECT_TRUE(AllPixels(Texels(texture, 8), kRed));
  // The six loads of this test each added a reference.
  EXPECT_EQ(texture->m_iRefCount, 6);
}

TEST_F(TextureTest, KindHintsAndForced16BitsChooseTheUploadFormat) {
  Start();
  WriteTga("tex/l8.tga", 4, 4, IMG_L8, [](unsigned i) { return Bytes{uint8_t(i * 10)}; });
  WriteSolid("tex/argb.tga", 4, 4, IMG_A8R8G8B8, {1, 2, 3, 4});
  WriteSolid("tex/rgb.tga", 4, 4, IMG_R8G8B8, {1, 2, 3});
  fixtures::DdsHeader a8 = DdsOf(4, 4, 0);
  a8.pfFlags = 0x2, a8.bits = 8, a8.r = a8.g = a8.b = 0, a8.a = 0xFF;
  // 4x4 texels at one byte each is 16 bytes.
  WriteBytes("tex/a8.dds", fixtures::Dds(a8, Bytes(16, 0x55)));
  fixtures::DdsHeader bgr = DdsOf(4, 4, 0);
  bgr.bits = 24, bgr.r = 0xFF, bgr.g = 0xFF00, bgr.b = 0xFF0000, bgr.a = 0;
  WriteBytes("tex/bgr.dds", fixtures::Dds(bgr, Bytes(48, 9)));

  struct Case {
    const char* name;
    int kind;
    bool force16;
    D3DFORMAT expect;
  } cases[] = {
      {"tex/argb.tga", 1, false, D3DFMT_Q8W8V8U8}, {"tex/l8.tga", 2, false, D3DFMT_A8},
      {"tex/a8.dds", 3, false, D3DFMT_L8},         {"tex/rgb.tga", 0, true, D3DFMT_R5G6B5},
      {"tex/argb.tga", 0, true, D3DFMT_A4R4G4B4},  {"tex/l8.tga", 0, true, D3DFMT_L8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_TextureMgr.m_bForce16 = c.force16;
    CTexture* texture = Load(c.name, false, TEXQ_NORMAL, c.kind);
    EXPECT_EQ(Desc(texture).Format, c.expect);
    EXPECT_EQ(texture->m_Format, c.expect);
    // Hints relabel the bytes; they are not converted.
    if (c.kind == 2) {
      // Texel 5 still holds 5 * 10 = 50.
      EXPECT_EQ(Texels(texture)[5], 50);
    }
    if (c.kind == 1) {
      EXPECT_TRUE(AllPixels(Texels(texture), {1, 2, 3, 4}));
    }
    g_TextureMgr.ReleaseTexture(texture);
  }
  // The global flag is reset before the remaining load.
  g_TextureMgr.m_bForce16 = false;

  // B8G8R8 cannot be converted, so the record is returned with no device texture.
  EXPECT_EQ(Load("tex/bgr.dds")->GetBaseTexture(), nullptr);
  EXPECT_EQ(TexErrors(), "Cannot load texture: tex/bgr.dds, cannot convert B8G8R8 to any supported format\r\n");
}

TEST_F(TextureTest, ReleaseUnsetsStagesAndIgnoresMisuse) {
  Start();
  WriteSolid("tex/a.tga", 4, 4, IMG_A8R8G8B8, kRed);
  WriteSolid("tex/b.tga", 4, 4, IMG_A8R8G8B8, kGreen);
  CTexture* bound = Load("tex/a.tga");
  bound->Bind(3);
  // The test itself puts the texture on stage 3 to see release clear it.
  g_pD3DRenderer->m_pStageTextures[3] = bound;
  EXPECT_TRUE(g_TextureMgr.ReleaseTexture(bound));
  EXPECT_EQ(g_pD3DRenderer->m_pStageTextures[3], nullptr);
  // The pointer is primed with a non-null value, so a GetTexture that wrote nothing would not
  // pass.
  IDirect3DBaseTexture9* onStage = reinterpret_cast<IDirect3DBaseTexture9*>(1);
  g_pD3DDevice->GetTexture(3, &onStage);
  EXPECT_EQ(onStage, nullptr);

  // The freed pointer is only compared, never read.
  EXPECT_FALSE(g_TextureMgr.ReleaseTexture(bound));
  EXPECT_NE(Log().find("[CTextureManager::ReleaseTexture] texture not in the list, ignored\r\n"), std::string::npos);
  // The default texture refuses release and stays.
  EXPECT_FALSE(g_TextureMgr.ReleaseTexture(g_TextureMgr.GetDefaultTexture()));
  EXPECT_NE(g_TextureMgr.GetDefaultTexture(), nullptr);
  // Releasing null returns true.
  EXPECT_TRUE(g_TextureMgr.ReleaseTexture(nullptr));

  Load("tex/a.tga");
  Load("tex/b.tga");
  // The renderer's shutdown drops the cube map's reference first.
  g_DynCubeMapMgr.Release();
  g_TextureMgr.Shutdown();
  EXPECT_EQ(g_TextureMgr.GetFirstTexture(), nullptr);
  const std::string log = Log();
  EXPECT_NE(log.find("[CTextureManager::Shutdown] Texture not freed tex/b.tga\r\n"
                     "[CTextureManager::Shutdown] Texture not freed tex/a.tga\r\n"),
            std::string::npos);
  EXPECT_EQ(Count(log, "Texture not freed"), 2);
  EXPECT_EQ(d3d9record::LiveObjectsByClass()["Texture"], 0u);
  EXPECT_EQ(d3d9record::LiveObjectsByClass()["CubeTexture"], 0u);
}

TEST_F(TextureTest, DeferredTextureLoadsAtItsFirstBind) {
  Start();
  WriteSolid("tex/a.tga", 4, 4, IMG_A8R8G8B8, kRed);
  CTexture* texture = Load("tex/a.tga", false, TEXQ_NORMAL, 0, false, false);
  // A deferred load has no device texture until it is bound.
  EXPECT_EQ(texture->GetBaseTexture(), nullptr);
  texture->Bind(1);
  ASSERT_NE(texture->m_pTexture, nullptr);
  EXPECT_TRUE(AllPixels(Texels(texture), kRed));
  IDirect3DBaseTexture9* onStage = nullptr;
  g_pD3DDevice->GetTexture(1, &onStage);
  EXPECT_EQ(onStage, texture->m_pTexture);
  // GetTexture added a reference, which is released here.
  if (onStage) onStage->Release();
  const size_t creates = d3d9record::CallsOf("CreateTexture").size();
  texture->Bind(1);
  // The second bind finds the texture already made and creates nothing.
  EXPECT_EQ(d3d9record::CallsOf("CreateTexture").size(), creates);
  g_TextureMgr.ReleaseTexture(texture);
}

}  // namespace
}  // namespace renderer_test
