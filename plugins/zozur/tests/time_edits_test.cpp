// Time edits of rows and of the whole film: a new range, ruler marker
// drags, stretched spans, shifted keys and inserted time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plugins/zozur/plugin/plugin.h"
#include "plugins/zozur/tests/film_rows_fixture.h"
#include "plugins/zozur/tests/keyed_rows_fixture.h"
#include "plugins/zozur/timeline/undo.h"

namespace testing_zozur {
namespace {

using Zozur::CTrackCtrl;
using Zozur::CTrackKey;

class TimeEditTest : public KeyedRowsTest {
 protected:
  // The spans of the track's keys of a kind, in track order.
  static std::vector<std::string> Spans(const CFilmTrack* track, int kind) {
    std::vector<std::string> spans;
    for (const CFilmKey* key : track->keys)
      if (key->kind == kind) spans.push_back(Span(key));
    return spans;
  }
  static bool InTrack(const CFilmTrack* track, const CFilmKey* key) {
    return std::find(track->keys.begin(), track->keys.end(), key) != track->keys.end();
  }
  static bool InRow(const CTrackCtrl* row, const CTrackKey* key) {
    return std::find(row->GetKeys().begin(), row->GetKeys().end(), key) != row->GetKeys().end();
  }
};

TEST_F(TimeEditTest, ANewRangeDropsTheKeysOutsideAndCutsThoseRunningPastItsEnd) {
  CTrackCtrl* sound = Sub(head, FILMKEY_SOUND);
  CTrackCtrl* position = Sub(head, FILMKEY_POSITION);
  CTrackKey* running = Put(sound, 2.0f, 6.0f);
  CTrackKey* instant = Put(position, 5.0f);
  CTrackKey* outside = Put(position, 6.0f);
  CTrackKey* late = ctrl->CreateKeyVisual(FILMKEY_SOUND);
  late->SetTime(6.0f, false);
  ASSERT_TRUE(sound->AddKey(late, false, false, false));  // recorded and selected
  CFilmKey* lateEngine = late->GetEngineKey();
  CFilmKey* outsideEngine = outside->GetEngineKey();
  ASSERT_EQ(ctrl->GetKeySelection()->GetFirst(), late);

  for (CTrackCtrl* row : {sound, position}) row->SetRange(5.0f, 0.0f);

  EXPECT_EQ(sound->GetRangeBegin(), 0.0f);
  EXPECT_EQ(sound->GetRangeEnd(), 5.0f);
  EXPECT_EQ(sound->GetKeys(), std::vector<CTrackKey*>{running});
  EXPECT_EQ(position->GetKeys(), std::vector<CTrackKey*>{instant});
  EXPECT_EQ(Span(running), "2..5");
  EXPECT_FLOAT_EQ(running->GetDuration(), 3.0f);
  // Only the visuals went: the engine keys stay in the film.
  EXPECT_TRUE(InTrack(actor, lateEngine));
  EXPECT_TRUE(InTrack(actor, outsideEngine));
  EXPECT_EQ(Span(lateEngine), "6..11");
  EXPECT_EQ(ctrl->GetKeySelection()->GetCount(), 0);
  // The add record of the dropped visual no longer reaches it.
  EXPECT_FALSE(ctrl->Undo());
  EXPECT_TRUE(InTrack(actor, lateEngine));
}

TEST_F(TimeEditTest, AMarkerDragCarriesTheKeysThatStartOrEndNearItAndTheReleaseKeepsOrRestoresThem) {
  CTrackCtrl* sound = Sub(head, FILMKEY_SOUND);
  CTrackCtrl* speech = Sub(head, FILMKEY_SPEECH);
  CTrackCtrl* position = Sub(head, FILMKEY_POSITION);
  CTrackCtrl* hidden = Sub(head, FILMKEY_SCALE);
  hidden->SetShown(false);
  ctrl->RebuildVisibleRows(false, nullptr);
  struct Case {
    const char* name;
    CTrackCtrl* row;
    float start, end;
    bool carried;
  } cases[] = {
      {"starts 0.05 after", sound, 3.05f, 4.0f, true},
      {"ends 0.05 before", speech, 2.0f, 2.95f, true},
      {"starts 0.2 after", speech, 3.2f, 3.6f, false},
      {"wholly before 2.9", sound, 1.0f, 2.8f, false},
      {"instant 0.08 before", position, 2.92f, 0.0f, true},
      {"instant 0.15 after", position, 3.15f, 0.0f, false},
      {"on a row not shown", hidden, 3.0f, 0.0f, false},
  };
  for (bool inside : {true, false}) {
    for (CTrackCtrl* row : {sound, speech, position, hidden}) row->DeleteAllKeys(false);
    std::vector<CTrackKey*> keys;
    for (const Case& c : cases) keys.push_back(Put(c.row, c.start, c.end));
    ctrl->OnMarkGrabbed();
    ctrl->OnMarkMoved(3.0f, 3.5f);
    for (size_t i = 0; i < keys.size(); ++i) {
      const float moved = cases[i].start + (cases[i].carried ? 0.5f : 0.0f);
      EXPECT_FLOAT_EQ(keys[i]->GetTime(), moved) << cases[i].name;
      EXPECT_FLOAT_EQ(keys[i]->GetEngineKey()->time, moved) << cases[i].name;
    }
    CTrackKey* added = Put(sound, 7.0f, 8.0f);  // after the grab: nothing saved
    ctrl->OnMarkReleased(inside);
    for (size_t i = 0; i < keys.size(); ++i) {
      const float expected = cases[i].start + (cases[i].carried && inside ? 0.5f : 0.0f);
      EXPECT_FLOAT_EQ(keys[i]->GetTime(), expected) << cases[i].name << (inside ? " inside" : " outside");
      EXPECT_FLOAT_EQ(keys[i]->GetEngineKey()->time, expected) << cases[i].name;
      EXPECT_FLOAT_EQ(keys[i]->GetEngineKey()->endTime, expected + keys[i]->GetDuration()) << cases[i].name;
      EXPECT_LT(keys[i]->GetSavedTime(), 0.0f) << "saved time cleared: " << cases[i].name;
    }
    EXPECT_EQ(Span(added), "7..8");
  }
}

TEST_F(TimeEditTest, StretchingASpanScalesInstantsAndTheKindsWithScaledDurations) {
  // The span 2..4 becomes 2..8 (ratio 3): after it everything moves by 4.
  CTrackCtrl* lane0 = Sub(level, FILMKEY_CAMERA);
  CTrackCtrl* lane1 = Sub(level, FILMKEY_CAMERA);
  struct Case {
    const char* name;
    CTrackCtrl* row;
    float start, end;
    const char* after;
  } cases[] = {
      {"instant inside", Sub(head, FILMKEY_POSITION), 3.0f, 0.0f, "5"},
      {"instant at the span end", Sub(head, FILMKEY_POSITION), 4.0f, 0.0f, "8"},
      {"instant after", Sub(head, FILMKEY_POSITION), 5.0f, 0.0f, "9"},
      {"instant at the start", Sub(head, FILMKEY_POSITION), 2.0f, 0.0f, "2"},
      {"instant before", Sub(head, FILMKEY_POSITION), 1.0f, 0.0f, "1"},
      {"camera inside", lane0, 2.5f, 3.5f, "3.5..6.5"},
      {"camera into the span", lane1, 1.0f, 3.0f, "1..5"},
      {"sound inside keeps its length", Sub(head, FILMKEY_SOUND), 2.5f, 3.5f, "3.5..4.5"},
      {"sound into the span keeps its end", Sub(head, FILMKEY_SOUND), 0.5f, 2.5f, "0.5..2.5"},
      {"sound after", Sub(head, FILMKEY_SOUND), 5.0f, 6.0f, "9..10"},
      {"speech out of the span keeps its length", Sub(head, FILMKEY_SPEECH), 3.0f, 5.0f, "5..7"},
      {"effect out of the span", Sub(head, FILMKEY_FX_SEQUENCE), 3.0f, 5.0f, "5..9"},
      {"effect wholly before", Sub(head, FILMKEY_FX_SEQUENCE), 0.5f, 1.5f, "0.5..1.5"},
      {"effect starting at the start", Sub(head, FILMKEY_FX_SEQUENCE), 2.0f, 2.5f, "2..2.5"},
      {"effect over the span", Sub(head, FILMKEY_FX_PARTICLE), 1.0f, 5.0f, "1..9"},
      {"effect ending at the span end", Sub(head, FILMKEY_FX_TRACE), 3.0f, 4.0f, "3..4"},
  };
  std::vector<CTrackKey*> keys;
  for (const Case& c : cases) keys.push_back(Put(c.row, c.start, c.end));

  ctrl->AdjustTime(2.0f, 2.0f, 6.0f);

  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(Span(keys[i]), cases[i].after) << cases[i].name;
    EXPECT_FLOAT_EQ(keys[i]->GetTime(), cases[i].start) << "visual untouched: " << cases[i].name;
  }
  EXPECT_FLOAT_EQ(film->length, 14.0f);
  EXPECT_FLOAT_EQ(ctrl->GetTimeAxisEnd(), 14.0f);
  EXPECT_FLOAT_EQ(plugin().GetFilmViewSettings(film->index).axisEnd, 14.0f);
}

TEST_F(TimeEditTest, AStretchTrimsTheKeyBeforeEachRetimedKey) {
  struct Case {
    const char* name;
    int kind;
    float at, from, to;
    std::vector<std::pair<float, float>> keys;
    bool secondMayOverlap;
    std::vector<std::string> after;
  } cases[] = {
      {"shrunk sounds overlap: the first ends where the second starts", FILMKEY_SOUND, 0, 10, 5,
       {{1, 4}, {5, 8}}, false, {"0.5..2.5", "2.5..5.5"}},
      {"the second may overlap: nothing trimmed", FILMKEY_SOUND, 0, 10, 5, {{1, 4}, {5, 8}}, true,
       {"0.5..3.5", "2.5..5.5"}},
      // Looked up among the new times: the later key is not cut before
      // its own start.
      {"stretched effects keep their order", FILMKEY_FX_TRACE, 0, 1, 10, {{0.5f, 0.7f}, {0.2f, 0.3f}}, false,
       {"5..7", "2..3"}},
  };
  for (const Case& c : cases) {
    CTrackCtrl* row = Sub(head, c.kind);
    row->DeleteAllKeys(false);
    std::vector<CTrackKey*> keys;
    for (const auto& span : c.keys) keys.push_back(Put(row, span.first, span.second));
    if (c.secondMayOverlap) keys[1]->GetEngineKey()->flags |= FILMKEY_FLAG_MAY_OVERLAP;
    row->ScaleTimeSpan(c.at, c.from, c.to);
    std::vector<std::string> after;
    for (const CTrackKey* key : keys) after.push_back(Span(key));
    EXPECT_EQ(after, c.after) << c.name;
  }
}

TEST_F(TimeEditTest, AStretchGoesToTheSelectedRowAloneOrToEverySubRowOnce) {
  CTrackCtrl* lane0 = Sub(level, FILMKEY_CAMERA);
  CTrackCtrl* lane1 = Sub(level, FILMKEY_CAMERA);
  CTrackKey* first = Put(lane0, 3.0f, 3.5f);
  CTrackKey* second = Put(lane1, 3.0f, 3.5f);
  CTrackKey* object = Put(Sub(head, FILMKEY_POSITION), 3.0f);

  ctrl->SetSelectedRow(level);  // a head row passes it to its lanes
  ctrl->AdjustTime(2.0f, 2.0f, 4.0f);
  EXPECT_EQ(Span(first), "4..5");
  EXPECT_EQ(Span(second), "4..5");
  EXPECT_EQ(Span(object), "3");

  ctrl->SetSelectedRow(nullptr);  // every sub-row, each key once
  ctrl->AdjustTime(2.0f, 2.0f, 4.0f);
  EXPECT_EQ(Span(first), "6..7");
  EXPECT_EQ(Span(second), "6..7");
  EXPECT_EQ(Span(object), "4");
  EXPECT_FLOAT_EQ(film->length, 14.0f);
}

TEST_F(TimeEditTest, StretchesThatMakeNoSenseChangeNothing) {
  CTrackCtrl* effects = Sub(head, FILMKEY_FX_SEQUENCE);
  CTrackCtrl* instants = Sub(head, FILMKEY_POSITION);
  CTrackKey* timed = Put(effects, 3.0f, 5.0f);
  CTrackKey* instant = Put(instants, 3.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float at, from, to;
  } cases[] = {
      {"old length 0", 2, 0, 5},     {"old length 1e-7", 2, 1e-7f, 5}, {"negative new length", 2, 2, -1},
      {"at NaN", nan, 2, 6},         {"old length NaN", 2, nan, 6},    {"new length infinite", 2, 2, inf},
      {"ratio past float", 2, 1e-30f, 1e30f},
  };
  for (const Case& c : cases) {
    for (CTrackCtrl* row : {head, effects, instants}) row->ScaleTimeSpan(c.at, c.from, c.to);
    EXPECT_EQ(Span(timed), "3..5") << c.name;
    EXPECT_EQ(Span(instant), "3") << c.name;
  }
  // A shorter span shrinks the keys but never the film.
  ctrl->AdjustTime(2.0f, 4.0f, 2.0f);
  EXPECT_EQ(Span(timed), "2.5..3.5");
  EXPECT_FLOAT_EQ(film->length, 10.0f);
  ctrl->AdjustTime(nan, 2.0f, 4.0f);
  ctrl->AdjustTime(2.0f, 2.0f, inf);
  EXPECT_FLOAT_EQ(film->length, 10.0f);
  EXPECT_EQ(Span(timed), "2.5..3.5");
}

TEST_F(TimeEditTest, ShiftingKeysBeforeTheFilmStartDeletesThemWithAnUndoRecord) {
  struct Case {
    const char* name;
    int kind;
    float start, end;
    const char* after;  // "" deleted
  } cases[] = {
      {"wholly before the start", FILMKEY_SOUND, 1.0f, 2.0f, ""},
      {"start clamped", FILMKEY_SPEECH, 2.0f, 4.0f, "0..1"},
      {"end kept at 0.001", FILMKEY_FX_SEQUENCE, 2.5f, 3.0005f, "0..0.001"},
      {"instant before the start", FILMKEY_POSITION, 2.0f, 0.0f, ""},
      {"instant after", FILMKEY_POSITION, 5.0f, 0.0f, "2"},
  };
  std::vector<CTrackKey*> keys;
  std::vector<CFilmKey*> engines;
  for (const Case& c : cases) {
    keys.push_back(Put(Sub(head, c.kind), c.start, c.end));
    engines.push_back(keys.back()->GetEngineKey());
  }
  ctrl->GetKeySelection()->SelectOnly(keys[0]);
  const size_t before = ctrl->GetUndoMgr()->Actions().size();

  head->ShiftKeys(0.0f, -3.0f);

  size_t deleted = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const bool gone = *cases[i].after == '\0';
    EXPECT_EQ(InTrack(actor, engines[i]), !gone) << cases[i].name;
    EXPECT_EQ(InRow(Sub(head, cases[i].kind), keys[i]), !gone) << cases[i].name;
    if (gone) {
      ++deleted;
      EXPECT_FALSE(keys[i]->IsSelected()) << cases[i].name;
    } else {
      EXPECT_EQ(Span(engines[i]), cases[i].after) << cases[i].name;
    }
  }
  ASSERT_EQ(ctrl->GetUndoMgr()->Actions().size(), before + deleted);
  for (size_t i = before; i < ctrl->GetUndoMgr()->Actions().size(); ++i)
    EXPECT_NE(dynamic_cast<Zozur::CFUADeleteKey*>(ctrl->GetUndoMgr()->Actions()[i]), nullptr);
  // Undo brings the deleted keys back into the track.
  for (size_t i = 0; i < deleted; ++i) EXPECT_TRUE(ctrl->Undo());
  EXPECT_EQ(Spans(actor, FILMKEY_SOUND), std::vector<std::string>{"1..2"});
  EXPECT_EQ(Spans(actor, FILMKEY_POSITION), (std::vector<std::string>{"2", "2"}));
}

