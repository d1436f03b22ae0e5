// The six height functions: attributes, cursors, clones, and what each does
// to the terrain.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win32/input.h"
#include "platform/win32/window.h"
#include "plugins/landrik/tests/landrik_fixture.h"
#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/parser/parser.h"

namespace testing_landrik {
namespace {

// The expected 3 x 3 block of heights around a vertex, all equal to v.
std::vector<float> Nine(float v) { return std::vector<float>(9, v); }

struct Attribute {
  const char* name;
  const char* type;
  // The value is compared as a float whatever the member's type (see the conversion below).
  float value;  // the default as a number; enumerations give their index
};

// Each function's attributes are checked by name, type, category and default, in the listed order.
// The same checks run on the function's clone, and the cursor each sets must be the resource with
// the given id.
TEST_F(LandrikTest, FunctionsHaveTheirAttributesAndCursors) {
  struct Case {
    ILandrikFunction* function;
    const char* name;
    std::vector<Attribute> attributes;
    int cursor;
  } cases[] = {
      {new CBlurFunction(), "BlurFunction",
       {{"Mode", "int", 0}, {"Neighbourhood size", "int", 1}, {"Use only dest buffer", "bool", 1}}, 2108},
      {new CPosterizeFunction(), "PosterizeFunction",
       {{"Mode", "int", 0}, {"Height divisions number", "int", 1}, {"Use only dest buffer", "bool", 1}}, 2115},
      {new CRelativeHeightFunction(), "RelativeHeightFunction", {{"Delta height", "float", 500}}, 2106},
      {new CSetHeightFunction(), "SetHeightFunction",
       {{"Height", "float", 500}, {"Mode", "int", 0}, {"Pick height", "bool", 0}}, 2106},
      {new CPointHeightFunction(), "PointHeightFunction", {}, 2107},
      {new CRampFunction(), "RampFunction",
       {{"Interpolation", "float", 1}, {"Front-back interpolation", "float", 1}, {"Mode", "int", 0}}, 2110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unique_ptr takes the raw `new` from the table, so each function is freed at the end of
    // its case.
    std::unique_ptr<ILandrikFunction> function(c.function);
    EXPECT_STREQ(function->GetClassName(), c.name);
    std::unique_ptr<ILandrikFunction> clone(function->Clone());
    for (ILandrikFunction* f : {function.get(), clone.get()}) {
      std::list<CMember*> attributes;
      f->GetAttributes(&attributes);
      ASSERT_EQ(attributes.size(), c.attributes.size());
      // The expected list is walked in step with the returned list, so attribute order is part of
      // what is tested.
      auto expected = c.attributes.begin();
      for (const CMember* member : attributes) {
        EXPECT_EQ(member->GetName(), expected->name);
        EXPECT_STREQ(member->GetTypeName(), expected->type);
        EXPECT_EQ(member->GetCategory(), "Parameters");
        const CMemberValue& value = member->GetValue();
        // Floats and bools are read directly; anything else is read as an int, which for an
        // enumeration is its index.
        const float number = member->GetType() == MEMBER_FLOAT ? value.GetFloat()
                             : member->GetType() == MEMBER_BOOL ? value.GetBool()
                                                                : static_cast<float>(value.GetInt());
        EXPECT_EQ(number, expected->value) << expected->name;
        // Every "Mode" attribute is an enumeration of three entries. Entry 2 reads "Max", and the
        // current value reads "Default".
        if (member->GetName() == "Mode") {
          std::string text;
          EXPECT_EQ(member->GetEnumCount(), 3);
          EXPECT_TRUE(member->GetEnumString(2, text));
          EXPECT_EQ(text, "Max");
          EXPECT_TRUE(member->GetEnumText(text));
          EXPECT_EQ(text, "Default");
        }
        ++expected;
      }
      // Members_Delete frees the members GetAttributes put in the list once the checks are done.
      Members_Delete(attributes);
      const HCURSOR cursor = LoadCursorA(Plugin_GetModuleHandle(), MAKEINTRESOURCEA(c.cursor));
      ASSERT_NE(cursor, nullptr);
      // The cursor in force before is restored afterwards, so the next function's SetCursor check
      // starts from the same state.
      const HCURSOR before = GetCursor();
      EXPECT_TRUE(f->SetCursor());
      EXPECT_EQ(GetCursor(), cursor);
      SetCursor(before);
    }
  }
  // Names compare case-sensitively; a value of another name is refused.
  CBlurFunction blur;
  // Lookup is case-sensitive: "mode" does not find "Mode".
  EXPECT_EQ(blur.FindAttribute("mode"), nullptr);
  int three = 3;
  CMember unknown("Size", MEMBER_INT, &three, nullptr, 0);
  testkit::ClearDebugOutput();
  EXPECT_FALSE(blur.SetAttribute(&unknown));
  EXPECT_FALSE(blur.GetAttribute(&unknown));
  // Both failures must log, in this order and with exactly this text.
  EXPECT_EQ(testkit::DebugOutput(),
            "[CLandrikBaseFunction::SetAttribute] no attribute with name: Size\r\n"
            "[CLandrikBaseFunction::GetAttribute] no attribute Size");
  std::unique_ptr<CMember> mode(CLandrikBaseFunction::MakeModeAttribute());
  // Blur already has a "Mode", so a second one made by MakeModeAttribute is refused.
  EXPECT_FALSE(blur.AddAttribute(mode.get()));
}

// The terrain is flat at 100 with the centre raised to 190. With n = 1 and no keys, every vertex
// of the 3 x 3 block averages nine heights that include the centre: (190 + 8 × 100) / 9 = 110.
// With Ctrl only rises are kept (the centre stays 190). With Alt, alone or with Ctrl, only falls
// are kept (the neighbours stay 100). A size of 0 changes nothing.
TEST_F(LandrikTest, BlurFollowsTheModeAndTheKeys) {
  struct Case {
    bool ctrl, alt;
    int n;
    float centre, neighbour;
  } cases[] = {
      {false, false, 1, 110, 110}, {true, false, 1, 190, 110}, {false, true, 1, 110, 100},
      {true, true, 1, 110, 100},   {false, false, 0, 190, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ctrl << c.alt << c.n);
    MakeTerrain();
    scene().terrain()->At(4, 4) = 190;
    MakeBrush(new CBlurFunction());
    SetAttribute("Neighbourhood size", c.n);
    headless::SetKeyDown(VK_CONTROL, c.ctrl);
    headless::SetKeyDown(VK_MENU, c.alt);
    ASSERT_TRUE(Press(32, 32));
    Move(32, 32);
    Release(32, 32);
    // Keys are released after each stroke so the next case starts with none held.
    headless::SetKeyDown(VK_CONTROL, false);
    headless::SetKeyDown(VK_MENU, false);
    std::vector<float> expected = Nine(c.neighbour);
    expected[4] = c.centre;
    EXPECT_EQ(Block(3, 5, 3, 5), expected);
  }
}

// Blur as the plain sum of every cell of each neighbourhood.
class PlainSumBlur : public CBlurFunction {
 public:
  // Reference version of the blur. For each valid vertex it averages the source or destination
  // heights in a square window clipped to the buffer, scales the change by the vertex weight and
  // the stroke fade, and applies it only where the key-adjusted mode allows.
  bool DoOperation(SPainterOperation* op) override {
    int n = 0, mode = 0;
    bool useDst = false;
    if (!ReadInt("Neighbourhood size", &n) || !ReadBool("Use only dest buffer", &useDst) || ReadMode(&mode) <= 0)
      return false;
    mode = ModeWithKeys(mode);
    ITerrainModification* m = op->modification;
    const long long sizeX = m->GetBufferSizeX(), sizeZ = m->GetBufferSizeZ();
    for (SVertData& v : op->set->valid) {
      double sum = 0.0;
      long long count = 0;
      // The window is clipped to [0, size - 1] on both axes, so a neighbourhood larger than the
      // buffer simply covers the whole buffer.
      for (long long z = std::max(0LL, v.iz - 1LL * n); z <= std::min(sizeZ - 1, v.iz + 1LL * n); ++z)
        for (long long x = std::max(0LL, v.ix - 1LL * n); x <= std::min(sizeX - 1, v.ix + 1LL * n); ++x, ++count)
          sum += useDst ? m->GetDstHeight(int(x), int(z)) : m->GetSrcHeight(int(x), int(z));
      const float d = (static_cast<float>(sum / static_cast<double>(count)) - v.y) * v.weight * op->fade;
      if (ModeAllows(mode, d)) v.y += d;
    }
    return true;
  }

 protected:
  // Copies made through CreateSame stay a PlainSumBlur rather than falling back to CBlurFunction.
  CLandrikBaseFunction* CreateSame() override { return new PlainSumBlur(); }
};

// Uneven heights, every neighbourhood size from none to past the terrain,
// from the source and from the destination: the same heights as the plain
// sum, within float rounding.
TEST_F(LandrikTest, BlurEqualsThePlainSum) {
  struct Case {
    int n;
    bool useDst;
  } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {7, true}, {100000, false}, {100000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.useDst);
    std::vector<float> results[2];
    for (int plain = 0; plain < 2; ++plain) {
      MakeTerrain();
      for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x)
          if (x != 1 || z != 1) scene().terrain()->At(x, z) = static_cast<float>((x * 37 + z * 91) % 113) + 0.25f * x;
      MakeBrush(plain ? new PlainSumBlur() : new CBlurFunction(), 40);
      SetAttribute("Neighbourhood size", c.n);
      SetAttribute("Use only dest buffer", c.useDst);
      // The stroke crosses several points, so later dabs read heights that earlier dabs already
      // changed.
      ASSERT_TRUE(Press(20, 28));
      Move(20, 28);
      Move(36, 36);
      Move(44, 30);
      Release(44, 30);
      results[plain] = Block(0, 8, 0, 8);
    }
    // The tolerance is relative, 1e-5 of the height with a floor of 1e-5, since the two sum in
    // different orders.
    for (size_t i = 0; i < results[0].size(); ++i)
      EXPECT_NEAR(results[0][i], results[1][i], 1e-5f * std::max(1.0f, std::fabs(results[1][i]))) << i;
  }
}

TEST_F(LandrikTest, PosterizeSnapsToTheNearestLevel) {
  struct Case {
    int n;
    float power, before, after;
  } cases[] = {{4, 1, 100, 250}, {4, 1, 375, 250}, {4, 1, 620, 500}, {4, 1, 990, 1000}, {4, 0.5f, 100, 175},
               {1, 1, 990, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    MakeTerrain();
    scene().terrain()->At(4, 4) = c.before;
    // Brush size 8 reaches only vertex (4, 4); the check on (5, 4) proves the neighbour is
    // untouched.
    MakeBrush(new CPosterizeFunction(), 8);
    SetAttribute("Height divisions number", c.n);
    brush->SetPower(c.power);
    ASSERT_TRUE(Press(32, 32));
    Move(32, 32);
    Release(32, 32);
    EXPECT_EQ(scene().terrain()->At(4, 4), c.after);
    EXPECT_EQ(scene().terrain()->At(5, 4), 100);
  }
}

TEST_F(LandrikTest, PosterizeListsItsLevelsAndRefusesBadCounts) {
  MakeTerrain();
  MakeBrush(new CPosterizeFunction(), 8);
  SetAttribute("Height divisions number", 4);
  Log_Open(true);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(Press(32, 32));
  Move(32, 32);
  // A second move within the stroke prints nothing more, since the levels are worked out once per
  // stroke.
  Move(32, 32);  // the levels are kept
  Release(32, 32);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[CPosterizeFunction::CalcHeightDivisions]\n   250.000000\n   500.000000\n   750.000000\n"
            "   1000.000000\n");
  Log_Open(false);
  // Counts of 0 and 70000 are refused: the operation logs and is cancelled, and the height stays
  // at 620.
  for (int n : {0, 70000}) {
    MakeTerrain();
    scene().terrain()->At(4, 4) = 620;
    MakeBrush(new CPosterizeFunction(), 8);
    SetAttribute("Height divisions number", n);
    testkit::ClearDebugOutput();
    ASSERT_TRUE(Press(32, 32));
    Move(32, 32);
    EXPECT_EQ(testkit::DebugOutput(),
              "[CPosterizeFunction::DoOperation] failed to calculate height divisions array. Operation "
              "canceled\r\n");
    Release(32, 32);
    EXPECT_EQ(scene().terrain()->At(4, 4), 620);
  }
}

TEST_F(LandrikTest, PointHeightFollowsTheVerticalMovement) {
  struct Case {
    int movement;
    float after;
  } cases[] = {{-10, 130}, {0, 100}, {5, 85}};
  for (const Case& c : cases) {
    MakeTerrain();
    MakeBrush(new CPointHeightFunction());
    ASSERT_TRUE(Press(32, 32));
    // The moves drift to x 40..42 and z 50, yet the changed block stays centred on the press at
    // (4, 4); (5, 6) stays at 100.
    for (int i = 0; i < 3; ++i) Move(40 + i, 50, c.movement);  // the area stays where the press was
    Release(40, 50);
    EXPECT_EQ(Block(3, 5, 3, 5), Nine(c.after)) << c.movement;
    EXPECT_EQ(scene().terrain()->At(5, 6), 100);
  }
}

TEST_F(LandrikTest, RampLaysItsProfile) {
  struct Case {
    float interpolation, frontBack;
    // The terrain is 64 wide over 8 cells, so 8 units a vertex. A ramp from x 16 at height 0 to x
    // 48 at height 32 lays 0, 8, 16, 24, 32 along columns 2..6. With Interpolation 0 the side rows
    // reach only half of that, and with front-back 0 the profile peaks in the middle.
    std::vector<float> rows3to5;  // ix 2..6 of rows 3, 4, 5
  } cases[] = {
      {1, 1, {0, 8, 16, 24, 32, 0, 8, 16, 24, 32, 0, 8, 16, 24, 32}},
      {0, 1, {0, 4, 8, 12, 16, 0, 8, 16, 24, 32, 0, 4, 8, 12, 16}},
      {1, 0, {0, 4, 16, 12, 0, 0, 4, 16, 12, 0, 0, 4, 16, 12, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interpolation);
    scene().CreateTerrain(8, 8, 64, 1000, 64, 0);
    auto* ramp = new CRampFunction();
    MakeBrush(ramp);
    SetAttribute("Interpolation", c.interpolation);
    SetAttribute("Front-back interpolation", c.frontBack);
    ASSERT_TRUE(Press(16, 32));
    // Process is called with the ramp's start and end points directly, bypassing the mouse, after
    // Press has begun the stroke.
    ramp->Process(stroke.get(), brush.get(), Vector3{16, 0, 32}, Vector3{48, 32, 32});
    EXPECT_EQ(Block(2, 6, 3, 5), c.rows3to5);
    // Rows 2 and 6 stay at 0: the ramp covers only rows 3 to 5.
    EXPECT_EQ(Block(2, 6, 2, 2), std::vector<float>(5, 0));
    EXPECT_EQ(Block(2, 6, 6, 6), std::vector<float>(5, 0));
  }
  // Through the mouse: a release off the terrain does nothing, one on it acts once.
  scene().CreateTerrain(8, 8, 64, 1000, 64, 0);
  MakeBrush(new CRampFunction());
  ASSERT_TRUE(Press(16, 32));
  Move(48, 32);
  // A release outside the terrain writes no heights.
  Release(500, 500);
  EXPECT_EQ(SetHeightsCalls(), 0u);
  // The ramp's end height is taken from the terrain at the release point, so (6, 4) is raised
  // first.
  scene().terrain()->At(6, 4) = 32;  // the release point's height
  ASSERT_TRUE(Press(16, 32));
  Move(30, 32);
  // Moving only previews; heights are written once, on release.
  EXPECT_EQ(SetHeightsCalls(), 0u);
  Release(48, 32);
  EXPECT_EQ(SetHeightsCalls(), 1u);
  EXPECT_EQ(Block(2, 6, 4, 4), (std::vector<float>{0, 8, 16, 24, 32}));
}

TEST_F(LandrikTest, RampDrawsItsOutline) {
  scene().CreateTerrain(8, 8, 64, 1000, 64, 0);
  auto* ramp = new CRampFunction();
  MakeBrush(ramp);
  const Vector3 at{50, 0, 50};
  // RenderFunction draws the ramp outline into the frame: 12 white lines.
  EXPECT_TRUE(brush->RenderFunction(nullptr, &at));
  ASSERT_EQ(scene().frame.lines.size(), 12u);
  for (const auto& line : scene().frame.lines)
    EXPECT_EQ(std::vector<float>(line.rgba, line.rgba + 4), std::vector<float>(4, 1.0f));
  // The outer side starts 16 beside (-50, 0, -50), across the diagonal.
  EXPECT_NEAR(scene().frame.lines[0].from[0], -50 - 16 / std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(scene().frame.lines[0].from[2], -50 + 16 / std::sqrt(2.0f), 1e-3);
  EXPECT_NEAR(scene().frame.lines[0].to[0], 150 - 16 / std::sqrt(2.0f), 1e-3);
  CBlurFunction blur;
  // Blur draws no outline of its own, so Render returns false.
  EXPECT_FALSE(blur.Render(nullptr, brush.get(), &at));
}

TEST_F(LandrikTest, FunctionBlockRoundTripsAndReplacesAttributes) {
  CSetHeightFunction function;
  CMember height("Height", MEMBER_FLOAT, nullptr, nullptr, 0);
  float h = 321.5f;
  height.GetValue().SetFromData(&h);
  // Setting "Height" to 321.5 replaces the default of 500, so the round trip carries a value that
  // is not the default.
  ASSERT_TRUE(function.SetAttribute(&height));
  {
    fs::file out;
    out.Open("function.txt", 1);
    // The file mirrors a brush file's layout: a declaration line, then the member header, then the
    // function block at indent 2.
    out.Printf("!function( s )\n");
    ASSERT_TRUE(CMember::SaveIniFileHeader(out));
    ASSERT_TRUE(function.Save(&out, 2));
  }
  CTCPARSE_KEYWORD* root = Parser_GetTreeFromTextFile("function.txt");
  ASSERT_NE(root, nullptr);
  const CTCPARSE_KEYWORD* key = root;
  while (key && !key->IsNamed("function")) key = key->next;
  ASSERT_NE(key, nullptr);
  CSetHeightFunction loaded;
  ASSERT_TRUE(loaded.Load(key->child));
  delete root;
  std::list<CMember*> a, b;
  function.GetAttributes(&a);
  loaded.GetAttributes(&b);
  ASSERT_EQ(a.size(), b.size());
  // Attributes are compared pairwise, in order, by name and by value as text.
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    EXPECT_EQ((*i)->GetName(), (*j)->GetName());
    std::string x, y;
    (*i)->GetValue().GetText(x);
    (*j)->GetValue().GetText(y);
    EXPECT_EQ(x, y);
  }
  Members_Delete(a);
  Members_Delete(b);
}

}  // namespace
}  // namespace testing_landrik
