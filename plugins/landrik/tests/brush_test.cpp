// The brush: weights from its bitmap, the mask, boxes, clones, its block in
// the brush file, and the bitmap's preparation.
#include <sys/stat.h>

#include <cmath>

#include "plugins/landrik/tests/landrik_fixture.h"
#include "shared/file/file.h"
#include "shared/parser/parser.h"

namespace testing_landrik {
namespace {

// The keyword declarations a brush file starts with.
const char kBrushDeclarations[] =
    "!brush()\n!brush_name( s )\n!bitmap()\n!path( s )\n!function( s )\n!power_modifier( f )\n"
    "!usage_density( f )\n!fade_factor( f )\n!hardness( f )\n!extent( f )\n!mask( s )\n\n";

// Reads the whole file into a string. The Read call is skipped for an empty file, so &text[0] is
// never used on an empty string.
std::string ReadText(const char* path) {
  fs::file in;
  in.Open(path, 0);
  std::string text(static_cast<size_t>(in.GetLength()), '\0');
  if (!text.empty()) in.Read(&text[0], static_cast<int>(text.size()));
  return text;
}

class BrushTest : public LandrikTest {
 protected:
  // Vertices at (x, z), weight 1, height 0.
  static CVertDataSet Set(std::initializer_list<std::pair<float, float>> points) {
    // The fields follow SVertData's order; the weight is the last field and starts at 1.
    CVertDataSet set;
    for (auto p : points) set.valid.push_back(SVertData{p.first, 0, p.second, 0, 0, 1});
    return set;
  }
  static std::vector<float> Weights(const CVertDataSet& set) {
    std::vector<float> out;
    for (const SVertData& v : set.valid) out.push_back(v.weight);
    return out;
  }
  // Saves the brush as the only block of a brush file and reads it into a new brush.
  std::unique_ptr<CLandrikBrush> RoundTrip(CLandrikBrush& source, std::string* block) {
    {
      fs::file out;
      out.Open("brushes.ini", 1);
      out.Write(kBrushDeclarations, static_cast<int>(sizeof kBrushDeclarations - 1));
      EXPECT_TRUE(CMember::SaveIniFileHeader(out));
      out.Printf("brush()\n{\n");
      EXPECT_TRUE(source.Save(&out, 2));
      out.Printf("}\n\n");
    }
    const std::string text = ReadText("brushes.ini");
    // The block is everything from the first "brush()" opening to the end of the file, so it
    // includes the closing brace and the blank line.
    const size_t start = text.find("brush()\n{\n");
    if (block && start != std::string::npos) *block = text.substr(start);
    return LoadFirstBrush("brushes.ini");
  }
  std::unique_ptr<CLandrikBrush> LoadFirstBrush(const char* path, bool* loaded = nullptr) {
    // Walks the top-level keywords and loads only the first one named "brush". The loaded flag is
    // written only when such a keyword exists, and the parse tree is deleted afterwards.
    CTCPARSE_KEYWORD* root = Parser_GetTreeFromTextFile(path);
    EXPECT_NE(root, nullptr);
    auto result = std::make_unique<CLandrikBrush>();
    for (const CTCPARSE_KEYWORD* key = root; key; key = key->next)
      if (key->IsNamed("brush")) {
        const bool ok = result->Load(key->child);
        if (loaded) *loaded = ok;
        break;
      }
    delete root;
    return result;
  }
};

// Every row of the 4×4 image reads 0, 60, 120, 180 from left to right. With the centre at x 32 and
// extent 32, the centre samples 120, a shift of 8 moves one column, and a shift of 4 lands halfway
// between columns: 4 gives (120+180)/2 = 150 and -4 gives 90.
TEST_F(BrushTest, BitmapWeightsSampleAroundTheCentre) {
  std::vector<uint8_t> columns;
  for (int row = 0; row < 4; ++row)
    for (uint8_t value : {0, 60, 120, 180}) columns.push_back(value);
  WriteGreyPng("columns.png", 4, 4, columns);
  CLandrikBitmap bitmap;
  ASSERT_TRUE(bitmap.Load("columns.png"));
  const Vector3 centre{32, 0, 32};
  struct Case {
    float hardness, power;
    std::vector<float> expected;  // at dx 0, 4, 8, -4, -8, -16
  } cases[] = {
      {0, 1, {120 / 255.f, 150 / 255.f, 180 / 255.f, 90 / 255.f, 60 / 255.f, 0}},
      {0.5f, 0.5f, {(120 / 255.f + 0.5f) * 0.5f, 0.5f, 0.5f, (90 / 255.f + 0.5f) * 0.5f, (60 / 255.f + 0.5f) * 0.5f, 0}},
  };
  for (const Case& c : cases) {
    CVertDataSet set = Set({{32, 32}, {36, 32}, {40, 32}, {28, 32}, {24, 32}, {16, 32}});
    set.GetDataFromBitmap(&centre, 32, &bitmap, c.power, c.hardness);
    const std::vector<float> weights = Weights(set);
    ASSERT_EQ(weights.size(), c.expected.size());
    for (size_t i = 0; i < weights.size(); ++i) EXPECT_FLOAT_EQ(weights[i], c.expected[i]) << i;
  }
  struct Refusal {
    float extent;
    ILandrikBitmap* bitmap;
    const char* text;
  } refusals[] = {{0, &bitmap, "[CVertDataSet::GetDataFromBitmap] extent is 0\r\n"},
                  {32, nullptr, "[CVertDataSet::GetDataFromBitmap] no bitmap\r\n"}};
  // An extent of 0 or a null bitmap sets every weight to 0 and logs one line.
  for (const Refusal& r : refusals) {
    CVertDataSet set = Set({{32, 32}, {36, 32}});
    testkit::ClearDebugOutput();
    set.GetDataFromBitmap(&centre, r.extent, r.bitmap, 1, 0);
    EXPECT_EQ(Weights(set), std::vector<float>(2, 0.0f));
    EXPECT_EQ(testkit::DebugOutput(), r.text);
  }
}

TEST_F(BrushTest, MaskScalesWeightsInsideTheTerrain) {
  // In the 2×2 mask, only the first pixel is black.
  WriteGreyPng("mask.png", 2, 2, {0, 255, 255, 255});
  CLandrikBrush mask;
  mask.LoadMask("mask.png");
  EXPECT_STREQ(mask.GetMaskPath(), "mask.png");
  EXPECT_EQ(mask.GetMaskWidth(), 2);
  ASSERT_NE(mask.GetMaskTexture(), 0u);
  EXPECT_EQ(scene().liveTextures.at(mask.GetMaskTexture()).name, "landrik_edit_heightmap");
  const MinMaxBox extents{{0, 0, 0}, {64, 1000, 64}};
  CVertDataSet set = Set({{0, 0}, {32, 0}, {16, 0}, {0, 16}, {64, 64}, {65, 0}});
  // Until EnableMask is called, ApplyMask leaves the weights unchanged.
  mask.ApplyMask(&set, &extents);
  EXPECT_EQ(Weights(set), std::vector<float>(6, 1.0f));  // disabled
  mask.EnableMask(true);
  mask.ApplyMask(&set, &extents);
  // Over the 0..64 box, (0,0) reads the black pixel and gets 0, (32,0) and (64,64) get 1, and
  // (16,0) and (0,16) lie halfway and get 0.5. (65,0) is outside the box and keeps its 1.
  EXPECT_EQ(Weights(set), (std::vector<float>{0, 1, 0.5f, 0.5f, 1, 1}));

  // A failed load also releases the previous image and texture, leaving no path, a width of 0 and
  // no live textures.
  mask.LoadMask("missing.png");  // the old image and texture go back
  EXPECT_STREQ(mask.GetMaskPath(), "");
  EXPECT_EQ(mask.GetMaskWidth(), 0);
  EXPECT_TRUE(scene().liveTextures.empty());
}

// An extent of 16 gives a square of half-width 8 around the point. Only the work box is clamped to
// the 64×64 terrain: at (4,60) the marker box spans -4..12 and 52..68, and the work box spans
// 0..12 and 52..64.
TEST_F(BrushTest, BoxesClampOnlyTheWorkSquare) {
  CLandrikBrush b;
  b.SetExtent(16);
  struct Case {
    float x, z;
    MinMaxBox work, marker;
  } cases[] = {
      {32, 32, {{24, 0, 24}, {40, 0, 40}}, {{24, 0, 24}, {40, 0, 40}}},
      {4, 60, {{0, 0, 52}, {12, 0, 64}}, {{-4, 0, 52}, {12, 0, 68}}},
  };
  for (const Case& c : cases) {
    MinMaxBox work, marker;
    EXPECT_EQ(b.GetBoxes(&work, c.x, c.z, &marker, 64, 64), &work);
    EXPECT_EQ(std::vector<float>({work.min.x, work.min.z, work.max.x, work.max.z}),
              std::vector<float>({c.work.min.x, c.work.min.z, c.work.max.x, c.work.max.z}));
    EXPECT_EQ(std::vector<float>({marker.min.x, marker.min.z, marker.max.x, marker.max.z}),
              std::vector<float>({c.marker.min.x, c.marker.min.z, c.marker.max.x, c.marker.max.z}));
  }
}

TEST_F(BrushTest, BlockRoundTripKeepsEverythingButTheMaskSwitch) {
  // Real directories are created so that the backslash paths given to the brush reach the images
  // written with slashes.
  ASSERT_EQ(mkdir("a", 0755), 0);
  ASSERT_EQ(mkdir("a/b", 0755), 0);
  ASSERT_EQ(mkdir("m", 0755), 0);
  WriteGreyPng("a/b/c.png", 4, 4, std::vector<uint8_t>(16, 200));
  WriteGreyPng("m/x.png", 2, 2, {1, 2, 3, 4});
  CLandrikBrush source;
  // The embedded quote checks that the name is escaped on save and restored on load.
  source.SetName("Hill\"1");
  ASSERT_TRUE(source.LoadBitmap("a\\b\\c.png"));
  auto* function = new CSetHeightFunction();
  source.SetFunction(function);
  float height = 321.5f;
  CMember member("Height", MEMBER_FLOAT, &height, nullptr, 0);
  ASSERT_TRUE(function->SetAttribute(&member));
  // One third is written with five decimals, so it comes back as 0.33333 and not as the exact
  // float.
  source.SetPower(1.0f / 3);
  source.SetUsageDensity(0.5f);
  source.SetFadeFactor(12.25f);
  source.SetHardness(0.1f);
  source.SetExtent(800);
  source.LoadMask("m\\x.png");
  source.EnableMask(true);
  ASSERT_STREQ(source.GetMaskPath(), "m\\x.png");

  std::string block;
  std::unique_ptr<CLandrikBrush> loaded = RoundTrip(source, &block);
  EXPECT_STREQ(loaded->GetName(), "Hill\"1");
  EXPECT_STREQ(loaded->GetBitmapPath(), "a\\b\\c.png");
  ASSERT_NE(loaded->GetBitmapImage(), nullptr);
  // Any byte of the uniform 200 image shows that the bitmap itself was loaded again, not only its
  // path.
  EXPECT_EQ(loaded->GetBitmapImage()->levels[0][0][5], 200);
  EXPECT_STREQ(loaded->GetFunctionName(), "SetHeightFunction");
  EXPECT_FLOAT_EQ(loaded->GetPower(), 0.33333f);
  EXPECT_EQ(loaded->GetUsageDensity(), 0.5f);
  EXPECT_EQ(loaded->GetFadeFactor(), 12.25f);
  EXPECT_FLOAT_EQ(loaded->GetHardness(), 0.1f);
  EXPECT_EQ(loaded->GetExtent(), 800);
  EXPECT_STREQ(loaded->GetMaskPath(), "m\\x.png");
  EXPECT_EQ(loaded->GetMaskWidth(), 2);
  // The mask path and image survive the round trip, but the enable switch is not saved, so it
  // comes back off.
  EXPECT_FALSE(loaded->IsMaskEnabled());
  std::list<CMember*> attributes;
  ASSERT_TRUE(loaded->GetFunctionAttributes(&attributes));
  // SetHeight's function carries three attributes; the first is the Height set to 321.5 above.
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes.front()->GetValue().GetFloat(), 321.5f);
  Members_Delete(attributes);
  EXPECT_NE(block.find("  brush_name( \"Hill\\\"1\")\n"), std::string::npos) << block;
  EXPECT_NE(block.find("    path( \"a\\\\b\\\\c.png\" )\n"), std::string::npos) << block;
  EXPECT_NE(block.find("  power_modifier( 0.33333 )\n"), std::string::npos) << block;
  EXPECT_NE(block.find("  mask( \"m\\\\x.png\" )\n}\n\n"), std::string::npos) << block;
}

// A number the reader would refuse (and the whole file with it) is never
// written: the brush is not saved.
TEST_F(BrushTest, NonFiniteNumberIsNeverWritten) {
  WriteGreyPng("w.png", 2, 2, {1, 2, 3, 4});
  // Five setters, each tried with NaN, +inf and -inf, makes 15 brushes in all. Each brush has a
  // bitmap and a function, so the bad number is the only reason to refuse.
  void (ILandrikBrush::*setters[])(float) = {&ILandrikBrush::SetPower, &ILandrikBrush::SetUsageDensity,
                                              &ILandrikBrush::SetFadeFactor, &ILandrikBrush::SetHardness,
                                              &ILandrikBrush::SetExtent};
  for (auto set : setters)
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
      CLandrikBrush brush;
      ASSERT_TRUE(brush.LoadBitmap("w.png"));
      brush.SetFunction(new CBlurFunction());
      (brush.*set)(bad);
      {
        fs::file out;
        out.Open("one.ini", 1);
        EXPECT_FALSE(brush.Save(&out, 2));
      }
      // A refused save leaves the file empty, with no partial block.
      EXPECT_EQ(testkit::ReadFile(Path("one.ini")), "");
    }
}

