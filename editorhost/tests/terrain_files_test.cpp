// The test editor's height-map and STL files, images, textures, the terrain
// overlay and the path services.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "editorhost/editor_host.h"
#include "editorhost/host_files.h"
#include "testkit/testkit.h"
#include "shared/ImageLib/image_lib.h"
#include "shared/ImageLib/image_palette.h"
#include "shared/math/matrix4.h"

using editorhost::EditorHost;
using editorhost::Terrain;

namespace {

class TerrainFilesTest : public testkit::DataDirTest {};

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, because
// the iterator pair is then equal from the start.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The default open mode truncates, so the bytes replace whatever the file held before.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the four bytes with memcpy because the offset need not be aligned for a float. The bytes
// are taken in host byte order.
float F32At(const std::vector<uint8_t>& bytes, size_t offset) {
  float value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  // Each byte promotes to int, so the top byte is widened to uint32_t first. Shifting a value of
  // 128 or more by 24 would otherwise run into the int sign bit.
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

TEST_F(TerrainFilesTest, HeightMapWrittenThenReloadedThroughEnvironment) {
  EditorHost host;
  host.dataPath = dir();
  Terrain* terrain = host.scene().CreateTerrain(128, 128, 1280, 100, 1280);
  // The repeating i % 97 pattern keeps neighbouring samples distinct, so a swapped or shifted grid
  // cannot compare equal. Every value is a multiple of 0.5 and therefore exact.
  for (size_t i = 0; i < terrain->heights.size(); ++i) terrain->heights[i] = static_cast<float>(i % 97) * 0.5f;
  terrain->heights[5] = -1;  // a hole survives
  const std::vector<float> written = terrain->heights;
  ASSERT_TRUE(terrain->WriteHeightMap("ground.hmap", nullptr, 0, 0));
  // The 16-byte header is followed by one float per sample. A 128-cell side has 129 samples, so
  // the file holds 129 * 129 floats.
  EXPECT_EQ(ReadBytes(Path("ground.hmap")).size(), 16u + 4u * 129 * 129);

  // A smaller terrain takes the file's grid and keeps its size.
  terrain = host.scene().CreateTerrain(4, 4, 1280, 100, 640);
  host.environmentName = "ground.hmap";
  // TerrainReplaced loads the file named by environmentName into the new terrain. It adopts the
  // file's grid, giving 128 cells a side, but keeps the terrain's own extents, such as the 640
  // along z.
  host.scene().TerrainReplaced();
  EXPECT_EQ(terrain->nx, 128u);
  EXPECT_EQ(terrain->nz, 128u);
  EXPECT_EQ(terrain->heights, written);
  EXPECT_EQ(terrain->size[2], 640.0f);
  EXPECT_TRUE(host.failures.empty());

  // A cut file is refused and the terrain stays as it is.
  std::vector<uint8_t> bytes = ReadBytes(Path("ground.hmap"));
  // Dropping two bytes makes the length disagree with the header. The load is refused with one
  // failure, and the heights read earlier stay in place.
  bytes.resize(bytes.size() - 2);
  WriteBytes(Path("ground.hmap"), bytes);
  host.scene().TerrainReplaced();
  EXPECT_EQ(host.failures.size(), 1u);
  EXPECT_EQ(terrain->heights, written);

  // Without "Environment" nothing is read.
  host.environmentName.reset();
  // With no environment name set, TerrainReplaced still records a failure, which brings the count
  // to two.
  host.scene().TerrainReplaced();
  EXPECT_EQ(host.failures.size(), 2u);
}

TEST_F(TerrainFilesTest, HeightMapWritesRefuseWhatCannotBeReadBackAndKeepTheOldFile) {
  EditorHost host;
  host.dataPath = dir();
  // The sixth argument is the terrain's flat starting height, as the STL test below shows with its
  // z of 5.
  Terrain* terrain = host.scene().CreateTerrain(2, 2, 10, 10, 10, 3);
  // Passing null heights with a 0 by 0 grid writes the terrain's own samples.
  ASSERT_TRUE(terrain->WriteHeightMap("h.hmap", nullptr, 0, 0));
  const std::vector<uint8_t> old = ReadBytes(Path("h.hmap"));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float bad[4] = {1, nan, 2, 3};
  // Six values allow a 1-by-6 grid, which is refused, and a 3-by-2 grid, which is accepted below.
  const float good[6] = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* name;
    const float* heights;
    unsigned width, height;
  } cases[] = {
      {"not finite", bad, 2, 2},
      {"one column", good, 1, 6},
      {"other size than the terrain", nullptr, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.failures.clear();
    // Each refused write records exactly one failure and leaves the earlier file identical, byte
    // for byte.
    EXPECT_FALSE(terrain->WriteHeightMap("h.hmap", c.heights, c.width, c.height));
    EXPECT_EQ(host.failures.size(), 1u);
    EXPECT_EQ(ReadBytes(Path("h.hmap")), old);
  }
  host.failures.clear();
  // Given heights of another grid are written as given.
  ASSERT_TRUE(terrain->WriteHeightMap("h.hmap", good, 3, 2));
  editorhost::HeightMap map;
  std::string error;
  ASSERT_TRUE(editorhost::ReadHeightMapFile(Path("h.hmap"), &map, &error)) << error;
  EXPECT_EQ(map.width, 3u);
  EXPECT_EQ(map.heights, std::vector<float>(good, good + 6));
  // A successful write leaves no h.hmap.tmp beside the target.
  EXPECT_FALSE(std::ifstream(Path("h.hmap.tmp")).good());
}

TEST_F(TerrainFilesTest, HeightMapReaderRefusesBadFiles) {
  const float four[4] = {0, 1, 2, 3};
  const std::vector<uint8_t> valid = editorhost::EncodeHeightMap(four, 2, 2);
  // The 32 bytes are a 16-byte header plus four 4-byte floats. Offset 8 holds the width, offset 12
  // the other side, and the floats start at 16, so offset 20 is the second height.
  ASSERT_EQ(valid.size(), 32u);
  // Returns a copy of the valid encoding with one little-endian 32-bit field overwritten, so each
  // case breaks exactly one thing.
  auto with = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = valid;
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
  };
  uint32_t infinity;
  const float inf = std::numeric_limits<float>::infinity();
  // Takes the bit pattern of +infinity through memcpy, so it can be planted as a raw 32-bit field.
  std::memcpy(&infinity, &inf, 4);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"magic", with(0, 0x50414d48u + 1)},
      {"version", with(4, 2)},
      {"width 1", with(8, 1)},
      {"width 8194", with(8, 8194)},
      {"huge sides", with(12, 0xffffffffu)},
      {"longer", [&] { auto b = valid; b.push_back(0); return b; }()},
      {"cut", std::vector<uint8_t>(valid.begin(), valid.end() - 1)},
      {"header only", std::vector<uint8_t>(valid.begin(), valid.begin() + 15)},
      {"infinite value", with(20, infinity)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editorhost::HeightMap map;
    std::string error;
    // Decoding from memory must fail and also explain why. The same bytes are then written to disk
    // and must be refused by the file reader too.
    EXPECT_FALSE(editorhost::DecodeHeightMap(c.bytes.data(), c.bytes.size(), &map, &error));
    EXPECT_FALSE(error.empty());
    WriteBytes(Path("bad.hmap"), c.bytes);
    EXPECT_FALSE(editorhost::ReadHeightMapFile(Path("bad.hmap"), &map, &error));
  }
}