TEST_F(TimeEditTest, ShiftingMovesOnlyKeysAtOrAfterTheTimeOfTheRowsKind) {
  CTrackCtrl* sound = Sub(head, FILMKEY_SOUND);
  CTrackKey* early = Put(sound, 1.0f, 2.0f);
  CTrackKey* at = Put(sound, 4.0f, 5.0f);
  CTrackKey* late = Put(sound, 6.0f, 7.0f);
  // Another row's keys stay.
  CTrackKey* stranger = ctrl->CreateKeyVisual(FILMKEY_SPEECH);
  stranger->SetTime(8.0f, false);
  ASSERT_TRUE(Sub(head, FILMKEY_SPEECH)->AddKey(stranger, false, false, true));
  sound->ShiftKeys(4.0f, 2.5f);
  EXPECT_EQ(Span(early), "1..2");
  EXPECT_EQ(Span(at), "6.5..7.5");
  EXPECT_EQ(Span(late), "8.5..9.5");
  EXPECT_EQ(Span(stranger), "8..13");
  sound->ShiftKeys(std::numeric_limits<float>::quiet_NaN(), 1.0f);
  sound->ShiftKeys(0.0f, std::numeric_limits<float>::infinity());
  EXPECT_EQ(Span(early), "1..2");
}

TEST_F(TimeEditTest, InsertedTimeLengthensTheFilmAndShiftsTheKeys) {
  CTrackCtrl* sound = Sub(head, FILMKEY_SOUND);
  CTrackCtrl* position = Sub(head, FILMKEY_POSITION);
  CTrackCtrl* lane = Sub(level, FILMKEY_CAMERA);
  CFilmKey* sounds[] = {Put(sound, 1.0f, 2.0f)->GetEngineKey(), Put(sound, 4.0f, 5.0f)->GetEngineKey()};
  CFilmKey* instant = Put(position, 6.0f)->GetEngineKey();
  CFilmKey* camera = Put(lane, 5.0f, 6.0f)->GetEngineKey();

  // From a row's menu only that row's keys move.
  ctrl->SetSelectedRow(position);
  ctrl->InsertTime(0.0f, 1.0f);
  EXPECT_FLOAT_EQ(film->length, 11.0f);
  EXPECT_EQ(Span(instant), "7");
  EXPECT_EQ(Span(sounds[1]), "4..5");
  ctrl->SetSelectedRow(nullptr);

  // Otherwise every sub-row's keys at and after the time.
  ctrl->InsertTime(4.0f, 2.5f);
  EXPECT_FLOAT_EQ(film->length, 13.5f);
  EXPECT_FLOAT_EQ(ctrl->GetTimeAxisEnd(), 13.5f);
  const Zozur::FilmViewSettings& settings = plugin().GetFilmViewSettings(film->index);
  EXPECT_FLOAT_EQ(settings.axisEnd, 13.5f);
  EXPECT_FLOAT_EQ(settings.axisBegin, 0.0f);
  EXPECT_EQ(Span(sounds[0]), "1..2");
  EXPECT_EQ(Span(sounds[1]), "6.5..7.5");
  EXPECT_EQ(Span(instant), "9.5");
  EXPECT_EQ(Span(camera), "7.5..8.5");
  // The rows were built again from the film: the visuals show the new times.
  for (CFilmKey* key : {sounds[1], instant, camera}) {
    CTrackCtrl* row = ctrl->FindRowOfKey(key);
    ASSERT_NE(row, nullptr) << Span(key);
    auto shown = std::find_if(row->GetKeys().begin(), row->GetKeys().end(),
                              [key](const CTrackKey* visual) { return visual->GetEngineKey() == key; });
    ASSERT_NE(shown, row->GetKeys().end()) << Span(key);
    EXPECT_FLOAT_EQ((*shown)->GetTime(), key->time);
  }

  // A negative length shortens the film, never below 0; keys still shift.
  ctrl->InsertTime(0.0f, -20.0f);
  EXPECT_FLOAT_EQ(film->length, 0.0f);
  EXPECT_FLOAT_EQ(ctrl->GetTimeAxisEnd(), 0.0f);
  EXPECT_FLOAT_EQ(plugin().GetFilmViewSettings(film->index).axisEnd, 0.0f);
  EXPECT_TRUE(Spans(actor, FILMKEY_SOUND).empty());

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (auto bad : {std::make_pair(nan, 1.0f), std::make_pair(0.0f, nan), std::make_pair(0.0f, inf)}) {
    ctrl->InsertTime(bad.first, bad.second);
    EXPECT_FLOAT_EQ(film->length, 0.0f);
    EXPECT_TRUE(std::isfinite(ctrl->GetTimeAxisEnd()));
  }
  // Without a current film nothing happens.
  plugin().SetCurrentFilm(nullptr);
  ctrl->InsertTime(0.0f, 5.0f);
  ctrl->AdjustTime(0.0f, 1.0f, 5.0f);
  EXPECT_FLOAT_EQ(film->length, 0.0f);
}