TEST_F(BrushTest, OrdinaryBrushBlockIsExact) {
  ASSERT_EQ(mkdir("brushes", 0755), 0);
  WriteGreyPng("brushes/round.png", 4, 4, std::vector<uint8_t>(16, 255));
  CLandrikBrush source;
  source.SetName("Hill");
  ASSERT_TRUE(source.LoadBitmap("brushes\\round.png"));
  source.SetFunction(new CRelativeHeightFunction());
  std::string block;
  RoundTrip(source, &block);
  // These are the defaults of a brush with only a name, a bitmap and a function. There is no mask
  // line because no mask was loaded.
  EXPECT_EQ(block,
            "brush()\n{\n"
            "  brush_name( \"Hill\")\n"
            "  bitmap()\n"
            "  {\n"
            "    path( \"brushes\\\\round.png\" )\n"
            "  }\n"
            "  function( \"RelativeHeightFunction\" )\n"
            "  {\n"
            "    member()\n"
            "    {\n"
            "        member_name( \"Delta height\" )\n"
            "        member_value()\n"
            "        {\n"
            "        float_member_value( 500.00000 )\n"
            "        }\n"
            "    }\n"
            "  }\n"
            "  power_modifier( 1.00000 )\n"
            "  usage_density( 1.00000 )\n"
            "  fade_factor( 0.00000 )\n"
            "  hardness( 0.00000 )\n"
            "  extent( 3200.00000 )\n"
            "}\n\n");
  CLandrikBrush empty;
  testkit::ClearDebugOutput();
  fs::file out;
  out.Open("refused.ini", 1);
  // The save checks for the bitmap first, then for the function; each refusal logs its own line to
  // the same open file.
  EXPECT_FALSE(empty.Save(&out, 0));
  empty.LoadBitmap("brushes\\round.png");
  EXPECT_FALSE(empty.Save(&out, 0));
  EXPECT_EQ(testkit::DebugOutput(), "[CLandrikBrush::Save] no bitmap\r\n[CLandrikBrush::Save] no function\r\n");
}