TEST_F(TerrainFilesTest, StlOfTheSurfaceLeavesHolesOut) {
  EditorHost host;
  Terrain* terrain = host.scene().CreateTerrain(2, 2, 8, 10, 8, 5);
  ASSERT_TRUE(terrain->ExportSTL(Path("flat.stl").c_str()));
  std::vector<uint8_t> stl = ReadBytes(Path("flat.stl"));
  // A binary STL has an 80-byte header, a 4-byte triangle count and 50 bytes per triangle: twelve
  // floats plus a 2-byte attribute. Two cells by two cells by two triangles gives 84 + 8 * 50 =
  // 484.
  ASSERT_EQ(stl.size(), 484u);
  // The file is binary, so it must not open with the ASCII keyword.
  EXPECT_NE(std::string(stl.begin(), stl.begin() + 5), "solid");
  EXPECT_EQ(U32At(stl, 80), 8u);
  const float first[12] = {0, 0, 1, 0, 0, 5, 4, 0, 5, 0, 4, 5};
  // The first record is the normal followed by three corners. Terrain x and z become STL x and y,
  // the height becomes z, and each cell is 8 / 2 = 4 units wide.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(F32At(stl, 84 + 4 * i), first[i]) << i;
  // The second triangle of the cell: (4,0) (4,4) (0,4), facing up too.
  const float second[12] = {0, 0, 1, 4, 0, 5, 4, 4, 5, 0, 4, 5};
  // The second record starts 50 bytes after the first, at 84 + 50.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(F32At(stl, 134 + 4 * i), second[i]) << i;

  // Sample (2, 2) is a corner of the grid, and only cell (1, 1) touches it. That cell's two
  // triangles go, leaving 6 and 84 + 6 * 50 = 384 bytes.
  terrain->At(2, 2) = -1;  // a corner hole takes its one cell away
  ASSERT_TRUE(terrain->ExportSTL(Path("flat.stl").c_str()));
  stl = ReadBytes(Path("flat.stl"));
  EXPECT_EQ(stl.size(), 384u);
  EXPECT_EQ(U32At(stl, 80), 6u);
  EXPECT_TRUE(host.failures.empty());
}