using AnimationElementTest = FilmRowsTest;

TEST_F(AnimationElementTest, TheCurrentAnimationKeyMovesToTheRowOfItsNewElement) {
  SceneObject* object = nullptr;
  CFilmTrack* track = Actor("o", &object);
  object->AddMeshElement("Hand", 1, nullptr);
  CFilmKey* key = AnimationKey(track, "", 1.0f);
  SceneObject* stranger = scene().AddSceneObject("stranger", "MeshObject", editorhost::KIND_MODEL);
  ctrl->SetFilm(film, false);
  CTrackCtrl* row = ctrl->FindRowOfKey(key);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(CTrackCtrl::CurrentKey(), row->GetKeys()[0]) << "the last key the rebuild added";

  EXPECT_FALSE(row->SetAnimationKeyElement("Hand", stranger)) << "not an actor of the film";
  EXPECT_FALSE(row->SetAnimationKeyElement("Hand", nullptr));
  plugin().SetCurrentFilm(nullptr);
  EXPECT_FALSE(row->SetAnimationKeyElement("Hand", object)) << "no current film";
  plugin().SetCurrentFilm(film);
  EXPECT_EQ(key->meshElement, "");

  EXPECT_TRUE(row->SetAnimationKeyElement("Hand", object));  // the row goes with the rebuild
  EXPECT_EQ(key->meshElement, "Hand");
  row = ctrl->FindRowOfKey(key);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetName(), "Hand");

  // The current key must be an animation key.
  CFilmKey* position = AddKey(track, FILMKEY_POSITION, 3.0f, 3.0f);
  ctrl->SetFilm(film, false);
  CTrackCtrl* positions = ctrl->FindRowOfKey(position);
  ASSERT_EQ(CTrackCtrl::CurrentKey(), positions->GetKeys()[0]);
  EXPECT_FALSE(positions->SetAnimationKeyElement("", object));
  { CTrackCtrl none; }  // a new row leaves no current key
  EXPECT_FALSE(ctrl->FindRowOfKey(key)->SetAnimationKeyElement("", object));
  EXPECT_EQ(key->meshElement, "Hand");
}

}  // namespace
}  // namespace testing_zozur
