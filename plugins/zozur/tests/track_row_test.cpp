// A track row's geometry, its key list order and look-ups, and the key
// visuals' hit tests, on the timeline of the fixture (60 pixels a second).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/host/film.h"
#include "platform/mfc/dc.h"
#include "plugins/zozur/tests/main_ctrl_fixture.h"
#include "plugins/zozur/timeline/track_key.h"
#include "plugins/zozur/timeline/undo.h"

namespace testing_zozur {
namespace {

using Zozur::CNullTimeTrackKey;
using Zozur::CTimedTrackKey;
using Zozur::CTrackCtrl;
using Zozur::CTrackKey;

class TrackRowTest : public ActorRowTest {
 protected:
  // The head row's sub-row of the kind, made and laid out on first use.
  CTrackCtrl* Sub(int kind) {
    if (CTrackCtrl* sub = row->FindChildRow(kind, -2)) return sub;
    CTrackCtrl* sub = ctrl->AddRow(false);
    sub->SetKind(kind);
    EXPECT_TRUE(row->AddChildRow(sub, false));
    ctrl->RebuildVisibleRows(true, nullptr);
    return sub;
  }
  // The sub-row of the key's kind; the head row for a key without one.
  CTrackCtrl* RowOf(const CTrackKey* key) {
    return key && key->GetEngineKey() ? Sub(key->GetEngineKey()->kind) : row;
  }
  // A key of the kind at `time`, `height` high (and `duration` long when
  // timed), put through the head row into its sub-row without a record.
  CTrackKey* Put(int kind, float time, int height = 15, float duration = 5.0f) {
    CTrackKey* key = ctrl->CreateKeyVisual(kind);
    if (auto* timed = dynamic_cast<CTimedTrackKey*>(key)) timed->SetDuration(duration, false);
    return Add(key, kind, time, height);
  }
  CTrackKey* Add(CTrackKey* key, int kind, float time, int height) {
    Sub(kind);
    ctrl->GetKeyDisplayParams(kind)->rectHeight = height;
    key->SetTime(time, false);
    EXPECT_TRUE(row->AddKey(key, false, false, true));
    return key;
  }
};

TEST_F(TrackRowTest, PixelsAndTimesAndKeyTops) {
  ASSERT_EQ(Where(row), "0,31 750x20");
  POINT press = {450, 5};
  EXPECT_FLOAT_EQ(row->PixelToTime(&press), 5.0f);
  press.x = 150;
  EXPECT_FLOAT_EQ(row->PixelToTime(&press), 0.0f);
  CNullTimeTrackKey key;
  key.height = 15;
  const RECT client = {0, 0, 750, 20};
  struct Case {
    int mode, top;
  } cases[] = {{0, 2}, {1, 3}, {2, 4}, {3, -1}};
  for (const Case& c : cases) {
    row->SetBaselineMode(c.mode);
    EXPECT_EQ(row->GetKeyTop(&key, &client), c.top) << c.mode;
  }
  EXPECT_EQ(row->GetKeyTop(nullptr, &client), -1);
}

TEST_F(TrackRowTest, KeysAreHitWithinTheirSpanOrWidth) {
  const float s = 1.0f / 60.0f;
  CNullTimeTrackKey instant;
  instant.SetTime(2.0f, true);
  CTimedTrackKey timed;
  timed.SetTime(2.0f, true);
  timed.SetDuration(2.0f, true);
  struct Case {
    const CTrackKey* key;
    float time;
    bool hit;
  } cases[] = {{&instant, 1.96f, true}, {&instant, 2.04f, true}, {&instant, 2.06f, false},
               {&instant, 1.94f, false}, {&timed, 4.0f, true},    {&timed, 4.01f, false},
               {&timed, 2.0f, true},     {&timed, 1.99f, false}};
  for (const Case& c : cases) EXPECT_EQ(c.key->HitTest(c.time, s), c.hit) << c.time;

  // Handles: 15 wide, 3 pixels outside the body drawn from x 270 at 60 px/s.
  timed.height = 15;
  struct Handle {
    int x;
    bool hit;
  } handles[] = {{251, false}, {252, true}, {267, true}, {268, false},
                 {392, false}, {393, true}, {408, true}, {409, false}};
  for (const Handle& h : handles) EXPECT_EQ(timed.HitTestHandle(h.x, 270, 60.0f), h.hit) << h.x;
  EXPECT_FALSE(instant.HitTestHandle(270, 270, 60.0f));
}

TEST_F(TrackRowTest, TheKeyListRunsFromTallAndLongToLowAndShort) {
  CTrackKey* longKey = Put(FILMKEY_SOUND, 1.0f, 15, 5.0f);
  // A sound key marked as an instant, shown as a row rebuild shows it.
  CFilmKey* bare = films().factory.CreateKey(FILMKEY_SOUND);
  bare->flags |= FILMKEY_FLAG_NO_DURATION;
  auto* instant = new CNullTimeTrackKey;
  instant->SetEngineKey(bare, false);
  Add(instant, FILMKEY_SOUND, 2.0f, 10);
  CTrackKey* shortKey = Put(FILMKEY_SOUND, 2.0f, 15, 2.0f);
  const std::vector<CTrackKey*> order = {longKey, shortKey, instant};
  CTrackCtrl* sounds = Sub(FILMKEY_SOUND);
  EXPECT_EQ(sounds->GetKeys(), order);
  EXPECT_TRUE(row->GetKeys().empty()) << "the head row passes its keys on";
  EXPECT_EQ(instant->height, 10);
  EXPECT_EQ(CTrackCtrl::CurrentKey(), shortKey);
  EXPECT_TRUE(shortKey->IsSmallerThan(longKey));
  EXPECT_FALSE(longKey->IsSmallerThan(shortKey));
  EXPECT_FALSE(longKey->IsSmallerThan(nullptr));

  // The short key lies on the long one and is found; 3.5 s lies only on the long one.
  sounds->SetBaselineMode(1);
  POINT onBoth = {150 + 60 * 3, 10};
  EXPECT_EQ(sounds->HitTestKey(&onBoth), shortKey);
  POINT onLong = {150 + 60 * 5, 10};
  EXPECT_EQ(sounds->HitTestKey(&onLong), longKey);
  POINT above = {150 + 60 * 5, 1};
  EXPECT_EQ(sounds->HitTestKey(&above), nullptr);
  shortKey->state = 2;  // hidden keys are never hit
  EXPECT_EQ(sounds->HitTestKey(&onBoth), longKey);
  shortKey->state = 0;
  sounds->SetVisibleRange(4.0f, 4.0f);
  EXPECT_EQ(sounds->HitTestKey(&onBoth), nullptr) << "an empty visible span";
  sounds->SetVisibleRange(0.0f, 10.0f);
  Zozur::FilmViewSettings column = {4, 0, 0, 0, 0, 750, 0, 0, 0, 0, 0};
  ctrl->ApplyViewSettings(&column);
  EXPECT_EQ(sounds->HitTestKey(&onBoth), nullptr) << "no time area";
}

TEST_F(TrackRowTest, DisplayRecordsGiveColoursHeightsAndTheHiddenState) {
  Zozur::FilmKeyDisplayParams* record = ctrl->GetKeyDisplayParams(FILMKEY_SCALE);
  record->normalColor = 0x112233;
  record->highlightColor = 0x445566;
  struct Case {
    int height;
    bool visible;
    int expectHeight, expectState;
  } cases[] = {{12, true, 12, 0}, {-4, true, 15, 0}, {9, false, 9, 2}};
  for (const Case& c : cases) {
    CNullTimeTrackKey key;
    key.state = 1;
    record->rectHeight = c.height;
    record->visible = c.visible;
    key.ApplyDisplayParams(record);
    EXPECT_EQ(key.height, c.expectHeight);
    EXPECT_EQ(key.state, c.expectState);
    EXPECT_EQ(key.normalColour, 0x112233u);
    EXPECT_EQ(key.highlightColour, 0x445566u);
  }
  CNullTimeTrackKey untouched;
  untouched.ApplyDisplayParams(nullptr);
  EXPECT_EQ(untouched.height, 15);
}

TEST_F(TrackRowTest, KeysAreFoundAtAndNearTimes) {
  CTrackKey* a = Put(FILMKEY_POSITION, 1.0f);
  CTrackKey* b = Put(FILMKEY_POSITION, 3.0f);
  CTrackKey* c = Put(FILMKEY_POSITION, 5.0f);
  CTrackCtrl* positions = Sub(FILMKEY_POSITION);
  struct At {
    float time;
    CTrackKey* found;
  } ats[] = {{1.0f, a}, {1.000009f, a}, {1.00002f, nullptr}, {3.0f, b}, {4.0f, nullptr}};
  for (const At& at : ats) EXPECT_EQ(positions->FindKeyAt(at.time), at.found) << at.time;
  struct Near {
    float time;
    bool forward;
    CTrackKey* found;
  } nears[] = {{3.0f, true, c},  {3.0f, false, a},       {2.0f, true, b},  {2.0f, false, a},
               {0.0f, false, nullptr}, {6.0f, true, nullptr}, {4.0f, true, c}, {3.0000005f, true, c}};
  for (const Near& n : nears)
    EXPECT_EQ(positions->FindNearestKey(n.time, n.forward), n.found) << n.time << n.forward;
  CTrackKey* twin = Put(FILMKEY_POSITION, 5.0f);  // equal distance: the earlier listed wins
  EXPECT_EQ(positions->FindNearestKey(4.0f, true), c);
  EXPECT_NE(twin, c);
}

TEST_F(TrackRowTest, DeleteAllKeysDestroysEngineKeysAndRecordsNothing) {
  const size_t before = films().factory.liveKeys.size();
  CTrackCtrl* positions = Sub(FILMKEY_POSITION);
  CTrackKey* recorded = ctrl->CreateKeyVisual(FILMKEY_POSITION);
  ASSERT_TRUE(row->AddKey(recorded, false, false, false));  // an add record names it
  Put(FILMKEY_POSITION, 2.0f);
  ctrl->GetKeySelection()->SelectOnly(recorded);
  ctrl->Duplicator().SetSource(recorded, positions, false);
  const size_t actions = ctrl->GetUndoMgr()->Actions().size();
  positions->DeleteAllKeys(true);
  EXPECT_TRUE(positions->GetKeys().empty());
  EXPECT_TRUE(track->keys.empty());
  EXPECT_EQ(films().factory.liveKeys.size(), before);
  EXPECT_EQ(ctrl->GetKeySelection()->GetCount(), 0);
  EXPECT_EQ(ctrl->Duplicator().GetSourceKey(), nullptr);
  EXPECT_EQ(CTrackCtrl::CurrentKey(), nullptr);
  EXPECT_EQ(ctrl->GetUndoMgr()->Actions().size(), actions);
  EXPECT_FALSE(ctrl->Undo()) << "the add record went inert with its key";
}

TEST_F(TrackRowTest, SavedTimesComeBackUnlessKept) {
  CTrackKey* key = Put(FILMKEY_SOUND, 2.0f, 15, 1.0f);
  key->SaveTime();
  key->SetTime(4.0f, false);
  key->RestoreTime(true);
  EXPECT_EQ(key->GetTime(), 4.0f);
  EXPECT_EQ(key->GetSavedTime(), -1.0f);
  key->SaveTime();
  key->SetTime(6.0f, false);
  key->RestoreTime(false);
  EXPECT_EQ(key->GetTime(), 4.0f);
  EXPECT_EQ(key->GetEngineKey()->time, 4.0f);
  EXPECT_EQ(key->GetEngineKey()->endTime, 5.0f);
  EXPECT_EQ(key->GetNaturalDuration(), key->GetEngineKey()->GetNaturalDuration());
  CNullTimeTrackKey alone;
  EXPECT_EQ(alone.GetNaturalDuration(), -1.0f);
}

TEST_F(TrackRowTest, FreeTimesAndPlacementLookOnlyAtKeysOfTheKind) {
  Put(FILMKEY_SOUND, 2.0f, 15, 2.0f);   // 2..4
  Put(FILMKEY_SPEECH, 4.0f, 15, 1.0f);  // the next speech key at 4
  Put(FILMKEY_FX_TRACE, 2.0005f, 15, 1.0f);
  CTrackKey* sound = ctrl->CreateKeyVisual(FILMKEY_SOUND);
  CTrackKey* position = ctrl->CreateKeyVisual(FILMKEY_POSITION);
  CTrackKey* overlapping = ctrl->CreateKeyVisual(FILMKEY_SOUND);
  overlapping->GetEngineKey()->flags |= FILMKEY_FLAG_MAY_OVERLAP;
  CNullTimeTrackKey bare;
  struct Free {
    const char* name;
    CTrackKey* key;
    float time;
    bool free;
  } frees[] = {
      {"range end", position, 10.0f, true},      {"past the range", position, 10.001f, false},
      {"before the range", position, -0.001f, false}, {"another kind", position, 3.0f, true},
      {"a start", sound, 2.0f, false},           {"an end", sound, 4.0f, false},
      {"inside", sound, 3.0f, false},            {"after", sound, 4.01f, true},
      {"may overlap", overlapping, 3.0f, true},  {"no engine key", &bare, 5.0f, false},
      {"no key", nullptr, 5.0f, false},          {"NaN", position, std::numeric_limits<float>::quiet_NaN(), false},
  };
  for (const Free& f : frees) EXPECT_EQ(RowOf(f.key)->IsTimeFree(f.key, f.time), f.free) << f.name;

  struct Place {
    const char* name;
    int kind;
    float time;
    bool placed;
    float duration;
  } places[] = {
      {"shortened to the gap", FILMKEY_SPEECH, 2.0f, true, 2.0f},
      {"a gap of 0.0005 is not applied", FILMKEY_FX_TRACE, 2.0f, true, 5.0f},
      {"nothing after: to the range end", FILMKEY_FX_RAIN, 7.0f, true, 3.0f},
      {"occupied", FILMKEY_SOUND, 3.0f, false, 5.0f},
      {"an instant is never shortened", FILMKEY_ROLL, 9.0f, true, 0.0f},
  };
  for (const Place& p : places) {
    CTrackKey* key = ctrl->CreateKeyVisual(p.kind);
    EXPECT_EQ(RowOf(key)->CanPlaceKey(key, p.time), p.placed) << p.name;
    EXPECT_FLOAT_EQ(key->GetDuration(), p.duration) << p.name;
    Zozur::DestroyKeyVisual(key, &films().factory);
  }

  float low = 42.0f, high = 42.0f;
  RowOf(overlapping)->GetFreeInterval(overlapping, &low, &high);
  EXPECT_EQ(low, 42.0f);
  sound->SetTime(5.0f, true);
  RowOf(sound)->GetFreeInterval(sound, &low, &high);
  EXPECT_EQ(low, 4.0f);
  EXPECT_EQ(high, 10.0f);
  for (CTrackKey* key : {sound, position, overlapping}) Zozur::DestroyKeyVisual(key, &films().factory);
}

TEST_F(TrackRowTest, DragTimesFollowTheGridOrThePointer) {
  for (int kind : {FILMKEY_FLAGS, FILMKEY_SCALE, FILMKEY_FX_FLARE}) Sub(kind)->SetTicStep(1.0f);
  CTrackKey* lone = Put(FILMKEY_FLAGS, 5.0f);
  struct Grid {
    float anchor;
    bool forward;
    float time;
  } grid[] = {{1.23f, true, 2.23f}, {1.7f, true, 2.0f}, {1.23f, false, 1.0f}, {1.0f, false, 0.0f},
              {9.5f, true, 10.0f},  {0.3f, false, 0.0f}};
  for (const Grid& g : grid) EXPECT_FLOAT_EQ(RowOf(lone)->GetDragTime(lone, g.anchor, g.forward, false), g.time) << g.anchor;
  CTrackKey* instant = Put(FILMKEY_SCALE, 0.2f);
  Put(FILMKEY_SCALE, 1.2f);
  EXPECT_FLOAT_EQ(RowOf(instant)->GetDragTime(instant, 0.2f, true, false), 2.2f) << "the neighbour's start is skipped";
  EXPECT_EQ(row->GetDragTime(nullptr, 1.0f, true, false), -1.0f);

  CTrackKey* timed = Put(FILMKEY_FX_FLARE, 1.0f, 15, 2.0f);  // 1..3
  Put(FILMKEY_FX_FLARE, 3.0f, 15, 1.0f);                    // 3..4
  struct Free {
    float mouse;
    bool forward;
    float time;
  } frees[] = {{3.5f, true, 3.0f}, {3.0f, true, 3.0f + 0.0333333f}, {0.5f, false, 0.5f}, {12.0f, true, 3.0f}};
  for (const Free& f : frees) {
    ctrl->SetMouseTime(f.mouse);
    EXPECT_FLOAT_EQ(RowOf(timed)->GetDragTime(timed, 3.0f, f.forward, true), f.time) << f.mouse;
  }
  ctrl->SetMouseTime(12.0f);
  EXPECT_FLOAT_EQ(RowOf(lone)->GetDragTime(lone, 5.0f, true, true), 10.0f) << "clamped into the range";
}

TEST_F(TrackRowTest, DraggedTimedKeysStayOffTheirNeighbours) {
  ctrl->SetTimeAxis(0, 20);
  struct Case {
    const char* name;
    int kind;
    float neighbourStart, neighbourEnd;
    float keyStart, keyDuration;
    float start, duration, oldDuration;
    bool ok;
    float newStart, newDuration;
  } cases[] = {
      {"moved into a neighbour", FILMKEY_ANIMATION, 3, 4, 0, 2, 3.5f, 2, 2, true, 4, 2},
      {"start edge into a neighbour", FILMKEY_FX_FLARE, 3, 4, 5, 2, 3.5f, 3.5f, 2, true, 4, 3},
      {"moved onto a neighbour's start", FILMKEY_FX_PARTICLE, 6, 8, 0, 2, 5.0f, 2, 2, true, 4, 2},
      {"end edge into a neighbour", FILMKEY_FX_SEQUENCE, 6, 8, 2, 2, 2.0f, 5, 2, true, 2, 4},
      {"swallowing a neighbour", FILMKEY_SOUND, 3, 4, 0, 2, 2.0f, 3, 2, false, 2, 3},
      {"before the range", FILMKEY_SPEECH, 1, 10, 11, 2, 0.5f, 2, 2, false, 0.5f, 2},
      {"free", FILMKEY_FX_TRACE, 3, 4, 0, 2, 5.0f, 2, 2, true, 5, 2},
  };
  for (const Case& c : cases) {
    Put(c.kind, c.neighbourStart, 15, c.neighbourEnd - c.neighbourStart);
    CTrackKey* key = Put(c.kind, c.keyStart, 15, c.keyDuration);
    float start = c.start, duration = c.duration;
    EXPECT_EQ(RowOf(key)->ResolveTimedKeyOverlap(key, 0.0f, &start, &duration, c.oldDuration), c.ok) << c.name;
    EXPECT_FLOAT_EQ(start, c.newStart) << c.name;
    EXPECT_FLOAT_EQ(duration, c.newDuration) << c.name;
  }
}

// The drawing calls of one key, "op(args)".
std::vector<std::string> Drawn(CWnd* window, const CTrackKey& key, int x, float pps, bool preview) {
  CClientDC dc(window);
  const RECT clip = {0, 0, 800, 40};
  headless::BeginDcCapture();
  key.Draw(&dc, x, 3, pps, &clip, preview);
  return headless::EndDcCapture();
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(TrackRowTest, KeysDrawTheirBodiesHandlesAndPreviews) {
  CNullTimeTrackKey instant;
  std::vector<std::string> lines = Drawn(row, instant, 300, 60.0f, true);
  EXPECT_TRUE(Has(lines, "SelectObject(stock null pen)")) << lines[0];
  EXPECT_TRUE(Has(lines, "SelectObject(brush #808080)"));
  EXPECT_TRUE(Has(lines, "Rectangle(297,3,303,18)"));
  EXPECT_TRUE(Has(lines, "Rectangle(297,7,302,13)"));
  EXPECT_TRUE(Has(lines, "Rectangle(292,0,308,23)")) << "the preview, clamped into the clip";
  EXPECT_TRUE(Has(lines, "SelectObject(pen 0,2,#000000)"));

  CTrackKey* colour = ctrl->CreateKeyVisual(FILMKEY_COLOR);
  colour->GetEngineKey()->colour = Vector3{1.0f, 0.5f, 0.0f};
  struct Shade {
    int state;
    const char* brush;
  } shades[] = {{0, "SelectObject(brush #007FFF)"}, {1, "SelectObject(brush #1E9DFF)"}};
  for (const Shade& s : shades) {
    colour->state = s.state;
    EXPECT_TRUE(Has(Drawn(row, *colour, 300, 60.0f, false), s.brush)) << s.state;
  }
  colour->state = 2;
  EXPECT_TRUE(Drawn(row, *colour, 300, 60.0f, false).empty()) << "hidden keys are not drawn";
  Zozur::DestroyKeyVisual(colour, &films().factory);

  CTimedTrackKey timed;
  timed.SetTime(2.0f, true);
  timed.SetDuration(2.0f, true);
  timed.Select(true);
  lines = Drawn(row, timed, 270, 60.0f, false);
  EXPECT_TRUE(Has(lines, "SelectObject(brush #C0C0C0)"));
  EXPECT_TRUE(Has(lines, "Rectangle(269,4,389,17)"));
  EXPECT_TRUE(Has(lines, "Rectangle(253,4,266,17)"));
  EXPECT_TRUE(Has(lines, "Rectangle(392,4,405,17)"));
  EXPECT_FALSE(Has(lines, "SetBkMode(TRANSPARENT)")) << "no label without an engine key";
  timed.Select(false);
  lines = Drawn(row, timed, 270, 60.4f, false);
  EXPECT_TRUE(Has(lines, "Rectangle(269,4,390,17)")) << "the right edge one further past half a pixel";
  EXPECT_FALSE(Has(lines, "Rectangle(253,4,266,17)"));

  struct Label {
    int kind;
    const char* text;
    float duration;
    const char* drawn;
  } labels[] = {
      {FILMKEY_SOUND, "sounds/long_name.wav", 2.0f, "DrawText(\"sounds...me.wav\",269,4,389,17,16421)"},
      {FILMKEY_SOUND, "sounds/long_name.wav", 1.0f, "DrawText(\"so...av\",269,4,329,17,16421)"},
      {FILMKEY_SPEECH, "hi.wav", 1.0f, "DrawText(\"hi.wav\",269,4,329,17,16421)"},
      {FILMKEY_FX_TRACE, "ignored", 1.0f, "DrawText(\"\",269,4,329,17,16421)"},
  };
  for (const Label& l : labels) {
    auto* key = static_cast<CTimedTrackKey*>(ctrl->CreateKeyVisual(l.kind));
    key->GetEngineKey()->soundFile = l.text;
    key->GetEngineKey()->effectName = l.text;
    key->SetDuration(l.duration, false);
    EXPECT_TRUE(Has(Drawn(row, *key, 270, 60.0f, false), l.drawn)) << l.drawn;
    Zozur::DestroyKeyVisual(key, &films().factory);
  }
}

TEST_F(TrackRowTest, RowsPaintFrameLabelKeysAndButton) {
  row->SetName("Level");
  std::vector<std::string> lines = driver.Paint(row);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(Has(lines, "Rectangle(0,0,750,20)"));
  EXPECT_TRUE(Has(lines, "TextOut(25,6,\"Level:\")"));
  EXPECT_TRUE(Has(lines, "Rectangle(0,0,150,20)")) << "the name cell";
  CTrackKey* first = Put(FILMKEY_SOUND, 1.0f, 15, 1.0f);
  CTrackKey* chosen = Put(FILMKEY_SOUND, 3.0f, 15, 1.0f);
  Put(FILMKEY_SOUND, 11.0f, 15, 1.0f);  // outside the visible span
  first->Select(true);
  lines = driver.Paint(Sub(FILMKEY_SOUND));
  // Keys in list order, the selected one last; the one outside not at all.
  std::vector<std::string> bodies;
  for (const std::string& line : lines)
    if (line == "Rectangle(209,4,269,17)" || line == "Rectangle(329,4,389,17)" || line.find("Rectangle(809") == 0)
      bodies.push_back(line);
  EXPECT_EQ(bodies, (std::vector<std::string>{"Rectangle(329,4,389,17)", "Rectangle(209,4,269,17)"}));
  EXPECT_NE(first, chosen);
  lines = driver.Paint(row);
  CButton& button = row->ExpandButton();
  EXPECT_TRUE(button.IsWindowVisible());
  EXPECT_EQ(button.GetWindowText(), "+");
  EXPECT_EQ(Where(&button), "1,1 20x18");

  Zozur::FilmViewSettings column = {4, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0};
  ctrl->ApplyViewSettings(&column);
  lines = driver.Paint(row);
  for (const std::string& line : lines) EXPECT_EQ(line.find("TextOut(25"), std::string::npos) << line;

  CTrackCtrl* sub = ctrl->AddRow(false);
  sub->SetKind(FILMKEY_SCALE);
  ASSERT_TRUE(row->AddChildRow(sub, false));
  ctrl->RebuildVisibleRows(true, nullptr);
  lines = driver.Paint(sub);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_TRUE(Has(lines, "MoveTo(0,0)"));
  EXPECT_TRUE(Has(lines, "Rectangle(20,0,750,20)")) << "indented";
  EXPECT_FALSE(sub->ExpandButton().IsWindowVisible());

  row->SetVisibleRange(5.0f, 5.0f);
  lines = driver.Paint(row);
  EXPECT_FALSE(Has(lines, "Rectangle(0,0,100,20)")) << "an empty span stops after the frame";
}

}  // namespace
}  // namespace testing_zozur