// --- Images and textures ---------------------------------------------------------

CRawImage* MakeImage(ImageFormat format, unsigned width, unsigned height, uint8_t first) {
  auto* image = new CRawImage;
  image->Create(format, width, height, 1, false, false);
  // Fills level 0 with first, first + 1, and so on, wrapping at 256, so every byte position is
  // recognisable. The caller owns the returned image.
  for (uint64_t i = 0; i < image->GetLevelSize(0); ++i) image->levels[0][0][i] = static_cast<uint8_t>(first + i);
  return image;
}

// The PLTE chunk of a PNG file's bytes.
std::vector<uint8_t> PngPalette(const std::vector<uint8_t>& png) {
  // Walks the chunks after the 8-byte PNG signature. Each chunk is a 4-byte big-endian length, a
  // 4-byte type, the data and a 4-byte CRC, hence the step of 12 + length. When no PLTE chunk is
  // found, the result is empty.
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t length = png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "PLTE")
      return std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
  }
  return {};
}

TEST_F(TerrainFilesTest, ImagesAreFreshCopiesAndReleasedOnce) {
  EditorHost host;
  std::unique_ptr<CRawImage> rgb(MakeImage(IMG_R8G8B8, 2, 2, 10));
  ASSERT_TRUE(host.scene().SaveImage("rgb.png", rgb.get(), nullptr));
  IImageManager* images = host.GetImageManager();
  ASSERT_NE(images, nullptr);
  CRawImage* a = images->Load("rgb.png", 1);
  CRawImage* b = images->Load("rgb.png", 1);
  ASSERT_TRUE(a && b);
  // Each Load hands out a separate copy, so converting a leaves b in its loaded format.
  ASSERT_NE(a, b);
  // The channels come back in place.
  ASSERT_EQ(a->format, IMG_R8G8B8);
  EXPECT_EQ(std::memcmp(a->levels[0][0], rgb->levels[0][0], 12), 0);
  ASSERT_TRUE(a->ConvertTo(IMG_L8));
  EXPECT_EQ(b->format, IMG_R8G8B8);
  EXPECT_EQ(images->Load("missing.png", 1), nullptr);
  images->Release(a);
  images->Release(a);
  // Between the missing load and the second release of a, exactly one failure is recorded.
  EXPECT_EQ(host.failures.size(), 1u);
  // An image left behind is a failure once every plug-in is gone.
  host.UnloadAll();
  // b was never released, so unloading everything reports it as one more failure.
  EXPECT_EQ(host.failures.size(), 2u);
  host.imageManagerOn = false;
  EXPECT_EQ(host.GetImageManager(), nullptr);
}