// The parser gives a number the type its declaration names, so a file that
// declares "extent" as an integer and "power_modifier" as a text reaches the
// other value types.
TEST_F(BrushTest, LoadTakesOnlyWhatItsKeysAllow) {
  WriteGreyPng("white.png", 4, 4, std::vector<uint8_t>(16, 255));
  std::string declarations = kBrushDeclarations;
  // The replaced lengths, 12 and 20, are the exact lengths of the two declarations being swapped
  // out.
  declarations.replace(declarations.find("!extent( f )"), 12, "!extent( n )");
  declarations.replace(declarations.find("!power_modifier( f )"), 20, "!power_modifier( s )");
  const std::string header = declarations + MEMBER_INI_FILE_HEADER;
  struct Case {
    const char* block;
    bool loaded;
    float extent, power;
    const char* function;
    const char* log;
  } cases[] = {
      {"extent( 3200 )\npower_modifier( \"big\" )\n", true, 0, 0, nullptr, ""},
      {"function( \"BlurFunction\" )\nhardness( 0.5 )\n", true, 3200, 1, "BlurFunction", ""},
      {"function( \"Nope\" )\nhardness( 0.5 )\n", false, 3200, 1, nullptr,
       "[CLandrikBrush::Load] unrecognized function Nope\r\n"},
      {"bitmap()\n{\npath( \"missing.png\" )\n}\nextent( 5 )\n", true, 0, 1, nullptr,
       "[CLandrikBitmap::Load] unable to load bitmap file missing.png\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    testkit::WriteFile("brushes.ini", header + "brush()\n{\n" + c.block + "}\n");
    testkit::ClearDebugOutput();
    bool loaded = false;
    std::unique_ptr<CLandrikBrush> b = LoadFirstBrush("brushes.ini", &loaded);
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(b->GetExtent(), c.extent);
    EXPECT_EQ(b->GetPower(), c.power);
    EXPECT_EQ(b->GetBitmapPath(), nullptr);
    EXPECT_EQ(testkit::DebugOutput(), c.log);
    if (c.function) {
      EXPECT_STREQ(b->GetFunctionName(), c.function);
    }
  }
}

// A function block without "Mode" cancels every step.
TEST_F(BrushTest, FunctionWithoutModeCancelsEveryStep) {
  MakeTerrain();
  WriteGreyPng("white.png", 4, 4, std::vector<uint8_t>(16, 255));
  testkit::WriteFile("brushes.ini", std::string(kBrushDeclarations) + MEMBER_INI_FILE_HEADER +
                                        "brush()\n{\nbitmap()\n{\npath( \"white.png\" )\n}\n"
                                        "function( \"BlurFunction\" )\n{\nmember()\n{\n"
                                        "member_name( \"Neighbourhood size\" )\nmember_value()\n{\n"
                                        "int_member_value( 1 )\n}\n}\nmember()\n{\nmember_name( \"Use only dest buffer\" )\n"
                                        "member_value()\n{\nbool_member_value( 1 )\n}\n}\n}\nextent( 16.0 )\n}\n");
  bool loaded = false;
  // The brush is stored in the fixture's member so that the mouse helpers paint with it.
  brush = LoadFirstBrush("brushes.ini", &loaded);
  ASSERT_TRUE(loaded);
  scene().terrain()->At(4, 4) = 190;
  ASSERT_TRUE(Press(32, 32));
  // The log is cleared after the press, so only the two moves and the release are counted.
  testkit::ClearDebugOutput();
  Move(32, 32);
  Move(40, 32);
  Release(40, 32);
  const std::string log = testkit::DebugOutput();
  const std::string cancel = "[CBlurFunction::DoOperation] cannot find Mode attribute. Operation canceled.\r\n";
  size_t count = 0;
  for (size_t at = log.find(cancel); at != std::string::npos; at = log.find(cancel, at + 1)) ++count;
  // The cancel is logged exactly twice; the marked height stays 190 and no undo entry is recorded.
  EXPECT_EQ(count, 2u) << log;
  EXPECT_EQ(scene().terrain()->At(4, 4), 190);
  EXPECT_TRUE(undo.entries.empty());
}

TEST_F(BrushTest, CloneIsIndependent) {
  WriteGreyPng("mask.png", 2, 2, {0, 255, 255, 255});
  MakeBrush(new CRelativeHeightFunction());
  brush->SetName("Original");
  brush->SetPower(0.25f);
  brush->LoadMask("mask.png");
  brush->EnableMask(true);
  // The flag is cleared on the original, yet the clone reports the bitmap as changed.
  brush->SetBitmapChanged(false);
  std::unique_ptr<ILandrikBrush> clone(brush->Clone());
  EXPECT_STREQ(clone->GetName(), "Original");
  EXPECT_EQ(clone->GetPower(), 0.25f);
  EXPECT_EQ(clone->GetExtent(), 16);
  EXPECT_TRUE(clone->IsBitmapChanged());
  EXPECT_TRUE(clone->IsMaskEnabled());
  EXPECT_STREQ(clone->GetBitmapPath(), "white.png");
  // The clone gets its own bitmap image, mask texture and function. Dropping it releases its
  // texture, taking the live count from 2 back to 1.
  EXPECT_NE(clone->GetBitmapImage(), brush->GetBitmapImage());
  EXPECT_NE(clone->GetMaskTexture(), brush->GetMaskTexture());
  EXPECT_EQ(scene().liveTextures.size(), 2u);
  EXPECT_NE(static_cast<CLandrikBrush*>(clone.get())->GetFunction(), brush->GetFunction());
  clone.reset();
  EXPECT_EQ(scene().liveTextures.size(), 1u);
}

TEST_F(BrushTest, PreparedBitmapsAreSquareAndEightBit) {
  auto rgb = std::make_unique<CRawImage>();
  // A 6×4 RGB image whose bytes are numbered 0, 1, 2 and so on, so each output byte shows which
  // source byte it came from.
  ASSERT_TRUE(rgb->Create(IMG_R8G8B8, 6, 4, 1, false, false));
  for (unsigned i = 0; i < 6 * 4 * 3; ++i) rgb->levels[0][0][i] = static_cast<uint8_t>(i);
  std::unique_ptr<CRawImage> square = CLandrikBitmap::PrepareImage(std::move(rgb));
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->format, IMG_L8);
  EXPECT_EQ(square->width, 4u);
  EXPECT_EQ(square->height, 4u);
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      EXPECT_EQ(square->levels[0][0][row * 4 + column], (row * 6 + column) * 3);

  auto grey = std::make_unique<CRawImage>();
  ASSERT_TRUE(grey->Create(IMG_L8, 4, 4, 1, false, false));
  CRawImage* same = grey.get();
  // An image that is already square 8-bit grey is returned as the same object.
  EXPECT_EQ(CLandrikBitmap::PrepareImage(std::move(grey)).get(), same);

  auto dxt = std::make_unique<CRawImage>();
  ASSERT_TRUE(dxt->Create(IMG_DXT1, 8, 8, 1, false, false));
  // A DXT1 image, or no image at all, gives null.
  EXPECT_EQ(CLandrikBitmap::PrepareImage(std::move(dxt)), nullptr);
  EXPECT_EQ(CLandrikBitmap::PrepareImage(nullptr), nullptr);

  CLandrikBitmap empty;
  testkit::ClearDebugOutput();
  // A bitmap with no image answers 0 to both queries and logs one line for each.
  EXPECT_EQ(empty.GetPoint(0, 0), 0);
  EXPECT_EQ(empty.GetXSize(), 0);
  EXPECT_EQ(testkit::DebugOutput(),
            "[CLandrikBitmap::GetPoint] no current image\r\n[CLandrikBitmap::GetXSize()] no current image\r\n");
}

}  // namespace
}  // namespace testing_landrik