TEST_F(TerrainFilesTest, PalettedImageSavesIndicesAndPaletteInOrder) {
  EditorHost host;
  std::unique_ptr<CRawImage> indices(MakeImage(IMG_L8, 4, 4, 0));  // 0 .. 15
  CImagePalette palette;
  palette.count = 16;
  palette.entries = new uint8_t[48];
  // The entries run 200 down to 153, so they cannot be mistaken for the index values 0 to 15.
  for (int i = 0; i < 48; ++i) palette.entries[i] = static_cast<uint8_t>(200 - i);
  ASSERT_TRUE(host.scene().SaveImage("types.bmp", indices.get(), &palette));
  // The file is parsed as PNG chunks even though its name ends in .bmp, so the saver writes PNG
  // whatever the extension.
  const std::vector<uint8_t> png = ReadBytes(Path("types.bmp"));
  EXPECT_EQ(PngPalette(png), std::vector<uint8_t>(palette.entries, palette.entries + 48));
  std::unique_ptr<CRawImage> back(CImageLib::Load("types.bmp"));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->format, IMG_L8);
  EXPECT_EQ(std::memcmp(back->levels[0][0], indices->levels[0][0], 16), 0);

  // Grey, RGBA; other formats and a palette beside colour are refused.
  std::unique_ptr<CRawImage> argb(MakeImage(IMG_A8R8G8B8, 3, 1, 1));
  ASSERT_TRUE(host.scene().SaveImage("argb.png", argb.get(), nullptr));
  back.reset(CImageLib::Load("argb.png"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->format, IMG_A8R8G8B8);
  EXPECT_EQ(std::memcmp(back->levels[0][0], argb->levels[0][0], 12), 0);
  std::unique_ptr<CRawImage> wide(MakeImage(IMG_R5G6B5, 2, 2, 0));
  EXPECT_FALSE(host.scene().SaveImage("wide.png", wide.get(), nullptr));
  EXPECT_FALSE(host.scene().SaveImage("argb.png", argb.get(), &palette));
  // One failure for the 16-bit format and one for the palette given beside colour.
  EXPECT_EQ(host.failures.size(), 2u);
}

TEST_F(TerrainFilesTest, TexturesCopyTheirImageAndCheckHandles) {
  EditorHost host;
  editorhost::Scene& scene = host.scene();
  std::unique_ptr<CRawImage> image(MakeImage(IMG_L8, 2, 2, 7));
  const unsigned texture = scene.CreateTexture(image.get(), "LandrikBlobTexture");
  ASSERT_NE(texture, 0u);
  image->levels[0][0][0] = 99;
  // The texture keeps a copy of the pixels, so changing the source image afterwards leaves the
  // stored 7 in place.
  EXPECT_EQ(scene.liveTextures.at(texture).pixels[0], 7);
  // Makes the next create fail and return 0. The create after it succeeds and gets a handle of its
  // own.
  scene.failTextureCreates = 1;
  EXPECT_EQ(scene.CreateTextureFromImage(image.get(), "mask"), 0u);
  const unsigned mask = scene.CreateTextureFromImage(image.get(), "landrik_edit_heightmap");
  EXPECT_NE(mask, texture);
  EXPECT_TRUE(scene.ReloadTexture("landrik_edit_heightmap"));
  // Reload matches created texture names exactly, including case, and a name never created is
  // refused.
  EXPECT_FALSE(scene.ReloadTexture("Landrik_Edit_Heightmap"));
  EXPECT_FALSE(scene.ReloadTexture("other.png"));

  Terrain* terrain = scene.CreateTerrain(4, 4, 400, 100, 400);
  Matrix4 matrix;
  scene.MakeTextureMatrix(&matrix, 64, 400, 1);
  // Across a 400-unit terrain, x and z map to 0..1 while y is left at scale 1.
  EXPECT_FLOAT_EQ(matrix.m[0][0], 1 / 400.0f);
  EXPECT_FLOAT_EQ(matrix.m[2][2], 1 / 400.0f);
  EXPECT_FLOAT_EQ(matrix.m[1][1], 1.0f);
  terrain->SetBrushMaterial("rock");
  terrain->SetBrushMaskTexture(mask);
  terrain->SetBrushMaskMatrix(matrix);
  MinMaxBox box;
  box.FromPoints({10, 0, 10}, {30, 0, 30});
  terrain->DrawTexture(box, texture);
  // The frame record keeps the draw only for the frame it was made in.
  EXPECT_EQ(scene.frame.textures.size(), 1u);
  // RunFrame hands back the frame's record and clears the drawn textures for the next frame. The
  // brush material and mask stay set.
  const editorhost::FrameRecord frame = host.RunFrame();
  EXPECT_TRUE(frame.textures.empty());
  EXPECT_EQ(frame.brushMaterial, "rock");
  EXPECT_EQ(frame.brushMaskTexture, mask);

  scene.ReleaseTexture(0);
  scene.ReleaseTexture(texture);
  EXPECT_TRUE(host.failures.empty());
  // Releasing handle 0 and the first release pass quietly. The second release, the draw with the
  // dead handle and the unknown mask handle count as the three failures.
  scene.ReleaseTexture(texture);
  terrain->DrawTexture(box, texture);
  terrain->SetBrushMaskTexture(12345);
  EXPECT_EQ(host.failures.size(), 3u);
}

// --- Terrain overlay ----------------------------------------------------------------

struct RecordingFunction : ITerrain2DFunction {
  struct Applied {
    unsigned char pixel[4];
    float a, b;
  };
  std::vector<Applied> applied;
  bool accepts = true;
  bool askedPalette = false;
  const char* GetName() override { return "Set"; }
  bool AcceptsImage(bool palette) override {
    askedPalette = palette;
    return accepts;
  }
  // Records the pixel exactly as handed in, then sets its first channel to 255. This lets the test
  // see where written channels land in the stored image.
  bool Apply(unsigned char* pixel, float a, float b, int) override {
    applied.push_back({{pixel[0], pixel[1], pixel[2], pixel[3]}, a, b});
    pixel[0] = 255;  // red
    return true;
  }
};

TEST_F(TerrainFilesTest, OverlayPaintsEveryPixelCentreInTheAreaRowByRow) {
  EditorHost host;
  // The 4-by-4 picture spans 400 units, so each pixel covers 100. The area 0..200 holds the
  // centres at 50 and 150 along both axes, which is four pixels.
  host.scene().CreateTerrain(4, 4, 400, 100, 400);
  ITerrainOverlay* overlay = host.GetTerrainOverlay();
  ASSERT_NE(overlay, nullptr);
  std::unique_ptr<CRawImage> picture(MakeImage(IMG_A8R8G8B8, 4, 4, 0));
  std::unique_ptr<CRawImage> brush(MakeImage(IMG_L8, 2, 2, 0));
  std::memset(brush->levels[0][0], 128, 4);
  MinMaxBox area;
  area.FromPoints({0, 0, 0}, {200, 0, 200});
  RecordingFunction function;

  // Paint before BeginPaint applies nothing and records one failure.
  overlay->Paint(area, &function, 0.5f, 0);  // before BeginPaint: nothing
  EXPECT_TRUE(function.applied.empty());
  EXPECT_EQ(host.failures.size(), 1u);
  host.failures.clear();

  EXPECT_FALSE(overlay->BeginPaint(nullptr, brush.get(), 1));
  EXPECT_EQ(host.failures.size(), 1u);
  host.failures.clear();
  ASSERT_TRUE(overlay->BeginPaint(picture.get(), brush.get(), 1));
  overlay->Paint(area, &function, 0.5f, 0);
  ASSERT_EQ(function.applied.size(), 4u);
  EXPECT_FALSE(function.askedPalette);
  // Pixels (0,0) (1,0) (0,1) (1,1): the picture's B, G, R, A as R, G, B, A.
  const unsigned order[4] = {0, 1, 4, 5};
  for (int i = 0; i < 4; ++i) {
    const unsigned char* source = picture->levels[0][0] + order[i] * 4;
    // The stored bytes are B, G, R, A. Channel 0 handed to the function is therefore source byte
    // 2, and channel 2 is source byte 0.
    EXPECT_EQ(function.applied[i].pixel[0], source[2]) << i;
    EXPECT_EQ(function.applied[i].pixel[2], source[0]) << i;
    EXPECT_EQ(function.applied[i].pixel[3], source[3]) << i;
    // a is the brush value scaled to 0..1, here 128 / 255, and b is the strength passed to Paint.
    EXPECT_NEAR(function.applied[i].a, 128 / 255.0f, 1e-5);
    EXPECT_EQ(function.applied[i].b, 0.5f);
  }
  // The written red lands in the picture's third byte; the caller's copy stays.
  CRawImage* painted = overlay->GetImage();
  EXPECT_EQ(painted->levels[0][0][2], 255);
  // Pixel (2, 0) lies outside the area, so its byte 2 keeps MakeImage's value of 8 + 2 = 10.
  EXPECT_EQ(painted->levels[0][0][2 + 2 * 4], 8 * 1 + 2);
  // The overlay painted its own copy, so the caller's picture still holds 2 at that byte.
  EXPECT_EQ(picture->levels[0][0][2], 2);

  // Hardness lifts a non-zero brush value; a refusing function paints nothing.
  function.applied.clear();
  overlay->Paint(area, &function, 1, 0.75f);
  EXPECT_EQ(function.applied[0].a, 1.0f);
  function.applied.clear();
  function.accepts = false;
  // When AcceptsImage returns false, Apply is never called.
  overlay->Paint(area, &function, 1, 0);
  EXPECT_TRUE(function.applied.empty());
  overlay->EndPaint();
  EXPECT_TRUE(host.failures.empty());
  host.overlayOn = false;
  EXPECT_EQ(host.GetTerrainOverlay(), nullptr);
}

// --- Paths ----------------------------------------------------------------------------

TEST_F(TerrainFilesTest, DataPathsAndDisplayText) {
  EditorHost host;
  host.dataPath = "/data/game";
  // A trailing separator is appended to the data path.
  EXPECT_STREQ(host.GetDataPath(), "/data/game/");
  host.editorDataPath = "/opt/editor";
  EXPECT_STREQ(host.GetEditorDataPath("DefaultKeysParams.fkd"), "/opt/editor/DefaultKeysParams.fkd");
  struct Case {
    std::string in, out;
  } cases[] = {
      {"/data/game/textures\\rock.png", "textures/rock.png"},
      {"\\data\\game\\a.png", "a.png"},
      {"other\\b.png", "other/b.png"},
      {"/data/gamex/c.png", "/data/gamex/c.png"},
  };
  for (const Case& c : cases) {
    char text[260] = {};
    std::strcpy(text, c.in.c_str());
    host.AdjustPathText(text);
    EXPECT_EQ(std::string(text), c.out);
  }
  // An unterminated buffer is cut at 259 characters.
  char full[260];
  std::memset(full, 'x', sizeof full);
  // The buffer has no terminator within its 260 bytes. It is cut at 259 characters, and one
  // failure is recorded.
  host.AdjustPathText(full);
  EXPECT_EQ(std::strlen(full), 259u);
  EXPECT_EQ(host.failures.size(), 1u);
}

}  // namespace
